// class_b/dhcp/dhcp_base/CDHCP6MsgType.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPMsgType.h"

#include <cstdint>
#include <string>

namespace qel {

/// DHCPv6 message type: 0 "unknown", 1 to 15.
class CDHCP6MsgType : public CDHCPMsgType {
public:
    CDHCP6MsgType() = default;
    /// Stores, then validates.
    CDHCP6MsgType(int32_t value);
    CDHCP6MsgType(uint8_t value);
    /// Copies without validation.
    CDHCP6MsgType(const CDHCP6MsgType& other) : CDHCPMsgType(), _value(other._value) {}
    CDHCP6MsgType& operator=(const CDHCP6MsgType& other) {
        _value = other._value;
        return *this;
    }
    ~CDHCP6MsgType() override;

    /// Stores, then validates: a refused value stays stored.
    CDHCP6MsgType& operator=(uint8_t value);
    /// An accepted name, letter case ignored; "unknown" is not accepted; a refused name keeps
    /// the value.
    CDHCP6MsgType& operator=(const std::string& text) override;
    std::string text() const override;
    uint8_t value() const { return static_cast<uint8_t>(_value); }
    /// The value, refused as the constructor refuses it; for a reader that needs no object.
    static uint8_t checked(uint8_t value);

    void _checkValidity() const;

private:
    int32_t _value = 0;
};

} // namespace qel
