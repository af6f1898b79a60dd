// class_a/standard/tests/qel_text_escapeTest.cpp
#include "class_a/standard/qel_text_escape.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using qel_text::escapeControlChars;

namespace {

// Serves both directions: `text` is the input and `escaped` the expected output, which in the
// resolving test is the text without its escapes.
struct EscapeCase {
    std::string text;
    std::string escaped;
};

} // namespace

TEST(QelTextEscape, WritesControlAndHighBytesAsEscapes) {
    // Line feed, carriage return, quote and backslash have short forms; other bytes below 0x20 and
    // those from 0x80 up become \x and two upper-case digits. 0x7F is left as it is.
    const EscapeCase cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\n", "\\n"},
        {"\r", "\\r"},
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\t", "\\x09"},
        {std::string(1, '\0'), "\\x00"},
        {"\x1F", "\\x1F"},
        {"\x7F", "\x7F"},
        {"\x80", "\\x80"},
        {"\xE9", "\\xE9"},
        {"\xFF", "\\xFF"},
        {" ~", " ~"},
        {"a\tb\r\nc", "a\\x09b\\r\\nc"},
        {"x\\n", "x\\\\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeControlChars(c.text), c.escaped) << "'" << c.text << "'";
}

TEST(QelTextEscape, ResolvesEscapes) {
    // A hex escape takes exactly two characters, so \x414 is "A" followed by a plain 4. In \x4G
    // the G is used up as well, though only the 4 counts.
    const EscapeCase cases[] = {
        {"a\\x41b", "aAb"},
        {"abc\\", "abc\\"},   // a final backslash stays
        {"\\\\n", "\\n"},     // an escaped backslash, then a plain n
        {"\\n\\r", "\n\r"},
        {"\\t", "t"},         // any other escaped character is itself
        {"\\\"", "\""},
        {"\\xff\\xE9", "\xFF\xE9"},
        // Both characters are taken; their value ends at the first non-hexadecimal one.
        {"\\x4G", "\x04"},
        {"\\xZZy", std::string(1, '\0') + "y"},
        {"\\x41\\x42", "AB"},
        {"\\x414", "A4"},
        {"", ""},
        {"plain", "plain"},
        {std::string("a\0\\x", 4), "a"}, // read up to the first zero byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(process_control_chars(c.text), c.escaped) << "'" << c.text << "'";
}

TEST(QelTextEscape, RefusesShortHexEscapes) {
    // Each text ends before two characters follow the x. In the last one a backslash follows,
    // which is one character too few whatever it is.
    for (const char* text : {"a\\x4", "\\x", "ab\\x", "\\x\\"}) {
        auto e = qel::test::expectFailure(
            [&] { process_control_chars(text); },
            std::string("Cannot process control characters in text '") + text + "'.",
            "Insufficient digits for a hex escape sequence.");
        EXPECT_EQ(e.method(), "::process_control_chars") << text;
        EXPECT_EQ(e.className(), "static");
        EXPECT_EQ(e.module(), "standard");
        EXPECT_EQ(e.errorCode(), 0);
        EXPECT_EQ(e.severity(), qel::CException::Error);
    }
}

TEST(QelTextEscape, RoundTripsEveryTextWithoutZeroBytes) {
    std::string all;
    // Starts at 1 because resolving stops at the first zero byte.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string escaped = escapeControlChars(all);
    for (const char ch : escaped) {
        const auto byte = static_cast<unsigned char>(ch);
        EXPECT_TRUE(byte >= 0x20 && byte <= 0x7F) << int(byte);
    }
    EXPECT_EQ(process_control_chars(escaped), all);

    // Pseudo-random texts built from the troublesome bytes.
    const char alphabet[] = {'\\', 'x', 'n', 'r', '"', '\n', '\r', '\t', 'A', '4', '\x7F',
                             '\x80', '\xFF', ' '};
    // A fixed start value gives the same texts on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int length = round % 17;
        for (int i = 0; i < length; ++i) {
            // Unsigned arithmetic wraps around by definition, so the overflow is harmless.
            state = state * 1103515245u + 12345u;
            // The upper bits are used because the low bits of such a generator repeat after a few
            // steps, which would show with the even alphabet size of 14.
            text += alphabet[(state >> 16) % sizeof alphabet];
        }
        EXPECT_EQ(process_control_chars(escapeControlChars(text)), text)
            << "'" << escapeControlChars(text) << "'";
    }
}
