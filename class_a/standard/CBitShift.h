// class_a/standard/CBitShift.h
#pragma once
#include <cstdint>

namespace qel {

/// Shifts a byte buffer in place as one big-endian number (the first byte is the most
/// significant); bits shifted out are lost and zero bits come in.
class CBitShift {
public:
    CBitShift() = delete;

    /// The value times 2 to the power of shift, modulo 2 to the power of 8 × count.
    static void left(unsigned char* bytes, uint64_t count, int64_t shift);
    /// The value divided by 2 to the power of shift, rounded down.
    static void right(unsigned char* bytes, uint64_t count, int64_t shift);
};

} // namespace qel
