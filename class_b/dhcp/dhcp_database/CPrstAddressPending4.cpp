// class_b/dhcp/dhcp_database/CPrstAddressPending4.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressPending4.h"

namespace {
const CPrstAddressPending4::Texts kTexts{"CPrstAddressPending4::_set", "Missing 'client_id' key."};
} // namespace

CPrstAddressPending4::CPrstAddressPending4(CPrstDHCPContext* context, bool persistent)
    : CLeaseClientBinding(kTexts, context, prstClassName(), persistent) {}

CPrstAddressPending4::CPrstAddressPending4(CPrstDHCPContext* context, const qel::CPrstID& id,
                                           bool persistent)
    : CLeaseClientBinding(kTexts, context, id, persistent) {}

CPrstAddressPending4::CPrstAddressPending4(const CPrstAddressPending4& other)
    : CLeaseClientBinding(other) {}

CPrstAddressPending4::~CPrstAddressPending4() = default;

const std::string& CPrstAddressPending4::prstClassName() {
    static const std::string name("CPrstAddressPending4");
    return name;
}

CIPrstPending* CPrstAddressPending4::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstAddressPending4(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstPending* CPrstAddressPending4::_newInstance(bool persistent) {
    return new CPrstAddressPending4(dhcpContext(), persistent);
}
