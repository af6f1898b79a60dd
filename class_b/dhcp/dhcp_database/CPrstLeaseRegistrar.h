// class_b/dhcp/dhcp_database/CPrstLeaseRegistrar.h
#pragma once
#include <deque>
#include <string>

namespace qel {

class CIPrstObjectAbstractFactory;

class CPrstDHCPContext;

/// Registers the lease, pool and stored-packet classes of one protocol family with an object
/// registry: the class's prototypes under its name, then its object prototype over a default
/// object built on the DHCP context. The DHCP object factories call it for each listed name.
class CPrstLeaseRegistrar {
public:
    /// Whether the name is one of the classes registered here for the context's family.
    static bool handles(const CPrstDHCPContext* context, const std::string& className);
    /// Registers the class; false, registering nothing, for a name not handled here.
    static bool registerClass(qel::CIPrstObjectAbstractFactory& registry, CPrstDHCPContext* context,
                              const std::string& className);
    /// The class names handled for the context's family, in registration order.
    static std::deque<std::string> classNames(const CPrstDHCPContext* context);
};

} // namespace qel
