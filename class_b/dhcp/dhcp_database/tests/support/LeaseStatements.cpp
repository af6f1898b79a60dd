// class_b/dhcp/dhcp_database/tests/support/LeaseStatements.cpp
#include "class_b/dhcp/dhcp_database/tests/support/LeaseStatements.h"
#include "class_a/prst_generic/tests/support/HostCatalogue.h"

namespace lease::test {

std::string leaseStatements() {
    return qel::test::hostCatalogue("sql_statements.spec");
}

std::string leaseTableGroups() {
    return qel::test::hostCatalogue("sql_table_groups.spec");
}

} // namespace lease::test
