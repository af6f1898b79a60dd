// class_b/dhcp/dhcp_database/CPrstFNetworkBinding.cpp
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"

namespace qel {

CPrstFNetworkBinding::CPrstFNetworkBinding(CPrstDHCPContext* context, const std::string& className,
                                           bool persistent)
    : CPrstFBinding(context, className, tableOf(context), persistent),
      _prefixLen("PREFIX_LEN", qel::CDBFieldType::dbTypeUInt32(), tableOf(context), 0u, this) {}

CPrstFNetworkBinding::CPrstFNetworkBinding(CPrstDHCPContext* context, const qel::CPrstID& id,
                                           bool persistent)
    : CPrstFBinding(context, id, tableOf(context), persistent),
      _prefixLen("PREFIX_LEN", qel::CDBFieldType::dbTypeUInt32(), tableOf(context), 0u, this) {}

CPrstFNetworkBinding::CPrstFNetworkBinding(CPrstDHCPContext* context, const CFSessionID& session,
                                           const qel::CIPAddress& address,
                                           const std::string& className, bool persistent)
    : CPrstFBinding(context, session, address, className, tableOf(context), persistent),
      _prefixLen("PREFIX_LEN", qel::CDBFieldType::dbTypeUInt32(), tableOf(context), 0u, this) {
    _adoptUnderlying(address);
}

CPrstFNetworkBinding::~CPrstFNetworkBinding() = default;

std::string CPrstFNetworkBinding::tableOf(const CPrstDHCPContext* context) {
    return "dhcp_nfbindings" + context->protocolFamily().text();
}

const std::string& CPrstFNetworkBinding::_underlyingClass() const {
    return CPrstNetworkBinding::prstClassName();
}

void CPrstFNetworkBinding::copyFrom(const CPrstFBinding& other) {
    CPrstFBinding::copyFrom(other);
    if (const auto* network = dynamic_cast<const CPrstFNetworkBinding*>(&other))
        _prefixLen = network->_prefixLen;
}

void CPrstFNetworkBinding::_preDeserialize(const qel::CStringMap& map) {
    if (!map.exists("prefix_len"))
        QEL_THROW(qel::CException, "CPrstFNetworkBinding::_preDeserialize",
                  qel::CMessage("Failed to set a binding record from text."),
                  qel::CMessage("Missing 'prefix_len' key."));
    _prefixLen.value(static_cast<uint32_t>(map.getLong("prefix_len")));
}

void CPrstFNetworkBinding::writeKeys(qel::CStringMap& map) const {
    map.setULong("prefix_len", _prefixLen.value());
}

} // namespace qel
