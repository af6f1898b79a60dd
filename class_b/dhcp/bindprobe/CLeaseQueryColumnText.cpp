// class_b/dhcp/bindprobe/CLeaseQueryColumnText.cpp
#include "class_b/dhcp/bindprobe/CLeaseQueryColumnText.h"

namespace qel {

void CLeaseQueryColumnText::setStoredAddress(const CIPAddress& address, std::string& text) {
    // Only a DHCPv6 address's text is longer than a string holds without storage of its own.
    if (address.family() != CIPAddress::IPV6) {
        text = address.fat_string();
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    const uint8_t* bytes = address.raw_addr();
    text.assign(39, ':');
    for (size_t i = 0; i < 16; ++i) {
        char* at = text.data() + 5 * (i / 2) + 2 * (i % 2);
        at[0] = kHex[bytes[i] >> 4];
        at[1] = kHex[bytes[i] & 0x0F];
    }
}

} // namespace qel
