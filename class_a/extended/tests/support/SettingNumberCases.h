// class_a/extended/tests/support/SettingNumberCases.h
// Texts of an unsigned setting read from 1 to 4294967295 and what the strict reader makes of
// them; the configuration's, the host's and the replication sender's tests share them.
#pragma once
#include <cstdint>
#include <string>

namespace qel::test {

struct SettingNumberCase {
    const char* text; // null: the key is not set
    int64_t value;    // kSettingDefault or kSettingRefused, else the number read

    std::string name() const { return text != nullptr ? '"' + std::string(text) + '"' : "(unset)"; }
    /// The refusal's reason for a reader from 1 to 4294967295.
    std::string reason() const {
        return "Value '" + std::string(text) + "' is not a number from 1 to 4294967295.";
    }
};

constexpr int64_t kSettingDefault = -1;
constexpr int64_t kSettingRefused = -2;

inline const SettingNumberCase kSettingNumberCases[] = {
    {nullptr, kSettingDefault},
    {"", kSettingDefault},
    {"1", 1},
    {"12", 12},
    {"0012", 12},
    {"2147483648", 2147483648},
    {"4294967295", 4294967295},
    {"0", kSettingRefused},
    {"-1", kSettingRefused},
    {"-0", kSettingRefused},
    {"4294967296", kSettingRefused},
    {"18446744073709551615", kSettingRefused},
    {"18446744073709551616", kSettingRefused},
    {"1234567890123456789012345678901234567890", kSettingRefused},
    {"12abc", kSettingRefused},
    {" 12", kSettingRefused},
    {"12 ", kSettingRefused},
    {"+12", kSettingRefused},
    {"0x10", kSettingRefused},
    {"1e3", kSettingRefused},
    {"1.5", kSettingRefused},
};

} // namespace qel::test
