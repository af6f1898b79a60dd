// class_b/dhcp/leasecast/CPrstObjectFinder.cpp
#include "class_b/dhcp/leasecast/CPrstObjectFinder.h"

#include "class_a/prst_generic/CPrstAccount.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstRole.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/CPrstUserAccessControl.h"
#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool.h"
#include "class_b/dhcp/dhcp_database/CPrstOptionAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"
#include "class_b/dhcp/leasecast/CGenericObjectFinder.h"

namespace qel {

namespace {

using Find = qel::CGeneralPtr<qel::CQuerySpec> (*)(qel::CPrstDBSession*, int32_t, qel::CStringMap&);

template <class T, class B = T>
qel::CGeneralPtr<qel::CQuerySpec> finding(qel::CPrstDBSession* session, int32_t oid,
                                          qel::CStringMap& keys) {
    return CGenericObjectFinder<T, B>(session).find(oid, keys);
}

struct Row {
    const char* eventClass;
    Find find;
};

// Device access entries have no record class in this build; their events fail as unknown.
const Row kRows[] = {
    {"account", &finding<qel::CPrstDeviceAccount, qel::CPrstAccount>},
    {"user_account", &finding<qel::CPrstUserAccount, qel::CPrstAccount>},
    {"domain", &finding<qel::CPrstDomain>},
    {"domain_group", &finding<qel::CPrstDomainGroup>},
    {"option", &finding<CPrstOptionAttributes>},
    {"vendor_class", &finding<CPrstVendorAttributes>},
    {"address_binding", &finding<CPrstAddressBinding, CIPrstBinding>},
    {"network_binding", &finding<CPrstNetworkBinding, CIPrstBinding>},
    {"policy", &finding<CPolicyRecord>},
    {"address_pool", &finding<CPrstAddressPool, CIPrstPool>},
    {"network_pool", &finding<CPrstNetworkPool, CIPrstPool>},
    {"user_access_control",
     &finding<qel::CPrstUserAccessControl,
              qel::CPrstAccessControl<qel::CPrstUserAccount, qel::CPrstRole>>},
    {"keyvalue", &finding<qel::CPrstKeyValue>},
    {"historical_packet", &finding<CPrstPkt>},
    {"snmp_query", &finding<qel::CPrstSNMPQuery>},
    {"snmp_query_group", &finding<qel::CPrstSNMPQueryGroup>},
    {"user_role", &finding<qel::CPrstRole>},
    {"rule", &finding<CPrstRule>},
};

} // namespace

CPrstObjectFinder::CPrstObjectFinder(qel::CPrstDBSession* session) : _session(session) {}

CPrstObjectFinder::~CPrstObjectFinder() = default;

std::vector<std::string> CPrstObjectFinder::classNames() {
    // The secured objects' domain memberships refer to the domains' tables; a role's
    // capabilities and an access entry's sides come in with their own classes, a pool's relays
    // with the address records. A device account's access list is read from its entries.
    return {"CPrstSecuredObjectImpl",
            "CPrstDomain",
            "CPrstDomainGroup",
            "CPrstCapability",
            "CPrstRole",
            "CPrstKeyValue",
            "CPrstDeviceAccount",
            "CPrstUserAccount",
            "CPrstUserAccessControl",
            "CPrstDeviceAccessControl",
            "CPrstSNMPQuery",
            "CPrstSNMPQueryGroup",
            "CPrstReplicatePeer",
            "CPolicyRecord",
            "CPrstRule",
            "CPrstOptionAttributes",
            "CPrstVendorAttributes",
            "CPrstAddressBinding",
            "CPrstNetworkBinding",
            "CPrstAddressPool",
            "CPrstNetworkPool",
            "CPrstPkt",
            "CPrstIPAddress"};
}

qel::CGeneralPtr<qel::CQuerySpec> CPrstObjectFinder::find(const std::string& eventClass,
                                                          int32_t oid, qel::CStringMap& object) {
    for (const Row& row : kRows)
        if (eventClass == row.eventClass)
            return row.find(_session, oid, object);
    // The published error catalogue gives this method text.
    QEL_THROW(CException, "CReceiverProcessor::_findObject",
              CMessage("Failed to locate record type '%1' with oid %2.") << eventClass << oid,
              CMessage("Invalid event class."));
}

} // namespace qel
