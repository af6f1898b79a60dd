// class_b/dhcp/dhcp_database/CPrstDHCPStatements.h
#pragma once
#include <string>

namespace qel {

/// The names of the catalogue statements the lease, pool and packet records run.
class CPrstDHCPStatements {
public:
    static const std::string& genericCount();
    static const std::string& bindingAddr();
    static const std::string& bindingDomAddr();
    static const std::string& bindingTid();
    static const std::string& bindingExpired();
    static const std::string& bindingPoolExpired();
    static const std::string& bindingPoolOid();
    static const std::string& bindingPoolOidPaged();
    static const std::string& bindingRange();
    static const std::string& bindingCountTypeTid();
};

} // namespace qel
