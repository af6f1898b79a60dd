// class_b/dhcp/dhcp_database/CPrstDHCP6ObjectAbstractFactory.h
#pragma once
#include "class_b/dhcp/dhcp_database/CPrstDHCPObjectAbstractFactory.h"

namespace qel {

/// The object registry of a DHCPv6 set-up.
class CPrstDHCP6ObjectAbstractFactory : public CPrstDHCPObjectAbstractFactory {
public:
    // The list of names is moved on to the base. While the base constructor runs, virtual calls do
    // not yet reach the overrides below, so registration through them has to start after
    // construction.
    CPrstDHCP6ObjectAbstractFactory(qel::CPrstAbstractFactory* roof, ClassNames classNames,
                                    CPrstDHCPContext* context)
        : CPrstDHCPObjectAbstractFactory(roof, std::move(classNames), context) {}
    ~CPrstDHCP6ObjectAbstractFactory() override;

    // The overrides from here on differ from one another only in the names and the inherited
    // helper they use.
    void registerAddressBinding() override;
    void registerNetworkBinding() override;
    void registerFAddressBinding() override;
    void registerFNetworkBinding() override;
    void registerAddressPool() override;
    void registerNetworkPool() override;
    void registerAddressPending() override;
    void registerNetworkPending() override;
};

} // namespace qel
