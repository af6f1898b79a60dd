/*
 * Checks the cipher class against published vectors and against OpenSSL's low-level Blowfish
 * calls, then covers its refusals, its string form and its key files. Small helpers convert hex
 * text, key a cipher and compute the expected bytes with OpenSSL, each time from a zero vector. A
 * cipher has to be keyed through init or init_from_file before it works on data, and a keying that
 * fails leaves the earlier subkeys in place. Several tests prove that by enciphering eight 0x11
 * bytes under key 0123456789ABCDEF, which must give 61F9C3802281B096. The key file tests share a
 * fixture that provides a temporary folder.
 */
#include "class_a/security/CBlowfish.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/FileSizeLimit.h"
#include "class_a/standard/tests/support/HexBytes.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

// The low-level cipher calls are the oracle here; they are deprecated in favour of EVP.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using qel::CBlowfish;
using qel::CException;
using qel::CHexStore;
using namespace qel::test;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes fromHex(const std::string& hex) {
    return qel::test::hexBytes(hex);
}

// Digits are uppercase, high half first, so the result compares directly with the tables: 0x4E
// becomes "4E".
std::string toHex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Keeps the low eight bits of each draw. The callers use fixed seeds, and the generator's sequence
// is set by the C++ standard, so a failing case comes back on the next run.
Bytes randomBytes(std::mt19937& random, size_t count) {
    Bytes out(count);
    for (auto& b : out)
        b = static_cast<unsigned char>(random());
    return out;
}

// The key must hold at least one byte, since init refuses an empty one. The cipher is returned by
// value, so its subkeys have to travel with it.
CBlowfish keyed(const Bytes& key) {
    CBlowfish cipher;
    cipher.init(key.data(), key.size());
    return cipher;
}

BF_KEY opensslKey(const Bytes& key) {
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(key.size()), key.data());
    return schedule;
}

// The call overwrites the vector as it chains, hence a fresh zero vector per call. The data must
// be whole blocks of 8 bytes, because the output buffer has no room for OpenSSL to fill up a
// partial one.
Bytes opensslCbc(const Bytes& key, const Bytes& data, int enc) {
    const BF_KEY schedule = opensslKey(key);
    unsigned char iv[8] = {};
    Bytes out(data.size());
    BF_cbc_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &schedule, iv, enc);
    return out;
}

Bytes opensslCfb(const Bytes& key, const Bytes& data, int enc) {
    const BF_KEY schedule = opensslKey(key);
    unsigned char iv[8] = {};
    // The position inside the current 8 bytes of key stream. It belongs to the vector's state and
    // starts at 0 together with it.
    int num = 0;
    Bytes out(data.size());
    BF_cfb64_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &schedule, iv, &num,
                     enc);
    return out;
}

// Enciphers exactly one block with no vector involved, which makes it the reference for anything
// that claims to be unchained.
Bytes opensslEcbBlock(const Bytes& key, const Bytes& block) {
    const BF_KEY schedule = opensslKey(key);
    Bytes out(8);
    BF_ecb_encrypt(block.data(), out.data(), &schedule, BF_ENCRYPT);
    return out;
}

// Key, plain text and cipher text are 8 bytes each, written as 16 uppercase hex digits so that
// toHex output matches them as text.
struct EcbVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// The published electronic-codebook vectors of the cipher's reference test set.
const EcbVector kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

// Chaining XORs the first block with the vector before enciphering it. With a zero vector that
// changes nothing, so a single block has to match the codebook vector.
TEST(CBlowfishVectors, SingleBlockInEitherChainingModeIsTheCodebookCipher) {
    for (const auto& v : kEcbVectors) {
        SCOPED_TRACE(std::string(v.key) + " " + v.plain);
        CBlowfish cipher = keyed(fromHex(v.key));
        Bytes block = fromHex(v.plain);
        cipher.encrypt(block.data(), block.size(), CBlowfish::CBC);
        EXPECT_EQ(toHex(block), v.cipher);
        cipher.decrypt(block.data(), block.size(), CBlowfish::CBC);
        EXPECT_EQ(toHex(block), v.plain);
    }
}

// Key F0E1...77 cut to 1..24 bytes, plain text FEDCBA9876543210.
const char* const kVariableKeyCiphers[] = {
    "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
    "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
    "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
    "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
    "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
    "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
};

TEST(CBlowfishVectors, KeysOfOneToTwentyFourBytes) {
    const Bytes key = fromHex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
    for (size_t length = 1; length <= key.size(); ++length) {
        CBlowfish cipher;
        // Passes the full key with a shorter length, so init must not look past that length. With
        // length 8 the key is F0E1D2C3B4A59687 and the expected entry is at index 7,
        // E87A244E2CC85E82.
        cipher.init(key.data(), length);
        Bytes block = fromHex("FEDCBA9876543210");
        cipher.encrypt(block.data(), block.size(), CBlowfish::CBC);
        EXPECT_EQ(toHex(block), kVariableKeyCiphers[length - 1]) << "key length " << length;
    }
}

TEST(CBlowfishVectors, PublishedChainedVectorWithItsVectorFoldedIntoTheFirstBlock) {
    // Chaining from a vector V equals chaining from zero with V folded into the first block.
    CBlowfish cipher = keyed(fromHex("0123456789ABCDEFF0E1D2C3B4A59687"));
    const std::string text = "7654321 Now is the time for ";
    // The text has 28 characters, so the buffer's last 4 bytes stay zero and complete the fourth
    // block.
    Bytes data(32, 0);
    std::memcpy(data.data(), text.c_str(), text.size());
    const Bytes iv = fromHex("FEDCBA9876543210");
    // The first byte, for example, is '7' or 0x37, and XORed with 0xFE it becomes 0xC9. Since the
    // cipher starts from zero, this gives the same input to the first block as a real vector
    // would.
    for (int i = 0; i < 8; ++i)
        data[i] ^= iv[i];
    cipher.encrypt(data.data(), data.size(), CBlowfish::CBC);
    EXPECT_EQ(toHex(data), "6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
}

// Runs through key lengths 1 to 56, the longest key the class uses in full, with data from one
// block to 64 blocks.
TEST(CBlowfishOracle, MatchesOpenSslForEveryKeyLengthAndMode) {
    std::mt19937 random(20240611);
    for (size_t keyLength = 1; keyLength <= 56; ++keyLength) {
        const Bytes key = randomBytes(random, keyLength);
        for (size_t blocks : {1, 2, 7, 64}) {
            SCOPED_TRACE("key length " + std::to_string(keyLength) + ", blocks " +
                         std::to_string(blocks));
            const Bytes plain = randomBytes(random, blocks * 8);
            CBlowfish cipher = keyed(key);

            Bytes data = plain;
            cipher.encrypt(data.data(), data.size(), CBlowfish::CBC);
            EXPECT_EQ(data, opensslCbc(key, plain, BF_ENCRYPT));
            // OpenSSL also deciphers the class's output, so an error that encrypt and decrypt have
            // in common cannot cancel itself out.
            EXPECT_EQ(opensslCbc(key, data, BF_DECRYPT), plain);
            cipher.decrypt(data.data(), data.size(), CBlowfish::CBC);
            EXPECT_EQ(data, plain);

            Bytes stream(plain.size());
            // The To variants write to a second buffer, so the plain text stays available for the
            // comparison with OpenSSL.
            cipher.encryptTo(plain.data(), stream.data(), plain.size(), CBlowfish::CFB);
            EXPECT_EQ(stream, opensslCfb(key, plain, BF_ENCRYPT));
            Bytes back(plain.size());
            cipher.decryptTo(stream.data(), back.data(), stream.size(), CBlowfish::CFB);
            EXPECT_EQ(back, plain);

            // The first block on its own must equal the codebook cipher, which ties the chained
            // mode to the bare block function for this key.
            const Bytes first(plain.begin(), plain.begin() + 8);
            Bytes block = first;
            cipher.encrypt(block.data(), 8, CBlowfish::CBC);
            EXPECT_EQ(block, opensslEcbBlock(key, first));
        }
    }
}

// Block by block: each block is the codebook cipher of its own bytes, as one chained call a
// block gives it, and deciphers back; a length that is no whole number of blocks is refused.
TEST(CBlowfishOracle, BlockByBlockIsTheCodebookCipherOfEachBlock) {
    std::mt19937 random(20261228);
    for (size_t keyLength : {1u, 7u, 11u, 56u}) {
        const Bytes key = randomBytes(random, keyLength);
        CBlowfish cipher = keyed(key);
        for (size_t blocks : {1, 2, 31, 512}) {
            SCOPED_TRACE("key length " + std::to_string(keyLength) + ", blocks " +
                         std::to_string(blocks));
            const Bytes plain = randomBytes(random, blocks * 8);
            Bytes data = plain;
            cipher.encryptBlocks(data.data(), data.size());
            // Built by separate 8-byte calls below. A chained call starts from the zero vector, so
            // the blocks do not influence each other, and the result must equal what encryptBlocks
            // made in one pass.
            Bytes chained = plain;
            for (size_t at = 0; at < plain.size(); at += 8) {
                const Bytes block(plain.begin() + at, plain.begin() + at + 8);
                const Bytes expected = opensslEcbBlock(key, block);
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data.begin() + at)) << at;
                cipher.encrypt(chained.data() + at, 8, CBlowfish::CBC);
            }
            EXPECT_EQ(data, chained);
            cipher.decryptBlocks(data.data(), data.size());
            EXPECT_EQ(data, plain);
        }
        // Twelve bytes are one and a half blocks. The cipher is keyed here, so the length is the
        // sole reason for the refusal; a length of 0 is refused as well.
        unsigned char odd[12] = {};
        expectFailure([&] { cipher.encryptBlocks(odd, sizeof odd); },
                      "Cannot decipher blowfish buffer.", "Invalid buffer length.");
        expectFailure([&] { cipher.decryptBlocks(odd, 0); }, "Cannot decipher blowfish buffer.",
                      "Invalid buffer length.");
    }
    CBlowfish unkeyed;
    unsigned char block[8] = {};
    // The length is valid this time, which leaves the missing key as the cause.
    expectFailure([&] { unkeyed.encryptBlocks(block, 8); }, "Cannot decipher blowfish buffer.",
                  "Cipher has no key.");
}

// Bytes after the 56th must have no effect, so keys of 57, 64 and 72 bytes act like their first
// 56.
TEST(CBlowfishKey, KeysBeyondFiftySixBytesAreCut) {
    std::mt19937 random(7);
    const Bytes key = randomBytes(random, 72);
    const Bytes cut(key.begin(), key.begin() + 56);
    const Bytes plain = randomBytes(random, 32);
    for (size_t length : {57, 64, 72}) {
        Bytes a = plain;
        Bytes b = plain;
        CBlowfish longKey;
        longKey.init(key.data(), length);
        longKey.encrypt(a.data(), a.size(), CBlowfish::CBC);
        keyed(cut).encrypt(b.data(), b.size(), CBlowfish::CBC);
        EXPECT_EQ(a, b) << length;
        // OpenSSL gets the key already cut, because its own limit is 72 bytes and it would use the
        // extra ones.
        EXPECT_EQ(a, opensslCbc(cut, plain, BF_ENCRYPT)) << length;
    }
}

TEST(CBlowfishKey, KeyFromAHexStore) {
    const Bytes key = fromHex("0123456789ABCDEF");
    CBlowfish cipher;
    // The store is built from the raw key bytes, so the result must be that of the table row with
    // the same key and plain text.
    cipher.init(CHexStore(key.data(), key.size()));
    Bytes block = fromHex("1111111111111111");
    cipher.encrypt(block.data(), 8, CBlowfish::CBC);
    EXPECT_EQ(toHex(block), "61F9C3802281B096");
}

// The length has to be checked before the subkeys are touched. Otherwise a rejected key would
// leave a cipher that still runs but gives other results.
TEST(CBlowfishKey, EmptyKeyFailsAndKeepsTheOldSubkeys) {
    CBlowfish cipher = keyed(fromHex("0123456789ABCDEF"));
    CException e = expectFailure([&] { cipher.init(nullptr, 0); },
                                 "Cannot decipher blowfish buffer.", "Invalid key length.");
    EXPECT_EQ(e.method(), "CBlowfish::init");
    EXPECT_EQ(e.module(), "security");
    EXPECT_EQ(e.severity(), CException::Error);
    expectFailure([&] { cipher.init(CHexStore()); }, "Cannot decipher blowfish buffer.",
                  "Invalid key length.");
    Bytes block = fromHex("1111111111111111");
    cipher.encrypt(block.data(), 8, CBlowfish::CBC);
    EXPECT_EQ(toHex(block), "61F9C3802281B096");
}

// The second init must start from scratch and not mix into the first key's subkeys. The expected
// value is the table row for FEDCBA9876543210 alone.
TEST(CBlowfishKey, KeyingAgainReplacesTheSubkeys) {
    CBlowfish cipher = keyed(fromHex("0123456789ABCDEF"));
    const Bytes other = fromHex("FEDCBA9876543210");
    cipher.init(other.data(), other.size());
    Bytes block = fromHex("0123456789ABCDEF");
    cipher.encrypt(block.data(), 8, CBlowfish::CBC);
    EXPECT_EQ(toHex(block), "0ACEAB0FC6A0A28D");
}

// The vector is not carried over between calls, so a caller has to pass a whole message in one
// call; splitting it gives different bytes from the second part on.
TEST(CBlowfishChaining, EveryCallStartsFromTheZeroVector) {
    CBlowfish cipher = keyed(fromHex("0123456789ABCDEF"));
    const Bytes plain = fromHex("1111111111111111");
    for (int mode : {1, 2}) {
        Bytes first = plain;
        Bytes second = plain;
        cipher.encrypt(first.data(), 8, mode);
        cipher.encrypt(second.data(), 8, mode);
        EXPECT_EQ(first, second) << "mode " << mode;

        // Two equal blocks in one call: the first matches the single-block result, and the second
        // differs because it is chained to the first one's cipher text.
        Bytes twice = fromHex("11111111111111111111111111111111");
        cipher.encrypt(twice.data(), 16, mode);
        EXPECT_EQ(Bytes(twice.begin(), twice.begin() + 8), first) << "mode " << mode;
        EXPECT_NE(Bytes(twice.begin() + 8, twice.end()), first) << "mode " << mode;
    }
}

// In feedback mode the cipher produces a key stream that is XORed onto the data. The first 8 bytes
// of that stream are the enciphered zero vector.
TEST(CBlowfishChaining, FeedbackModeOverOneBlockXorsTheCipherOfZero) {
    const Bytes key = fromHex("FEDCBA9876543210");
    CBlowfish cipher = keyed(key);
    const Bytes plain = fromHex("0123456789ABCDEF");
    Bytes block = plain;
    cipher.encrypt(block.data(), 8, CBlowfish::CFB);
    const Bytes zeroCipher = opensslEcbBlock(key, Bytes(8, 0));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(block[i], plain[i] ^ zeroCipher[i]) << i;
}

// Deciphering a chained block needs the cipher text of the block before it. In place, that block
// has already been overwritten with plain text, so its cipher text must be kept aside until the
// next block is done.
TEST(CBlowfishChaining, DestinationMayBeTheSource) {
    std::mt19937 random(3);
    const Bytes key = randomBytes(random, 16);
    const Bytes plain = randomBytes(random, 40);
    CBlowfish cipher = keyed(key);
    for (int mode : {1, 2}) {
        Bytes separate(plain.size());
        cipher.encryptTo(plain.data(), separate.data(), plain.size(), mode);
        Bytes inPlace = plain;
        cipher.encryptTo(inPlace.data(), inPlace.data(), inPlace.size(), mode);
        EXPECT_EQ(inPlace, separate) << "mode " << mode;
        cipher.decryptTo(inPlace.data(), inPlace.data(), inPlace.size(), mode);
        EXPECT_EQ(inPlace, plain) << "mode " << mode;
    }
}

// Deciphering into a buffer that starts a block or more before the source, as a caller moving
// its data forward does, reads each source block before a write reaches it.
TEST(CBlowfishChaining, DestinationMayStartBeforeTheSource) {
    std::mt19937 random(4);
    const Bytes key = randomBytes(random, 16);
    const Bytes plain = randomBytes(random, 11 * 8);
    CBlowfish cipher = keyed(key);
    for (int mode : {1, 2}) {
        Bytes cipherText(plain.size());
        cipher.encryptTo(plain.data(), cipherText.data(), plain.size(), mode);
        // The cipher text lies shift bytes into the buffer and the plain text is written from its
        // start. With shift 9, writing the second block to bytes 8 to 15 covers most of the first
        // source block at bytes 9 to 16, which is still needed for chaining. Shifts 1 and 9 also
        // put source and destination out of step by a partial block.
        for (size_t shift : {1u, 8u, 9u, 24u}) {
            Bytes buffer(shift + plain.size());
            std::copy(cipherText.begin(), cipherText.end(), buffer.begin() + shift);
            cipher.decryptTo(buffer.data() + shift, buffer.data(), plain.size(), mode);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin()))
                << "mode " << mode << ", shift " << shift;
        }
    }
}

TEST(CBlowfishChaining, UnknownModesLeaveTheDataAlone) {
    CBlowfish cipher = keyed(fromHex("0123456789ABCDEF"));
    const Bytes plain = fromHex("00112233445566778899AABBCCDDEEFF");
    // An unknown mode raises no error and does no work, so a caller that passes a wrong mode keeps
    // its plain text without being told.
    for (int mode : {0, 3, -1, 255}) {
        Bytes data = plain;
        cipher.encrypt(data.data(), data.size(), mode);
        EXPECT_EQ(data, plain) << mode;
        cipher.decrypt(data.data(), data.size(), mode);
        EXPECT_EQ(data, plain) << mode;
        // The filler shows that the To variants write nothing at all for such a mode, not even a
        // plain copy of the source.
        Bytes out(16, 0xA5);
        cipher.encryptTo(plain.data(), out.data(), out.size(), mode);
        cipher.decryptTo(plain.data(), out.data(), out.size(), mode);
        EXPECT_EQ(out, Bytes(16, 0xA5)) << mode;
    }
    // The vector was not disturbed either.
    Bytes block = fromHex("1111111111111111");
    cipher.encrypt(block.data(), 8, CBlowfish::CBC);
    EXPECT_EQ(toHex(block), "61F9C3802281B096");
}

// Wraps a call so that one loop can drive several operations; message is the error text expected
// from that operation, as decryptTo words it differently.
struct BufferOperation {
    const char* name;
    const char* message;
    std::function<void(CBlowfish&, unsigned char*, uint64_t)> run;
};

TEST(CBlowfishBuffers, LengthMustBeAWholeNumberOfBlocks) {
    // encryptTo is called with mode 3, which would otherwise be ignored. The length error still
    // appears, so the length is checked before the mode is considered.
    const BufferOperation operations[] = {
        {"encrypt", "Cannot decipher blowfish buffer.",
         [](CBlowfish& c, unsigned char* b, uint64_t n) { c.encrypt(b, n, CBlowfish::CBC); }},
        {"decrypt", "Cannot decipher blowfish buffer.",
         [](CBlowfish& c, unsigned char* b, uint64_t n) { c.decrypt(b, n, CBlowfish::CBC); }},
        {"encryptTo", "Cannot decipher blowfish buffer.",
         [](CBlowfish& c, unsigned char* b, uint64_t n) { c.encryptTo(b, b, n, 3); }},
        {"decryptTo", "Cannot decipher buffer.",
         [](CBlowfish& c, unsigned char* b, uint64_t n) { c.decryptTo(b, b, n, CBlowfish::CFB); }},
    };
    CBlowfish cipher = keyed(fromHex("0123456789ABCDEF"));
    for (const auto& op : operations) {
        // Zero is refused too, and the other lengths lie just beside the valid 8 and 16 or at the
        // low end.
        for (uint64_t length : {0, 1, 7, 9, 15, 17}) {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(length));
            // The buffer is larger than the longest length tried, and the filler must survive: a
            // refused call may not process even the whole blocks at the front.
            Bytes data(24, 0x5A);
            CException e = expectFailure([&] { op.run(cipher, data.data(), length); }, op.message,
                                         "Invalid buffer length.");
            EXPECT_EQ(e.method(), "CBlowfish::init");
            EXPECT_EQ(e.module(), "security");
            EXPECT_EQ(data, Bytes(24, 0x5A));
        }
    }
}

// A cipher that was never keyed has an all-zero schedule, which would pass data on with its
// halves swapped: every operation that needs the key refuses.
TEST(CBlowfishBuffers, NeverKeyedRefusesToEncryptOrDecrypt) {
    // Here method is part of the expectation, since the failure has to name the operation that
    // needed the key.
    struct Case {
        const char* method;
        const char* message;
        std::function<void(CBlowfish&, unsigned char*)> run;
    };
    // All lengths are whole blocks, so the missing key is the one thing wrong. encryptTo uses mode
    // 3 again and must still refuse, which puts the key check ahead of the mode as well.
    const Case cases[] = {
        {"CBlowfish::encrypt", "Cannot decipher blowfish buffer.",
         [](CBlowfish& c, unsigned char* b) { c.encrypt(b, 16, CBlowfish::CBC); }},
        {"CBlowfish::decrypt", "Cannot decipher blowfish buffer.",
         [](CBlowfish& c, unsigned char* b) { c.decrypt(b, 16, CBlowfish::CFB); }},
        {"CBlowfish::encryptTo", "Cannot decipher blowfish buffer.",
         [](CBlowfish& c, unsigned char* b) { c.encryptTo(b, b + 8, 8, 3); }},
        {"CBlowfish::decryptTo", "Cannot decipher buffer.",
         [](CBlowfish& c, unsigned char* b) { c.decryptTo(b, b, 16, CBlowfish::CBC); }},
        {"CBlowfish::encrypt", "Cannot decipher blowfish buffer.",
         [](CBlowfish& c, unsigned char*) {
             CHexStore out;
             // The string functions do not report themselves: the failure names encrypt here and
             // decrypt in the next row, the calls they rely on.
             c.encrypt_string("secret", out);
         }},
        {"CBlowfish::decrypt", "Cannot decipher blowfish buffer.",
         [](CBlowfish& c, unsigned char*) {
             std::string out;
             c.decrypt_string(CHexStore("01-02-03-04-05-06-07-08", "-"), out);
         }},
    };
    CBlowfish fresh;
    // An init that failed on a cipher without a key must leave it without one, and not half set
    // up.
    CBlowfish failedKey;
    expectFailure([&] { failedKey.init(nullptr, 0); }, "Cannot decipher blowfish buffer.",
                  "Invalid key length.");
    for (CBlowfish* cipher : {&fresh, &failedKey}) {
        // Copying must carry over the fact that no key was set, or the copy would run on the empty
        // schedule.
        CBlowfish copy(*cipher);
        for (CBlowfish* c : {cipher, &copy}) {
            for (const auto& op : cases) {
                SCOPED_TRACE(op.method);
                Bytes data(16, 0x5A);
                const CException e = expectFailure([&] { op.run(*c, data.data()); }, op.message,
                                                   "Cipher has no key.");
                EXPECT_EQ(e.method(), op.method);
                EXPECT_EQ(e.module(), "security");
                EXPECT_EQ(e.severity(), CException::Error);
                EXPECT_EQ(data, Bytes(16, 0x5A));
            }
        }
    }
    // Keyed, a copy of it and an assignment from it work.
    CBlowfish cipher = keyed(fromHex("0123456789ABCDEF"));
    // Starts without a key and has to become usable through the assignment alone.
    CBlowfish assigned;
    assigned = cipher;
    for (CBlowfish* c : {&cipher, &assigned}) {
        Bytes block = fromHex("1111111111111111");
        c->encrypt(block.data(), 8, CBlowfish::CBC);
        EXPECT_EQ(toHex(block), "61F9C3802281B096");
    }
}

// size is the length of the enciphered store, and decrypted is what comes back, which differs from
// text when the text contains a zero byte.
struct StringCase {
    std::string text;
    uint64_t size;
    std::string decrypted;
};

// Sizes follow (length / 8 + 1) * 8, so at least one zero byte ends the text. 7 characters fit
// into 8 bytes, 8 characters need 16, and 200 need 208.
const StringCase kStrings[] = {
    {"", 8, ""},
    {"a", 8, "a"},
    {"1234567", 8, "1234567"},
    {"12345678", 16, "12345678"},
    {"123456789012345", 16, "123456789012345"},
    {"1234567890123456", 24, "1234567890123456"},
    // The store's size counts the whole text; its content ends at the first zero byte.
    {std::string("ab\0cdefgh", 9), 16, "ab"},
    {std::string(200, 'p'), 208, std::string(200, 'p')},
};

TEST(CBlowfishStrings, PadsEncryptsAndReadsBack) {
    const Bytes key = fromHex("0123456789ABCDEFF0E1D2C3B4A59687");
    CBlowfish cipher = keyed(key);
    for (const auto& c : kStrings) {
        SCOPED_TRACE('"' + c.text + '"');
        CHexStore store(uint64_t(0), std::string("-"));
        // Leftover bytes in the store: encrypt_string must replace them, or the size check below
        // would be off by 3.
        store.append(0xEE, 3);
        cipher.encrypt_string(c.text, store);
        ASSERT_EQ(store.size(), c.size);

        Bytes padded(c.size, 0);
        // Copies up to the first zero byte, as the expected content does. For the text with the
        // embedded zero, 2 bytes are copied and 14 stay zero, although the size of 16 comes from
        // all 9 characters.
        std::memcpy(padded.data(), c.text.c_str(), std::strlen(c.text.c_str()));
        EXPECT_EQ(Bytes(store.data(), store.data() + store.size()),
                  opensslCbc(key, padded, BF_ENCRYPT));

        // The old content must be replaced, which shows best in the row whose result is empty.
        std::string out = "stale";
        cipher.decrypt_string(store, out);
        EXPECT_EQ(out, c.decrypted);

        // Takes the store through its hex text and back, the way a value kept as text would be
        // read. The separator has to be the one the store was written with.
        CHexStore fromText(store.string(), "-");
        std::string again;
        cipher.decrypt_string(fromText, again);
        EXPECT_EQ(again, c.decrypted) << "through the text form " << store.string();
    }
}

// An empty store is answered before the key is looked at, and the output is cleared rather than
// left as it was. This is the exception to the refusals of a cipher without a key.
TEST(CBlowfishStrings, EmptyStoreNeedsNoKey) {
    CBlowfish unkeyed;
    std::string out = "stale";
    unkeyed.decrypt_string(CHexStore(), out);
    EXPECT_EQ(out, "");
}

TEST(CBlowfishStrings, StoreOfPartialBlocksFailsInTheDecryption) {
    CBlowfish cipher = keyed(fromHex("0123456789ABCDEF"));
    std::string out = "kept";
    // Twelve bytes are one and a half blocks. The output may be assigned just after the decryption
    // succeeded, so it still reads "kept".
    const CHexStore twelve("00-01-02-03-04-05-06-07-08-09-0a-0b", "-");
    ASSERT_EQ(twelve.size(), 12u);
    expectFailure([&] { cipher.decrypt_string(twelve, out); }, "Cannot decipher blowfish buffer.",
                  "Invalid buffer length.");
    EXPECT_EQ(out, "kept");
}

// GoogleTest builds a new fixture object for each test, so no key file from one test can be found
// by another.
class CBlowfishKeyFile : public ::testing::Test {
protected:
    static mode_t modeOf(const std::string& path) {
        struct stat status;
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        // The mask drops the file type bits and keeps the permissions together with the set-id and
        // sticky bits, so an unexpected one of those would show up too.
        return status.st_mode & 07777;
    }
    static Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

    TemporaryFolder _dir{"qel-keyfile"};
};

TEST_F(CBlowfishKeyFile, CreatesAPrivateFileOfRandomBytes) {
    // With the mask cleared, nothing but the mode given at creation limits access. Under a usual
    // mask a file created with wider permissions might still pass the 0600 check.
    const mode_t oldMask = ::umask(0);
    CBlowfish cipher;
    cipher.create_key_file(_dir.path(), "private_key.bin");
    ::umask(oldMask);
    const std::string first = _dir.read("private_key.bin");
    EXPECT_EQ(first.size(), 1024u);
    EXPECT_EQ(modeOf(_dir.path("private_key.bin")), 0600u);
    EXPECT_NE(first, std::string(1024, '\0'));

    // The buffer's size sets the key length, here 32 bytes; without a buffer the file gets 1024.
    // The random bytes are handed back in the same buffer.
    Bytes key(32, 0);
    cipher.create_key_file(_dir.path(), "other.bin", key);
    EXPECT_EQ(bytesOf(_dir.read("other.bin")), key) << "the caller's buffer holds the key";
    EXPECT_NE(key, Bytes(32, 0));
    // Two files made by the same object must not start alike, which rules out a fixed or repeated
    // sequence.
    EXPECT_NE(first.substr(0, 32), _dir.read("other.bin"));
}

// An existing file is not an error: the call returns quietly and leaves both the file and the
// buffer as they were. Callers can therefore run it at each start, but must not take the buffer
// for the key that is on disk.
TEST_F(CBlowfishKeyFile, NeverReplacesWhatExists) {
    _dir.write("private_key.bin", "keep");
    CBlowfish cipher;
    Bytes key(16, 0);
    EXPECT_NO_THROW(cipher.create_key_file(_dir.path(), "private_key.bin", key));
    EXPECT_EQ(_dir.read("private_key.bin"), "keep");
    EXPECT_EQ(key, Bytes(16, 0)) << "no key was made";

    // A link is not followed, even one whose target does not exist.
    std::filesystem::create_symlink(_dir.path("target.bin"), _dir.path("link.bin"));
    // The target is absent, so an existence check that follows links would find nothing and then
    // create target.bin through the link.
    EXPECT_NO_THROW(cipher.create_key_file(_dir.path(), "link.bin"));
    EXPECT_FALSE(_dir.exists("target.bin"));
}

TEST_F(CBlowfishKeyFile, CreationFailuresNameThePath) {
    CBlowfish cipher;
    const std::string missing = _dir.path("no-such-folder");
    // The message gives the full path, the reason is the system's own text, and the error code
    // keeps the errno value for callers that test it.
    CException e = expectFailure([&] { cipher.create_key_file(missing, "k.bin"); },
                                 "Failed to create blowfish key file '" + missing + "/k.bin'.",
                                 CException::systemErrorText(ENOENT));
    EXPECT_EQ(e.errorCode(), ENOENT);
    EXPECT_EQ(e.method(), "CBlowfish::create_key_file");
    EXPECT_EQ(e.module(), "security");

    // A key of no bytes is refused with EINVAL, and no empty file may stay behind.
    Bytes empty;
    e = expectFailure([&] { cipher.create_key_file(_dir.path(), "k.bin", empty); },
                      "Failed to write to blowfish key file '" + _dir.path("k.bin") + "'.",
                      CException::systemErrorText(EINVAL));
    EXPECT_FALSE(_dir.exists("k.bin"));
}

TEST_F(CBlowfishKeyFile, FailedWriteLeavesNoPartialFile) {
    CBlowfish cipher;
    CException e;
    {
        // Writing 1024 bytes runs into the limit of 100 and fails with EFBIG. The inner scope ends
        // the limit before the file is created again below.
        FileSizeLimit limit(100);
        e = expectFailure([&] { cipher.create_key_file(_dir.path(), "k.bin"); },
                          "Failed to write to blowfish key file '" + _dir.path("k.bin") + "'.",
                          CException::systemErrorText(EFBIG));
    }
    EXPECT_EQ(e.errorCode(), EFBIG);
    EXPECT_FALSE(_dir.exists("k.bin")) << "a short key file would fail every later start";
    // This works just because the partial file is gone. Since an existing file is never replaced,
    // a leftover would make this call return quietly and keep the short key.
    cipher.create_key_file(_dir.path(), "k.bin");
    EXPECT_EQ(_dir.read("k.bin").size(), 1024u);
}

TEST_F(CBlowfishKeyFile, InitFromFileUsesTheFirstFiftySixBytes) {
    std::mt19937 random(11);
    const Bytes content = randomBytes(random, 2000);
    _dir.write("big.bin", std::string(content.begin(), content.end()));
    const Bytes plain = randomBytes(random, 24);
    // The last argument, 1, is OpenSSL's value for enciphering. The key is the first 56 bytes of
    // the file, whatever larger length is requested below.
    const Bytes expected = opensslCbc(Bytes(content.begin(), content.begin() + 56), plain, 1);
    for (uint32_t length : {56u, 1024u, 2000u}) {
        CBlowfish cipher;
        cipher.init_from_file(_dir.path(), "big.bin", length);
        Bytes data = plain;
        cipher.encrypt(data.data(), data.size(), CBlowfish::CBC);
        EXPECT_EQ(data, expected) << length;
    }
    CBlowfish shortKey;
    // A length under 56 is taken as it is: 5 bytes of the file are the whole key, though the file
    // holds 2000.
    shortKey.init_from_file(_dir.path(), "big.bin", 5);
    Bytes data = plain;
    shortKey.encrypt(data.data(), data.size(), CBlowfish::CBC);
    EXPECT_EQ(data, opensslCbc(Bytes(content.begin(), content.begin() + 5), plain, 1));
}

// Follows a key from creation to use: one object writes the file, another reads all 1024 bytes and
// enciphers. A third is keyed with the first 56 bytes of the returned buffer and must decipher the
// result, so file, buffer and cut agree.
TEST_F(CBlowfishKeyFile, CreatedFileKeysTheCipher) {
    Bytes key(1024, 0);
    CBlowfish writer;
    writer.create_key_file(_dir.path(), "private_key.bin", key);
    CBlowfish reader;
    reader.init_from_file(_dir.path(), "private_key.bin", 1024);
    CHexStore secret;
    reader.encrypt_string("admin password", secret);
    std::string back;
    keyed(Bytes(key.begin(), key.begin() + 56)).decrypt_string(secret, back);
    EXPECT_EQ(back, "admin password");
}

TEST_F(CBlowfishKeyFile, ShortOrMissingFileFails) {
    // One byte less than requested. A short file is refused instead of being used as a shorter
    // key.
    _dir.write("short.bin", std::string(1023, 'k'));
    CBlowfish cipher = keyed(fromHex("0123456789ABCDEF"));
    CException e = expectFailure([&] { cipher.init_from_file(_dir.path(), "short.bin", 1024); },
                                 "Cannot initialize blowfish cipher from key file '" +
                                     _dir.path("short.bin") + "'.",
                                 "Key file is invalid.");
    EXPECT_EQ(e.method(), "CBlowfish::init_from_file");
    // The file opened and was read without a system error, so the code is 0, unlike the missing
    // file further down, which reports ENOENT.
    EXPECT_EQ(e.errorCode(), 0);
    _dir.write("empty.bin", "");
    expectFailure([&] { cipher.init_from_file(_dir.path(), "empty.bin", 1); },
                  "Cannot initialize blowfish cipher from key file '" + _dir.path("empty.bin") +
                      "'.",
                  "Key file is invalid.");

    e = expectFailure([&] { cipher.init_from_file(_dir.path(), "absent.bin", 1024); },
                      "Cannot open blowfish key file '" + _dir.path("absent.bin") + "'.",
                      CException::systemErrorText(ENOENT));
    EXPECT_EQ(e.errorCode(), ENOENT);

    // A length of 0 is rejected with its own message that names the length and not the file.
    e = expectFailure([&] { cipher.init_from_file(_dir.path(), "short.bin", 0); },
                      "Cannot initialize blowfish cipher with key length 0.",
                      "Key cannot be empty.");
    EXPECT_EQ(e.method(), "CBlowfish::init_from_file");

    // The cipher keeps the key it had.
    Bytes block = fromHex("1111111111111111");
    // Four failed attempts lie behind this call, and the result is still that of the key set at
    // the top.
    cipher.encrypt(block.data(), 8, CBlowfish::CBC);
    EXPECT_EQ(toHex(block), "61F9C3802281B096");
}

// Reading a key must not ask for write access, so that a key file can be kept read-only.
TEST(CBlowfishKeyFileAccess, ReadsAFileNobodyMayWrite) {
    // A kernel file that even a privileged user cannot open for writing.
    const std::string folder = "/sys/kernel";
    const std::string name = "notes";
    const std::string path = folder + "/" + name;
    // Tries to open for writing first, because permission bits alone do not stop a privileged
    // user. If that works, or the file does not exist, the test would prove nothing and is
    // skipped.
    const int writable = ::open(path.c_str(), O_RDWR);
    if (writable >= 0)
        ::close(writable);
    if (writable >= 0 || !std::filesystem::exists(path))
        GTEST_SKIP() << path << " is missing or writable here";
    CBlowfish cipher;
    // The file has to supply at least 16 bytes, as a shorter one would be refused as invalid.
    EXPECT_NO_THROW(cipher.init_from_file(folder, name, 16));
}

} // namespace
