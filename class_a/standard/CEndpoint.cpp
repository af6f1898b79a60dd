// class_a/standard/CEndpoint.cpp
#include "class_a/standard/CEndpoint.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CHostResolver.h"
#include "class_a/standard/qel_text.h"

#include <ace/Sock_Connect.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qel {

namespace {

int sizeOf(int family) {
    return family == AF_INET ? static_cast<int>(sizeof(sockaddr_in))
                             : static_cast<int>(sizeof(sockaddr_in6));
}

// Ports are decimal numbers from 0 to 65535; an empty text is port 0.
bool parsePort(const std::string& text, uint16_t& port) {
    if (text.size() > 5)
        return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace

CEndpoint::CEndpoint() {
    sockaddr_in6 zero{};
    int family = ACE::ipv6_enabled() ? AF_INET6 : AF_INET;
    zero.sin6_family = static_cast<sa_family_t>(family);
    _setStructure(&zero, family);
}

CEndpoint::CEndpoint(const sockaddr* address) {
    int family = address != nullptr ? address->sa_family : AF_UNSPEC;
    if (family != AF_INET && family != AF_INET6)
        QEL_THROW(CException, "CEndpoint::CEndpoint", CMessage("Cannot construct endpoint."),
                  CMessage("Unknown protocol family."));
    _setStructure(address, family);
}

CEndpoint::CEndpoint(const CIPAddress& address, uint16_t port) : CEndpoint() {
    ip_address(address);
    this->port(port);
}

CEndpoint::CEndpoint(const char* text) : CEndpoint() {
    set(text != nullptr ? text : "");
}

CEndpoint::CEndpoint(const std::string& text) : CEndpoint() {
    set(text);
}

CEndpoint::CEndpoint(const ACE_INET_Addr& address) : CEndpoint() {
    int family = address.get_type();
    if (family != AF_INET && family != AF_INET6)
        QEL_THROW(CException, "CEndpoint::CEndpoint", CMessage("Cannot construct endpoint."),
                  CMessage("Unknown protocol family."));
    _copyFrom(address);
}

CEndpoint::CEndpoint(const CEndpoint& other)
    : ACE_INET_Addr(), CObject(other), _address(other._address) {
    _copyFrom(other);
}

CEndpoint::~CEndpoint() = default;

CEndpoint& CEndpoint::operator=(const CEndpoint& other) {
    if (this != &other)
        _copyFrom(other);
    return *this;
}

CEndpoint& CEndpoint::operator=(const char* text) {
    set(text != nullptr ? text : "");
    return *this;
}

CEndpoint& CEndpoint::operator=(const std::string& text) {
    set(text);
    return *this;
}

void CEndpoint::_copyFrom(const ACE_INET_Addr& other) {
    int family = other.get_type();
    std::memcpy(get_addr(), other.get_addr(), static_cast<size_t>(sizeOf(family)));
    set_type(family);
    set_size(sizeOf(family));
}

void CEndpoint::_setStructure(const void* address, int family) {
    std::memset(get_addr(), 0, sizeof(sockaddr_in6));
    std::memcpy(get_addr(), address, static_cast<size_t>(sizeOf(family)));
    set_type(family);
    set_size(sizeOf(family));
}

void CEndpoint::string(const std::string& text) {
    set(text);
}

std::string CEndpoint::string() const {
    const std::string address = ip_address().string();
    const std::string port = std::to_string(this->port());
    if (protocol_family() == AF_INET6)
        return "[" + address + "]:" + port;
    return address + ":" + port;
}

int CEndpoint::protocol_family() const {
    return get_type();
}

const CIPAddress& CEndpoint::ip_address() const {
    if (protocol_family() == AF_INET)
        _address.set(&static_cast<const sockaddr_in*>(get_addr())->sin_addr, 4);
    else
        _address.set(&static_cast<const sockaddr_in6*>(get_addr())->sin6_addr, 16);
    return _address;
}

void CEndpoint::ip_address(const CIPAddress& address) {
    if (address.family() != 4 && address.family() != 6)
        QEL_THROW(CException, "CEndpoint::ip_address", CMessage("Cannot set endpoint address."),
                  CMessage("Unknown ip address type."));
    const uint16_t port = network_port();
    sockaddr_in6 structure{};
    int family = AF_INET6;
    if (address.family() == 4) {
        family = AF_INET;
        auto* in = reinterpret_cast<sockaddr_in*>(&structure);
        in->sin_family = AF_INET;
        in->sin_port = port;
        std::memcpy(&in->sin_addr, address.raw_addr(), 4);
    } else {
        structure.sin6_family = AF_INET6;
        structure.sin6_port = port;
        std::memcpy(&structure.sin6_addr, address.raw_addr(), 16);
    }
    _setStructure(&structure, family);
}

uint16_t CEndpoint::port() const {
    return ntohs(network_port());
}

void CEndpoint::port(uint16_t port) {
    network_port(htons(port));
}

// The port field lies at the same place in both structures.
uint16_t CEndpoint::network_port() const {
    return static_cast<const sockaddr_in*>(get_addr())->sin_port;
}

void CEndpoint::network_port(uint16_t port) {
    static_cast<sockaddr_in*>(get_addr())->sin_port = port;
}

uint32_t CEndpoint::flow_info() const {
    if (protocol_family() != AF_INET6)
        return 0;
    return ntohl(static_cast<const sockaddr_in6*>(get_addr())->sin6_flowinfo);
}

void CEndpoint::flow_info(uint32_t flowInfo) {
    if (protocol_family() == AF_INET6)
        static_cast<sockaddr_in6*>(get_addr())->sin6_flowinfo = htonl(flowInfo);
}

uint32_t CEndpoint::scope_id() const {
    if (protocol_family() != AF_INET6)
        return 0;
    return ntohl(static_cast<const sockaddr_in6*>(get_addr())->sin6_scope_id);
}

void CEndpoint::scope_id(uint32_t scopeId) {
    if (protocol_family() == AF_INET6)
        static_cast<sockaddr_in6*>(get_addr())->sin6_scope_id = htonl(scopeId);
}

void CEndpoint::set_family(int family) {
    if (family == 255) {
        std::memset(get_addr(), 0, static_cast<size_t>(get_size()));
        return;
    }
    ip_address(CIPAddress(family));
    port(0);
}

void CEndpoint::set_inaddr_any() {
    CIPAddress address = ip_address();
    address.set_inaddr_any();
    ip_address(address);
}

void CEndpoint::setLoopback() {
    CIPAddress address = ip_address();
    address.setLoopback();
    ip_address(address);
}

void CEndpoint::set(std::string text) {
    const std::string given = text;
    std::string host;
    std::string port;
    bool badPort = false;
    const size_t colon = text.find(':');
    const size_t dot = text.find('.');
    if (colon < dot) {
        const size_t bracket = text.find(']');
        if (bracket != std::string::npos) {
            host = bracket > 0 ? text.substr(1, bracket - 1) : std::string();
            // What follows the bracket is nothing or ":" and the port; anything else is no port.
            port = text.substr(bracket + 1);
            if (!port.empty() && port[0] == ':')
                port.erase(0, 1);
            else if (!port.empty())
                badPort = true;
        } else if (colon == text.rfind(':')) {
            qel_text::token(text, ':', host, 0);
            qel_text::token(text, ':', port, 0);
        } else {
            host = text;
        }
    } else {
        if (!qel_text::token(text, ':', host, 0))
            QEL_THROW(CException, "CEndpoint::set", CMessage("Cannot create endpoint."),
                      CMessage("Text '%1' is not a valid ip address or host name.") << given);
        if (!qel_text::token(text, ':', port, 0))
            port.assign(1, '0');
        qel_text::trimLeft(host, '[', 0);
        qel_text::trimRight(host, ']', 0);
    }

    uint16_t portNumber = 0;
    if (badPort || !parsePort(port, portNumber))
        QEL_THROW(CException, "CEndpoint::set", CMessage("Cannot create endpoint."),
                  CMessage("Port '%1' is not a number from 0 to 65535.") << port);

    CIPAddress address(255);
    try {
        address = CIPAddress(host);
    } catch (const CException&) {
        CHostResolver resolver;
        if (!resolver.resolve(host, CHostResolver::SystemOrder) || resolver.addresses().empty())
            QEL_THROW(CException, "CEndpoint::set",
                      CMessage("Failed to resolve host name '%1'.") << given,
                      CMessage("Name does not resolve."));
        address = resolver.addresses().front();
    }
    ip_address(address);
    this->port(portNumber);
}

bool CEndpoint::operator==(const CEndpoint& other) const {
    return ip_address() == other.ip_address() && port() == other.port() &&
           scope_id() == other.scope_id();
}

bool CEndpoint::operator<(const CEndpoint& other) const {
    const CIPAddress& mine = ip_address();
    const CIPAddress& theirs = other.ip_address();
    if (mine < theirs)
        return true;
    if (mine > theirs)
        return false;
    if (port() != other.port())
        return port() < other.port();
    return scope_id() < other.scope_id();
}

bool CEndpoint::operator>(const CEndpoint& other) const {
    const CIPAddress& mine = ip_address();
    const CIPAddress& theirs = other.ip_address();
    if (mine > theirs)
        return true;
    if (mine < theirs)
        return false;
    if (port() != other.port())
        return port() > other.port();
    return scope_id() > other.scope_id();
}

} // namespace qel
