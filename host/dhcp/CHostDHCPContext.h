// host/dhcp/CHostDHCPContext.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "host/dhcp/CHostDHCPServices.h"

#include <string>

class CMasterController;

namespace qel::host {

/// The host's DHCP context of one family, with its services filled from the definition files.
class CHostDHCPContext : public CDHCPContext {
public:
    /// Reads the option definition file and the vendor file (either may be empty for none).
    CHostDHCPContext(CMasterController* controller, int family, const std::string& optionsFile,
                     const std::string& vendorsFile);
    ~CHostDHCPContext() override;

    CIDHCPFamilyProvider* familyProvider() const override;

    /// The configuration key of a file ("options.specfile", "vendors.specfile") for a family:
    /// "ipv4.dhcpv4.options.specfile".
    static std::string configKey(int family, const std::string& key);

private:
    mutable CHostDHCPServices _services;
};

} // namespace qel::host
