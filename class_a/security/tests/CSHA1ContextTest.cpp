// class_a/security/tests/CSHA1ContextTest.cpp
#include "class_a/security/CSHA1Context.h"

#include "class_a/security/tests/DigestOracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qel::CHexStore;
using qel::CSHA1Context;
using qel::test::bytesOf;
using qel::test::upper;

namespace {

std::string sha1(const std::vector<unsigned char>& bytes) {
    return qel::test::digestOf<CSHA1Context>(bytes);
}

const char* const kAbc = "a9-99-3e-36-47-06-81-6a-ba-3e-25-71-78-50-c2-6c-9c-d0-d8-9d";
const char* const kEmpty = "da-39-a3-ee-5e-6b-4b-0d-32-55-bf-ef-95-60-18-90-af-d8-07-09";

TEST(CSHA1ContextVectors, MatchTheFips180Examples) {
    EXPECT_EQ(sha1(bytesOf("abc")), upper(kAbc));
    EXPECT_EQ(sha1(bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              upper("84-98-3e-44-1c-3b-d2-6e-ba-ae-4a-a1-f9-51-29-e5-e5-46-70-f1"));
    EXPECT_EQ(sha1(std::vector<unsigned char>(1000000, 'a')),
              upper("34-aa-97-3c-d4-c4-da-a4-f6-1e-eb-2b-db-ad-27-31-65-34-01-6f"));
    EXPECT_EQ(sha1({}), upper(kEmpty));
}

TEST(CSHA1ContextOracle, MatchesOpenSslOverRandomInputsOfManyLengths) {
    qel::test::expectMatchesOpenSsl<CSHA1Context>(EVP_sha1(), 1801);
}

TEST(CSHA1ContextPieces, AnySplitGivesTheSameDigest) {
    qel::test::expectAnySplitGivesTheSameDigest<CSHA1Context>(11);
}

TEST(CSHA1ContextReuse, ASecondMessageIsCorrectWithOrWithoutReset) {
    CSHA1Context context;
    context.update(reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_EQ(context.digest().string(), upper(kAbc));
    EXPECT_EQ(context.digest().string(), upper(kEmpty));
    context.update(reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_EQ(context.digest().string(), upper(kAbc));
    context.update(reinterpret_cast<const unsigned char*>("xyz"), 3);
    context.reset();
    context.update(reinterpret_cast<const unsigned char*>("abc"), 3);
    EXPECT_EQ(context.digest().string(), upper(kAbc));
}

TEST(CSHA1ContextStore, DigestsTheStoresBytes) {
    CSHA1Context context;
    context.update(CHexStore("61-62"));
    context.update(CHexStore("63"));
    const CHexStore digest = context.digest();
    EXPECT_EQ(digest.size(), CSHA1Context::digestLength());
    EXPECT_EQ(digest.string(), upper(kAbc));
    EXPECT_EQ(CSHA1Context::digestLength(), 20u);
    EXPECT_EQ(CSHA1Context::blockLength(), 64u);
}

} // namespace
