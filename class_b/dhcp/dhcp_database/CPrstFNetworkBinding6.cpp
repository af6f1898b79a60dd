// class_b/dhcp/dhcp_database/CPrstFNetworkBinding6.cpp
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding6.h"

namespace {
const CPrstFNetworkBinding6::Texts kTexts{"CPrstFNetworkBinding6::_setAttr", "Missing 'duid' key."};
} // namespace

CPrstFNetworkBinding6::CPrstFNetworkBinding6(CPrstDHCPContext* context, bool persistent)
    : CLeaseClientBinding(kTexts, context, prstClassName(), persistent) {}

CPrstFNetworkBinding6::CPrstFNetworkBinding6(CPrstDHCPContext* context, const qel::CPrstID& id,
                                             bool persistent)
    : CLeaseClientBinding(kTexts, context, id, persistent) {}

CPrstFNetworkBinding6::CPrstFNetworkBinding6(CPrstDHCPContext* context, const CFSessionID& session,
                                             const qel::CIPAddress& address, bool persistent)
    : CLeaseClientBinding(kTexts, context, session, address, prstClassName(), persistent) {}

CPrstFNetworkBinding6::CPrstFNetworkBinding6(CPrstDHCPContext* context, const CFSessionID& session,
                                             const qel::CIPAddress& address,
                                             const std::string& text, bool persistent)
    : CLeaseClientBinding(kTexts, context, session, address, prstClassName(), persistent) {
    string(text);
    setStateStartTime(qel::CTimeT::now());
}

CPrstFNetworkBinding6::~CPrstFNetworkBinding6() = default;

const std::string& CPrstFNetworkBinding6::prstClassName() {
    static const std::string name("CPrstFNetworkBinding6");
    return name;
}

CIPrstFBinding* CPrstFNetworkBinding6::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstFNetworkBinding6(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstFBinding* CPrstFNetworkBinding6::_newInstance(bool persistent) {
    return new CPrstFNetworkBinding6(dhcpContext(), persistent);
}
