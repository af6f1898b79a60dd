// class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h
#pragma once
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

namespace qel {

class CIDHCPProtocolFamily;
class COptionPtrPool;

/// The host's per-context services behind a DHCP context.
class CIDHCPFamilyProvider {
public:
    virtual ~CIDHCPFamilyProvider();
    /// The filled option catalogue.
    virtual COptionLookupPtr optionLookup() = 0;
    /// The filled vendor catalogue.
    virtual CVendorLookupPtr vendorLookup() = 0;
    virtual COptionFactoryPtr optionFactory() = 0;
    virtual CExpEvalPtr expressionEvaluator() = 0;
    /// Not owned; valid while the context lives.
    virtual CIDHCPProtocolFamily* familyObject() = 0;
    /// The calling thread's option pools; none means every option is built new.
    virtual COptionPtrPool* optionPointerPool() = 0;
};

} // namespace qel
