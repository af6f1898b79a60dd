// class_a/extended/tests/CConfigNumberTest.cpp
#include "class_a/extended/CConfig.h"

#include "class_a/extended/tests/support/SettingNumberCases.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using qel::CConfig;
using qel::test::expectFailure;

namespace {

TEST(CConfigNumber, TakesDigitsOnlyWithinItsBoundsAndRefusesTheRestWithTheText) {
    for (const auto& c : qel::test::kSettingNumberCases) {
        SCOPED_TRACE(c.name());
        CConfig config(nullptr, nullptr, "");
        if (c.text != nullptr)
            config.set("sync.resync.max_records", c.text);
        if (c.value == qel::test::kSettingRefused) {
            const qel::CException e = expectFailure(
                [&] { config.number("sync.resync.max_records", 7); },
                "Cannot read setting 'sync.resync.max_records'.", c.reason());
            EXPECT_EQ(e.method(), "CConfig::number");
            EXPECT_EQ(e.errorCode(), 0);
        } else {
            const int64_t expected = c.value == qel::test::kSettingDefault ? 7 : c.value;
            EXPECT_EQ(config.number("sync.resync.max_records", 7), expected);
        }
    }
}

struct BoundsCase {
    const char* text;
    uint32_t least;
    uint32_t most;
    int64_t value; // -1: refused
};
const BoundsCase kBounds[] = {
    {"0", 0, 65535, 0},       {"65535", 0, 65535, 65535}, {"65536", 0, 65535, -1},
    {"3", 3, 5, 3},           {"5", 3, 5, 5},             {"2", 3, 5, -1},
    {"6", 3, 5, -1},          {"50", 3, 5, -1},           {"4294967295", 0, 4294967295u, 4294967295},
    {"99999999999", 0, 9, -1},
};

TEST(CConfigNumber, NamesItsOwnBoundsInTheRefusal) {
    for (const auto& c : kBounds) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.least) + ".." +
                     std::to_string(c.most));
        CConfig config(nullptr, nullptr, "");
        config.set("n", c.text);
        if (c.value < 0)
            expectFailure([&] { config.number("n", 9, c.least, c.most); },
                          "Cannot read setting 'n'.",
                          std::string("Value '") + c.text + "' is not a number from " +
                              std::to_string(c.least) + " to " + std::to_string(c.most) + ".");
        else
            EXPECT_EQ(config.number("n", 9, c.least, c.most), c.value);
    }
}

TEST(CConfigNumber, LeavesTheDefaultToTheCaller) {
    // A caller may mark "not set" with a default outside the bounds.
    CConfig config(nullptr, nullptr, "");
    EXPECT_EQ(config.number("rconsole.port", 0), 0u);
    config.set("rconsole.port", "");
    EXPECT_EQ(config.number("rconsole.port", 0), 0u);
}

} // namespace
