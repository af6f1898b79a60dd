// class_b/dhcp/dhcp_base/CDHCPContext.h
#pragma once
#include "class_a/extended/CProtocolContext.h"
#include "class_a/standard/CProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/CJSONPolicy.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"

#include <cstdint>
#include <string>

namespace qel {

class CMasterController;

class CIDHCPFamilyProvider;
class CIDHCPProtocolFamily;
class COptionPtrPool;

/// The framework side of one DHCP protocol context: its family (asked of the host on every
/// call), the classification of option tags, and the JSON policy of stored text forms.
class CDHCPContext : public qel::CProtocolContext {
public:
    CDHCPContext(CMasterController* controller, std::string name);
    ~CDHCPContext() override;

    virtual CProtocolFamily family() const;
    /// The family, as the protocol context's own query asks it.
    CProtocolFamily protocolFamily() const override;
    /// The host's provider of the context's services.
    virtual CIDHCPFamilyProvider* familyProvider() const = 0;
    /// The host's protocol-family object (what the provider's familyObject gives).
    CIDHCPProtocolFamily* protocolFamilyObject() const;

    /// DHCPv4 128 to 254, DHCPv6 65280 to 65534.
    bool isSiteSpecificOption(uint32_t tag) const;
    /// DHCPv4 1000 to 2999, DHCPv6 100000 to 102999.
    bool isServerControlOption(uint32_t tag) const;
    /// The same for a family already asked; false for families other than 4 and 6.
    static bool isServerControlTag(const CProtocolFamily& family, uint32_t tag) {
        uint32_t low = 0, high = 0;
        return serverControlRange(family, low, high) && tag >= low && tag <= high;
    }
    /// The range of server control tags of family 4 or 6; false for other families.
    static bool serverControlRange(const CProtocolFamily& family, uint32_t& low, uint32_t& high) {
        return serverControlRange(family.value(), low, high);
    }
    /// The same for a family's value.
    static bool serverControlRange(uint8_t family, uint32_t& low, uint32_t& high) {
        if (family == 4) {
            low = 1000;
            high = 2999;
            return true;
        }
        if (family == 6) {
            low = 100000;
            high = 102999;
            return true;
        }
        return false;
    }
    /// DHCPv4 below 43 or 125/2, DHCPv6 below 17/2.
    bool isVendorSpecificOption(const CTagPath& path) const;

    CJSONPolicy jsonPolicy() const { return _jsonPolicy; }
    void setJsonPolicy(CJSONPolicy policy) { _jsonPolicy = policy; }
    bool flag() const { return _flag; }
    void setFlag(bool flag) { _flag = flag; }
    COptionPtrPool* optionPointerPool() const;

    /// "ip4.dhcp4" for IPv4, "ip6.dhcp6" for IPv6.
    static std::string familyKeyPrefix(CProtocolFamily family);

private:
    CJSONPolicy _jsonPolicy;
    bool _flag = false;
};

} // namespace qel
