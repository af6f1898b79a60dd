// class_b/dhcp/dhcp_database/CPrstNetworkBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"

namespace {
const CPrstNetworkBinding6::Texts kTexts{"CPrstNetworkBinding6::_preDeserialize",
                                         "Missing 'duid' key."};
} // namespace

CPrstNetworkBinding6::CPrstNetworkBinding6(CPrstDHCPContext* context, bool persistent)
    : CLeaseClientBinding(kTexts, context, prstClassName(), persistent) {}

CPrstNetworkBinding6::CPrstNetworkBinding6(CPrstDHCPContext* context, const qel::CPrstID& id,
                                           bool persistent)
    : CLeaseClientBinding(kTexts, context, id, persistent) {}

CPrstNetworkBinding6::CPrstNetworkBinding6(const CPrstNetworkBinding6& other)
    : CLeaseClientBinding(other) {}

CPrstNetworkBinding6::~CPrstNetworkBinding6() = default;

const std::string& CPrstNetworkBinding6::prstClassName() {
    static const std::string name("CPrstNetworkBinding6");
    return name;
}

CIPrstBinding* CPrstNetworkBinding6::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstNetworkBinding6(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstBinding* CPrstNetworkBinding6::_newInstance(bool persistent) {
    return new CPrstNetworkBinding6(dhcpContext(), persistent);
}
