// class_b/dhcp/dhcp_database/CPrstAddressBinding4.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"

namespace {
const CPrstAddressBinding4::Texts kTexts{"CPrstAddressBinding4::_preDeserialize",
                                         "Missing 'client_id' key."};
} // namespace

CPrstAddressBinding4::CPrstAddressBinding4(CPrstDHCPContext* context, bool persistent)
    : CLeaseClientBinding(kTexts, context, prstClassName(), persistent) {}

CPrstAddressBinding4::CPrstAddressBinding4(CPrstDHCPContext* context, const qel::CPrstID& id,
                                           bool persistent)
    : CLeaseClientBinding(kTexts, context, id, persistent) {}

CPrstAddressBinding4::CPrstAddressBinding4(const CPrstAddressBinding4& other)
    : CLeaseClientBinding(other) {}

CPrstAddressBinding4::~CPrstAddressBinding4() = default;

const std::string& CPrstAddressBinding4::prstClassName() {
    static const std::string name("CPrstAddressBinding4");
    return name;
}

CIPrstBinding* CPrstAddressBinding4::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstAddressBinding4(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstBinding* CPrstAddressBinding4::_newInstance(bool persistent) {
    return new CPrstAddressBinding4(dhcpContext(), persistent);
}
