// class_b/dhcp/dhcp_base/CDHCPTIDType.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// The kind of a lease binding's trusted id: 0 "unknown", 1 "rid", 2 "cid", 3 "sid", 4 "self",
/// 5 "hostname".
class CDHCPTIDType {
public:
    CDHCPTIDType() = default;
    /// Stores, then validates.
    CDHCPTIDType(int32_t value);
    CDHCPTIDType(const CDHCPTIDType&) = default;
    CDHCPTIDType& operator=(const CDHCPTIDType&) = default;
    virtual ~CDHCPTIDType();

    /// Stores, then validates: a refused value stays stored.
    CDHCPTIDType& operator=(int32_t value);
    /// A name, letter case ignored; an unknown name keeps the value.
    CDHCPTIDType& operator=(const std::string& text);
    std::string text() const;
    int32_t value() const { return _value; }

    void _checkValidity() const;

private:
    int32_t _value = 0;
};

} // namespace qel
