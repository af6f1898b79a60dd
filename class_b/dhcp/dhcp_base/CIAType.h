// class_b/dhcp/dhcp_base/CIAType.h
#pragma once
#include <cstdint>
#include <string>

namespace qel {

/// The kind of a DHCPv6 identity association: 0 ia_ta, 1 ia_na, 2 ia_pd, 255 not set.
class CIAType {
public:
    CIAType() = default;
    /// Stores, then validates.
    CIAType(int32_t value);
    explicit CIAType(const std::string& text);
    CIAType(const CIAType&) = default;
    CIAType& operator=(const CIAType&) = default;
    virtual ~CIAType();

    /// Stores, then validates: a refused value stays stored.
    CIAType& operator=(int32_t value);
    CIAType& operator=(const std::string& text);
    /// "ia_na", "iana", "ia_ta", "iata", "ia_pd" or "iapd", letter case ignored; a refused
    /// text keeps the value.
    virtual void string(const std::string& text);
    /// "iata", "iana", "iapd", "unknown" for 255, else the number.
    virtual std::string string() const;
    int32_t value() const { return _value; }

    /// The IA option tag: 4, 3 or 25.
    uint32_t iaTypeTag() const;
    /// The address option tag: 5 or 26.
    uint32_t iaAddrTag() const;
    /// The tag of the address or prefix field inside the address option: 1 or 4.
    uint32_t iaAddrAddressTag() const;

    void _checkValidity() const;

private:
    /// The index 0 to 2 of a set kind; fails otherwise.
    int32_t _kind() const;

    int32_t _value = 255;
};

} // namespace qel
