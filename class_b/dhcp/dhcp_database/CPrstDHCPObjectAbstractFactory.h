// class_b/dhcp/dhcp_database/CPrstDHCPObjectAbstractFactory.h
#pragma once
#include "class_a/prst_generic/CPrstGenericObjectAbstractFactoryBase.h"

#include <map>
#include <string>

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
    /// The table of the base name for the context's protocol family ("4" or "6" appended).
    std::string familyTable(const std::string& base) const;

    void registerVendorAttributes();
    void registerPolicy();
    void registerRule();
    void registerReplicatePeer();
    void registerFailoverPeer();

private:
    CPrstDHCPContext* _dhcpContext;
};
