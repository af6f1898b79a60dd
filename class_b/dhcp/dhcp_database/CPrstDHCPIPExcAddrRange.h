// class_b/dhcp/dhcp_database/CPrstDHCPIPExcAddrRange.h
#pragma once
#include "class_a/prst_generic/CPrstIPAddressRange.h"

namespace qel {

/// An address range a pool excludes, in "dhcp_exc_addr_range" (START_IP, STOP_IP).
class CPrstDHCPIPExcAddrRange : public qel::CPrstIPAddressRange {
public:
    explicit CPrstDHCPIPExcAddrRange(qel::CPrstContext* context, bool persistent = true);
    CPrstDHCPIPExcAddrRange(qel::CPrstContext* context, const qel::CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstDHCPIPExcAddrRange(qel::CPrstController* controller, const qel::CPrstID& id, int);
    ~CPrstDHCPIPExcAddrRange() override;

    static const std::string& prstClassName();
    static const std::string& rangeTable();

    std::string levelClassName() const override { return prstClassName(); }
    qel::CPrstIPAddressRange* _newInstance(const qel::CPrstID& id, bool persistent) override;
    qel::CPrstIPAddressRange* _newInstance(bool persistent) override;
};

} // namespace qel
