// class_a/rconsole_base/tests/support/ScriptedPeer.h
#pragma once
// Console peers for the client's tests, written against the plain socket calls and OpenSSL's
// Blowfish, so that neither the framework's sockets nor its cipher judge their own output.

// The low-level cipher calls are the oracle here; they are deprecated in favour of EVP.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qel::test {

using Bytes = std::vector<unsigned char>;

inline Bytes toBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline std::string toText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

/// The password cut the way the login keys the cipher.
inline std::string loginKey(std::string password, bool longPasswords) {
    if (password.empty())
        password = " ";
    password.resize(std::min<size_t>(password.size(), longPasswords ? 75 : 7));
    return password;
}

/// OpenSSL's key schedule over the bytes the framework's cipher uses (at most 56).
inline BF_KEY opensslKey(const std::string& key) {
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(std::min<size_t>(key.size(), 56)),
               reinterpret_cast<const unsigned char*>(key.data()));
    return schedule;
}

/// CBC over the whole buffer from the zero vector.
inline Bytes cbcEncrypt(const std::string& key, const Bytes& data) {
    const BF_KEY schedule = opensslKey(key);
    unsigned char iv[8] = {};
    Bytes out(data.size());
    BF_cbc_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &schedule, iv,
                   BF_ENCRYPT);
    return out;
}

/// Every 8-byte block on its own, the length padded with zeros to whole blocks.
inline Bytes blockEncrypt(const std::string& key, Bytes data) {
    data.resize(std::max<size_t>(8, (data.size() + 7) / 8 * 8), 0);
    const BF_KEY schedule = opensslKey(key);
    Bytes out(data.size());
    for (size_t at = 0; at < data.size(); at += 8)
        BF_ecb_encrypt(data.data() + at, out.data() + at, &schedule, BF_ENCRYPT);
    return out;
}

inline Bytes blockDecrypt(const std::string& key, const Bytes& data) {
    const BF_KEY schedule = opensslKey(key);
    Bytes out(data.size() / 8 * 8);
    for (size_t at = 0; at < out.size(); at += 8)
        BF_ecb_encrypt(data.data() + at, out.data() + at, &schedule, BF_DECRYPT);
    return out;
}

inline sockaddr_in loopback(const char* address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

inline uint16_t localPort(int fd) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
}

/// A port on which nothing listens (for a moment at least).
inline uint16_t unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback("127.0.0.1", 0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const uint16_t port = localPort(fd);
    ::close(fd);
    return port;
}

/// One accepted console connection, seen from the server's side. Reads give up after five
/// seconds unless set otherwise, so that a client that stops talking fails its test instead of
/// hanging it.
class PeerSocket {
public:
    explicit PeerSocket(int fd) : _fd(fd) { setTimeout(5); }
    PeerSocket(const PeerSocket&) = delete;
    PeerSocket& operator=(const PeerSocket&) = delete;
    ~PeerSocket() { close(); }

    void close() {
        if (_fd >= 0)
            ::close(_fd);
        _fd = -1;
    }

    /// How long one read or write waits for the client before giving up.
    void setTimeout(int seconds) {
        timeval limit{seconds, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }

    bool sendAll(const void* data, size_t length) {
        const char* bytes = static_cast<const char*>(data);
        while (length > 0) {
            const ssize_t sent = ::send(_fd, bytes, length, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes += sent;
            length -= static_cast<size_t>(sent);
        }
        return true;
    }
    bool sendAll(const Bytes& bytes) { return sendAll(bytes.data(), bytes.size()); }

    /// Up to n bytes; fewer when the client closed or went quiet.
    Bytes recvExact(size_t n) {
        Bytes out(n);
        size_t got = 0;
        while (got < n) {
            const ssize_t count = ::recv(_fd, out.data() + got, n - got, 0);
            if (count <= 0)
                break;
            got += static_cast<size_t>(count);
        }
        out.resize(got);
        return out;
    }

    /// Whether bytes from the client wait to be read now.
    bool readable() {
        pollfd p{_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

    /// True when the client closed its side (nothing more arrives).
    bool closedByClient() {
        char byte;
        return ::recv(_fd, &byte, 1, 0) == 0;
    }

    /// The session key; empty for the clear mode.
    void setKey(const std::string& key) { _key = key; }

    /// One session write: the text in the clear, or enciphered block by block.
    bool sendSession(const std::string& text) {
        return sendAll(_key.empty() ? toBytes(text) : blockEncrypt(_key, toBytes(text)));
    }
    /// The same bytes in separate writes of `piece` bytes.
    bool sendSessionPieces(const std::string& text, size_t piece) {
        const Bytes wire = _key.empty() ? toBytes(text) : blockEncrypt(_key, toBytes(text));
        for (size_t at = 0; at < wire.size(); at += piece) {
            if (!sendAll(wire.data() + at, std::min(piece, wire.size() - at)))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    /// Reads one command: until the (deciphered) text holds an empty line on whole blocks.
    /// The text comes back with its padding; the wire bytes stay in lastWire.
    std::string recvCommand() {
        lastWire.clear();
        for (;;) {
            unsigned char chunk[4096];
            const ssize_t count = ::recv(_fd, chunk, sizeof chunk, 0);
            if (count <= 0)
                return std::string();
            lastWire.insert(lastWire.end(), chunk, chunk + count);
            const std::string text =
                _key.empty() ? toText(lastWire) : toText(blockDecrypt(_key, lastWire));
            if (text.find("\n\n") != std::string::npos &&
                (_key.empty() || lastWire.size() % 8 == 0))
                return text;
        }
    }

    Bytes lastWire;

private:
    int _fd;
    std::string _key;
};

/// A TCP listener on a loopback address whose connections, one after the other, go to a
/// handler on the peer's own thread.
class StreamPeer {
public:
    using Handler = std::function<void(PeerSocket& socket, int index)>;

    explicit StreamPeer(Handler handler, const char* address = "127.0.0.1")
        : _handler(std::move(handler)), _address(address) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = loopback(address, 0);
        EXPECT_EQ(::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << errno;
        EXPECT_EQ(::listen(_fd, 8), 0);
        _port = localPort(_fd);
        _thread = std::thread([this] { _run(); });
    }
    StreamPeer(const StreamPeer&) = delete;
    StreamPeer& operator=(const StreamPeer&) = delete;
    ~StreamPeer() {
        _stop = true;
        _thread.join();
        ::close(_fd);
    }

    uint16_t port() const { return _port; }
    std::string endpoint() const { return _address + ":" + std::to_string(_port); }
    int connections() const { return _connections; }

private:
    void _run() {
        while (!_stop) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept(_fd, nullptr, nullptr);
            if (fd < 0)
                continue;
            PeerSocket socket(fd);
            _handler(socket, _connections++);
        }
    }

    Handler _handler;
    std::string _address;
    int _fd = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _connections{0};
    std::thread _thread;
};

/// A datagram socket that answers port queries with scripted replies, each sent from the
/// peer's own address or from another loopback address.
class QueryPeer {
public:
    struct Answer {
        std::string text;
        std::string from; ///< empty: the peer's own socket
    };

    explicit QueryPeer(std::initializer_list<Answer> answers, int queries = 1,
                       const char* address = "127.0.0.1")
        : _answers(answers), _queries(queries) {
        _fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = loopback(address, 0);
        EXPECT_EQ(::bind(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << errno;
        _port = localPort(_fd);
        _thread = std::thread([this] { _run(); });
    }
    QueryPeer(const QueryPeer&) = delete;
    QueryPeer& operator=(const QueryPeer&) = delete;
    ~QueryPeer() {
        _stop = true;
        _thread.join();
        ::close(_fd);
    }

    uint16_t port() const { return _port; }
    std::vector<std::string> payloads() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _payloads;
    }

private:
    void _run() {
        int answered = 0;
        while (!_stop && answered < _queries) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[512];
            sockaddr_in sender{};
            socklen_t length = sizeof sender;
            const ssize_t count = ::recvfrom(_fd, buffer, sizeof buffer, 0,
                                             reinterpret_cast<sockaddr*>(&sender), &length);
            if (count < 0)
                continue;
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _payloads.emplace_back(buffer, static_cast<size_t>(count));
            }
            for (const Answer& answer : _answers) {
                int fd = _fd;
                if (!answer.from.empty()) {
                    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
                    sockaddr_in a = loopback(answer.from.c_str(), 0);
                    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << errno;
                }
                ::sendto(fd, answer.text.data(), answer.text.size(), 0,
                         reinterpret_cast<sockaddr*>(&sender), length);
                if (fd != _fd)
                    ::close(fd);
            }
            ++answered;
        }
    }

    std::vector<Answer> _answers;
    int _queries;
    int _fd = -1;
    uint16_t _port = 0;
    std::atomic<bool> _stop{false};
    std::mutex _mutex;
    std::vector<std::string> _payloads;
    std::thread _thread;
};

/// The server's half of a login: a block with recognisable bytes, the client's answer
/// checked against the challenge with the server's own copy of the password.
struct LoginScript {
    std::string password = "pw";
    uint8_t longPasswords = 1;
    std::string greeting = "Welcome\n\n"; ///< empty: the test greets itself
    /// What the client returned, for the test to inspect.
    Bytes sent;
    Bytes answer;
};

inline Bytes serverBlock(uint8_t longPasswords) {
    Bytes block(1024);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>((i * 7 + 3) & 0xFF);
    block[254] = 0x5A;
    block[255] = longPasswords;
    return block;
}

/// Sends the block, reads the answer, and greets (keying the session) when the challenge came
/// back enciphered with the password; otherwise closes. True when the login succeeded.
inline bool serveLogin(PeerSocket& socket, LoginScript& script) {
    script.sent = serverBlock(script.longPasswords);
    if (!socket.sendAll(script.sent))
        return false;
    script.answer = socket.recvExact(1024);
    if (script.answer.size() != 1024)
        return false;
    const std::string key = loginKey(script.password, script.longPasswords != 0);
    const Bytes challenge(script.sent.begin() + 256, script.sent.end());
    const Bytes expected = cbcEncrypt(key, challenge);
    if (!std::equal(expected.begin(), expected.end(), script.answer.begin() + 256)) {
        socket.close();
        return false;
    }
    socket.setKey(key);
    return script.greeting.empty() || socket.sendSession(script.greeting);
}

} // namespace qel::test
