// class_b/dhcp/dhcp_base/tests/support/TestFamily.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"

#include <cstdint>

namespace dhcp::test {

/// A protocol-family object with the DHCPv4 (1-byte tag and length, end 255) or DHCPv6 (2-byte
/// tag and length, no end option) widths; a test may change them.
class TestFamily : public qel::CIDHCPProtocolFamily {
public:
    explicit TestFamily(int family)
        : _family(family), tag(family == 4 ? 1 : 2), length(family == 4 ? 1 : 2), type(1),
          end(family == 4 ? 255 : 0xFFFFFFFFu) {}
    qel::CProtocolFamily family() const override { return qel::CProtocolFamily(_family); }
    uint32_t tagWidth() const override { return tag; }
    uint32_t lengthWidth() const override { return length; }
    uint32_t typeWidth() const override { return type; }
    uint32_t endTag() const override { return end; }
    qel::CIPAddress defaultAddress() const override {
        return qel::CIPAddress(_family == 4   ? qel::CIPAddress::IPV4
                               : _family == 6 ? qel::CIPAddress::IPV6
                                              : qel::CIPAddress::UNKNOWN);
    }

    int _family;
    uint32_t tag, length, type, end;
};

} // namespace dhcp::test
