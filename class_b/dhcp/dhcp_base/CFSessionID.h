// class_b/dhcp/dhcp_base/CFSessionID.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// The number of a failover session; only the number is stored, the prefix names it in texts.
class CFSessionID {
public:
    explicit CFSessionID(int32_t number) : _number(number) {}
    CFSessionID(const CFSessionID&) = default;
    virtual ~CFSessionID();

    int32_t number() const { return _number; }
    void setPrefix(const std::string& prefix) { _prefix = prefix; }
    /// Prefix, "_", number: "QEL__7" with the default prefix.
    std::string toString() const;

private:
    int32_t _number;
    std::string _prefix = "QEL_";
};

} // namespace qel
