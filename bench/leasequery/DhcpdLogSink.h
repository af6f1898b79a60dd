// bench/leasequery/DhcpdLogSink.h
#pragma once
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bench::leasequery {

/// A server's logging daemon for dhcpd: a datagram socket at `socketPath`, which dhcpd sees as
/// /dev/log. What dhcpd logs until it serves is kept, the rest read and dropped, so that each
/// line costs dhcpd one send, as with a syslog daemon (a missing /dev/log would cost it a new
/// socket a line).
class DhcpdLogSink {
public:
    explicit DhcpdLogSink(const std::string& socketPath)
        : _fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath.size() >= sizeof address.sun_path || _fd < 0 ||
            (std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1),
             ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)) {
            if (_fd >= 0)
                ::close(_fd);
            throw std::runtime_error("cannot make the log socket " + socketPath);
        }
        _thread = std::thread([this] { run(); });
    }
    ~DhcpdLogSink() {
        _stop = true;
        _thread.join();
        ::close(_fd);
    }
    DhcpdLogSink(const DhcpdLogSink&) = delete;
    DhcpdLogSink& operator=(const DhcpdLogSink&) = delete;

    /// Waits until the kept lines hold each of `lines` (true), or `ended` tells that the
    /// logging program ended first (false); asked every 100 ms.
    bool waitForLines(const std::vector<std::string>& lines, const std::function<bool()>& ended) {
        std::unique_lock<std::mutex> lock(_lock);
        for (;;) {
            bool all = true;
            for (const std::string& line : lines)
                all = all && _kept.find(line + "\n") != std::string::npos;
            if (all)
                return true;
            if (ended())
                return false;
            _grown.wait_for(lock, std::chrono::milliseconds(100));
        }
    }
    /// What was kept, a line for each message.
    std::string kept() const {
        std::lock_guard<std::mutex> guard(_lock);
        return _kept;
    }

private:
    void run() {
        char line[4096];
        bool serving = false;
        while (!_stop) {
            pollfd ready{_fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(_fd, line, sizeof line, 0);
            if (n <= 0 || serving)
                continue;
            const std::string_view text(line, static_cast<size_t>(n));
            serving = text.find("Server starting service.") != std::string_view::npos;
            std::lock_guard<std::mutex> guard(_lock);
            _kept.append(text).push_back('\n');
            _grown.notify_all();
        }
    }

    int _fd;
    std::atomic<bool> _stop{false};
    mutable std::mutex _lock;
    std::condition_variable _grown;
    std::string _kept;
    std::thread _thread;
};

} // namespace bench::leasequery
