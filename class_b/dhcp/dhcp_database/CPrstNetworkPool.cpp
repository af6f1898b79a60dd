// class_b/dhcp/dhcp_database/CPrstNetworkPool.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

namespace qel {

// Adds to the common pool the sub-prefix length, kept in its own column of the pool table. Reading
// from text runs the base step first and then demands the length, while the pool's own prefix is
// set by a separate step with its own required keys. The family of the context picks both the
// table and the SQL statement name.
CPrstNetworkPool::CPrstNetworkPool(CPrstDHCPContext* context, const std::string& className,
                                   bool persistent)
    : CPrstPool(context, className, tableOf(context), persistent),
      _subPrefixLen("SUB_PREFIX_LEN", qel::CDBFieldType::dbTypeUInt32(), tableOf(context), this) {}

CPrstNetworkPool::CPrstNetworkPool(CPrstDHCPContext* context, const qel::CPrstID& id,
                                   bool persistent)
    : CPrstPool(context, id, tableOf(context), persistent),
      _subPrefixLen("SUB_PREFIX_LEN", qel::CDBFieldType::dbTypeUInt32(), tableOf(context), this) {}

// The new column belongs to this record, though its value comes from the source.
CPrstNetworkPool::CPrstNetworkPool(const CPrstNetworkPool& other)
    : CPrstPool(other), _subPrefixLen(other._subPrefixLen, this) {}

CPrstNetworkPool::~CPrstNetworkPool() = default;

// The constructors call this for the base and again for the column, so both name one table,
// "dhcp_npools4" for family 4.
std::string CPrstNetworkPool::tableOf(const CPrstDHCPContext* context) {
    return "dhcp_npools" + context->protocolFamily().text();
}

// Shared by both families: the registrar files the context's pool class under this name as well as
// its own.
const std::string& CPrstNetworkPool::prstClassName() {
    static const std::string name("CPrstNetworkPool");
    return name;
}

const std::string& CPrstNetworkPool::objectTypeName() {
    static const std::string name("network_pool");
    return name;
}

// Returns a reference to a static string, so callers may keep it. A family other than 4 or 6
// throws instead of yielding an empty name.
const std::string& CPrstNetworkPool::pcsnDomRelay(const CPrstDHCPContext* context) {
    static const std::string four("npool4.dom_relay"), six("npool6.dom_relay");
    const int32_t family = context->protocolFamily().value();
    if (family == 4)
        return four;
    if (family == 6)
        return six;
    QEL_THROW_STATIC(qel::CException, "CPrstNetworkPool::pcsnDomRelay",
                     qel::CMessage("Cannot resolve sql statement name."),
                     qel::CMessage("Unknown or unsupported protocol family."));
}

// A pool of another kind passes on only its common part, and the sub-prefix length here stays.
void CPrstNetworkPool::copyFrom(const CPrstPool& other) {
    CPrstPool::copyFrom(other);
    if (const auto* network = dynamic_cast<const CPrstNetworkPool*>(&other))
        _subPrefixLen = network->_subPrefixLen;
}

// If the base step throws, the sub-prefix length is not touched.
void CPrstNetworkPool::_preDeserialize(const qel::CStringMap& map) {
    CPrstPool::_preDeserialize(map);
    if (!map.exists("sub_prefix_len"))
        QEL_THROW(qel::CException, "CPrstNetworkPool::_preDeserialize",
                  qel::CMessage("Cannot set network pool record from text."),
                  qel::CMessage("Missing 'sub_prefix_len' key."));
    _subPrefixLen.value(map.strictULong("sub_prefix_len"));
}

void CPrstNetworkPool::writeKeys(qel::CStringMap& map) const {
    map.setULong("sub_prefix_len", _subPrefixLen.value());
}

// Both keys are checked before either value is set: a text with "prefix_len" but no "prefix"
// throws, naming 'prefix', and the old length stays.
void CPrstNetworkPool::_setPrefixData(const qel::CStringMap& map) {
    for (const char* key : {"prefix_len", "prefix"})
        if (!map.exists(key))
            QEL_THROW(qel::CException, "CPrstNetworkPool::_setPrefixData",
                      qel::CMessage("Cannot set network pool record from text."),
                      qel::CMessage("Missing '%1' key.") << key);
    setPrefixLen(map.strictULong("prefix_len"));
    setPrefix(qel::CIPAddress(map.get("prefix")));
}

} // namespace qel
