// class_a/standard/CByteOrderConversion.h
#pragma once
#include <cstdint>

namespace qel {

/// Host and network byte order for 8-, 16-, 32- and 64-bit integers; never instantiated.
class CByteOrderConversion {
public:
    virtual ~CByteOrderConversion() = default;

    static uint8_t hton(uint8_t value) { return value; }
    static int8_t hton(int8_t value) { return value; }
    static uint16_t hton(uint16_t value);
    static int16_t hton(int16_t value);
    static uint32_t hton(uint32_t value);
    static int32_t hton(int32_t value);
    static uint64_t hton(uint64_t value);
    static int64_t hton(int64_t value);

    /// Reversing the bytes (or not) is its own inverse: ntoh is hton.
    static uint8_t ntoh(uint8_t value) { return hton(value); }
    static int8_t ntoh(int8_t value) { return hton(value); }
    static uint16_t ntoh(uint16_t value) { return hton(value); }
    static int16_t ntoh(int16_t value) { return hton(value); }
    static uint32_t ntoh(uint32_t value) { return hton(value); }
    static int32_t ntoh(int32_t value) { return hton(value); }
    static uint64_t ntoh(uint64_t value) { return hton(value); }
    static int64_t ntoh(int64_t value) { return hton(value); }

    /// Whether the host stores integers most significant byte first.
    static bool isBigEndian();

private:
    CByteOrderConversion() = default;
    static const bool _bigEndian;
};

} // namespace qel
