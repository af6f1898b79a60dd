// class_a/standard/CHostResolver.cpp
#include "class_a/standard/CHostResolver.h"

#include "class_a/standard/CEndpoint.h"

#include <arpa/inet.h>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qel {

namespace {

using AddrInfoList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

AddrInfoList lookUp(const char* host, const char* service, int flags, int protocol, int& error) {
    addrinfo hints{};
    hints.ai_flags = flags;
    hints.ai_family = AF_UNSPEC;
    // Datagram hints give one result per address.
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = protocol;
    addrinfo* result = nullptr;
    error = ::getaddrinfo(host, service, &hints, &result);
    return AddrInfoList(error == 0 ? result : nullptr, &::freeaddrinfo);
}

} // namespace

CHostResolver::CHostResolver(const char* name, int32_t order) {
    resolve(name, order);
}

CHostResolver::CHostResolver(const std::string& name, int32_t order) {
    resolve(name, order);
}

CHostResolver::CHostResolver(CIPAddress address) {
    reverse(address);
}

bool CHostResolver::resolve(const std::string& name, int32_t order) {
    return resolve(name.c_str(), order);
}

bool CHostResolver::resolve(const char* name, int32_t order) {
    std::vector<char> localName(1024, '\0');
    if (name == nullptr) {
        if (::gethostname(localName.data(), localName.size() - 1) != 0)
            return false;
        name = localName.data();
    }
    int error = 0;
    AddrInfoList list = lookUp(name, nullptr, AI_CANONNAME, IPPROTO_UDP, error);
    if (error != 0)
        return false;
    _addresses.clear();
    const addrinfo* first = list.get();
    // A result without a canonical name is known by the name that was asked for.
    _setNames(first != nullptr && first->ai_canonname != nullptr ? first->ai_canonname : name);
    for (const addrinfo* ai = first; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_addr == nullptr)
            continue;
        if (ai->ai_family == AF_INET && ai->ai_addrlen == sizeof(sockaddr_in)) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
            _addresses.emplace_back(in->sin_addr);
        } else if (ai->ai_family == AF_INET6 && ai->ai_addrlen == sizeof(sockaddr_in6)) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(ai->ai_addr);
            _addresses.emplace_back(in6->sin6_addr);
        }
    }
    _order(_addresses, order);
    return true;
}

bool CHostResolver::reverse(CIPAddress address) {
    if (!address.isSet())
        return false;
    CEndpoint endpoint(address, 0);
    std::vector<char> host(1024, '\0');
    int error = ::getnameinfo(static_cast<const sockaddr*>(endpoint.raw_addr()),
                              static_cast<socklen_t>(endpoint.raw_size()), host.data(),
                              static_cast<socklen_t>(host.size()), nullptr, 0, 0);
    if (error != 0)
        return false;
    _setNames(host.data());
    return true;
}

std::string CHostResolver::shortName() const {
    if (!_shortName.empty())
        return _shortName;
    return _fullName.substr(0, _fullName.find('.'));
}

void CHostResolver::_setNames(const std::string& name) {
    if (name.find('.') == std::string::npos)
        _shortName = name;
    else
        _fullName = name;
    if (_fullName.empty())
        _fullName = _shortName;
}

void CHostResolver::_order(std::list<CIPAddress>& addresses, int32_t order) {
    if (order == SystemOrder)
        return;
    const int32_t preferred = order == IPv4First ? 4 : 6;
    std::list<CIPAddress> queue;
    queue.swap(addresses);
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        if (it->family() == preferred)
            addresses.push_front(*it);
        else
            addresses.push_back(*it);
    }
}

std::string CHostResolver::hostNameOf(const CIPAddress& address) {
    CHostResolver resolver;
    if (!resolver.reverse(address))
        return std::string();
    return resolver.fullName();
}

std::string CHostResolver::endpointText(const CEndpoint& endpoint) {
    return hostNameOf(endpoint.ip_address()) + ":" + std::to_string(endpoint.port());
}

uint16_t CHostResolver::servicePort(const std::string& service, int32_t protocol,
                                    const std::string& host) {
    int error = 0;
    AddrInfoList list =
        lookUp(host.empty() ? nullptr : host.c_str(), service.c_str(), 0, protocol, error);
    if (error == 0 && list && list->ai_addr != nullptr) {
        uint16_t port = 0;
        if (list->ai_addrlen == sizeof(sockaddr_in))
            port = ntohs(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_port);
        else if (list->ai_addrlen == sizeof(sockaddr_in6))
            port = ntohs(reinterpret_cast<const sockaddr_in6*>(list->ai_addr)->sin6_port);
        if (port != 0)
            return port;
    }
    servent entry{};
    servent* found = nullptr;
    std::vector<char> buffer(4096);
    const char* protocolName = protocol == IPPROTO_UDP ? "udp" : "tcp";
    if (::getservbyname_r(service.c_str(), protocolName, &entry, buffer.data(), buffer.size(),
                          &found) != 0 ||
        found == nullptr)
        return 0;
    return ntohs(static_cast<uint16_t>(found->s_port));
}

} // namespace qel
