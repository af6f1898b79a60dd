// platform/tests/UtfTest.cpp
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <string>
#include <vector>

using qel::platform::utf16ToUtf8;
using qel::platform::utf8ToUtf16;

namespace {

// glibc's iconv as an independent converter for well-formed input.
std::u16string iconvToUtf16(const std::string& in) {
    // Naming the byte order keeps iconv from putting a byte order mark in front, as plain "UTF-16"
    // would.
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // More than enough: an ASCII byte becomes 2 bytes and a four-byte sequence stays at 4. The
    // extra 4 keep the buffer from being empty for empty input.
    std::string out(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<size_t>(-1)) << errno;
    iconv_close(cd);
    // iconv lowers dstLeft by what it writes, so the difference is the length of the result.
    out.resize(out.size() - dstLeft);
    std::u16string result;
    // Joins the bytes low first: AC 20 becomes 0x20AC. Without the casts to unsigned char, a byte
    // such as AC could be sign-extended and spoil the high half.
    for (size_t i = 0; i + 1 < out.size(); i += 2)
        result += static_cast<char16_t>(static_cast<unsigned char>(out[i]) |
                                        (static_cast<unsigned char>(out[i + 1]) << 8));
    return result;
}

std::string iconvToUtf8(char32_t c) {
    iconv_t cd = iconv_open("UTF-8", "UTF-32LE");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Low byte first, as UTF-32LE asks: U+1F600 becomes 00 F6 01 00.
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                  static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
    char* src = in;
    size_t srcLeft = 4;
    char out[8];
    char* dst = out;
    size_t dstLeft = sizeof out;
    EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<size_t>(-1)) << errno;
    iconv_close(cd);
    return std::string(out, sizeof out - dstLeft);
}

// Shows code units as hex, so that a failure can be read even with unpaired surrogates: "a" and
// U+FFFD give "0061 fffd ".
std::string hex(const std::u16string& s) {
    std::string r;
    char b[8];
    for (char16_t c : s) {
        snprintf(b, sizeof b, "%04x ", static_cast<unsigned>(c));
        r += b;
    }
    return r;
}

} // namespace

// The step of 61 is odd, so above the BMP it still reaches all 1024 low surrogates.
TEST(Utf, EveryScalarValueRoundTripsAsTheReferenceConverterEncodesIt) {
    // Every code point of the BMP outside the surrogates and a stride through the planes above.
    for (char32_t c = 1; c <= 0x10FFFF; c += (c < 0x10000 ? 1 : 61)) {
        // Surrogates are not scalar values; iconv refuses them and the helper's own check would
        // fail.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::string utf8 = iconvToUtf8(c);
        const std::u16string wide = utf8ToUtf16(utf8);
        // ASSERT ends the loop at the first mismatch instead of reporting thousands of code
        // points.
        ASSERT_EQ(wide, iconvToUtf16(utf8)) << std::hex << static_cast<uint32_t>(c);
        ASSERT_EQ(utf16ToUtf8(wide), utf8) << std::hex << static_cast<uint32_t>(c);
    }
}

TEST(Utf, EmptyAndZeroBytesPassThrough) {
    EXPECT_EQ(utf8ToUtf16(""), u"");
    EXPECT_EQ(utf16ToUtf8(u""), "");
    // The explicit length matters: built from the bare literal, the string would end at the zero
    // byte and hold just "a".
    EXPECT_EQ(utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(utf16ToUtf8(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
}

// E0 80 AF gives three replacements because E0 may not be followed by 80, so each byte stands
// alone. F0 9F 98 gives one, being a correct start that is merely cut short.
struct MalformedUtf8 {
    const char* bytes;
    std::u16string wide;
};

// Expected results as Python's bytes.decode("utf-8", "replace") gives them: one U+FFFD per
// maximal ill-formed subpart.
const MalformedUtf8 kMalformed[] = {
    {"\x80", u"\uFFFD"},
    {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong "/"
    {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong, three bytes
    {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
    {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    {"\xF0\x9F\x98", u"\uFFFD"},                       // truncated at the end
    {"a\xE2\x82", u"a\uFFFD"},
    {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"\xC3\xA9\xFF", u"\u00E9\uFFFD"},
    {"\xE2\x82\xAC", u"\u20AC"},
    {"\xF0\x9F\x98\x80", u"\U0001F600"},
    {"\xE2\x82x", u"\uFFFDx"}, // truncated before an ASCII byte
};

TEST(Utf, MalformedUtf8BecomesReplacementCharacters) {
    for (const auto& c : kMalformed)
        EXPECT_EQ(hex(utf8ToUtf16(c.bytes)), hex(c.wide)) << hex(utf8ToUtf16(c.bytes));
}

struct MalformedUtf16 {
    std::u16string wide;
    const char* utf8;
};

// D83D DE00 is a proper pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. In the last row the first
// D83D is replaced alone; the unit after it must be looked at again, or the pair it begins would
// be lost.
const MalformedUtf16 kUnpaired[] = {
    {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
    {u"a" + std::u16string(1, char16_t(0xDC00)) + u"b", "a\xEF\xBF\xBD"
                                                        "b"},
    {std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, "\xF0\x9F\x98\x80"},
    {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
     "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
};

TEST(Utf, UnpairedSurrogatesBecomeReplacementCharacters) {
    for (const auto& c : kUnpaired)
        EXPECT_EQ(utf16ToUtf8(c.wide), c.utf8) << hex(c.wide);
}

struct Validity {
    // A std::string, unlike the tables above, so that a row can contain a zero byte.
    std::string bytes;
    // The offset where the bad sequence starts, not the byte that breaks it: in E2 82 "x" the "x"
    // at 2 ends the sequence too early, yet the answer is 0.
    size_t invalidAt; // npos when well-formed
};

// The row with U+FFFD itself must count as well-formed, so converting and looking for replacement
// characters would not be a valid check.
const Validity kValidity[] = {
    {"", std::string::npos},
    {"tiger!", std::string::npos},
    {"\xC3\xA9t\xC3\xA9", std::string::npos},
    {"\xF0\x9F\x98\x80", std::string::npos},
    {"\xEF\xBF\xBD", std::string::npos}, // U+FFFD itself
    {"ab\xFF", 2},
    {"\xC0\xAF", 0},         // overlong "/"
    {"a\xED\xA0\x80", 1},    // a surrogate
    {"\xF4\x90\x80\x80", 0}, // above U+10FFFF
    {"\xE2\x82", 0},         // cut at the end
    {"\xE2\x82x", 0},        // cut before an ASCII byte
    {"x\x80", 1},            // a stray continuation byte
    {std::string("a\0b", 3), std::string::npos},
};

TEST(Utf, FindsTheFirstIllFormedSequence) {
    for (const auto& c : kValidity)
        EXPECT_EQ(qel::platform::firstInvalidUtf8(c.bytes), c.invalidAt)
            << ::testing::PrintToString(c.bytes);
}
