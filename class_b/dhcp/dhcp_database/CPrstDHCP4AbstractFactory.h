// class_b/dhcp/dhcp_database/CPrstDHCP4AbstractFactory.h
#pragma once
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"

#include <deque>
#include <string>

namespace qel {

/// The registry of a DHCPv4 set-up: DHCP proxies for the described tables and the DHCPv4
/// object registry, which registers the listed classes by name.
class CPrstDHCP4AbstractFactory : public qel::CPrstAbstractFactory {
public:
    CPrstDHCP4AbstractFactory(const std::vector<qel::CPrstProxyArgs>& arguments,
                              const std::deque<std::string>& classNames, int32_t deferredOpening,
                              qel::CPrstDBSession* session);
    ~CPrstDHCP4AbstractFactory() override;
};

} // namespace qel
