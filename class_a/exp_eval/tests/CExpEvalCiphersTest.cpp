// class_a/exp_eval/tests/CExpEvalCiphersTest.cpp
// The low-level Blowfish calls of OpenSSL serve as the oracle.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "class_a/exp_eval/CExpEval.h"
#include "class_a/exp_eval/tests/EvalSupport.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/security/tests/support/DigestOracle.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <openssl/blowfish.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using qel::CExpEval;
using qel::CHexStore;
using qel::test::call;
using qel::test::evaluate;
using qel::test::expectFailure;
using qel::test::text;

namespace {

// The evaluator's setting and the OpenSSL oracle both take this key; their outputs can only agree
// while they share it.
const char* kKey = "01-23-45-67-89-AB-CD-EF-F0-E1-D2-C3-B4-A5-96-87";

using Bytes = std::vector<unsigned char>;

// Takes hex pairs joined by dashes. The digest cases also call qel::test::bytesOf, which is given
// plain text instead.
Bytes bytesOf(const std::string& hex) {
    const CHexStore store(hex, "-");
    return Bytes(store.data(), store.data() + store.size());
}

std::string hexOf(const Bytes& bytes) {
    return CHexStore(bytes.data(), bytes.size(), "-").string();
}

// Blowfish in CBC mode from a zero vector, as OpenSSL computes it.
std::string opensslCbc(const Bytes& data, int direction) {
    const Bytes key = bytesOf(kKey);
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(key.size()), key.data());
    // BF_cbc_encrypt updates the vector it is given, so each call starts from a fresh zero one.
    unsigned char iv[8] = {};
    Bytes out(data.size());
    // OpenSSL writes whole blocks of eight, and the output is only as long as the input, so
    // callers must pass a multiple of eight bytes.
    BF_cbc_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &schedule, iv,
                   direction);
    return hexOf(out);
}

// The frame ENCRYPT builds around the data: its length, the data, zeros to whole blocks.
Bytes frameOf(const Bytes& data) {
    const size_t n = data.size();
    // Three data bytes give 1 + 3 + 4 = 8 and eight give 1 + 8 + 7 = 16. When the length byte and
    // data fill two or more blocks exactly, a whole block of zeros follows: 15 gives 1 + 15 + 8 =
    // 24. A single full block gets none: 7 gives 8.
    Bytes frame(1 + n + (n + 1 <= 8 ? 7 - n : 8 - (n + 1) % 8), 0);
    // One byte holds the length, so the data may have at most 255 bytes.
    frame[0] = static_cast<unsigned char>(n);
    std::copy(data.begin(), data.end(), frame.begin() + 1);
    return frame;
}

// The bytes run 1, 38, 75 and so on modulo 256. As 37 is odd, no value repeats within 256 bytes,
// so a moved or swapped byte changes the result.
Bytes sequence(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + 1);
    return bytes;
}

} // namespace

class CExpEvalCiphersTest : public ::testing::Test {
protected:
    CExpEvalCiphersTest() {
        // The key has to be in the settings before initCipher runs, since keying fails without
        // one.
        _controller.settings().set("system.shared_key", kKey);
        _evaluator.initCipher();
    }

    // The result reads as the type, a colon and the value's text, or as "error: " with the message
    // and its detail in brackets; the expected strings below rely on that form.
    std::string value(const std::string& expression) { return evaluate(_evaluator, expression); }

    // Declared before the evaluator, which is given its address: it is built first and destroyed
    // last.
    qel::test::TestController _controller;
    CExpEval _evaluator{&_controller};
};

TEST_F(CExpEvalCiphersTest, EncryptsAFramedJoinOfTheArguments) {
    EXPECT_EQ(value("$ENCRYPT('01-02-03')"),
              "byte sequence:" + opensslCbc(bytesOf("03-01-02-03-00-00-00-00"), BF_ENCRYPT));
    // The arguments are joined before framing, so there is one length byte, 4, and not one for
    // each argument.
    EXPECT_EQ(value("$ENCRYPT('01-02', '03-04')"), value("$ENCRYPT('01-02-03-04')"));
    // Equal input must give equal output, which would break if the chaining vector carried over
    // from one call to the next.
    EXPECT_EQ(value("$ENCRYPT('01-02-03')"), value("$ENCRYPT('01-02-03')"));
    EXPECT_EQ(value("$DECRYPT($ENCRYPT('01-02-03'))"), "byte sequence:01-02-03");
    // 'ab' has the letters of a hex pair but is taken as text, giving 61-62 and not AB.
    EXPECT_EQ(value("$DECRYPT($ENCRYPT('ab', 'cd'))"), "byte sequence:61-62-63-64");
}

TEST_F(CExpEvalCiphersTest, FramesFillWholeBlocks) {
    struct Case {
        size_t data;
        size_t frame;
    };
    // The sizes sit on both sides of the block limits: 7 fills one block with its length byte, 8
    // needs a second, and 15 and 31 bring an extra block of zeros. 255 is the largest length the
    // first byte can state.
    const Case cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {14, 16}, {15, 24}, {16, 24},
                          {23, 32}, {31, 40}, {255, 264}};
    for (const auto& c : cases) {
        const Bytes data = sequence(c.data);
        // Calling the function directly passes the bytes as a hex store, without going through
        // expression text.
        const auto results = call(CExpEval::_encrypt, _evaluator,
                                  {qel::CVariant(CHexStore(data.data(), data.size(), "-"))});
        const CHexStore cipherText = results.back().hexstore();
        EXPECT_EQ(cipherText.size(), c.frame) << c.data << " data bytes";
        EXPECT_EQ(cipherText.string(), opensslCbc(frameOf(data), BF_ENCRYPT))
            << c.data << " data bytes";
        // The padding is not part of the result: the length byte tells how much to keep, so even
        // the zero-length case must come back empty.
        const auto back = call(CExpEval::_decrypt, _evaluator, {results.back()});
        EXPECT_EQ(back.back().hexstore().string(), hexOf(data)) << c.data << " data bytes";
    }
}

TEST_F(CExpEvalCiphersTest, RefusesWhatAFrameCannotHold) {
    // 256 is the first size that does not fit the length byte, where it would wrap to 0.
    const Bytes data = sequence(256);
    expectFailure(
        [&] {
            call(CExpEval::_encrypt, _evaluator,
                 {qel::CVariant(CHexStore(data.data(), data.size(), "-"))});
        },
        "Failed to execute function $ENCRYPT().",
        "Data of 256 bytes exceeds the 255 bytes a frame holds.");
    // A frame whose length byte claims more than follows it.
    const std::string forged = opensslCbc(bytesOf("08-01-02-03-04-05-06-07"), BF_ENCRYPT);
    expectFailure([&] { call(CExpEval::_decrypt, _evaluator, {qel::CVariant(CHexStore(forged))}); },
                  "Failed to execute function $DECRYPT().",
                  "Frame length 8 exceeds the 7 bytes that follow it.");
    // The accepted side of the same limit: in one block, 7 is the largest length that the bytes
    // after it can satisfy.
    const std::string full = opensslCbc(bytesOf("07-01-02-03-04-05-06-07"), BF_ENCRYPT);
    EXPECT_EQ(call(CExpEval::_decrypt, _evaluator, {qel::CVariant(CHexStore(full))})
                  .back()
                  .hexstore()
                  .string(),
              "01-02-03-04-05-06-07");
}

TEST_F(CExpEvalCiphersTest, DecryptsWholeBlocksOnly) {
    struct Case {
        const char* text;
        const char* value;
    };
    // Three and nine bytes are not whole blocks and are refused. The remaining entries check that
    // an empty argument list gives an error value for each of the four functions.
    const Case cases[] = {
        {"$DECRYPT('01-02-03')", "error: Failed to execute function $DECRYPT(). (Argument "
                                 "'01-02-03' must be exactly eight (8) bytes long.)"},
        {"$DECRYPT('01-02-03-04-05-06-07-08-09')",
         "error: Failed to execute function $DECRYPT(). (Argument '01-02-03-04-05-06-07-08-09' "
         "must be exactly eight (8) bytes long.)"},
        {"$DECRYPT()", "error: Failed to execute function $DECRYPT(). (Not enough arguments.)"},
        {"$ENCRYPT()", "error: Failed to execute function $ENCRYPT(). (Not enough arguments.)"},
        {"$SENCRYPT()", "error: Failed to execute function $SENCRYPT(). (Not enough arguments.)"},
        {"$SDECRYPT()", "error: Failed to execute function $SDECRYPT(). (Not enough arguments.)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.text), c.value) << c.text;
    // Nine data bytes make a frame of 1 + 9 + 6 = 16, so input of two blocks is accepted, not just
    // one of eight bytes.
    const Bytes twoBlocks = frameOf(sequence(9));
    const auto e = call(CExpEval::_decrypt, _evaluator,
                        {qel::CVariant(CHexStore(opensslCbc(twoBlocks, BF_ENCRYPT)))});
    EXPECT_EQ(e.back().hexstore().string(), hexOf(sequence(9)));
}

TEST_F(CExpEvalCiphersTest, EncryptsTextsAsZeroEndedStrings) {
    // Unlike $ENCRYPT there is no length byte; the text is followed by zeros up to the block's
    // end.
    EXPECT_EQ(value("$SENCRYPT('abc')"),
              "byte sequence:" + opensslCbc(bytesOf("61-62-63-00-00-00-00-00"), BF_ENCRYPT));
    // Eight characters fill a block, but the ending zero must still fit, so a second block is
    // added.
    EXPECT_EQ(value("$SENCRYPT('abcdefgh')"),
              "byte sequence:" +
                  opensslCbc(bytesOf("61-62-63-64-65-66-67-68-00-00-00-00-00-00-00-00"),
                             BF_ENCRYPT));
    EXPECT_EQ(value("$SDECRYPT($SENCRYPT('abc'))"), "string:abc");
    // The number is encrypted as its text, and its type is lost: it comes back as a string.
    EXPECT_EQ(value("$SDECRYPT($SENCRYPT(12))"), "string:12");
    // Two arguments are not joined as in $ENCRYPT: two entries remain, and the last one decrypts
    // to "b" alone.
    const auto both = call(CExpEval::_sencrypt, _evaluator, {text("a"), text("b")});
    EXPECT_EQ(both.size(), 2u);
    EXPECT_EQ(call(CExpEval::_sdecrypt, _evaluator, {both.back()}).toString(), "b");
}

TEST_F(CExpEvalCiphersTest, DigestsTheByteFormsAsOpenSslDoes) {
    struct Case {
        const char* text;
        const EVP_MD* md;
        Bytes bytes;
    };
    // Hex pairs are digested as the bytes they stand for, other text as its characters, and an IP
    // address as its four bytes. With two arguments the digest is that of the last one, not of the
    // join.
    const Case cases[] = {
        {"$MD5('61-62-63')", EVP_md5(), bytesOf("61-62-63")},
        {"$SHA1('61-62-63')", EVP_sha1(), bytesOf("61-62-63")},
        {"$MD5('61-62-63', '64-65-66')", EVP_md5(), bytesOf("64-65-66")},
        {"$SHA1(\"\")", EVP_sha1(), {}},
        {"$MD5('hello world')", EVP_md5(), qel::test::bytesOf("hello world")},
        {"$SHA1(10.0.0.1)", EVP_sha1(), bytesOf("0A-00-00-01")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.text), "byte sequence:" + qel::test::opensslDigest(c.md, c.bytes))
            << c.text;
    // A fixed digest, that of "abc", keeps this check independent of the OpenSSL helper used
    // above.
    EXPECT_EQ(value("$MD5('61-62-63')"), "byte sequence:90-01-50-98-3C-D2-4F-B0-D6-96-3F-7D-28-"
                                          "E1-7F-72");
    EXPECT_EQ(value("$MD5()"), "error: Failed to execute function $MD5(). (Not enough arguments.)");
    EXPECT_EQ(value("$SHA1()"),
              "error: Failed to execute function $SHA1(). (Not enough arguments.)");
}

TEST_F(CExpEvalCiphersTest, EncodesAndDecodesBase64) {
    struct Case {
        const char* text;
        const char* value;
    };
    // Three bytes encode to four characters without padding, while two need one "=". Decoding
    // yields a byte sequence even for readable content, so $TEXT is needed to get "hello" as a
    // string.
    const Case cases[] = {
        {"$BASE64.ENCODE('01-02-03')", "string:AQID"},
        {"$BASE64.ENCODE('Man')", "string:TWFu"},
        {"$BASE64.ENCODE('Ma')", "string:TWE="},
        {"$BASE64.DECODE('TWFu')", "byte sequence:4D-61-6E"},
        {"$BASE64.DECODE($BASE64.ENCODE('01-02-03'))", "byte sequence:01-02-03"},
        {"$TEXT($BASE64.DECODE('aGVsbG8='))", "string:hello"},
        {"$BASE64.ENCODE()",
         "error: Failed to execute function $BASE64.ENCODE(). (Not enough arguments.)"},
        {"$BASE64.DECODE()",
         "error: Failed to execute function $BASE64.DECODE(). (Not enough arguments.)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value(c.text), c.value) << c.text;
    // rfind with position 0 finds the text only at the very start, so this checks the beginning of
    // the error and leaves its detail open.
    EXPECT_EQ(value("$BASE64.DECODE('abc')").rfind("error: Cannot decode input 'abc'", 0), 0u);
}

TEST(CExpEvalCipherKey, InitCipherNeedsAKey) {
    // With no controller there are no settings to supply a key.
    CExpEval evaluator(nullptr);
    expectFailure([&] { evaluator.initCipher(); }, "Cannot decipher blowfish buffer.",
                  "Invalid key length.");
}

// Without a key the cipher would hand the data back with its halves swapped.
TEST(CExpEvalCipherKey, CipherFunctionsFailUntilTheCipherIsKeyed) {
    CExpEval evaluator(nullptr);
    // The $SDECRYPT case with an empty text shows that the missing key is reported for empty input
    // too.
    const qel::test::ValueCase cases[] = {
        {"$ENCRYPT('01-02-03')",
         "error: Failed to execute function $ENCRYPT(). (Cipher has no key.)"},
        {"$DECRYPT('01-02-03-04-05-06-07-08')",
         "error: Failed to execute function $DECRYPT(). (Cipher has no key.)"},
        {"$SENCRYPT('abc')", "error: Failed to execute function $SENCRYPT(). (Cipher has no key.)"},
        {"$SDECRYPT('01-02-03-04-05-06-07-08')",
         "error: Failed to execute function $SDECRYPT(). (Cipher has no key.)"},
        {"$SDECRYPT(\"\")", "error: Failed to execute function $SDECRYPT(). (Cipher has no key.)"},
    };
    // Shared because the same refusals must hold both before any keying and after a failed one.
    const auto expectRefusals = [&] {
        for (const auto& c : cases)
            EXPECT_EQ(evaluate(evaluator, c.text), c.value) << c.text;
    };
    expectRefusals();
    // A failed keying leaves the cipher without a key.
    expectFailure([&] { evaluator.initCipher(); }, "Cannot decipher blowfish buffer.",
                  "Invalid key length.");
    expectRefusals();
    // Keying the cipher directly needs no controller, and the same evaluator then gives the result
    // the fixture's evaluator gives.
    evaluator.cipher().init(CHexStore(kKey, "-"));
    EXPECT_EQ(evaluate(evaluator, "$ENCRYPT('01-02-03')"),
              "byte sequence:" + opensslCbc(bytesOf("03-01-02-03-00-00-00-00"), BF_ENCRYPT));
    EXPECT_EQ(evaluate(evaluator, "$SDECRYPT($SENCRYPT('abc'))"), "string:abc");
}
