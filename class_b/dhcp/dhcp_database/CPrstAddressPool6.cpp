// class_b/dhcp/dhcp_database/CPrstAddressPool6.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressPool6.h"

namespace qel {

CPrstAddressPool6::CPrstAddressPool6(CPrstDHCPContext* context, bool persistent)
    : CPrstAddressPool(context, prstClassName(), persistent) {}

CPrstAddressPool6::CPrstAddressPool6(CPrstDHCPContext* context, const qel::CPrstID& id,
                                     bool persistent)
    : CPrstAddressPool(context, id, persistent) {}

CPrstAddressPool6::CPrstAddressPool6(const CPrstAddressPool6& other) : CPrstAddressPool(other) {}

CPrstAddressPool6::~CPrstAddressPool6() = default;

const std::string& CPrstAddressPool6::prstClassName() {
    static const std::string name("CPrstAddressPool6");
    return name;
}

CIPrstPool* CPrstAddressPool6::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstAddressPool6(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstPool* CPrstAddressPool6::_newInstance(bool persistent) {
    return new CPrstAddressPool6(dhcpContext(), persistent);
}

void CPrstAddressPool6::_setPrefixData(const qel::CStringMap& map) {
    if (!map.exists("prefix_len"))
        QEL_THROW(qel::CException, "CPrstAddressPool6::_setPrefixData",
                  qel::CMessage("Cannot set address pool record from text."),
                  qel::CMessage("Missing 'prefix_len' key."));
    setPrefixLen(map.getULong("prefix_len"));
    const qel::CIPAddress network = addressRange().first().createPrefix(prefixLen());
    if (map.exists("prefix") && qel::CIPAddress(map.get("prefix")) != network)
        QEL_THROW(qel::CException, "CPrstAddressPool6::_setPrefixData",
                  qel::CMessage("Cannot set address pool record from text."),
                  qel::CMessage("The 'prefix' network does not appear to encompass the "
                                "'rangestart' value."));
    setPrefix(network);
}

} // namespace qel
