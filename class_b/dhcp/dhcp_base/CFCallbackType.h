// class_b/dhcp/dhcp_base/CFCallbackType.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// Names of the kinds of failover binding operation; the values are plain integers and the
/// names are stored data, so names and numbers are fixed.
class CFCallbackType {
public:
    CFCallbackType() = default;
    virtual ~CFCallbackType();

    /// "UNDEFINED" outside the table.
    std::string toString(int32_t value) const;
    /// The first value whose name equals the text in any letter case; none fails.
    int32_t fromString(const std::string& text) const;
};

} // namespace qel
