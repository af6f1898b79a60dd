// class_b/dhcp/dhcp_base/CDHCP6StatusCode.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// A DHCPv6 status code; any number is held, the known ones have names.
class CDHCP6StatusCode {
public:
    CDHCP6StatusCode(int32_t value) : _value(value) {}
    ~CDHCP6StatusCode() {}

    /// The form written into the status code option.
    uint16_t value() const { return static_cast<uint16_t>(_value); }
    /// The code's name, or its signed decimal number when it has none.
    std::string text() const;

private:
    int32_t _value;
};

} // namespace qel
