// class_b/dhcp/dhcp_database/CPrstDHCPObjectAbstractFactory.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPObjectAbstractFactory.h"

#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPIPAddressRange.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPIPExcAddrRange.h"
#include "class_b/dhcp/dhcp_database/CPrstLeaseRegistrar.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "class_b/dhcp/dhcp_database/CPrstAPoolMark.h"
#include "class_b/dhcp/dhcp_database/CPrstNPoolMark.h"
#include "class_b/dhcp/dhcp_database/CPrstElementAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstFailoverPeer.h"
#include "class_b/dhcp/dhcp_database/CPrstOptionAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstReplicatePeer.h"

namespace qel {

// Ties each DHCP class name to the member that registers its prototype, on top of the names the
// generic base handles. Classes that are the same for both families are registered here, while
// those with a leaf per family go through pure virtual members that the family's factory defines,
// using the leaf helpers at the end. Some classes bring others with them: options register their
// elements, and pools register their range and link rows first. The context, which may be null for
// the base, supplies the family's table names.
CPrstDHCPObjectAbstractFactory::CPrstDHCPObjectAbstractFactory(qel::CPrstAbstractFactory* roof,
                                                               ClassNames classNames,
                                                               CPrstDHCPContext* context)
    : qel::CPrstGenericObjectAbstractFactoryBase(
          roof, std::move(classNames), context == nullptr ? nullptr : &context->prstContext()),
      _dhcpContext(context) {
    // The eight names written as plain strings are those whose members are pure virtual here. A
    // pointer to such a member still calls the override of the family's factory, so one map serves
    // both families.
    auto map = std::make_unique<DHCPMap>();
    (*map)[CPrstOptionAttributes::prstClassName()] =
        &CPrstDHCPObjectAbstractFactory::registerOptionAttributes;
    (*map)[CPrstVendorAttributes::prstClassName()] =
        &CPrstDHCPObjectAbstractFactory::registerVendorAttributes;
    (*map)[CPolicyRecord::prstClassName()] = &CPrstDHCPObjectAbstractFactory::registerPolicy;
    (*map)["CPrstAddressPool"] = &CPrstDHCPObjectAbstractFactory::registerAddressPool;
    (*map)["CPrstNetworkPool"] = &CPrstDHCPObjectAbstractFactory::registerNetworkPool;
    (*map)["CPrstAddressBinding"] = &CPrstDHCPObjectAbstractFactory::registerAddressBinding;
    (*map)["CPrstNetworkBinding"] = &CPrstDHCPObjectAbstractFactory::registerNetworkBinding;
    (*map)["CPrstAddressPending"] = &CPrstDHCPObjectAbstractFactory::registerAddressPending;
    (*map)["CPrstNetworkPending"] = &CPrstDHCPObjectAbstractFactory::registerNetworkPending;
    (*map)[CPrstPkt::prstClassName()] = &CPrstDHCPObjectAbstractFactory::registerPkt;
    (*map)[CPrstDHCPIPAddressRange::prstClassName()] =
        &CPrstDHCPObjectAbstractFactory::registerAddressRange;
    (*map)[CPrstAPoolMark::prstClassName()] = &CPrstDHCPObjectAbstractFactory::registerAPoolMark;
    (*map)[CPrstNPoolMark::prstClassName()] = &CPrstDHCPObjectAbstractFactory::registerNPoolMark;
    (*map)["CPrstFAddressBinding"] = &CPrstDHCPObjectAbstractFactory::registerFAddressBinding;
    (*map)["CPrstFNetworkBinding"] = &CPrstDHCPObjectAbstractFactory::registerFNetworkBinding;
    (*map)[CPrstRule::prstClassName()] = &CPrstDHCPObjectAbstractFactory::registerRule;
    (*map)[CPrstReplicatePeer::prstClassName()] =
        &CPrstDHCPObjectAbstractFactory::registerReplicatePeer;
    (*map)[CPrstFailoverPeer::prstClassName()] =
        &CPrstDHCPObjectAbstractFactory::registerFailoverPeer;
    // The function map takes over the raw map and keeps a pointer to this registry. Its entries
    // must not be run until the family's factory is fully constructed, because the pure virtual
    // members have no body before that.
    _addFuncMap(std::make_unique<CFactoryFuncMap<DHCPMap, CPrstDHCPObjectAbstractFactory>>(
        map.release(), this));
}

CPrstDHCPObjectAbstractFactory::~CPrstDHCPObjectAbstractFactory() = default;

// The table name is asked for without a context, unlike the other tables named in these members,
// so it does not depend on the protocol family. This agrees with the replicate peers' entry in the
// initializer's table codes, which carries no family digit.
void CPrstDHCPObjectAbstractFactory::registerReplicatePeer() {
    _registerClass<CPrstReplicatePeer>(new CPrstReplicatePeer(_dhcpContext, false),
                                       CPrstReplicatePeer::peersTable());
}

// The context passed to policiesTable picks the family's table, so the prototype and its table
// must be given the same context. The members for rules, failover peers, vendors, options and
// marks follow the same pattern.
void CPrstDHCPObjectAbstractFactory::registerPolicy() {
    _registerClass<CPolicyRecord>(new CPolicyRecord(_dhcpContext, false),
                                  CPolicyRecord::policiesTable(_dhcpContext));
}

void CPrstDHCPObjectAbstractFactory::registerRule() {
    _registerClass<CPrstRule>(new CPrstRule(_dhcpContext, false),
                              CPrstRule::rulesTable(_dhcpContext));
}

void CPrstDHCPObjectAbstractFactory::registerFailoverPeer() {
    _registerClass<CPrstFailoverPeer>(new CPrstFailoverPeer(_dhcpContext, false),
                                      CPrstFailoverPeer::peersTable(_dhcpContext));
}

void CPrstDHCPObjectAbstractFactory::registerVendorAttributes() {
    _registerClass<CPrstVendorAttributes>(new CPrstVendorAttributes(_dhcpContext, false),
                                          CPrstVendorAttributes::vendorsTable(_dhcpContext));
}

// The element records come first: the option records' default makes one.
void CPrstDHCPObjectAbstractFactory::registerOptionAttributes() {
    // CPrstElementAttributes has no name of its own in the constructor's map, so asking for the
    // option class is what registers it in this registry.
    _registerClass<CPrstElementAttributes>(new CPrstElementAttributes(_dhcpContext, false),
                                           CPrstElementAttributes::elementsTable(_dhcpContext));
    _registerClass<CPrstOptionAttributes>(new CPrstOptionAttributes(_dhcpContext, false),
                                          CPrstOptionAttributes::optionsTable(_dhcpContext));
}

void CPrstDHCPObjectAbstractFactory::registerAPoolMark() {
    _registerClass<CPrstAPoolMark>(new CPrstAPoolMark(_dhcpContext, false),
                                   CPrstAPoolMark::marksTable(_dhcpContext));
}

void CPrstDHCPObjectAbstractFactory::registerNPoolMark() {
    _registerClass<CPrstNPoolMark>(new CPrstNPoolMark(_dhcpContext, false),
                                   CPrstNPoolMark::marksTable(_dhcpContext));
}

// Hands the work to the registrar by class name instead of making the prototype here, as the
// address ranges and the family leaves do.
void CPrstDHCPObjectAbstractFactory::registerPkt() {
    CPrstLeaseRegistrar::registerClass(*this, _dhcpContext, CPrstPkt::prstClassName());
}

// Covers the pool's own ranges only. The excluded ranges have no entry in the constructor's map
// and are registered by _registerPoolLeaf.
void CPrstDHCPObjectAbstractFactory::registerAddressRange() {
    CPrstLeaseRegistrar::registerClass(*this, _dhcpContext,
                                       CPrstDHCPIPAddressRange::prstClassName());
}

void CPrstDHCPObjectAbstractFactory::_registerLeaf(const std::string& leaf,
                                                   const std::string& name) {
    // Must come before the lookup below, which expects to find the prototype under the leaf's
    // name.
    CPrstLeaseRegistrar::registerClass(*this, _dhcpContext, leaf);
    // Both names lead to the same prototype, so code that knows only the family-free name reaches
    // the family's class. The test keeps a second call from entering the name again.
    if (!contains(name))
        _insert(name, (*this)[leaf]);
}

void CPrstDHCPObjectAbstractFactory::_registerFailoverLeaf(const std::string& leaf,
                                                           const std::string& name) {
    _registerLeaf(leaf, name);
    // Address and network failover bindings compete for this one name. If the address leaf is
    // registered first, the name stays with it when the network leaf follows, so the order of
    // registration decides which class it yields.
    if (!contains("CIPrstFBinding"))
        _insert("CIPrstFBinding", (*this)[leaf]);
}

// Registers both kinds of range and both kinds of link before the pool itself. Every pool leaf
// repeats these four, so the registrar has to accept a class that is already registered.
void CPrstDHCPObjectAbstractFactory::_registerPoolLeaf(const std::string& leaf,
                                                       const std::string& name) {
    // The default pool makes its range record: the rows' prototypes come first.
    for (const std::string& rows :
         {CPrstDHCPIPAddressRange::prstClassName(), CPrstDHCPIPExcAddrRange::prstClassName(),
          qel::CPrstNames::link2Many(), qel::CPrstNames::link2OrderedMany()})
        CPrstLeaseRegistrar::registerClass(*this, _dhcpContext, rows);
    // Moving this above the loop would build the default pool before the prototype of its range
    // record exists.
    _registerLeaf(leaf, name);
}

} // namespace qel
