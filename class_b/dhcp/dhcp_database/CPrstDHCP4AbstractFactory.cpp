// class_b/dhcp/dhcp_database/CPrstDHCP4AbstractFactory.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCP4AbstractFactory.h"

#include "class_b/dhcp/dhcp_database/CDHCPDBProxyAbstractFactory.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCP4ObjectAbstractFactory.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPDBSession.h"

namespace qel {

// Builds the DHCPv4 registry entirely in its constructor. The base takes the session first, then
// the proxy registry is made from the table arguments and the object registry from the class
// names. Both go to the base as unique_ptr, so ownership passes to it.
CPrstDHCP4AbstractFactory::CPrstDHCP4AbstractFactory(
    const std::vector<qel::CPrstProxyArgs>& arguments, const std::deque<std::string>& classNames,
    int32_t deferredOpening, qel::CPrstDBSession* session)
    : qel::CPrstAbstractFactory(session) {
    setProxyRegistry(
        std::make_unique<CDHCPDBProxyAbstractFactory>(arguments, deferredOpening, session));
    // The DHCP context is no argument of its own: it is taken from the session, so the session
    // passed in decides which context the object registry works with.
    setObjectRegistry(std::make_unique<CPrstDHCP4ObjectAbstractFactory>(
        this, classNames, CPrstDHCPDBSession::dhcpContextOf(session)));
}

CPrstDHCP4AbstractFactory::~CPrstDHCP4AbstractFactory() = default;

} // namespace qel
