// class_b/dhcp/dhcp_database/tests/support/LeaseStatements.h
#pragma once
#include <string>

namespace lease::test {

/// The host's statement catalogue, which holds those of the lease, pool and packet records.
std::string leaseStatements();
/// The host's table groups, which give those statements their tables.
std::string leaseTableGroups();

} // namespace lease::test
