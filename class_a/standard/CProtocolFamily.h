// class_a/standard/CProtocolFamily.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// An IP protocol family (0 unspecified, 1 none, 4 IPv4, 6 IPv6) and its socket-layer mapping.
class CProtocolFamily {
public:
    /// Family values, as addressSize takes them apart from socket address families.
    enum class Family : uint8_t { unspecified = 0, none = 1, ipv4 = 4, ipv6 = 6 };

    /// Both constructors and the assignment store the value first, then throw unless it is
    /// 0, 1, 4 or 6.
    CProtocolFamily(int32_t value);
    CProtocolFamily(uint8_t value);
    CProtocolFamily(const CProtocolFamily&) = default;
    CProtocolFamily& operator=(const CProtocolFamily&) = default;
    CProtocolFamily& operator=(uint8_t value);
    virtual ~CProtocolFamily() = default;

    uint8_t value() const { return static_cast<uint8_t>(_value); }

    bool operator==(const CProtocolFamily& other) const { return _value == other._value; }
    bool operator!=(const CProtocolFamily& other) const { return _value != other._value; }
    bool operator==(int32_t value) const { return _value == value; }
    bool operator!=(int32_t value) const { return _value != value; }

    /// "" for 0, "none" for 1, "4", "6".
    virtual std::string text() const;
    /// Reads exactly "", "none", "4" or "6"; any other text throws and keeps the value.
    void string(const std::string& text);

    /// The socket address family: 0, AF_INET or AF_INET6; "none" throws.
    int32_t pf_inet() const;
    /// The family of a socket address family (0, AF_INET, AF_INET6).
    static CProtocolFamily proto(int32_t socketFamily);
    /// Address length in bytes of family 4 or 6.
    static uint32_t addressSize(Family family);
    /// Address length in bytes of AF_INET or AF_INET6.
    static uint32_t addressSize(int32_t socketFamily);

private:
    void _checkValidity() const;

    int32_t _value;
};

} // namespace qel
