// class_b/dhcp/dhcp_database/CPrstNetworkPending.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

namespace qel {

// Adds a prefix length to the common pending record, in a column that starts at 0 and lies in the
// same table as the base. The length is written to text every time but is optional when read,
// unlike that of a network binding.
CPrstNetworkPending::CPrstNetworkPending(CPrstDHCPContext* context, const std::string& className,
                                         bool persistent)
    : CPrstPending(context, className, tableOf(context), persistent),
      _prefixLen("PREFIX_LEN", qel::CDBFieldType::dbTypeUInt32(), tableOf(context), 0u, this) {}

CPrstNetworkPending::CPrstNetworkPending(CPrstDHCPContext* context, const qel::CPrstID& id,
                                         bool persistent)
    : CPrstPending(context, id, tableOf(context), persistent),
      _prefixLen("PREFIX_LEN", qel::CDBFieldType::dbTypeUInt32(), tableOf(context), 0u, this) {}

// Ties the copied column to this record, not to the source.
CPrstNetworkPending::CPrstNetworkPending(const CPrstNetworkPending& other)
    : CPrstPending(other), _prefixLen(other._prefixLen, this) {}

CPrstNetworkPending::~CPrstNetworkPending() = default;

std::string CPrstNetworkPending::tableOf(const CPrstDHCPContext* context) {
    return "dhcp_npendings" + context->protocolFamily().text();
}

// A source that is not a network pending leaves the length as it was.
void CPrstNetworkPending::copyFrom(const CPrstPending& other) {
    CPrstPending::copyFrom(other);
    if (const auto* network = dynamic_cast<const CPrstNetworkPending*>(&other))
        _prefixLen = network->_prefixLen;
}

void CPrstNetworkPending::writeKeys(qel::CStringMap& map) const {
    map.setULong("prefix_len", _prefixLen.value());
}

// Without the key the length keeps its present value, 0 in a new record. The value goes through
// the virtual setter, so a derived class that overrides it has its say.
void CPrstNetworkPending::_preDeserialize(const qel::CStringMap& map) {
    if (map.exists("prefix_len"))
        setPrefixLen(map.getULong("prefix_len"));
}

} // namespace qel
