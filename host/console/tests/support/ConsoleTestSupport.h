// host/console/tests/support/ConsoleTestSupport.h
#pragma once
// Test-only pieces around the console server: a handler that records and follows a script, a
// framework client with fixed credentials, and plain loopback connections for bytes no client
// would send.
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/tests/support/Eventually.h"
#include "class_a/standard/tests/support/TimeFactor.h"
#include "host/console/CIConsoleCommandHandler.h"
#include "host/tests/TestPorts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qel::host::test {

/// Keeps every command with the user that sent it; answers from the script first, then with
/// the fallback (an acknowledgement unless set).
class ScriptedCommandHandler : public CIConsoleCommandHandler {
public:
    using Fallback = std::function<CConsoleReply(const std::string&, const std::string&)>;

    CConsoleReply execute(const std::string& user, const std::string& command) override {
        Fallback fallback;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _commands.push_back(command);
            _users.push_back(user);
            if (!_script.empty()) {
                CConsoleReply reply = std::move(_script.front());
                _script.pop_front();
                return reply;
            }
            fallback = _fallback;
        }
        return fallback ? fallback(user, command) : CConsoleReply::acknowledge();
    }

    /// The reply of the next command that the script has not answered yet.
    void script(CConsoleReply reply) {
        std::lock_guard<std::mutex> lock(_mutex);
        _script.push_back(std::move(reply));
    }
    void setFallback(Fallback fallback) {
        std::lock_guard<std::mutex> lock(_mutex);
        _fallback = std::move(fallback);
    }
    std::vector<std::string> commands() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _commands;
    }
    std::vector<std::string> users() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _users;
    }

private:
    mutable std::mutex _mutex;
    std::deque<CConsoleReply> _script;
    Fallback _fallback;
    std::vector<std::string> _commands;
    std::vector<std::string> _users;
};

/// Seconds a client waits on a host process, which under the sanitizers and a loaded machine can
/// take several seconds for one command, and far more for the commit of a large transaction
/// when the disk is busy: the build's time factor lengthens it.
inline const int kHostProcessTimeout = 60 * qel::test::timeFactor();

/// The framework's client with fixed credentials, keeping what it is handed.
class PeerClient : public CRConsoleClient {
public:
    explicit PeerClient(std::string secret, std::string user = "peer", int timeouts = 5)
        : CRConsoleClient("QEL DHCP", 9, 9, timeouts, timeouts), secret(std::move(secret)),
          user(std::move(user)) {}

    bool password(std::string& out) override {
        ++passwordCalls;
        if (passwordsAllowed >= 0 && passwordCalls > passwordsAllowed)
            return false;
        out = secret;
        return true;
    }
    bool userName(std::string& out) override {
        out = user;
        return true;
    }
    void onGreeting(const std::string& text) override { greeting = text; }
    void onData(const char*, int32_t) override {}
    void onRecord(const std::string& record) override { records.emplace_back(record, "\n"); }
    bool allowReconnect() override { return reconnect; }

    std::string secret;
    std::string user;
    int passwordCalls = 0;
    int passwordsAllowed = -1;
    bool reconnect = false;
    std::string greeting;
    std::vector<CStringMap> records;
};

/// The text "rconsole.password" holds for the password under the folder's key file, which is
/// made when it is missing.
inline std::string storedPassword(const std::string& folder, const std::string& password) {
    CBlowfish cipher;
    try {
        cipher.init_from_file(folder, "private_key.bin", CBlowfish::kKeyFileSize);
    } catch (CException&) {
        CBlowfish().create_key_file(folder, "private_key.bin");
        cipher.init_from_file(folder, "private_key.bin", CBlowfish::kKeyFileSize);
    }
    CHexStore stored(uint64_t(0), std::string("-"));
    cipher.encrypt_string(password, stored);
    return stored.string();
}

/// A TCP port for a console server to listen on.
inline uint16_t freePort() {
    return unusedPort();
}

/// A plain TCP connection to the loopback address and port whose reads give up after five
/// seconds; -1 when it is refused. A receive buffer size other than 0 is set before connecting.
inline int rawConnection(uint16_t port, const char* address = "127.0.0.1", int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

/// A plain TCP connection to the loopback port from the given loopback source address, with
/// reads that give up after five seconds; -1 when it is refused.
inline int rawConnectionFrom(uint16_t port, const char* source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

/// Whether the server has closed the connection (true) or it still waits for the client
/// (false), without waiting; bytes that arrived are read and dropped.
inline bool closedByServer(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0)
            continue;
        return count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

/// Everything the server sends until it closes (or goes quiet for five seconds); closed tells
/// which of the two ended it.
inline std::string readToEnd(int fd, bool* closed = nullptr) {
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    if (closed != nullptr)
        *closed = count == 0;
    return text;
}

/// Polls the condition until it holds or ten seconds have passed.
inline bool eventually(const std::function<bool()>& condition) {
    return qel::test::eventually(std::chrono::seconds(10), condition);
}

} // namespace qel::host::test
