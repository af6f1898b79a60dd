// class_b/dhcp/dhcp_database/CPrstDHCPStatements.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCPStatements.h"

namespace qel {

#define QEL_STATEMENT_NAME(function, text)                                                         \
    const std::string& CPrstDHCPStatements::function() {                                           \
        static const std::string name(text);                                                       \
        return name;                                                                               \
    }
QEL_STATEMENT_NAME(genericCount, "generic.count")
QEL_STATEMENT_NAME(bindingAddr, "binding.addr")
QEL_STATEMENT_NAME(bindingDomAddr, "binding.dom_addr")
QEL_STATEMENT_NAME(bindingTid, "binding.tid")
QEL_STATEMENT_NAME(bindingExpired, "binding.expired")
QEL_STATEMENT_NAME(bindingPoolExpired, "binding.pool_expired")
QEL_STATEMENT_NAME(bindingPoolOid, "binding.pool_oid")
QEL_STATEMENT_NAME(bindingPoolOidPaged, "binding.pool_oid_with_oid_paging")
QEL_STATEMENT_NAME(bindingRange, "binding.range")
QEL_STATEMENT_NAME(bindingCountTypeTid, "binding.count.type_tid")
#undef QEL_STATEMENT_NAME

} // namespace qel
