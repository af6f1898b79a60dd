// class_a/standard/CIPAddress.h
#pragma once
#include "class_a/standard/CObject.h"

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qel {

/// An IPv4 or IPv6 address in network byte order, or an address that is not set (family 255).
class CIPAddress : public CObject {
public:
    /// Family codes (the messages call them address types).
    enum Family : int32_t { IPV4 = 4, IPV6 = 6, UNKNOWN = 255 };
    enum Category : int32_t { UNICAST = 0, MULTICAST = 1, BROADCAST = 2, ANY = 3 };
    enum Scope : int32_t {
        NODE_LOCAL = 0,
        LINK_LOCAL = 1,
        SITE_LOCAL = 2,
        ORG_LOCAL = 3,
        GLOBAL = 4,
        GLOBAL_UNICAST = 5,
        UNKNOWN_SCOPE = 6,
    };

    /// The all-zero address of the family; 255 gives an address that is not set.
    explicit CIPAddress(int32_t family);
    /// A 32-bit value in network byte order: the IPv4 address, or the last four bytes of an
    /// IPv6 address.
    CIPAddress(uint32_t value, int32_t family);
    CIPAddress(const void* bytes, size_t length) { set(bytes, length); }
    explicit CIPAddress(const in_addr& address);
    explicit CIPAddress(const in6_addr& address);
    explicit CIPAddress(const std::string& text);
    explicit CIPAddress(const char* text);
    CIPAddress(const CIPAddress& other) : CObject(other), _family(other._family) {
        std::memcpy(_bytes, other._bytes, sizeof _bytes);
    }
    CIPAddress& operator=(const CIPAddress& other) {
        _family = other._family;
        std::memmove(_bytes, other._bytes, sizeof _bytes);
        return *this;
    }
    CIPAddress& operator=(const in_addr& address);
    CIPAddress& operator=(const in6_addr& address);
    CIPAddress& operator=(const char* text);
    ~CIPAddress() override;

    /// 4 bytes make an IPv4 address, 16 an IPv6 one; any other length fails and leaves the
    /// address not set. The bytes may be this address's own.
    void set(const void* bytes, size_t length) {
        if (bytes == nullptr || (length != 4 && length != 16))
            _refuseLength();
        uint8_t copy[16];
        std::memcpy(copy, bytes, length);
        std::memset(_bytes, 0, sizeof _bytes);
        std::memcpy(_bytes, copy, length);
        _family = length == 4 ? IPV4 : IPV6;
    }
    /// Any ':' selects IPv6; otherwise dotted decimal with one to three digits per part.
    void _set(const char* text);
    void _set(const std::string& text);
    void string(const std::string& text) override;
    /// Dotted decimal, or the RFC 5952 form of an IPv6 address.
    std::string string() const override;
    void reset(int32_t family);
    void set_inaddr_any();
    void setLoopback();

    int32_t family() const { return _family; }
    bool isSet() const { return _family != UNKNOWN; }
    /// Every bit zero; an address that is not set counts as zero.
    bool isZero() const;
    /// 4, 16, or 0 for an address that is not set.
    size_t addr_len() const { return _family == IPV4 ? 4 : _family == IPV6 ? 16 : 0; }
    /// The bytes; an address that is not set fails.
    const uint8_t* raw_addr() const {
        if (!isSet())
            _refuseRaw();
        return _bytes;
    }
    uint8_t* raw_addr() {
        if (!isSet())
            _refuseRaw();
        return _bytes;
    }
    /// AF_INET or AF_INET6.
    int32_t addr_family() const;
    /// "%03u" per IPv4 byte, "%04x" per IPv6 group, nothing compressed: sorts like the address.
    std::string fat_string() const;
    double toDouble() const;
    static bool isValidText(const std::string& text);

    bool operator==(const CIPAddress& other) const;
    bool operator!=(const CIPAddress& other) const;
    /// Every IPv4 address is below every IPv6 address.
    bool operator>(const CIPAddress& other) const;
    bool operator<(const CIPAddress& other) const;
    bool operator<=(const CIPAddress& other) const;
    bool operator>=(const CIPAddress& other) const;

    // Arithmetic wraps around modulo the family's width.
    CIPAddress& operator+=(const CIPAddress& other);
    CIPAddress& operator-=(const CIPAddress& other);
    CIPAddress operator+(const CIPAddress& other) const;
    CIPAddress operator-(const CIPAddress& other) const;
    CIPAddress& operator++();
    CIPAddress operator++(int);
    CIPAddress& operator--();
    CIPAddress operator--(int);

    CIPAddress& operator|=(const CIPAddress& other);
    CIPAddress& operator&=(const CIPAddress& other);
    CIPAddress& operator^=(const CIPAddress& other);
    CIPAddress operator|(const CIPAddress& other) const;
    CIPAddress operator&(const CIPAddress& other) const;
    CIPAddress operator^(const CIPAddress& other) const;
    /// Inverts this address itself and returns a copy of the result.
    CIPAddress operator~();
    CIPAddress& operator<<=(uint64_t bits);
    CIPAddress& operator>>=(uint64_t bits);

    /// A copy keeping the first `bits` bits, the rest zero.
    CIPAddress createPrefix(uint64_t bits) const;
    /// The number of leading one bits of a mask whose one bits are contiguous from the top.
    static int32_t prefixLenFromMask(const CIPAddress& mask);
    Category category() const;
    /// The category as a number: 0 unicast, 1 multicast, 2 all bits one, 3 all bits zero (also
    /// for an address that is not set).
    Category addressClass() const { return category(); }
    Scope scope() const;
    bool isNodeLocal() const;
    bool isLinkLocal() const;
    bool isSiteLocal() const;
    /// In ::ffff:0:0/96.
    bool isV6MappedV4() const;
    /// Converts between IPv4 and IPv4-mapped IPv6 in place.
    void mapTo(int32_t family);

private:
    void _clear();
    /// Clears the address and throws the failure of set.
    [[noreturn]] void _refuseLength();
    [[noreturn]] void _refuseRaw() const;
    void _setText(const char* text, size_t length);
    bool _parse(const char* text, size_t length);
    bool _parseV4(const char* text, size_t length);
    std::string _v4string() const;
    std::string _v6string() const;
    void _checkSameFamily(const CIPAddress& other, const char* method);
    template <class Op>
    CIPAddress& _combine(const CIPAddress& other, const char* method, Op op);

    int32_t _family = UNKNOWN;
    uint8_t _bytes[16] = {};
};

} // namespace qel
