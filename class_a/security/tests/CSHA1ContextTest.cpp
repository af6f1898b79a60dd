// class_a/security/tests/CSHA1ContextTest.cpp
#include "class_a/security/CSHA1Context.h"

#include "class_a/security/tests/support/CSHA1ContextProbe.h"
#include "class_a/security/tests/support/DigestOracle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using qel::CHexStore;
using qel::CSHA1Context;
using namespace qel::test;

namespace {

// Runs the same SHA-1 checks once for each block transform, so a portable and a processor-specific
// implementation must agree on published vectors, on OpenSSL's results and on messages cut into
// pieces. The fixture switches a setting that outlives the single test: it notes the current
// transform, selects the one under test and puts the old one back afterwards. The check of the
// default transform stands outside the fixture and relies on that restoring. The remaining tests
// cover reuse of one context and input from stores.
std::string sha1(const std::vector<unsigned char>& bytes) {
    return qel::test::digestOf<CSHA1Context>(bytes);
}

const char* const kAbc = "a9-99-3e-36-47-06-81-6a-ba-3e-25-71-78-50-c2-6c-9c-d0-d8-9d";
const char* const kEmpty = "da-39-a3-ee-5e-6b-4b-0d-32-55-bf-ef-95-60-18-90-af-d8-07-09";

using Transform = CSHA1Context::Transform;

// Every test of the digest runs with each block transform this processor has.
class CSHA1ContextTest : public ::testing::TestWithParam<Transform> {
protected:
    // Skips before the switch when the processor lacks the transform. The second assertion reads
    // the setting back, since a switch that silently had no effect would let both parameter runs
    // test the same code.
    void SetUp() override {
        if (!CSHA1Context::hasTransform(GetParam()))
            GTEST_SKIP() << "the processor lacks this transform";
        ASSERT_TRUE(security::test::CSHA1ContextProbe::useTransform(GetParam()));
        ASSERT_EQ(CSHA1Context::currentTransform(), GetParam());
    }
    // GoogleTest calls this after a skip or a fatal failure in SetUp too, so the earlier transform
    // comes back on those paths as well.
    void TearDown() override { security::test::CSHA1ContextProbe::useTransform(_before); }

    // Initialised while the fixture object is constructed, which is before SetUp changes the
    // setting. Read any later, it would hold the transform under test and TearDown would restore
    // nothing.
    const Transform _before = CSHA1Context::currentTransform();
};

INSTANTIATE_TEST_SUITE_P(Transforms, CSHA1ContextTest,
                         ::testing::Values(Transform::Portable, Transform::ShaExtensions),
                         [](const ::testing::TestParamInfo<Transform>& info) {
                             // The name becomes part of the test's name, which GoogleTest limits
                             // to letters, digits and underscores.
                             return info.param == Transform::Portable ? "Portable"
                                                                      : "ShaExtensions";
                         });

// The flags the kernel reads from the processor.
std::string cpuFlags() {
    // If the file can't be opened, the loop body never runs and the result is the empty string,
    // which the caller takes as a reason to skip.
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    // Only the first line starting with "flags" is used. The space added at its end lets a search
    // for " sha_ni " succeed even when that flag is the last word on the line.
    while (std::getline(info, line))
        if (line.rfind("flags", 0) == 0)
            return line + " ";
    return "";
}

TEST(CSHA1ContextTransforms, FastestAvailableIsTheDefault) {
    const std::string flags = cpuFlags();
    if (flags.empty())
        GTEST_SKIP() << "no /proc/cpuinfo";
    // Both flags are required, and the spaces around each name keep a longer flag that merely
    // contains it from matching.
    const bool sha =
        flags.find(" sha_ni ") != std::string::npos && flags.find(" sse4_1 ") != std::string::npos;
    EXPECT_TRUE(CSHA1Context::hasTransform(Transform::Portable));
    EXPECT_EQ(CSHA1Context::hasTransform(Transform::ShaExtensions), sha);
    // Reads the setting without choosing one first, so it sees the default only as long as tests
    // that ran earlier have restored it.
    EXPECT_EQ(CSHA1Context::currentTransform(),
              sha ? Transform::ShaExtensions : Transform::Portable);
}

TEST_P(CSHA1ContextTest, MatchTheFips180Examples) {
    EXPECT_EQ(sha1(bytesOf("abc")), upper(kAbc));
    EXPECT_EQ(sha1(bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              upper("84-98-3e-44-1c-3b-d2-6e-ba-ae-4a-a1-f9-51-29-e5-e5-46-70-f1"));
    // A million bytes in a single update; the RFC 3174 test feeds the same message one byte at a
    // time and expects the same digest.
    EXPECT_EQ(sha1(std::vector<unsigned char>(1000000, 'a')),
              upper("34-aa-97-3c-d4-c4-da-a4-f6-1e-eb-2b-db-ad-27-31-65-34-01-6f"));
    EXPECT_EQ(sha1({}), upper(kEmpty));
}

TEST_P(CSHA1ContextTest, MatchesTheRfc3174Vectors) {
    // The four tests of RFC 3174, each text repeated as often as the RFC says.
    struct Case {
        const char* text;
        int repeat;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", 1, "a9-99-3e-36-47-06-81-6a-ba-3e-25-71-78-50-c2-6c-9c-d0-d8-9d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
         "84-98-3e-44-1c-3b-d2-6e-ba-ae-4a-a1-f9-51-29-e5-e5-46-70-f1"},
        {"a", 1000000, "34-aa-97-3c-d4-c4-da-a4-f6-1e-eb-2b-db-ad-27-31-65-34-01-6f"},
        {"0123456701234567012345670123456701234567012345670123456701234567", 10,
         "de-a3-56-a2-cd-dd-90-c7-a7-ec-ed-c5-eb-b5-63-93-4f-46-04-52"},
    };
    for (const auto& c : cases) {
        CSHA1Context context;
        // Repeats the update on one context rather than building a long string. For "a" this makes
        // 1000000 updates of one byte, which exercises the buffering of partial blocks; the
        // 64-character text fills exactly one block per update, 640 bytes in total.
        for (int i = 0; i < c.repeat; ++i)
            context.update(reinterpret_cast<const unsigned char*>(c.text),
                           static_cast<uint32_t>(std::string(c.text).size()));
        EXPECT_EQ(context.digest().string(), upper(c.digest)) << c.text;
    }
}

TEST_P(CSHA1ContextTest, MatchesOpenSslOverRandomInputsOfManyLengths) {
    qel::test::expectMatchesOpenSsl<CSHA1Context>(EVP_sha1(), 1801);
}

TEST_P(CSHA1ContextTest, AnySplitGivesTheSameDigest) {
    qel::test::expectAnySplitGivesTheSameDigest<CSHA1Context>(11);
}

// Covers both ways to a fresh state: digest() alone, shown by the empty digest right after the
// first, and reset(), which discards the unfinished "xyz".
TEST_P(CSHA1ContextTest, ASecondMessageIsCorrectWithOrWithoutReset) {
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

TEST_P(CSHA1ContextTest, DigestsTheStoresBytes) {
    CSHA1Context context;
    // The message "abc" is split over two stores, so the bytes of successive stores must be joined
    // without a separator.
    context.update(CHexStore("61-62"));
    context.update(CHexStore("63"));
    const CHexStore digest = context.digest();
    EXPECT_EQ(digest.size(), CSHA1Context::digestLength());
    EXPECT_EQ(digest.string(), upper(kAbc));
    EXPECT_EQ(CSHA1Context::digestLength(), 20u);
    EXPECT_EQ(CSHA1Context::blockLength(), 64u);
}

} // namespace
