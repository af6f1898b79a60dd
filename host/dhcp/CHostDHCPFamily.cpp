// host/dhcp/CHostDHCPFamily.cpp
#include "host/dhcp/CHostDHCPFamily.h"

#include "class_a/standard/CException.h"

namespace qel::host {

CHostDHCPFamily::CHostDHCPFamily(int family) : _family(family) {
    if (family != 4 && family != 6)
        QEL_THROW(CException, "CHostDHCPFamily::CHostDHCPFamily",
                  CMessage("Cannot create the DHCP family %1.") << family,
                  CMessage("Unknown protocol family."));
}

CHostDHCPFamily::~CHostDHCPFamily() = default;

CIPAddress CHostDHCPFamily::defaultAddress() const {
    return CIPAddress(_family == 4 ? CIPAddress::IPV4 : CIPAddress::IPV6);
}

} // namespace qel::host
