// class_b/dhcp/dhcp_database/CPrstAddressPending.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstPending.h"

namespace qel {

/// An offered address, in "dhcp_apendings" and the family digit.
class CPrstAddressPending : public CPrstPending {
public:
    CPrstAddressPending(CPrstDHCPContext* context, const std::string& className, bool persistent);
    CPrstAddressPending(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent);
    CPrstAddressPending(const CPrstAddressPending& other);
    ~CPrstAddressPending() override;

    static std::string tableOf(const CPrstDHCPContext* context);
};

} // namespace qel
