// class_a/standard/tests/CBitShiftTest.cpp
#include "class_a/standard/CBitShift.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using qel::CBitShift;
using qel::CException;
using qel::test::expectFailure;
using Bytes = std::vector<unsigned char>;

// Checks the in-place shifting of a byte buffer, treated as one big-endian number, in both
// directions. The two wrappers take their bytes by value, so the shift works on a private copy and
// the caller can reuse its input for the next count. Results are compared with fixed cases, with a
// slow bit-by-bit model and with the machine's own 64-bit shifts. The remaining tests cover zero
// lengths, which change nothing, and negative counts, which must throw before a byte is touched.
Bytes shiftedLeft(Bytes bytes, int64_t shift) {
    CBitShift::left(bytes.data(), bytes.size(), shift);
    return bytes;
}

Bytes shiftedRight(Bytes bytes, int64_t shift) {
    CBitShift::right(bytes.data(), bytes.size(), shift);
    return bytes;
}

// Oracle: the number as a list of bits, most significant first, moved one bit at a time.
Bytes bitwise(const Bytes& bytes, uint64_t shift, bool left) {
    const uint64_t width = bytes.size() * 8;
    std::vector<bool> bits(width);
    // Bit i, counted from the front, sits in byte i / 8 and 7 - i % 8 places above the lowest bit,
    // so bit 9 is mask 0x40 of byte 1.
    for (uint64_t i = 0; i < width; ++i)
        bits[i] = (bytes[i / 8] >> (7 - i % 8)) & 1;
    std::vector<bool> moved(width, false);
    for (uint64_t i = 0; i < width; ++i) {
        // For a right shift with i below shift the subtraction wraps, which is well defined for
        // unsigned values, and the condition on the next line keeps the wrapped index from being
        // used. Shifting 16 bits left by 4, target bit 0 reads source bit 4 and target bits 12 to
        // 15 stay zero.
        const uint64_t from = left ? i + shift : i - shift;
        if (left ? from < width : i >= shift)
            moved[i] = bits[from];
    }
    Bytes out(bytes.size(), 0);
    for (uint64_t i = 0; i < width; ++i)
        if (moved[i])
            out[i / 8] = static_cast<unsigned char>(out[i / 8] | (1u << (7 - i % 8)));
    return out;
}

struct ShiftCase {
    Bytes bytes;
    int64_t shift;
    Bytes left;
    Bytes right;
};
// Counts lie on both sides of a byte boundary and of the full width. By 9, 00 FF goes left one
// byte to FF 00 and one more bit to FE 00, while going right pushes all eight set bits out.
const ShiftCase kShifts[] = {
    {{0x12, 0x34}, 4, {0x23, 0x40}, {0x01, 0x23}},
    {{0x00, 0xFF}, 9, {0xFE, 0x00}, {0x00, 0x00}},
    {{0xFF, 0xFF}, 12, {0xF0, 0x00}, {0x00, 0x0F}},
    {{0xFF, 0xFF}, 8, {0xFF, 0x00}, {0x00, 0xFF}},
    {{0x81, 0x81}, 1, {0x03, 0x02}, {0x40, 0xC0}},
    {{0x12, 0x34}, 0, {0x12, 0x34}, {0x12, 0x34}},
    {{0xFF, 0xFF}, 15, {0x80, 0x00}, {0x00, 0x01}},
    {{0xFF, 0xFF}, 16, {0x00, 0x00}, {0x00, 0x00}},
    {{0xFF, 0xFF}, 17, {0x00, 0x00}, {0x00, 0x00}},
    {{0xFF, 0xFF}, 1000, {0x00, 0x00}, {0x00, 0x00}},
    {{0xFF, 0xFF}, std::numeric_limits<int64_t>::max(), {0x00, 0x00}, {0x00, 0x00}},
    {{0xC0, 0xA8, 0x01, 0x01}, 24, {0x01, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0xC0}},
    {{}, 5, {}, {}},
};

TEST(CBitShift, ShiftsTheBufferAsOneBigEndianNumber) {
    for (const auto& c : kShifts) {
        SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes by " << c.shift);
        EXPECT_EQ(shiftedLeft(c.bytes, c.shift), c.left);
        EXPECT_EQ(shiftedRight(c.bytes, c.shift), c.right);
    }
}

TEST(CBitShift, AgreesWithBitByBitShiftingForAllWidthsAndCounts) {
    // The fixed seed produces the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (size_t n = 1; n <= 20; ++n) {
        for (int round = 0; round < 4; ++round) {
            Bytes bytes(n);
            for (auto& b : bytes)
                b = static_cast<unsigned char>(random());
            // Runs nine counts past the width, so shifts that must clear the whole buffer are
            // included.
            for (uint64_t shift = 0; shift <= n * 8 + 9; ++shift) {
                ASSERT_EQ(shiftedLeft(bytes, shift), bitwise(bytes, shift, true))
                    << n << " bytes left by " << shift;
                ASSERT_EQ(shiftedRight(bytes, shift), bitwise(bytes, shift, false))
                    << n << " bytes right by " << shift;
            }
        }
    }
}

TEST(CBitShift, AgreesWithIntegerShiftsOnSixtyFourBits) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 50; ++round) {
        const uint64_t value = random();
        Bytes bytes(8);
        // Byte 0 takes the top eight bits whatever order the machine stores integers in, so buffer
        // and integer mean the same number.
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<unsigned char>(value >> (56 - 8 * i));
        // Stops at 63 because C++ leaves a 64-bit shift by 64 or more undefined.
        for (int shift = 0; shift < 64; ++shift) {
            const Bytes left = shiftedLeft(bytes, shift);
            const Bytes right = shiftedRight(bytes, shift);
            uint64_t l = 0, r = 0;
            for (int i = 0; i < 8; ++i) {
                l = (l << 8) | left[i];
                r = (r << 8) | right[i];
            }
            ASSERT_EQ(l, value << shift) << value << " left by " << shift;
            ASSERT_EQ(r, value >> shift) << value << " right by " << shift;
        }
    }
}

// The length decides before the pointer: null is accepted, and a valid pointer leads to no write,
// as the unchanged 0x5A shows.
TEST(CBitShift, EmptyOrNullBufferIsLeftAlone) {
    CBitShift::left(nullptr, 0, 3);
    CBitShift::right(nullptr, 0, 3);
    unsigned char byte = 0x5A;
    CBitShift::left(&byte, 0, 3);
    CBitShift::right(&byte, 0, 3);
    EXPECT_EQ(byte, 0x5A);
}

struct NegativeCase {
    int64_t shift;
    uint64_t count;
    const char* left;
    const char* right;
};
// The row with length 0 shows that the sign is checked even when there is nothing to shift. The
// smallest int64_t has no positive counterpart, so a message built by negating the count would
// overflow.
const NegativeCase kNegative[] = {
    {-1, 2, "Cannot left shift by -1 bits.", "Cannot right shift by -1 bits."},
    {-1, 0, "Cannot left shift by -1 bits.", "Cannot right shift by -1 bits."},
    {-200, 2, "Cannot left shift by -200 bits.", "Cannot right shift by -200 bits."},
    {std::numeric_limits<int64_t>::min(), 2, "Cannot left shift by -9223372036854775808 bits.",
     "Cannot right shift by -9223372036854775808 bits."},
};

TEST(CBitShift, RefusesNegativeCountsBeforeChangingAnything) {
    for (const auto& c : kNegative) {
        SCOPED_TRACE(testing::Message() << c.shift << " on " << c.count << " bytes");
        Bytes bytes = {0x12, 0x34};
        // expectFailure hands back the exception, so that its other fields can be checked further
        // down.
        const CException left = expectFailure(
            [&] { CBitShift::left(bytes.data(), c.count, c.shift); }, c.left,
            "Negative shift is not supported.");
        const CException right = expectFailure(
            [&] { CBitShift::right(bytes.data(), c.count, c.shift); }, c.right,
            "Negative shift is not supported.");
        EXPECT_EQ(bytes, (Bytes{0x12, 0x34}));
        for (const CException* e : {&left, &right}) {
            EXPECT_EQ(e->className(), "static");
            EXPECT_EQ(e->module(), "standard");
            EXPECT_EQ(e->file(), "class_a/standard/CBitShift.cpp");
            EXPECT_EQ(e->severity(), CException::Error);
            EXPECT_EQ(e->errorCode(), 0);
            EXPECT_EQ(e->object(), nullptr);
        }
        EXPECT_EQ(left.method(), "CBitShift::left");
        EXPECT_EQ(right.method(), "CBitShift::right");
    }
}

} // namespace
