// class_a/standard/tests/CBase64Test.cpp
#include "class_a/standard/CBase64.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

using namespace qel;

namespace {

using qel::CHexStore;
using qel::test::expectFailure;
using Bytes = std::vector<unsigned char>;

// Tests base 64 encoding and decoding in three ways: against fixed texts, against malformed input,
// and against OpenSSL on random data. Bytes travel in a CHexStore, so small helpers convert
// between it and standard strings. Decoding refuses a wrong length first, with the input quoted in
// the message, and characters outside the alphabet with a separate message. Pad characters are
// accepted anywhere in a group, and the OpenSSL helper follows the same rule so that both results
// can be compared.
CHexStore storeOf(const std::string& bytes) {
    return CHexStore(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string bytesOf(const CHexStore& store) {
    // An empty store is handled apart, so its data pointer is not used.
    return store.isEmpty() ? std::string()
                           : std::string(reinterpret_cast<const char*>(store.data()), store.size());
}

std::string opensslEncode(const Bytes& bytes) {
    // Four characters for each started group of three bytes, plus one for the zero that
    // EVP_EncodeBlock writes at the end. One byte needs 5.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    // The returned length leaves out the closing zero, so this cuts it off.
    out.resize(static_cast<size_t>(n));
    return out;
}

// OpenSSL decodes whole groups and reads '=' as zero bits; the pad characters then say how
// many trailing bytes of each group are not data. -1 marks a text OpenSSL refuses.
bool opensslDecode(const std::string& text, Bytes& out) {
    // Three bytes for each group and three to spare, so the buffer has storage even for an empty
    // text.
    Bytes raw(text.size() / 4 * 3 + 3);
    const int n = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return false;
    out.clear();
    for (size_t g = 0; g < text.size() / 4; ++g) {
        size_t keep = 3;
        // Only pads at the end of a group shorten it: "TWE=" keeps two bytes, "TQ==" one, and
        // "TW=u" all three because its last character is a letter.
        if (text[4 * g + 3] == '=')
            keep = text[4 * g + 2] == '=' ? 1 : 2;
        out.insert(out.end(), raw.begin() + static_cast<long>(3 * g),
                   raw.begin() + static_cast<long>(3 * g + keep));
    }
    return true;
}

// RFC 4648, section 10.
struct Vector {
    const char* bytes;
    const char* text;
};
const Vector kRfc4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"Man", "TWFu"},
    {"Ma", "TWE="},
    {"M", "TQ=="},
};

TEST(CBase64Vectors, EncodeGivesTheRfcText) {
    for (const auto& v : kRfc4648)
        EXPECT_EQ(CBase64::encode(storeOf(v.bytes)), v.text) << '"' << v.bytes << '"';
}

TEST(CBase64Vectors, DecodeGivesTheRfcBytes) {
    for (const auto& v : kRfc4648)
        EXPECT_EQ(bytesOf(CBase64::decode(v.text)), v.bytes) << '"' << v.text << '"';
}

TEST(CBase64Decode, ResultPrintsWithDashesBetweenBytes) {
    EXPECT_EQ(CBase64::decode("TWFu").string(), "4D-61-6E");
    EXPECT_EQ(CBase64::decode("TWE=").string(), "4D-61");
    EXPECT_EQ(CBase64::decode("TQ==").string(), "4D");
    EXPECT_TRUE(CBase64::decode("").isEmpty());
}

TEST(CBase64Decode, AllByteValuesRoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const std::string text = CBase64::encode(storeOf(all));
    // 256 bytes make 85 full groups and one started group, so 86 times 4 characters.
    EXPECT_EQ(text.size(), 344u);
    EXPECT_EQ(bytesOf(CBase64::decode(text)), all);
}

// In "TW=u" the letters stand for 19, 22 and 46 and the pad for 0. The first byte is 19 * 4 + 1 =
// 4D, the second takes the low four bits of 22 and gives 60, and the third is 46, or 2E. In "AB=="
// the low bits of B fall into a byte that is cut off, so only 00 remains.
struct PadCase {
    const char* text;
    const char* hex;
};
// Pad characters carry no bits and may stand anywhere in a group; only those at the end of
// a group shorten it.
const PadCase kPads[] = {
    {"TQ==TQ==", "4D-4D"}, // padded groups need not end the text
    {"TW=u", "4D-60-2E"},  // '=' third, letter fourth: three bytes, the '=' as zero bits
    {"=QAA", "01-00-00"},  // '=' first
    {"T=AA", "4C-00-00"},  // '=' second
    {"A===", "00"},        // the first byte stays even without bits of its own
    {"AB==", "00"},        {"====", "00"}, {"TWE=TWFu", "4D-61-4D-61-6E"},
};

TEST(CBase64Decode, PadCharactersCarryNoBits) {
    for (const auto& c : kPads)
        EXPECT_EQ(CBase64::decode(c.text).string(), c.hex) << c.text;
}

TEST(CBase64Decode, RefusesALengthThatIsNotAMultipleOfFour) {
    // Blanks count towards the length: the last text has nine characters and fails here, before
    // its blank is looked at.
    for (const char* text : {"A", "TWFuT", "TWF", "TWFu TWFu"}) {
        auto e = expectFailure([&] { CBase64::decode(text); },
                               std::string("Cannot decode input '") + text + "' from base 64.",
                               "Invalid length.");
        EXPECT_EQ(e.method(), "CBase64::decode");
        EXPECT_EQ(e.className(), "static");
        EXPECT_EQ(e.module(), "standard");
        EXPECT_EQ(e.errorCode(), 0);
        EXPECT_EQ(e.severity(), qel::CException::Error);
        EXPECT_EQ(e.object(), nullptr);
    }
}

TEST(CBase64Decode, RefusesCharactersOutsideTheAlphabet) {
    // Each text has a length divisible by four, so it passes the length check and fails on its
    // characters. The one with a zero byte needs an explicit length, or it would end after "TW".
    const std::string bad[] = {
        "TW u",      "TW-u", "TW_u",      "TW\x80u",    "TW\xFFu", std::string("TW\0u", 4),
        "TWFu\n===", "TWF.", "TWFuTW\tu", "TWFu\r\nAA",
    };
    for (const auto& text : bad) {
        auto e = expectFailure([&] { CBase64::decode(text); }, "Error decoding base 64.",
                               "Invalid data.");
        EXPECT_EQ(e.method(), "CBase64::decode") << text;
        EXPECT_EQ(e.className(), "static");
    }
}

TEST(CBase64Encode, WritesNoLineBreaks) {
    // 57 bytes fill a line of 76 characters, the usual width in mail, and 58 would start a second
    // one. The 80 characters below leave no room for a break.
    EXPECT_EQ(CBase64::encode(storeOf(std::string(57, 'x'))).size(), 76u);
    const std::string long58 = CBase64::encode(storeOf(std::string(58, 'x')));
    EXPECT_EQ(long58.size(), 80u);
    EXPECT_EQ(long58.find('\n'), std::string::npos);
    EXPECT_EQ(CBase64::encode(CHexStore()), "");
}

TEST(CBase64OpenSsl, EncodeMatchesOverRandomInputs) {
    // A fixed seed repeats the same inputs in each run, so a failure can be reproduced.
    std::mt19937 rng(20240613);
    for (int round = 0; round < 500; ++round) {
        Bytes bytes(rng() % 200);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rng());
        const std::string expected = opensslEncode(bytes);
        const CHexStore store(bytes.data(), bytes.size());
        ASSERT_EQ(CBase64::encode(store), expected) << "size " << bytes.size();
        ASSERT_EQ(bytesOf(CBase64::decode(expected)), std::string(bytes.begin(), bytes.end()))
            << expected;
    }
}

TEST(CBase64OpenSsl, DecodeMatchesOverRandomTexts) {
    // Alphabet characters, pads anywhere, and now and then a character both refuse (no
    // blanks: OpenSSL skips those at the ends).
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    // The explicit length covers the eleven characters of the literal, and the zero byte is added
    // separately.
    const std::string invalid = std::string("-_.!*~\"\x7F\x80\xC3\xFF", 11) + std::string(1, '\0');
    std::mt19937 rng(4648);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        // Lengths are multiples of four from 0 to 44, so a refusal here concerns characters and
        // not length.
        std::string text(4 * (rng() % 12), ' ');
        for (auto& c : text)
            c = rng() % 64 == 0 ? invalid[rng() % invalid.size()] : alphabet[rng() % 65];
        Bytes expected;
        // Where OpenSSL refuses a text, decode() must refuse it too; otherwise the bytes of both
        // have to be equal.
        if (!opensslDecode(text, expected)) {
            ++refused;
            expectFailure([&] { CBase64::decode(text); }, "Error decoding base 64.",
                          "Invalid data.");
            continue;
        }
        ASSERT_EQ(bytesOf(CBase64::decode(text)), std::string(expected.begin(), expected.end()))
            << text;
    }
    // Makes sure the random texts reached the refusing branch often enough to mean something.
    EXPECT_GT(refused, 100);
}

} // namespace
