// host/frontend/CDHCPListener.cpp
#include "host/frontend/CDHCPListener.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "host/frontend/CDHCPEngine.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace qel::host {

namespace {

// The largest UDP payload.
constexpr size_t kDatagram = 65535;

} // namespace

CDHCPListener::CDHCPListener(CDHCPEngine& engine) : _engine(engine) {}

CDHCPListener::~CDHCPListener() {
    close();
}

void CDHCPListener::open(const CEndpoint& endpoint) {
    close();
    const int fd = ::socket(endpoint.protocol_family(), SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        QEL_THROW_SYSTEM(CException, "CDHCPListener::open",
                         CMessage("Cannot open the DHCP listener on %1.") << endpoint.string(),
                         errno);
    // No SO_REUSEADDR: a second host on the port must fail here, not take its datagrams.
    const int on = 1;
    if (endpoint.protocol_family() == AF_INET6)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    else
        // Each datagram tells the local address it came in on (the interface's for a
        // broadcast), which the answer names and is sent from.
        ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    if (::bind(fd, static_cast<const sockaddr*>(endpoint.raw_addr()),
               static_cast<socklen_t>(endpoint.raw_size())) != 0) {
        const int error = errno;
        ::close(fd);
        QEL_THROW_SYSTEM(CException, "CDHCPListener::open",
                         CMessage("Cannot open the DHCP listener on %1.") << endpoint.string(),
                         error);
    }
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
    _endpoint = CEndpoint(reinterpret_cast<const sockaddr*>(&bound));
    _socket = fd;
    _stopping = false;
    _thread = std::thread([this] {
        if (_started)
            _started();
        _run();
        if (_ending)
            _ending();
    });
}

void CDHCPListener::setThreadHooks(std::function<void()> started, std::function<void()> ending) {
    _started = std::move(started);
    _ending = std::move(ending);
}

void CDHCPListener::close() {
    {
        // Under the lock, so that a pause that begins now sees it.
        std::lock_guard<std::mutex> lock(_pauseLock);
        _stopping = true;
    }
    _pauseEnd.notify_all();
    // A read waiting on the socket returns once its receiving side is shut down (the call
    // reports an unconnected socket, but wakes the reader all the same).
    if (_socket >= 0)
        ::shutdown(_socket, SHUT_RD);
    if (_thread.joinable())
        _thread.join();
    if (_socket >= 0)
        ::close(_socket);
    _socket = -1;
}

void CDHCPListener::_run() {
    std::vector<unsigned char> buffer(kDatagram);
    std::string answer;
    // One call a datagram: the read waits for it, and close() ends the wait.
    while (!_stopping) {
        sockaddr_storage sender{};
        iovec data{buffer.data(), buffer.size()};
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t count = ::recvmsg(_socket, &message, 0);
        if (count < 0) {
            // A socket gone or a call the kernel refuses would refuse every read again.
            const int error = errno;
            if (error == EBADF || error == ENOTSOCK || error == EFAULT || error == EINVAL ||
                !_pauseAfterFailure(error))
                return;
            continue;
        }
        _failures.succeeded();
        // What a shut-down socket reads; an empty datagram reads the same, and names a sender.
        if (_stopping)
            return;
        const in_pktinfo* arrival = nullptr;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO)
                arrival = reinterpret_cast<const in_pktinfo*>(CMSG_DATA(c));
        const CEndpoint from(reinterpret_cast<const sockaddr*>(&sender));
        const CIPAddress local = arrival != nullptr
                                     ? CIPAddress(arrival->ipi_spec_dst)
                                     : CIPAddress(static_cast<int32_t>(CIPAddress::UNKNOWN));
        answer.clear();
        CEndpoint to = from;
        if (!_engine.handle(buffer.data(), static_cast<uint64_t>(count), from, local, answer,
                            to))
            continue;
        message = msghdr{};
        message.msg_name = const_cast<void*>(to.raw_addr());
        message.msg_namelen = static_cast<socklen_t>(to.raw_size());
        data = iovec{answer.data(), answer.size()};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        if (arrival != nullptr) {
            // From the address the query came to, whatever the route would choose.
            in_pktinfo source{};
            source.ipi_spec_dst = arrival->ipi_spec_dst;
            cmsghdr* c = reinterpret_cast<cmsghdr*>(control);
            c->cmsg_level = IPPROTO_IP;
            c->cmsg_type = IP_PKTINFO;
            c->cmsg_len = CMSG_LEN(sizeof source);
            std::memcpy(CMSG_DATA(c), &source, sizeof source);
            message.msg_control = control;
            message.msg_controllen = CMSG_SPACE(sizeof source);
        }
        ::sendmsg(_socket, &message, MSG_NOSIGNAL);
    }
}

bool CDHCPListener::_pauseAfterFailure(int error) {
    if (error == EINTR)
        return !_stopping;
    bool log = false;
    const std::chrono::milliseconds pause = _failures.failed(log);
    if (log)
        CControllerReport::log(&_engine.controller(), CException::Warning,
                               CMessage("The DHCP listener on %1 cannot read its datagrams and "
                                        "pauses between attempts.")
                                   << _endpoint.string(),
                               error);
    if (pause.count() == 0)
        return !_stopping;
    std::unique_lock<std::mutex> lock(_pauseLock);
    return !_pauseEnd.wait_for(lock, pause, [this] { return _stopping.load(); });
}

} // namespace qel::host
