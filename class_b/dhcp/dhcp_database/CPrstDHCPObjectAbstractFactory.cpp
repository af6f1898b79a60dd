// class_b/dhcp/dhcp_database/CPrstDHCPObjectAbstractFactory.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPObjectAbstractFactory.h"

#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstFailoverPeer.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstReplicatePeer.h"

CPrstDHCPObjectAbstractFactory::CPrstDHCPObjectAbstractFactory(qel::CPrstAbstractFactory* roof,
                                                               ClassNames classNames,
                                                               CPrstDHCPContext* context)
    : qel::CPrstGenericObjectAbstractFactoryBase(
          roof, std::move(classNames), context == nullptr ? nullptr : &context->prstContext()),
      _dhcpContext(context) {
    auto map = std::make_unique<DHCPMap>();
    (*map)[CPrstVendorAttributes::prstClassName()] =
        &CPrstDHCPObjectAbstractFactory::registerVendorAttributes;
    (*map)[CPolicyRecord::prstClassName()] = &CPrstDHCPObjectAbstractFactory::registerPolicy;
    (*map)[CPrstRule::prstClassName()] = &CPrstDHCPObjectAbstractFactory::registerRule;
    (*map)[CPrstReplicatePeer::prstClassName()] =
        &CPrstDHCPObjectAbstractFactory::registerReplicatePeer;
    (*map)[CPrstFailoverPeer::prstClassName()] =
        &CPrstDHCPObjectAbstractFactory::registerFailoverPeer;
    _addFuncMap(std::make_unique<CFactoryFuncMap<DHCPMap, CPrstDHCPObjectAbstractFactory>>(
        map.release(), this));
}

CPrstDHCPObjectAbstractFactory::~CPrstDHCPObjectAbstractFactory() = default;

std::string CPrstDHCPObjectAbstractFactory::familyTable(const std::string& base) const {
    return base + _dhcpContext->protocolFamily().text();
}

void CPrstDHCPObjectAbstractFactory::registerReplicatePeer() {
    _registerClass<CPrstReplicatePeer>(new CPrstReplicatePeer(_dhcpContext, false),
                                       CPrstReplicatePeer::peersTable());
}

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
