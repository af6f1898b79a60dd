// class_b/dhcp/dhcp_database/CPrstFAddressBinding4.cpp
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding4.h"

namespace {
const CPrstFAddressBinding4::Texts kTexts{"CPrstFAddressBinding4::_preDeserialize",
                                          "Missing 'client_id' key."};
} // namespace

CPrstFAddressBinding4::CPrstFAddressBinding4(CPrstDHCPContext* context, bool persistent)
    : CLeaseClientBinding(kTexts, context, prstClassName(), persistent) {}

CPrstFAddressBinding4::CPrstFAddressBinding4(CPrstDHCPContext* context, const qel::CPrstID& id,
                                             bool persistent)
    : CLeaseClientBinding(kTexts, context, id, persistent) {}

CPrstFAddressBinding4::CPrstFAddressBinding4(CPrstDHCPContext* context, const CFSessionID& session,
                                             const qel::CIPAddress& address, bool persistent)
    : CLeaseClientBinding(kTexts, context, session, address, prstClassName(), persistent) {}

CPrstFAddressBinding4::CPrstFAddressBinding4(CPrstDHCPContext* context, const CFSessionID& session,
                                             const qel::CIPAddress& address,
                                             const std::string& text, bool persistent)
    : CLeaseClientBinding(kTexts, context, session, address, prstClassName(), persistent) {
    string(text);
    setStateStartTime(qel::CTimeT::now());
}

CPrstFAddressBinding4::~CPrstFAddressBinding4() = default;

const std::string& CPrstFAddressBinding4::prstClassName() {
    static const std::string name("CPrstFAddressBinding4");
    return name;
}

CIPrstFBinding* CPrstFAddressBinding4::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstFAddressBinding4(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstFBinding* CPrstFAddressBinding4::_newInstance(bool persistent) {
    return new CPrstFAddressBinding4(dhcpContext(), persistent);
}
