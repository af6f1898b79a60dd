// class_b/dhcp/dhcp_database/CPrstDHCPIPAddressRange.h
#pragma once
#include "class_a/prst_generic/CPrstIPAddressRange.h"

namespace qel {

/// A pool's address range in "dhcp_address_range" (START_IP, STOP_IP), owned by its pool.
class CPrstDHCPIPAddressRange : public qel::CPrstIPAddressRange {
public:
    explicit CPrstDHCPIPAddressRange(qel::CPrstContext* context, bool persistent = true);
    CPrstDHCPIPAddressRange(qel::CPrstContext* context, const qel::CPrstID& id, bool persistent);
    /// The form the class prototype makes stored records with.
    CPrstDHCPIPAddressRange(qel::CPrstController* controller, const qel::CPrstID& id, int);
    ~CPrstDHCPIPAddressRange() override;

    static const std::string& prstClassName();
    static const std::string& rangeTable();

    std::string levelClassName() const override { return prstClassName(); }
    qel::CPrstIPAddressRange* _newInstance(const qel::CPrstID& id, bool persistent) override;
    qel::CPrstIPAddressRange* _newInstance(bool persistent) override;
};

} // namespace qel
