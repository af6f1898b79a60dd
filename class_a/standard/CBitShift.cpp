// class_a/standard/CBitShift.cpp
#include "class_a/standard/CBitShift.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <cstring>
#include <string>

namespace qel {

// Whole bytes move with one memmove, the remaining bits with one pass; the result is that of
// shifting eight bits or fewer at a time. Counts of the buffer's width or more clear it.

void CBitShift::left(unsigned char* bytes, uint64_t count, int64_t shift) {
    if (shift < 0)
        QEL_THROW_STATIC(CException, "CBitShift::left",
                         CMessage("Cannot left shift by %1 bits.") << std::to_string(shift),
                         CMessage("Negative shift is not supported."));
    if (bytes == nullptr || count == 0 || shift == 0)
        return;
    const uint64_t whole = static_cast<uint64_t>(shift) / 8;
    const unsigned bits = static_cast<unsigned>(shift % 8);
    if (whole >= count) {
        std::memset(bytes, 0, count);
        return;
    }
    if (whole != 0) {
        std::memmove(bytes, bytes + whole, count - whole);
        std::memset(bytes + count - whole, 0, whole);
    }
    if (bits != 0) {
        unsigned carry = 0;
        for (uint64_t i = count; i-- > 0;) {
            const unsigned byte = bytes[i];
            bytes[i] = static_cast<unsigned char>((byte << bits) | carry);
            carry = byte >> (8 - bits);
        }
    }
}

void CBitShift::right(unsigned char* bytes, uint64_t count, int64_t shift) {
    if (shift < 0)
        QEL_THROW_STATIC(CException, "CBitShift::right",
                         CMessage("Cannot right shift by %1 bits.") << std::to_string(shift),
                         CMessage("Negative shift is not supported."));
    if (bytes == nullptr || count == 0 || shift == 0)
        return;
    const uint64_t whole = static_cast<uint64_t>(shift) / 8;
    const unsigned bits = static_cast<unsigned>(shift % 8);
    if (whole >= count) {
        std::memset(bytes, 0, count);
        return;
    }
    if (whole != 0) {
        std::memmove(bytes + whole, bytes, count - whole);
        std::memset(bytes, 0, whole);
    }
    if (bits != 0) {
        unsigned carry = 0;
        for (uint64_t i = 0; i < count; ++i) {
            const unsigned byte = bytes[i];
            bytes[i] = static_cast<unsigned char>((byte >> bits) | carry);
            carry = (byte << (8 - bits)) & 0xFF;
        }
    }
}

} // namespace qel
