// class_b/dhcp/dhcp_database/CPrstDHCP6AbstractFactory.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCP6AbstractFactory.h"

#include "class_b/dhcp/dhcp_database/CDHCPDBProxyAbstractFactory.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCP6ObjectAbstractFactory.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPDBSession.h"

namespace qel {

// Builds the DHCPv6 registry in its constructor, in a fixed order: session to the base, then the
// proxy registry, then the object registry. The base receives both registries as unique_ptr and so
// takes them over.
CPrstDHCP6AbstractFactory::CPrstDHCP6AbstractFactory(
    const std::vector<qel::CPrstProxyArgs>& arguments, const std::deque<std::string>& classNames,
    int32_t deferredOpening, qel::CPrstDBSession* session)
    : qel::CPrstAbstractFactory(session) {
    setProxyRegistry(
        std::make_unique<CDHCPDBProxyAbstractFactory>(arguments, deferredOpening, session));
    // This factory passes itself as the roof while still under construction; the base part is
    // complete by then, since the base constructor has already run.
    setObjectRegistry(std::make_unique<CPrstDHCP6ObjectAbstractFactory>(
        this, classNames, CPrstDHCPDBSession::dhcpContextOf(session)));
}

CPrstDHCP6AbstractFactory::~CPrstDHCP6AbstractFactory() = default;

} // namespace qel
