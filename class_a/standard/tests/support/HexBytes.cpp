// class_a/standard/tests/support/HexBytes.cpp
#include "class_a/standard/tests/support/HexBytes.h"

#include <stdexcept>
#include <string>

namespace qel::test {

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<uint8_t> hexBytes(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 2);
    // The first digit of a pair waiting for its second, or -1 when none waits. For "4a" it becomes
    // 4, then 4 << 4 | 10 gives the byte 0x4a. Separators leave it untouched, so "4 a" gives the
    // same byte.
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '-' || c == ':')
            continue;
        const int value = digitValue(c);
        if (value < 0)
            throw std::invalid_argument("not a hex digit: '" + std::string(1, c) + "' in \"" +
                                        std::string(text) + "\"");
        if (high < 0) {
            high = value;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    // A digit still waiting has no partner: "4a5" ends with 5 held and throws, while empty text
    // gives an empty vector.
    if (high >= 0)
        throw std::invalid_argument("odd count of hex digits in \"" + std::string(text) + "\"");
    return out;
}

} // namespace qel::test
