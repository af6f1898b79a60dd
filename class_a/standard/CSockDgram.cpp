// class_a/standard/CSockDgram.cpp
#include "class_a/standard/CSockDgram.h"

#include "class_a/standard/CErrorType.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CIPAddress.h"
#include "platform/SocketError.h"
#include "platform/SocketWait.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qel {

namespace {

bool isInternet(const sockaddr_storage& address) {
    return address.ss_family == AF_INET || address.ss_family == AF_INET6;
}

} // namespace

int CSockDgram::open(const CEndpoint& local, int protocol, bool reuseAddress) {
    _family = local.protocol_family();
    const int handle = ::socket(_family, SOCK_DGRAM | SOCK_CLOEXEC, protocol);
    if (handle < 0)
        return -1;
    set_handle(handle);
    auto fail = [this] {
        const int32_t error = platform::lastSocketError();
        close();
        platform::setLastSocketError(error);
        return -1;
    };
    if (reuseAddress) {
        int one = 1;
        if (set_option(SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) < 0)
            return fail();
    }
    if (_family == AF_INET6) {
        int only = _ipv6Only ? 1 : 0;
        if (set_option(IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only) < 0)
            return fail();
    }
    if (::bind(handle, static_cast<const sockaddr*>(local.raw_addr()),
               static_cast<socklen_t>(local.raw_size())) < 0)
        return fail();
    return 0;
}

CEndpoint CSockDgram::open(uint16_t port) {
    CEndpoint local;
    local.set_family(6);
    local.set_inaddr_any();
    local.port(port);
    if (open(local, IPPROTO_UDP, false) == 0)
        return local;
    local.set_family(4);
    local.set_inaddr_any();
    local.port(port);
    if (open(local, IPPROTO_UDP, false) == 0)
        return local;
    const int32_t error = platform::lastSocketError();
    QEL_THROW_SYSTEM(CException, "CSockDgram::open", CMessage("Failed to open a datagram socket."),
                     error);
}

int CSockDgram::get_local_addr(CEndpoint& local) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(get_handle(), reinterpret_cast<sockaddr*>(&address), &length) < 0)
        return -1;
    if (!isInternet(address)) {
        platform::setLastSocketError(EAFNOSUPPORT);
        return -1;
    }
    local = CEndpoint(reinterpret_cast<const sockaddr*>(&address));
    return 0;
}

// Only a change of family touches the endpoint, so that the scope id of a link-local peer
// survives a reply.
void CSockDgram::_mapPeer(CEndpoint& peer) const {
    int32_t target = 0;
    if (_family == AF_INET && peer.protocol_family() != AF_INET)
        target = CIPAddress::IPV4;
    else if (_family == AF_INET6 && peer.protocol_family() != AF_INET6)
        target = CIPAddress::IPV6;
    if (target == 0)
        return;
    CIPAddress address = peer.ip_address();
    address.mapTo(target);
    peer.ip_address(address);
}

int CSockDgram::_wait(bool forWrite, const ACE_Time_Value* timeout) const {
    const auto what = forWrite ? platform::SocketReady::Write : platform::SocketReady::Read;
    const int32_t result =
        timeout == nullptr
            ? platform::waitSocket(get_handle(), what)
            : platform::waitSocket(get_handle(), what, timeout->sec(), timeout->usec());
    if (result == 0)
        platform::setLastSocketError(platform::waitTimeoutError());
    return result;
}

ssize_t CSockDgram::_receive(void* buffer, size_t size, CEndpoint& peer, int flags) const {
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    const ssize_t received =
        ::recvfrom(get_handle(), buffer, size, flags, reinterpret_cast<sockaddr*>(&from), &length);
    if (received >= 0 && isInternet(from)) {
        peer = CEndpoint(reinterpret_cast<const sockaddr*>(&from));
        _mapPeer(peer);
    }
    return received;
}

ssize_t CSockDgram::recv(void* buffer, size_t size, CEndpoint& peer, int flags) const {
    return _receive(buffer, size, peer, flags);
}

ssize_t CSockDgram::recv(void* buffer, size_t size, CEndpoint& peer, int flags,
                         const ACE_Time_Value* timeout) const {
    if (_wait(false, timeout) <= 0)
        return -1;
    return _receive(buffer, size, peer, flags);
}

ssize_t CSockDgram::recv(iovec buffers[], int count, CEndpoint& peer, int flags) const {
    if (count < 0) {
        platform::setLastSocketError(EINVAL);
        return -1;
    }
    sockaddr_storage from{};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = buffers;
    message.msg_iovlen = static_cast<size_t>(count);
    const ssize_t received = ::recvmsg(get_handle(), &message, flags);
    if (received >= 0 && isInternet(from)) {
        peer = CEndpoint(reinterpret_cast<const sockaddr*>(&from));
        _mapPeer(peer);
    }
    return received;
}

ssize_t CSockDgram::recv(iovec* block, CEndpoint& peer, int flags,
                         const ACE_Time_Value* timeout) const {
    block->iov_base = nullptr;
    block->iov_len = 0;
    if (_wait(false, timeout) <= 0)
        return -1;
    int pending = 0;
    if (::ioctl(get_handle(), FIONREAD, &pending) < 0)
        return -1;
    if (pending <= 0) {
        // Readable with nothing to read: an empty datagram (taken, so that the next wait does
        // not wake for it again), a pending error (reported), or nothing.
        char none = 0;
        const ssize_t received = _receive(&none, 0, peer, flags | MSG_DONTWAIT);
        if (received < 0 && CErrorType::wouldBlock(platform::lastSocketError()))
            return 0;
        return received < 0 ? -1 : 0;
    }
    auto buffer = std::make_unique<char[]>(static_cast<size_t>(pending));
    const ssize_t received = _receive(buffer.get(), static_cast<size_t>(pending), peer, flags);
    if (received < 0)
        return -1;
    block->iov_base = buffer.release();
    block->iov_len = static_cast<size_t>(received);
    return received;
}

ssize_t CSockDgram::_sendMapped(const void* buffer, size_t size, const CEndpoint& peer,
                                int flags) const {
    return ::sendto(get_handle(), buffer, size, flags | MSG_NOSIGNAL,
                    static_cast<const sockaddr*>(peer.raw_addr()),
                    static_cast<socklen_t>(peer.raw_size()));
}

ssize_t CSockDgram::send(const void* buffer, size_t size, const CEndpoint& peer, int flags) const {
    CEndpoint mapped(peer);
    _mapPeer(mapped);
    return _sendMapped(buffer, size, mapped, flags);
}

ssize_t CSockDgram::send(const void* buffer, size_t size, const CEndpoint& peer, int flags,
                         const ACE_Time_Value* timeout) const {
    CEndpoint mapped(peer);
    _mapPeer(mapped);
    if (_wait(true, timeout) <= 0)
        return -1;
    return _sendMapped(buffer, size, mapped, flags);
}

ssize_t CSockDgram::send_blocked(const void* buffer, size_t size, const CEndpoint& peer, int flags,
                                 const ACE_Time_Value& waitLimit) const {
    CEndpoint mapped(peer);
    _mapPeer(mapped);
    const ssize_t sent = _sendMapped(buffer, size, mapped, flags);
    if (sent >= 0)
        return sent;
    if (!CErrorType::wouldBlock(platform::lastSocketError()))
        return -1;
    if (platform::waitSocket(get_handle(), platform::SocketReady::Write, waitLimit.sec(),
                             waitLimit.usec()) < 0)
        return -1;
    return _sendMapped(buffer, size, mapped, flags);
}

} // namespace qel
