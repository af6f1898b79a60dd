// class_b/dhcp/dhcp_database/CPrstNetworkBinding.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstPoolNames.h"

namespace qel {

// Adds a prefix length to the common binding and carries it through the database column, the text
// form and copies. Both constructors give the base and the column the same table, worked out from
// the context's family, and start the length at 0. Reading from text demands the length, and
// writing puts it back under the same key. Pool names and numbers are translated by the network
// pool lookups.
CPrstNetworkBinding::CPrstNetworkBinding(CPrstDHCPContext* context, const std::string& className,
                                         bool persistent)
    : CPrstBinding(context, className, tableOf(context), persistent),
      _prefixLen("PREFIX_LEN", qel::CDBFieldType::dbTypeUInt32(), tableOf(context), 0u, this) {}

CPrstNetworkBinding::CPrstNetworkBinding(CPrstDHCPContext* context, const qel::CPrstID& id,
                                         bool persistent)
    : CPrstBinding(context, id, tableOf(context), persistent),
      _prefixLen("PREFIX_LEN", qel::CDBFieldType::dbTypeUInt32(), tableOf(context), 0u, this) {}

// The column is rebuilt with this record as its owner instead of staying tied to the source.
CPrstNetworkBinding::CPrstNetworkBinding(const CPrstNetworkBinding& other)
    : CPrstBinding(other), _prefixLen(other._prefixLen, this) {}

CPrstNetworkBinding::~CPrstNetworkBinding() = default;

// Static because the constructors call it before the base exists. Family 6 gives
// "dhcp_nbindings6".
std::string CPrstNetworkBinding::tableOf(const CPrstDHCPContext* context) {
    return "dhcp_nbindings" + context->protocolFamily().text();
}

// The source may be another kind of binding; then the cast gives null, only the common part is
// copied and this record keeps its length.
void CPrstNetworkBinding::copyFrom(const CPrstBinding& other) {
    CPrstBinding::copyFrom(other);
    if (const auto* network = dynamic_cast<const CPrstNetworkBinding*>(&other))
        _prefixLen = network->_prefixLen;
}

// The key is checked first, so a text without it throws and leaves the length unchanged.
void CPrstNetworkBinding::_preDeserialize(const qel::CStringMap& map) {
    if (!map.exists("prefix_len"))
        QEL_THROW(qel::CException, "CPrstNetworkBinding::_preDeserialize",
                  qel::CMessage("Failed to set a binding record from text."),
                  qel::CMessage("Missing 'prefix_len' key."));
    _prefixLen.value(map.strictULong("prefix_len"));
}

void CPrstNetworkBinding::writeKeys(qel::CStringMap& map) const {
    map.setULong("prefix_len", _prefixLen.value());
}

int32_t CPrstNetworkBinding::poolOIDByName(const std::string& name) {
    return CPrstPoolNames::networkPoolOID(context(), name);
}

std::string CPrstNetworkBinding::poolName(int32_t oid) {
    return CPrstPoolNames::networkPoolName(context(), oid);
}

const std::string& CPrstNetworkBinding::prstClassName() {
    static const std::string name("CPrstNetworkBinding");
    return name;
}

} // namespace qel
