// class_b/dhcp/dhcp_base/CFFailoverRole.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// A server's failover role towards its partner: 0 primary, 1 secondary, 2 undefined.
class CFFailoverRole {
public:
    /// The role's number for its name: "PRIMARY" and "SECONDARY" in any letter case,
    /// "UNDEFINED_ROLE" exactly; any other text fails.
    int32_t fromInt(const std::string& text) const;
    /// "UNDEFINED_ROLE" for every number but 0 and 1.
    std::string toString(int32_t role) const;
};

} // namespace qel
