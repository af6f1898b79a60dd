// class_a/standard/tests/CPearsonHashTest.cpp
#include "class_a/standard/CPearsonHash.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

using qel::CHexStore;
using qel::CPearsonHash;
using qel::test::expectFailure;

TEST(CPearsonHashTable, IsAPermutationStartingAsTheRfcTable) {
    std::array<uint8_t, 256> sorted{};
    std::copy(std::begin(CPearsonHash::kTable), std::end(CPearsonHash::kTable), sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    std::array<uint8_t, 256> identity{};
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
    const uint8_t head[] = {251, 175, 119, 215, 81, 14, 79, 191};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), CPearsonHash::kTable));
    EXPECT_EQ(CPearsonHash::kTable[255], 151);
}

TEST(CPearsonHashValue, EmptyKeyAndSingleCombination) {
    EXPECT_EQ(CPearsonHash::hash(CHexStore(), 256), 0);
    for (const char* key : {"", "00", "01-02-03", "FF-FF-FF-FF-FF-FF"})
        EXPECT_EQ(CPearsonHash::hash(CHexStore(key), 1), 0) << key;
}

TEST(CPearsonHashValue, OneByteKeysStartFromTheLength) {
    // h = table[1 ^ b] for a key of one byte b.
    for (int b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        EXPECT_EQ(CPearsonHash::hash(CHexStore(&byte, 1), 256), CPearsonHash::kTable[1 ^ b]) << b;
    }
}

TEST(CPearsonHashValue, LongKeysStartFromTheLengthCutToEightBits) {
    // A 256-byte key of zeros starts from 0, a 257-byte one from 1; both then walk every byte.
    std::vector<unsigned char> zeros(257, 0);
    uint8_t h256 = 0;
    for (int i = 0; i < 256; ++i)
        h256 = CPearsonHash::kTable[h256];
    uint8_t h257 = 1;
    for (int i = 0; i < 257; ++i)
        h257 = CPearsonHash::kTable[h257];
    EXPECT_EQ(CPearsonHash::hash(zeros.data(), 256), h256);
    EXPECT_EQ(CPearsonHash::hash(zeros.data(), 257), h257);
    EXPECT_EQ(CPearsonHash::hash(CHexStore(zeros.data(), 256), 256), h256);
}

TEST(CPearsonHashValue, ReducesModuloTheCombinations) {
    const CHexStore key("00-11-22-33-44-55");
    const int32_t full = CPearsonHash::hash(key, 256);
    for (int32_t m : {1, 2, 3, 7, 100, 255, 256})
        EXPECT_EQ(CPearsonHash::hash(key, m), full % m) << m;
}

TEST(CPearsonHashValue, RefusesCombinationsOutsideOneTo256) {
    for (int32_t m : {0, -1, 257, -2147483647 - 1, 2147483647}) {
        const auto e =
            expectFailure([m] { CPearsonHash::hash(CHexStore("01"), m); },
                          "Cannot compute hash with max combinations " + std::to_string(m) + ".",
                          "Max combinations must be between 1 and 256.");
        EXPECT_EQ(e.className(), "static") << m;
        EXPECT_EQ(e.method(), "CPearsonHash::hash") << m;
        EXPECT_EQ(e.module(), "standard") << m;
        EXPECT_EQ(e.severity(), 4) << m;
    }
}
