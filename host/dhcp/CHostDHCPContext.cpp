// host/dhcp/CHostDHCPContext.cpp
#include "host/dhcp/CHostDHCPContext.h"

namespace qel::host {

CHostDHCPContext::CHostDHCPContext(CMasterController* controller, int family,
                                   const std::string& optionsFile, const std::string& vendorsFile)
    : CDHCPContext(controller, family == 6 ? "dhcpv6" : "dhcpv4"),
      _services(controller, this, family) {
    if (!optionsFile.empty())
        _services.readOptions(optionsFile);
    if (!vendorsFile.empty())
        _services.readVendors(vendorsFile);
}

CHostDHCPContext::~CHostDHCPContext() = default;

CIDHCPFamilyProvider* CHostDHCPContext::familyProvider() const { return &_services; }

std::string CHostDHCPContext::configKey(int family, const std::string& key) {
    return "ipv" + std::to_string(family) + ".dhcpv" + std::to_string(family) + "." + key;
}

} // namespace qel::host
