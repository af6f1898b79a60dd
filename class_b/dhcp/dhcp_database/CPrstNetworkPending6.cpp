// class_b/dhcp/dhcp_database/CPrstNetworkPending6.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending6.h"

namespace {
const CPrstNetworkPending6::Texts kTexts{"CPrstNetworkPending6::_set", "Missing 'client_id' key."};
} // namespace

CPrstNetworkPending6::CPrstNetworkPending6(CPrstDHCPContext* context, bool persistent)
    : CLeaseClientBinding(kTexts, context, prstClassName(), persistent) {}

CPrstNetworkPending6::CPrstNetworkPending6(CPrstDHCPContext* context, const qel::CPrstID& id,
                                           bool persistent)
    : CLeaseClientBinding(kTexts, context, id, persistent) {}

CPrstNetworkPending6::CPrstNetworkPending6(const CPrstNetworkPending6& other)
    : CLeaseClientBinding(other) {}

CPrstNetworkPending6::~CPrstNetworkPending6() = default;

const std::string& CPrstNetworkPending6::prstClassName() {
    static const std::string name("CPrstNetworkPending6");
    return name;
}

CIPrstPending* CPrstNetworkPending6::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstNetworkPending6(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstPending* CPrstNetworkPending6::_newInstance(bool persistent) {
    return new CPrstNetworkPending6(dhcpContext(), persistent);
}
