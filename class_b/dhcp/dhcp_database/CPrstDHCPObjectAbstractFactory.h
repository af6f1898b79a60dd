// class_b/dhcp/dhcp_database/CPrstDHCPObjectAbstractFactory.h
#pragma once
#include "class_a/prst_generic/CPrstGenericObjectAbstractFactoryBase.h"

#include <map>
#include <string>

namespace qel {

class CPrstDHCPContext;

/// The object registry of a DHCP set-up: the generic classes' map first, then the DHCP
/// classes' map, each name tied to the member that registers the class's prototypes with the
/// tables of the context's protocol family. One thread, no lock.
class CPrstDHCPObjectAbstractFactory : public qel::CPrstGenericObjectAbstractFactoryBase {
public:
    using DHCPMember = void (CPrstDHCPObjectAbstractFactory::*)();
    using DHCPMap = std::map<std::string, DHCPMember>;

    CPrstDHCPObjectAbstractFactory(qel::CPrstAbstractFactory* roof, ClassNames classNames,
                                   CPrstDHCPContext* context);
    ~CPrstDHCPObjectAbstractFactory() override;

    CPrstDHCPContext* dhcpContext() const { return _dhcpContext; }

    // The classes with a leaf per family, registered by each family's factory.
    virtual void registerAddressBinding() = 0;
    virtual void registerNetworkBinding() = 0;
    virtual void registerFAddressBinding() = 0;
    virtual void registerFNetworkBinding() = 0;
    virtual void registerAddressPool() = 0;
    virtual void registerNetworkPool() = 0;
    virtual void registerAddressPending() = 0;
    virtual void registerNetworkPending() = 0;

    void registerOptionAttributes();
    void registerPkt();
    /// The range records' prototypes, which pools need to load their ranges.
    void registerAddressRange();
    void registerVendorAttributes();
    void registerPolicy();
    void registerAPoolMark();
    void registerNPoolMark();
    void registerRule();
    void registerReplicatePeer();
    void registerFailoverPeer();

protected:
    /// Registers the family's leaf class, then names its prototype also by the family-free
    /// name (a name registered before keeps its prototype).
    void _registerLeaf(const std::string& leaf, const std::string& name);
    /// A failover binding's leaf, named also by its kind and by "CIPrstFBinding" (which keeps
    /// the failover class registered first).
    void _registerFailoverLeaf(const std::string& leaf, const std::string& name);
    /// A pool's leaf after the range and link rows the pool's records use.
    void _registerPoolLeaf(const std::string& leaf, const std::string& name);

private:
    CPrstDHCPContext* _dhcpContext;
};

} // namespace qel
