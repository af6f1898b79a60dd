// class_a/standard/CBitShift.cpp
#include "class_a/standard/CBitShift.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <cstring>
#include <string>

namespace qel {

// Whole bytes move with one memmove, the remaining bits with one pass; the result is that of
// shifting eight bits or fewer at a time. Counts of the buffer's width or more clear it.

namespace {

// Refuses a negative shift; false when nothing is left to do, else the whole bytes and the
// remaining bits of the shift, with the buffer cleared when the shift is its width or more.
bool split(const char* method, const char* direction, unsigned char* bytes, uint64_t count,
           int64_t shift, uint64_t& whole, unsigned& bits) {
    if (shift < 0)
        QEL_THROW_STATIC(CException, method,
                         CMessage(std::string("Cannot ") + direction + " shift by %1 bits.")
                             << std::to_string(shift),
                         CMessage("Negative shift is not supported."));
    if (bytes == nullptr || count == 0 || shift == 0)
        return false;
    whole = static_cast<uint64_t>(shift) / 8;
    bits = static_cast<unsigned>(shift % 8);
    if (whole >= count) {
        std::memset(bytes, 0, count);
        return false;
    }
    return true;
}

} // namespace

void CBitShift::left(unsigned char* bytes, uint64_t count, int64_t shift) {
    uint64_t whole = 0;
    unsigned bits = 0;
    if (!split("CBitShift::left", "left", bytes, count, shift, whole, bits))
        return;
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
    uint64_t whole = 0;
    unsigned bits = 0;
    if (!split("CBitShift::right", "right", bytes, count, shift, whole, bits))
        return;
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
