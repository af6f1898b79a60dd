// fuzz/console_session.cpp
// Speaks arbitrary bytes to the host's remote console over loopback, as one session's client
// text: the input's first byte chooses the mode (bit 0: enciphered, with a correct login
// first; else clear) and the command limit (bit 1: 64 bytes; else the default); the rest is
// sent, enciphered in whole blocks where the session is, and the client's side is then shut.
// A handler that answers each command with its lines as a record (and drops the connection
// for "drop", throws for "throw") stands in for the replication handler. The session must
// end, and its connection with it, within seconds of the last byte; a crash, a
// sanitizer report or a session that stays is a finding.
#include "class_a/extended/CILogger.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "host/console/CConsoleReply.h"
#include "host/console/CIConsoleCommandHandler.h"
#include "host/console/CRConsoleServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using qel::host::CConsoleReply;
using qel::host::CRConsoleServer;

const char kPassword[] = "fuzz-console-password";
constexpr size_t kBlock = 8;

class EchoHandler : public qel::host::CIConsoleCommandHandler {
public:
    CConsoleReply execute(const std::string&, const std::string& command) override {
        if (command == "drop")
            return CConsoleReply::dropConnection();
        if (command == "throw")
            throw std::runtime_error("thrown for " + command);
        CConsoleReply reply = CConsoleReply::acknowledge();
        reply.records.emplace_back();
        size_t start = 0;
        while (start <= command.size()) {
            size_t end = command.find('\n', start);
            if (end == std::string::npos)
                end = command.size();
            const std::string line = command.substr(start, end - start);
            const size_t equals = line.find('=');
            reply.records.back().set(line.substr(0, equals),
                                     equals == std::string::npos ? "" : line.substr(equals + 1));
            start = end + 1;
        }
        return reply;
    }
};

// The console's warnings and errors on standard error, beside the finding they may explain.
class StderrLogger : public qel::CILogger {
public:
    void open() override {}
    void close() override {}
    void logExceptions(const ExceptionList&) override {}
    void log(int level, const qel::CMessage& message, int) override {
        if ((level & (qel::CException::Warning | qel::CException::Error)) != 0)
            std::fprintf(stderr, "console: %s\n", qel::CMessage(message).text().c_str());
    }
    bool debugChecks() override { return false; }
    std::string text() override { return std::string(); }
};

struct Console {
    StderrLogger logger;
    CRConsoleServer server;
    uint16_t port = 0;

    explicit Console(bool encrypted) {
        server.setLogger(&logger);
        server.setPassword(kPassword);
        server.setEncrypted(encrypted);
        server.setIdleTimeout(5);
        server.setLoginTimeout(5);
        server.setHandler(std::make_shared<EchoHandler>());
        port = server.start(qel::CEndpoint("127.0.0.1:0")).port();
    }
};

Console& console(bool encrypted) {
    static Console clear(false);
    static Console enciphered(true);
    return encrypted ? enciphered : clear;
}

using Clock = std::chrono::steady_clock;

// Waits for the events until the deadline; false when it passed first. libFuzzer's alarm for
// its -timeout interrupts the wait every few seconds, which is no answer of the console: the
// wait goes on.
bool waitFor(pollfd& wait, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

int connectTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0)
        std::abort();
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    // Interrupted by libFuzzer's alarm, the connect goes on by itself.
    pollfd wait{fd, POLLOUT, 0};
    int error = errno;
    socklen_t length = sizeof error;
    if (error != EINTR || !waitFor(wait, Clock::now() + std::chrono::seconds(8)) ||
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        std::abort();
    return fd;
}

// Reads exactly the length; false when the console does not send it in time.
bool readExactly(int fd, unsigned char* data, size_t length, Clock::time_point deadline) {
    size_t got = 0;
    while (got < length) {
        pollfd wait{fd, POLLIN, 0};
        if (!waitFor(wait, deadline))
            return false;
        const ssize_t count = ::recv(fd, data + got, length - got, MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0)
            return false;
        got += static_cast<size_t>(count);
    }
    return true;
}

// Sends the bytes while taking whatever comes back, then shuts the sending side and reads to
// the end; traps when the console neither takes nor ends within the deadline.
void converse(int fd, const std::string& wire, Clock::time_point deadline) {
    size_t sent = 0;
    bool shut = false;
    char sink[65536];
    for (;;) {
        if (sent == wire.size() && !shut) {
            ::shutdown(fd, SHUT_WR);
            shut = true;
        }
        pollfd wait{fd, static_cast<short>(POLLIN | (shut ? 0 : POLLOUT)), 0};
        if (!waitFor(wait, deadline))
            __builtin_trap();
        if (wait.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t count = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR))
                return; // the console ended the session
        }
        if (!shut && (wait.revents & POLLOUT)) {
            const ssize_t count =
                ::send(fd, wire.data() + sent, wire.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (count > 0)
                sent += static_cast<size_t>(count);
            else if (count < 0 && errno != EAGAIN && errno != EINTR)
                shut = true; // the console closed first; what it sent is still read
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool encrypted = (data[0] & 1) != 0;
    Console& c = console(encrypted);
    c.server.setMaxCommand((data[0] & 2) != 0 ? 64 : CRConsoleServer::kDefaultMaxCommand);
    std::string wire(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(8);
    const int fd = connectTo(c.port);
    if (encrypted) {
        unsigned char block[CRConsoleServer::kLoginBlockSize];
        if (!readExactly(fd, block, sizeof block, deadline))
            __builtin_trap();
        qel::CBlowfish cipher;
        cipher.init(reinterpret_cast<const unsigned char*>(kPassword), sizeof kPassword - 1);
        cipher.encrypt(block + CRConsoleServer::kChallengeOffset,
                       sizeof block - CRConsoleServer::kChallengeOffset, qel::CBlowfish::CBC);
        std::memcpy(block, "fuzz", 5);
        std::string login(reinterpret_cast<const char*>(block), sizeof block);
        wire.resize(std::max(kBlock, (wire.size() + kBlock - 1) / kBlock * kBlock), '\0');
        cipher.encryptBlocks(reinterpret_cast<unsigned char*>(wire.data()), wire.size());
        wire.insert(0, login);
    }
    converse(fd, wire, deadline);
    ::close(fd);
    return 0;
}
