// class_b/dhcp/leasecast/CPrstObjectFinder.cpp
#include "class_b/dhcp/leasecast/CPrstObjectFinder.h"

#include "class_a/prst_generic/CPrstAccount.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/leasecast/CGenericObjectFinder.h"

using qel::CException;
using qel::CMessage;

CPrstObjectFinder::CPrstObjectFinder(qel::CPrstDBSession* session) : _session(session) {}

CPrstObjectFinder::~CPrstObjectFinder() = default;

std::vector<std::string> CPrstObjectFinder::classNames() {
    // The secured objects' domain memberships refer to the domains' tables.
    return {"CPrstSecuredObjectImpl", "CPrstDomain",   "CPrstKeyValue", "CPrstDeviceAccount",
            "CPrstReplicatePeer",     "CPolicyRecord", "CPrstRule"};
}

qel::CGeneralPtr<qel::CQuerySpec> CPrstObjectFinder::find(const std::string& eventClass,
                                                          int32_t oid, qel::CStringMap& object) {
    if (eventClass == "account")
        return CGenericObjectFinder<qel::CPrstDeviceAccount, qel::CPrstAccount>(_session).find(
            oid, object);
    if (eventClass == "keyvalue")
        return CGenericObjectFinder<qel::CPrstKeyValue>(_session).find(oid, object);
    if (eventClass == "policy")
        return CGenericObjectFinder<CPolicyRecord>(_session).find(oid, object);
    if (eventClass == "rule")
        return CGenericObjectFinder<CPrstRule>(_session).find(oid, object);
    QEL_THROW(CException, "CReceiverProcessor::_findObject",
              CMessage("Failed to locate record type '%1' with oid %2.") << eventClass << oid,
              CMessage("Invalid event class."));
}
