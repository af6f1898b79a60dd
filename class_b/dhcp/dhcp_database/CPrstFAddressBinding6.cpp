// class_b/dhcp/dhcp_database/CPrstFAddressBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding6.h"

namespace {
const CPrstFAddressBinding6::Texts kTexts{"CPrstFAddressBinding6::_setAttr", "Missing 'duid' key."};
} // namespace

CPrstFAddressBinding6::CPrstFAddressBinding6(CPrstDHCPContext* context, bool persistent)
    : CLeaseClientBinding(kTexts, context, prstClassName(), persistent) {}

CPrstFAddressBinding6::CPrstFAddressBinding6(CPrstDHCPContext* context, const qel::CPrstID& id,
                                             bool persistent)
    : CLeaseClientBinding(kTexts, context, id, persistent) {}

CPrstFAddressBinding6::CPrstFAddressBinding6(CPrstDHCPContext* context, const CFSessionID& session,
                                             const qel::CIPAddress& address, bool persistent)
    : CLeaseClientBinding(kTexts, context, session, address, prstClassName(), persistent) {}

CPrstFAddressBinding6::CPrstFAddressBinding6(CPrstDHCPContext* context, const CFSessionID& session,
                                             const qel::CIPAddress& address,
                                             const std::string& text, bool persistent)
    : CLeaseClientBinding(kTexts, context, session, address, prstClassName(), persistent) {
    string(text);
    setStateStartTime(qel::CTimeT::now());
}

CPrstFAddressBinding6::~CPrstFAddressBinding6() = default;

const std::string& CPrstFAddressBinding6::prstClassName() {
    static const std::string name("CPrstFAddressBinding6");
    return name;
}

CIPrstFBinding* CPrstFAddressBinding6::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstFAddressBinding6(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstFBinding* CPrstFAddressBinding6::_newInstance(bool persistent) {
    return new CPrstFAddressBinding6(dhcpContext(), persistent);
}
