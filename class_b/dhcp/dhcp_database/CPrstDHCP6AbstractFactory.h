// class_b/dhcp/dhcp_database/CPrstDHCP6AbstractFactory.h
#pragma once
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"

#include <deque>
#include <string>

namespace qel {

/// The registry of a DHCPv6 set-up: DHCP proxies for the described tables and the DHCPv6
/// object registry, which registers the listed classes by name.
class CPrstDHCP6AbstractFactory : public qel::CPrstAbstractFactory {
public:
    CPrstDHCP6AbstractFactory(const std::vector<qel::CPrstProxyArgs>& arguments,
                              const std::deque<std::string>& classNames, int32_t deferredOpening,
                              qel::CPrstDBSession* session);
    ~CPrstDHCP6AbstractFactory() override;
};

} // namespace qel
