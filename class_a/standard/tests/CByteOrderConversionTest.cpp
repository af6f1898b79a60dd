// class_a/standard/tests/CByteOrderConversionTest.cpp
#include "class_a/standard/CByteOrderConversion.h"

#include <gtest/gtest.h>

#include <cstring>

using qel::CByteOrderConversion;

namespace {

// The bytes of a value as the machine stores them.
template <class T> std::vector<uint8_t> bytes(T value) {
    std::vector<uint8_t> out(sizeof(T));
    // memcpy reads the stored bytes without breaking the aliasing rules, so the result shows
    // memory order and not numeric order.
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

TEST(CByteOrderConversion, NetworkOrderIsMostSignificantByteFirst) {
    // Ties the test to a little-endian machine, where the conversion really has to swap. The byte
    // lists below describe network order and hold on any machine.
    EXPECT_FALSE(CByteOrderConversion::isBigEndian());
    EXPECT_EQ(bytes(CByteOrderConversion::hton(uint64_t(0x0102030405060708))),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(bytes(CByteOrderConversion::hton(int64_t(0x0102030405060708))),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(bytes(CByteOrderConversion::hton(uint32_t(0x01020304))),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    // In two's complement -2 is 0xFFFFFFFE, so the one byte that differs must come last in memory.
    EXPECT_EQ(bytes(CByteOrderConversion::hton(int32_t(-2))),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(bytes(CByteOrderConversion::hton(uint16_t(0x0102))), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(bytes(CByteOrderConversion::hton(int16_t(-2))), (std::vector<uint8_t>{0xFF, 0xFE}));
    // A single byte has no order, so one-byte values pass through unchanged.
    EXPECT_EQ(CByteOrderConversion::hton(uint8_t(0xAB)), 0xAB);
    EXPECT_EQ(CByteOrderConversion::hton(int8_t(-5)), -5);
}

TEST(CByteOrderConversion, NetworkToHostUndoesHostToNetwork) {
    for (uint64_t v : {uint64_t(0), uint64_t(1), uint64_t(0x0102030405060708),
                       uint64_t(0xFFFFFFFF00000000), ~uint64_t(0)}) {
        EXPECT_EQ(CByteOrderConversion::ntoh(CByteOrderConversion::hton(v)), v);
        const auto s = static_cast<int64_t>(v);
        EXPECT_EQ(CByteOrderConversion::ntoh(CByteOrderConversion::hton(s)), s);
        // Shifting before narrowing picks other bytes of the same value: 0x0102030405060708 gives
        // 0x04050607 here and 0x6070 for the 16-bit case below.
        const auto w = static_cast<uint32_t>(v >> 8);
        EXPECT_EQ(CByteOrderConversion::ntoh(CByteOrderConversion::hton(w)), w);
        const auto h = static_cast<int16_t>(v >> 4);
        EXPECT_EQ(CByteOrderConversion::ntoh(CByteOrderConversion::hton(h)), h);
    }
    EXPECT_EQ(CByteOrderConversion::ntoh(uint8_t(7)), 7);
}

} // namespace
