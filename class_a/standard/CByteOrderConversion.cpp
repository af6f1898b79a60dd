// class_a/standard/CByteOrderConversion.cpp
#include "class_a/standard/CByteOrderConversion.h"

#include <arpa/inet.h>

#include <cstring>
#include <type_traits>

namespace qel {

const bool CByteOrderConversion::_bigEndian = CByteOrderConversion::isBigEndian();

bool CByteOrderConversion::isBigEndian() {
    const uint16_t probe = 0x0102;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0x01;
}

namespace {

// A signed value converts as the unsigned one of its width.
template <class S>
S unsignedHton(S value) {
    return static_cast<S>(CByteOrderConversion::hton(static_cast<std::make_unsigned_t<S>>(value)));
}

} // namespace

uint16_t CByteOrderConversion::hton(uint16_t value) {
    return htons(value);
}
int16_t CByteOrderConversion::hton(int16_t value) {
    return unsignedHton(value);
}
uint32_t CByteOrderConversion::hton(uint32_t value) {
    return htonl(value);
}
int32_t CByteOrderConversion::hton(int32_t value) {
    return unsignedHton(value);
}
// Each 32-bit half converted and the halves exchanged: all eight bytes reversed.
uint64_t CByteOrderConversion::hton(uint64_t value) {
    if (_bigEndian)
        return value;
    const uint32_t high = htonl(static_cast<uint32_t>(value >> 32));
    const uint32_t low = htonl(static_cast<uint32_t>(value));
    return (static_cast<uint64_t>(low) << 32) | high;
}
int64_t CByteOrderConversion::hton(int64_t value) {
    return unsignedHton(value);
}

} // namespace qel
