// host/dhcp/CHostDHCPFamily.h
#pragma once
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"

namespace qel::host {

/// The wire defaults of one DHCP family: DHCPv4 (RFC 2131/2132) has one-byte tags and lengths
/// and the end option 255; DHCPv6 (RFC 8415) two-byte tags and lengths and no end option, so
/// its end tag is one that a two-byte tag never holds.
class CHostDHCPFamily : public CIDHCPProtocolFamily {
public:
    /// 4 or 6.
    explicit CHostDHCPFamily(int family);
    ~CHostDHCPFamily() override;

    CProtocolFamily family() const override { return CProtocolFamily(_family); }
    uint32_t tagWidth() const override { return _family == 4 ? 1 : 2; }
    uint32_t lengthWidth() const override { return _family == 4 ? 1 : 2; }
    uint32_t typeWidth() const override { return _family == 4 ? 1 : 2; }
    uint32_t endTag() const override { return _family == 4 ? 255 : 0xFFFFFFFFu; }
    CIPAddress defaultAddress() const override;

private:
    int _family;
};

} // namespace qel::host
