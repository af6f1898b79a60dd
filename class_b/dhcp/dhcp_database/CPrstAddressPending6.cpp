// class_b/dhcp/dhcp_database/CPrstAddressPending6.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressPending6.h"

namespace {
const CPrstAddressPending6::Texts kTexts{"CPrstAddressPending6::_set", "Missing 'client_id' key."};
} // namespace

CPrstAddressPending6::CPrstAddressPending6(CPrstDHCPContext* context, bool persistent)
    : CLeaseClientBinding(kTexts, context, prstClassName(), persistent) {}

CPrstAddressPending6::CPrstAddressPending6(CPrstDHCPContext* context, const qel::CPrstID& id,
                                           bool persistent)
    : CLeaseClientBinding(kTexts, context, id, persistent) {}

CPrstAddressPending6::CPrstAddressPending6(const CPrstAddressPending6& other)
    : CLeaseClientBinding(other) {}

CPrstAddressPending6::~CPrstAddressPending6() = default;

const std::string& CPrstAddressPending6::prstClassName() {
    static const std::string name("CPrstAddressPending6");
    return name;
}

CIPrstPending* CPrstAddressPending6::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstAddressPending6(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstPending* CPrstAddressPending6::_newInstance(bool persistent) {
    return new CPrstAddressPending6(dhcpContext(), persistent);
}
