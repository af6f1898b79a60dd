// class_b/dhcp/dhcp_database/CPrstAddressBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"

namespace {
const CPrstAddressBinding6::Texts kTexts{"CPrstAddressBinding6::_setAttr",
                                         "Missing 'client_id' key."};
} // namespace

CPrstAddressBinding6::CPrstAddressBinding6(CPrstDHCPContext* context, bool persistent)
    : CLeaseClientBinding(kTexts, context, prstClassName(), persistent) {}

CPrstAddressBinding6::CPrstAddressBinding6(CPrstDHCPContext* context, const qel::CPrstID& id,
                                           bool persistent)
    : CLeaseClientBinding(kTexts, context, id, persistent) {}

CPrstAddressBinding6::CPrstAddressBinding6(const CPrstAddressBinding6& other)
    : CLeaseClientBinding(other) {}

CPrstAddressBinding6::~CPrstAddressBinding6() = default;

const std::string& CPrstAddressBinding6::prstClassName() {
    static const std::string name("CPrstAddressBinding6");
    return name;
}

CIPrstBinding* CPrstAddressBinding6::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstAddressBinding6(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstBinding* CPrstAddressBinding6::_newInstance(bool persistent) {
    return new CPrstAddressBinding6(dhcpContext(), persistent);
}
