// class_a/security/tests/CMD5ContextTest.cpp
#include "class_a/security/CMD5Context.h"

#include "class_a/security/tests/support/DigestOracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qel::CHexStore;
using qel::CMD5Context;
using namespace qel::test;

namespace {

// Checks CMD5Context against published digests, against OpenSSL and against itself when a message
// arrives in pieces. Digests are compared as text, so the lower-case table entries go through
// upper() to match what string() gives. This helper serves whole messages; the reuse and store
// tests drive one context by hand, because they check the state left between update, digest and
// reset. They pick table rows by index, so the order of the first three rows matters.
std::string md5(const std::vector<unsigned char>& bytes) {
    return qel::test::digestOf<CMD5Context>(bytes);
}

struct Vector {
    const char* message;
    const char* digest;
};
// The test suite of RFC 1321.
const Vector kRfc1321[] = {
    {"", "d4-1d-8c-d9-8f-00-b2-04-e9-80-09-98-ec-f8-42-7e"},
    {"a", "0c-c1-75-b9-c0-f1-b6-a8-31-c3-99-e2-69-77-26-61"},
    {"abc", "90-01-50-98-3c-d2-4f-b0-d6-96-3f-7d-28-e1-7f-72"},
    {"message digest", "f9-6b-69-7d-7c-b7-93-8d-52-5a-2f-31-aa-f1-61-d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3-fc-d3-d7-61-92-e4-00-7d-fb-49-6c-ca-67-e1-3b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d1-74-ab-98-d2-77-d9-f5-a5-61-1c-2c-9f-41-9d-9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57-ed-f4-a2-2b-e3-c9-55-ac-49-da-2e-21-07-b6-7a"},
};

TEST(CMD5ContextVectors, MatchTheRfc1321Suite) {
    for (const auto& v : kRfc1321)
        EXPECT_EQ(md5(bytesOf(v.message)), upper(v.digest)) << '"' << v.message << '"';
}

TEST(CMD5ContextOracle, MatchesOpenSslOverRandomInputsOfManyLengths) {
    qel::test::expectMatchesOpenSsl<CMD5Context>(EVP_md5(), 1321);
}

TEST(CMD5ContextPieces, AnySplitGivesTheSameDigest) {
    qel::test::expectAnySplitGivesTheSameDigest<CMD5Context>(7);
}

// digest() both ends a message and starts a new one: if the bytes of "abc" stayed behind, the
// second result would be that of "abca". Calling it twice in a row therefore gives the digest of
// the empty message.
TEST(CMD5ContextReuse, DigestLeavesTheContextReadyForTheNextMessage) {
    CMD5Context context;
    context.update(reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_EQ(context.digest().string(), upper(kRfc1321[2].digest));
    context.update(reinterpret_cast<const unsigned char*>("a"), 1);
    EXPECT_EQ(context.digest().string(), upper(kRfc1321[1].digest));
    EXPECT_EQ(context.digest().string(), upper(kRfc1321[0].digest));
    context.update(reinterpret_cast<const unsigned char*>("xyz"), 3);
    // Drops the pending "xyz", so the next digest is again that of no bytes.
    context.reset();
    EXPECT_EQ(context.digest().string(), upper(kRfc1321[0].digest));
}

TEST(CMD5ContextStore, DigestsTheStoresBytes) {
    CMD5Context context;
    context.update(CHexStore("61-62-63"));
    // An empty store adds nothing, so the result is still the digest of the bytes 61 62 63, "abc".
    context.update(CHexStore());
    const CHexStore digest = context.digest();
    EXPECT_EQ(digest.size(), CMD5Context::digestLength());
    EXPECT_EQ(digest.string(), upper(kRfc1321[2].digest));
    EXPECT_EQ(CMD5Context::digestLength(), 16u);
    EXPECT_EQ(CMD5Context::blockLength(), 64u);
}

} // namespace
