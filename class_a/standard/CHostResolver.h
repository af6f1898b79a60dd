// class_a/standard/CHostResolver.h
#pragma once
#include "class_a/standard/CIPAddress.h"

#include <cstdint>
#include <list>
#include <string>

namespace qel {

class CEndpoint;

/// Addresses and names of a host from the system resolver (getaddrinfo and getnameinfo).
class CHostResolver {
public:
    /// Order codes of resolve: IPv4 first, IPv6 first, as the system returned them.
    enum Order : int32_t { IPv4First = 0, IPv6First = 1, SystemOrder = 2 };

    CHostResolver() = default;
    /// A null name resolves the local host.
    CHostResolver(const char* name, int32_t order);
    CHostResolver(const std::string& name, int32_t order);
    explicit CHostResolver(CIPAddress address);

    /// Fills the address list in the given order (2: as returned, 0: IPv4 first, any other:
    /// IPv6 first) and the names; false when the lookup failed, the list then untouched.
    bool resolve(const char* name, int32_t order);
    bool resolve(const std::string& name, int32_t order);
    /// Sets the names from the address's name (its numeric text when it has none).
    bool reverse(CIPAddress address);

    const std::list<CIPAddress>& addresses() const { return _addresses; }
    /// The short name, or the full name up to its first '.'.
    std::string shortName() const;
    const std::string& fullName() const { return _fullName; }

    /// The full name of an address, empty when the lookup fails.
    static std::string hostNameOf(const CIPAddress& address);
    /// The host name of the endpoint's address, ":" and its port.
    static std::string endpointText(const CEndpoint& endpoint);
    /// The port of a service (host byte order), 0 when no lookup knows it.
    static uint16_t servicePort(const std::string& service, int32_t protocol,
                                const std::string& host);

protected:
    /// Puts the preferred family first (in the given order), the others after it reversed.
    static void _order(std::list<CIPAddress>& addresses, int32_t order);
    /// A name without '.' is the short name, one with a '.' the full name; an empty full name
    /// takes the short name.
    void _setNames(const std::string& name);

private:
    std::list<CIPAddress> _addresses;
    std::string _shortName;
    std::string _fullName;
};

} // namespace qel
