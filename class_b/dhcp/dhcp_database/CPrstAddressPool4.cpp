// class_b/dhcp/dhcp_database/CPrstAddressPool4.cpp
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"

#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

namespace qel {

CPrstAddressPool4::CPrstAddressPool4(CPrstDHCPContext* context, bool persistent)
    : CPrstAddressPool(context, prstClassName(), persistent) {}

CPrstAddressPool4::CPrstAddressPool4(CPrstDHCPContext* context, const qel::CPrstID& id,
                                     bool persistent)
    : CPrstAddressPool(context, id, persistent) {}

CPrstAddressPool4::CPrstAddressPool4(const CPrstAddressPool4& other) : CPrstAddressPool(other) {}

CPrstAddressPool4::~CPrstAddressPool4() = default;

const std::string& CPrstAddressPool4::prstClassName() {
    static const std::string name("CPrstAddressPool4");
    return name;
}

CIPrstPool* CPrstAddressPool4::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstAddressPool4(dhcpContext(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CIPrstPool* CPrstAddressPool4::_newInstance(bool persistent) {
    return new CPrstAddressPool4(dhcpContext(), persistent);
}

namespace {

[[noreturn]] void refuse(const CPrstAddressPool4* pool, const qel::CMessage& reason) {
    qel::throwException<qel::CException>(QEL_SITE, qel::typeName<const CPrstAddressPool4*>(),
                                         "CPrstAddressPool4::_setPrefixData",
                                         qel::CMessage("Cannot set address pool record from text."),
                                         reason, qel::CException::Error, pool);
}

// Every option of the tag replaced by one new option with the value.
void replaceOption(CPrstDHCPContext* context, COptionPtr store, uint32_t tag,
                   const std::string& value) {
    for (int guard = 0; store->defined(CTagPath(tag)) && guard < 1024; ++guard)
        store->erase(CTagPath(tag));
    COptionPtr made = context->familyProvider()->optionFactory()->createByTag(
        static_cast<int32_t>(tag), CVendorID(0), nullptr, true);
    made->string(value);
    store->append(made);
}

} // namespace

void CPrstAddressPool4::_setPrefixData(const qel::CStringMap& map) {
    COptionPtr store = options();
    if (map.exists("prefix_len"))
        setPrefixLen(map.getULong("prefix_len"));
    else if (store->defined(CTagPath(DHO_SUBNET_MASK)))
        setPrefixLen(static_cast<uint32_t>(qel::CIPAddress::prefixLenFromMask(
            qel::CIPAddress(store->find(CTagPath(DHO_SUBNET_MASK))->string()))));
    else
        refuse(this, qel::CMessage("Missing 'prefix_len' key."));
    replaceOption(dhcpContext(), store, DHO_SUBNET_MASK,
                  qel::CIPAddress("255.255.255.255").createPrefix(prefixLen()).string());
    const qel::CIPAddress network = addressRange().first().createPrefix(prefixLen());
    if (map.exists("prefix") && qel::CIPAddress(map.get("prefix")) != network)
        refuse(this, qel::CMessage("The 'prefix' network does not appear to encompass the "
                                   "'rangestart' value."));
    setPrefix(network);
}

void CPrstAddressPool4::_postSet(const qel::CStringMap&) {
    const uint32_t valid = validLifetime();
    replaceOption(dhcpContext(), options(), DHO_DHCP_LEASE_TIME,
                  valid == 0xFFFFFFFFu ? "infinite" : std::to_string(valid));
}

} // namespace qel
