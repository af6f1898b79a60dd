// class_a/standard/CEndpoint.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CObject.h"

#include <ace/INET_Addr.h>

#include <cstdint>
#include <string>

struct sockaddr;

namespace qel {

/// An IP address and port kept in the platform's socket address, so that socket calls take it
/// directly. Text form "192.0.2.1:67" or "[2001:db8::1]:547".
class CEndpoint : public ACE_INET_Addr, public CObject {
public:
    /// The zero address and port of IPv6 when the host supports it, else of IPv4.
    CEndpoint();
    /// Copies an AF_INET or AF_INET6 socket address.
    explicit CEndpoint(const sockaddr* address);
    CEndpoint(const CIPAddress& address, uint16_t port);
    CEndpoint(const char* text);
    CEndpoint(const std::string& text);
    CEndpoint(const ACE_INET_Addr& address);
    CEndpoint(const CEndpoint& other);
    ~CEndpoint() override;

    CEndpoint& operator=(const CEndpoint& other);
    CEndpoint& operator=(const char* text);
    CEndpoint& operator=(const std::string& text);

    void string(const std::string& text) override;
    std::string string() const override;

    /// AF_INET or AF_INET6.
    int protocol_family() const;
    /// The address part, read from the socket address.
    const CIPAddress& ip_address() const;
    /// Replaces the address (and the family) keeping the port; flow information and scope id
    /// become 0.
    void ip_address(const CIPAddress& address);

    uint16_t port() const;
    void port(uint16_t port);
    uint16_t network_port() const;
    void network_port(uint16_t port);
    /// IPv6 only; IPv4 reads 0 and ignores writes.
    uint32_t flow_info() const;
    void flow_info(uint32_t flowInfo);
    uint32_t scope_id() const;
    void scope_id(uint32_t scopeId);

    /// 255 zeroes the socket address but keeps its family and size; 4 or 6 sets the zero
    /// address of that family and port 0.
    void set_family(int family);
    void set_inaddr_any();
    void setLoopback();

    const void* raw_addr() const { return get_addr(); }
    int raw_size() const { return get_size(); }

    /// Reads "address[:port]", "[ipv6][:port]", a bare IPv6 address or "host[:port]"; a host
    /// that is no address is resolved. A failure leaves the endpoint unchanged.
    void set(std::string text);

    bool operator==(const CEndpoint& other) const;
    bool operator!=(const CEndpoint& other) const { return !(*this == other); }
    bool operator<(const CEndpoint& other) const;
    bool operator>(const CEndpoint& other) const;
    bool operator<=(const CEndpoint& other) const { return *this < other || *this == other; }
    bool operator>=(const CEndpoint& other) const { return *this > other || *this == other; }

private:
    void _copyFrom(const ACE_INET_Addr& other);
    void _setStructure(const void* address, int family);

    mutable CIPAddress _address{255};
};

} // namespace qel
