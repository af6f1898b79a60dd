// host/dhcp/CHostDHCPContext.h
#pragma once
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "host/dhcp/CHostDHCPServices.h"

#include <string>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

/// The host's DHCP context of one family, with its services filled from the definition files.
/// A clone reads the same files; opening and closing one does nothing.
class CHostDHCPContext : public CIDHCPContext {
public:
    /// Reads the option definition file and the vendor file (either may be empty for none).
    CHostDHCPContext(CMasterController* controller, int family, const std::string& optionsFile,
                     const std::string& vendorsFile);
    ~CHostDHCPContext() override;

    CIDHCPFamilyProvider* familyProvider() const override;
    CIDHCPContext* clone() const override;
    void open() override {}
    void close() override {}
    /// The controller's initialised plug-in that offers "CISystemBusFactory"; null without one.
    CISystemBusFactory* busProvider() const override;

    /// The configuration key of a file ("options.specfile", "vendors.specfile") for a family:
    /// "ipv4.dhcpv4.options.specfile".
    static std::string configKey(int family, const std::string& key);

private:
    int _family;
    std::string _optionsFile;
    std::string _vendorsFile;
    mutable CHostDHCPServices _services;
};

} // namespace qel::host
