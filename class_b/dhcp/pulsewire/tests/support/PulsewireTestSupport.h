// class_b/dhcp/pulsewire/tests/support/PulsewireTestSupport.h
#pragma once
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/extended/tests/support/FakeSystemBus.h"
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CISystemBus.h"
#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/extended/CISystemBusSubscriber.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStringMap.h"
#include "class_b/dhcp/dhcp_database/tests/support/FakeContext.h"
#include "class_b/dhcp/dhcp_database/tests/support/FakePeerSource.h"
#include "class_b/dhcp/dhcp_database/tests/support/RecordingNotifier.h"
#include "platform/ThreadNumber.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pulsewire::test {

using qel::CAppEvent;
using qel::CGeneralPtr;
using qel::test::ContextCounts;
using qel::test::FakeContext;
using qel::test::FakePeerSource;
using qel::test::RecordingNotifier;

/// The test bus, with the mode events read back.
class FakeBus : public qel::test::FakeSystemBus {
public:
    /// The "new_mode" texts of the "system_mode" events, in order.
    std::vector<std::string> modes() const {
        std::vector<std::string> out;
        for (const auto& e : published("system_mode")) {
            qel::CStringMap map;
            e->toMap(map);
            out.push_back(map.getOr("new_mode", ""));
        }
        return out;
    }
};

/// A datagram socket on a loopback address with a thread that hands each datagram received to
/// the subclass. Plain sockets, independent of the framework's. Subclasses call _start at the
/// end of their constructor and stop in their destructor.
class LoopbackServer {
public:
    explicit LoopbackServer(const std::string& address) : _address(address) {
        _socket = openSocket(address, 0);
        sockaddr_storage local{};
        socklen_t length = sizeof(local);
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&local), &length);
        _port = portOf(local);
    }
    virtual ~LoopbackServer() { stop(); }

    /// Stops receiving and closes the socket, as a host that went away.
    void stop() {
        if (_stop.exchange(true))
            return;
        if (_thread.joinable())
            _thread.join();
        ::close(_socket);
    }
    /// "127.0.0.2:40000" or "[::1]:40000".
    std::string endpoint() const {
        const bool v6 = _address.find(':') != std::string::npos;
        return (v6 ? "[" + _address + "]" : _address) + ":" + std::to_string(_port);
    }
    uint16_t port() const { return _port; }

    /// A datagram socket bound to the address (IPv6 when it holds a ":") and port.
    static int openSocket(const std::string& address, uint16_t port) {
        sockaddr_storage local{};
        socklen_t length = 0;
        if (address.find(':') != std::string::npos) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&local);
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(port);
            ::inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr);
            length = sizeof(sockaddr_in6);
        } else {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&local);
            v4->sin_family = AF_INET;
            v4->sin_port = htons(port);
            ::inet_pton(AF_INET, address.c_str(), &v4->sin_addr);
            length = sizeof(sockaddr_in);
        }
        const int s = ::socket(local.ss_family, SOCK_DGRAM, 0);
        if (::bind(s, reinterpret_cast<sockaddr*>(&local), length) != 0)
            ADD_FAILURE() << "cannot bind " << address << ":" << port;
        return s;
    }
    static uint16_t portOf(const sockaddr_storage& address) {
        return ntohs(address.ss_family == AF_INET6
                         ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                         : reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    static socklen_t lengthOf(const sockaddr_storage& address) {
        return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    }

protected:
    void _start() {
        _thread = std::thread([this] { _run(); });
    }
    virtual void _onDatagram(const std::string& bytes, const sockaddr_storage& from) = 0;
    void _reply(const std::string& bytes, const sockaddr_storage& to) const {
        ::sendto(_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 lengthOf(to));
    }

private:
    void _run() {
        char buffer[4096];
        while (!_stop) {
            pollfd p{_socket, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            sockaddr_storage from{};
            socklen_t length = sizeof(from);
            const ssize_t n = ::recvfrom(_socket, buffer, sizeof(buffer), 0,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (n >= 0)
                _onDatagram(std::string(buffer, static_cast<size_t>(n)), from);
        }
    }

    std::string _address;
    int _socket = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

/// A server that answers heartbeat queries with scripted bytes, and can send datagrams of its
/// own.
class FakePeer : public LoopbackServer {
public:
    /// Given the query's bytes, the answers to send back (none for silence).
    using Script = std::function<std::vector<std::string>(const std::string& query)>;

    explicit FakePeer(const std::string& address) : LoopbackServer(address) { _start(); }
    ~FakePeer() override { stop(); }

    void script(Script script) {
        std::lock_guard<std::mutex> guard(_lock);
        _script = std::move(script);
    }
    /// Answers every query with the same bytes.
    void answerWith(const std::string& answer) {
        script([answer](const std::string&) { return std::vector<std::string>{answer}; });
    }
    void silence() {
        script([](const std::string&) { return std::vector<std::string>{}; });
    }

    std::vector<std::string> queries() const {
        std::lock_guard<std::mutex> guard(_lock);
        return _queries;
    }
    /// Where the queries came from (the heartbeat's socket).
    sockaddr_storage querier() const {
        std::lock_guard<std::mutex> guard(_lock);
        return _querier;
    }
    bool waitForQueries(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(_lock);
        return _changed.wait_for(lock, limit, [&] { return _queries.size() >= count; });
    }

    /// Sends bytes to the heartbeat's socket from a fresh socket on the given address and port.
    void sendFrom(const std::string& address, uint16_t port, const std::string& bytes) const {
        const int s = openSocket(address, port);
        const sockaddr_storage to = querier();
        ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 lengthOf(to));
        ::close(s);
    }

private:
    void _onDatagram(const std::string& query, const sockaddr_storage& from) override {
        Script script;
        {
            std::lock_guard<std::mutex> guard(_lock);
            _queries.push_back(query);
            _querier = from;
            script = _script;
            _changed.notify_all();
        }
        if (script)
            for (const auto& answer : script(query))
                _reply(answer, from);
    }

    mutable std::mutex _lock;
    std::condition_variable _changed;
    Script _script;
    std::vector<std::string> _queries;
    sockaddr_storage _querier{};
};

/// What the host's front end does with query datagrams: answers each registered query of the
/// controller to its sender, from the address and port the query reached.
class QueryResponder : public LoopbackServer {
public:
    QueryResponder(qel::CMasterController& controller, const std::string& address)
        : LoopbackServer(address), _controller(controller) {
        _start();
    }
    ~QueryResponder() override { stop(); }

private:
    void _onDatagram(const std::string& query, const sockaddr_storage& from) override {
        std::string answer;
        if (_controller.lookupQueryResponse(query.data(), static_cast<int>(query.size()), answer))
            _reply(answer, from);
    }

    qel::CMasterController& _controller;
};

/// A controller with the heartbeat's keys set for a quick timeline: interval 1 second.
class HeartbeatController : public qel::test::TaskController {
public:
    explicit HeartbeatController(int index = 0, int maxTimeout = 3) {
        config()->set("system.index", std::to_string(index));
        config()->set("ipv4.dhcpv4.heartbeat.interval", "1");
        config()->set("ipv6.dhcpv6.heartbeat.interval", "1");
        config()->set("ipv4.dhcpv4.heartbeat.max_timeout", std::to_string(maxTimeout));
        config()->set("ipv6.dhcpv6.heartbeat.max_timeout", std::to_string(maxTimeout));
        readSettings();
    }
    /// Texts of the log entries that contain the piece.
    std::vector<std::string> logged(const std::string& piece) const {
        std::vector<std::string> out;
        for (const auto& text : log.texts())
            if (text.find(piece) != std::string::npos)
                out.push_back(text);
        return out;
    }
    std::string answer(const std::string& query = "query_state_4") {
        std::string out;
        lookupQueryResponse(query.data(), static_cast<int>(query.size()), out);
        return out;
    }
};

} // namespace pulsewire::test
