// class_a/standard/CByteOrderConversion.cpp
#include "class_a/standard/CByteOrderConversion.h"

#include <arpa/inet.h>

#include <cstring>

namespace qel {

const bool CByteOrderConversion::_bigEndian = CByteOrderConversion::isBigEndian();

bool CByteOrderConversion::isBigEndian() {
    const uint16_t probe = 0x0102;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0x01;
}

uint16_t CByteOrderConversion::hton(uint16_t value) {
    return htons(value);
}
int16_t CByteOrderConversion::hton(int16_t value) {
    return static_cast<int16_t>(htons(static_cast<uint16_t>(value)));
}
uint32_t CByteOrderConversion::hton(uint32_t value) {
    return htonl(value);
}
int32_t CByteOrderConversion::hton(int32_t value) {
    return static_cast<int32_t>(htonl(static_cast<uint32_t>(value)));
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
    return static_cast<int64_t>(hton(static_cast<uint64_t>(value)));
}

uint16_t CByteOrderConversion::ntoh(uint16_t value) {
    return ntohs(value);
}
int16_t CByteOrderConversion::ntoh(int16_t value) {
    return static_cast<int16_t>(ntohs(static_cast<uint16_t>(value)));
}
uint32_t CByteOrderConversion::ntoh(uint32_t value) {
    return ntohl(value);
}
int32_t CByteOrderConversion::ntoh(int32_t value) {
    return static_cast<int32_t>(ntohl(static_cast<uint32_t>(value)));
}
// Reversing the bytes is its own inverse.
uint64_t CByteOrderConversion::ntoh(uint64_t value) {
    return hton(value);
}
int64_t CByteOrderConversion::ntoh(int64_t value) {
    return static_cast<int64_t>(ntoh(static_cast<uint64_t>(value)));
}

} // namespace qel
