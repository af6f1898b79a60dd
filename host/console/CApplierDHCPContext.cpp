// host/console/CApplierDHCPContext.cpp
#include "host/console/CApplierDHCPContext.h"

#include "class_a/extended/CMasterController.h"

namespace qel::host {

namespace {

std::string file(CMasterController* controller, int family, const std::string& key) {
    return controller->config()->getOr(CHostDHCPContext::configKey(family, key), "");
}

} // namespace

CApplierDHCPContext::CApplierDHCPContext(CMasterController* controller, int family)
    : CPrstDHCPContext(controller, family == 6 ? "dhcpv6" : "dhcpv4"),
      _host(controller, family, file(controller, family, "options.specfile"),
            file(controller, family, "vendors.specfile")) {}

CApplierDHCPContext::~CApplierDHCPContext() = default;

CProtocolFamily CApplierDHCPContext::family() const {
    return _host.protocolFamily();
}

CIDHCPFamilyProvider* CApplierDHCPContext::familyProvider() const {
    return _host.familyProvider();
}

} // namespace qel::host
