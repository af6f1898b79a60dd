// class_b/dhcp/dhcp_base/CDHCP4MsgType.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPMsgType.h"

#include <cstdint>
#include <string>

namespace qel {

/// DHCPv4 message type: 1 to 13 (option 53), 253 "bootp-request", 254 "bootp-reply", 255 "unknown".
class CDHCP4MsgType : public CDHCPMsgType {
public:
    /// The types of a packet without option 53: by its op field, else unknown.
    static constexpr uint8_t kBootpRequest = 253, kBootpReply = 254, kUnknown = 255;

    CDHCP4MsgType() = default;
    /// Stores, then validates.
    CDHCP4MsgType(int32_t value);
    CDHCP4MsgType(uint8_t value);
    /// Copies without validation.
    CDHCP4MsgType(const CDHCP4MsgType& other) : CDHCPMsgType(), _value(other._value) {}
    CDHCP4MsgType& operator=(const CDHCP4MsgType& other) {
        _value = other._value;
        return *this;
    }
    ~CDHCP4MsgType() override;

    /// Stores, then validates: a refused value stays stored.
    CDHCP4MsgType& operator=(uint8_t value);
    /// An accepted name, letter case ignored; "unknown" is not accepted; a refused name keeps
    /// the value.
    CDHCP4MsgType& operator=(const std::string& text) override;
    std::string text() const override;
    uint8_t value() const { return static_cast<uint8_t>(_value); }

    void _checkValidity() const;

private:
    int32_t _value = 255;
};

} // namespace qel
