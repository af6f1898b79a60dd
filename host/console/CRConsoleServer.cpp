// host/console/CRConsoleServer.cpp
#include "host/console/CRConsoleServer.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qel::host {

namespace {

constexpr size_t kBlock = 8;
constexpr char kQuery[] = "config_port";
constexpr size_t kChunk = 16384;

bool sendAll(int fd, const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t sent = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

/// Reads exactly length bytes, each wait at most `seconds` (0: no limit).
bool recvAll(int fd, unsigned char* data, size_t length, int seconds) {
    size_t got = 0;
    while (got < length) {
        if (seconds > 0) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, seconds * 1000);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
        }
        const ssize_t count = ::recv(fd, data + got, length - got, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        got += static_cast<size_t>(count);
    }
    return true;
}

void fillRandom(unsigned char* data, size_t length) {
    size_t filled = 0;
    while (filled < length) {
        const ssize_t count = ::getrandom(data + filled, length - filled, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            QEL_THROW_SYSTEM_STATIC(CException, "CRConsoleServer::_login",
                                    CMessage("Cannot create a login challenge."), errno);
        filled += static_cast<size_t>(count);
    }
}

/// Compares without stopping at the first difference, so that timing tells nothing.
bool sameBytes(const unsigned char* a, const unsigned char* b, size_t length) {
    unsigned char difference = 0;
    for (size_t i = 0; i < length; ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

void wipe(std::string& text) {
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
    text.clear();
}

bool equalsNoCase(const std::string& text, const char* word) {
    if (text.size() != std::strlen(word))
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

/// A record line may not end the record or the reply early.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

int openSocket(const CEndpoint& endpoint, int type) {
    const int fd = ::socket(endpoint.protocol_family(), type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    if (type == SOCK_STREAM)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (endpoint.protocol_family() == AF_INET6) {
        int zero = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    }
    if (::bind(fd, static_cast<const sockaddr*>(endpoint.raw_addr()),
               static_cast<socklen_t>(endpoint.raw_size())) < 0 ||
        (type == SOCK_STREAM && ::listen(fd, SOMAXCONN) < 0)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

CEndpoint localEndpoint(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return CEndpoint(reinterpret_cast<const sockaddr*>(&address));
}

} // namespace

struct CRConsoleServer::Session {
    int fd = -1;
    std::atomic<bool> done{false};
    CBlowfish cipher;
    std::thread thread;
};

CRConsoleServer::Reply CRConsoleServer::Reply::acknowledge() {
    Reply reply;
    reply.records.emplace_back();
    reply.records.back().set("code", "ack");
    return reply;
}

CRConsoleServer::Reply CRConsoleServer::Reply::refuse(const std::string& message) {
    Reply reply;
    reply.records.emplace_back();
    reply.records.back().set("code", "nak");
    reply.records.back().set("message", message);
    return reply;
}

CRConsoleServer::Reply CRConsoleServer::Reply::stale(const std::string& message) {
    Reply reply = acknowledge();
    reply.records.back().set("message", message);
    return reply;
}

CRConsoleServer::Reply CRConsoleServer::Reply::dropConnection() {
    Reply reply;
    reply.drop = true;
    return reply;
}

CRConsoleServer::CRConsoleServer() {
    _handler = [](const std::string&, const std::string&) { return Reply::acknowledge(); };
}

CRConsoleServer::~CRConsoleServer() {
    stop();
    wipe(_password);
}

void CRConsoleServer::configure(CMasterController& controller) {
    setPassword(controller.adminPassword());
    const std::string mode = controller.config()->getOr(CConfigNames::keyRconsoleEncryption(), "");
    _encrypted =
        !(equalsNoCase(mode, "clear") || equalsNoCase(mode, "none") || equalsNoCase(mode, "off") ||
          equalsNoCase(mode, "false") || equalsNoCase(mode, "no"));
    _configuredPort = controller.config()->getUInt16Or(CConfigNames::keyRconsolePort(), 0);
}

void CRConsoleServer::setPassword(const std::string& password) {
    wipe(_password);
    _password = password.empty() ? " " : password;
}

void CRConsoleServer::setHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(_mutex);
    _handler = std::move(handler);
}

void CRConsoleServer::script(Reply reply) {
    std::lock_guard<std::mutex> lock(_mutex);
    _script.push_back(std::move(reply));
}

CEndpoint CRConsoleServer::start() {
    CEndpoint any;
    any.port(_configuredPort);
    return start(any);
}

CEndpoint CRConsoleServer::start(const CEndpoint& listenOn) {
    if (_listenHandle >= 0)
        QEL_THROW(CException, "CRConsoleServer::start",
                  CMessage("Cannot start the remote console."),
                  CMessage("The console is running already."));
    const int fd = openSocket(listenOn, SOCK_STREAM);
    if (fd < 0) {
        const int error = errno;
        QEL_THROW_SYSTEM(CException, "CRConsoleServer::start",
                         CMessage("Cannot listen on %1.") << listenOn.string(), error);
    }
    const CEndpoint local = localEndpoint(fd);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _listenHandle = fd;
        _port = local.port();
    }
    _wakeThread();
    return local;
}

CEndpoint CRConsoleServer::openQueryPort(const CEndpoint& queryOn) {
    const int fd = openSocket(queryOn, SOCK_DGRAM);
    if (fd < 0) {
        const int error = errno;
        QEL_THROW_SYSTEM(CException, "CRConsoleServer::openQueryPort",
                         CMessage("Cannot listen on %1.") << queryOn.string(), error);
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_queryHandle >= 0)
            ::close(_queryHandle);
        _queryHandle = fd;
    }
    _wakeThread();
    return localEndpoint(fd);
}

void CRConsoleServer::_wakeThread() {
    if (_thread.joinable()) {
        (void)::write(_wake[1], "w", 1);
        return;
    }
    if (::pipe2(_wake, O_CLOEXEC | O_NONBLOCK) < 0) {
        const int error = errno;
        QEL_THROW_SYSTEM(CException, "CRConsoleServer::start",
                         CMessage("Cannot start the remote console."), error);
    }
    _thread = std::thread([this] { _run(); });
}

void CRConsoleServer::stop() {
    _stopping = true;
    if (_thread.joinable()) {
        (void)::write(_wake[1], "w", 1);
        _thread.join();
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto& session : _sessions)
            ::shutdown(session->fd, SHUT_RDWR);
    }
    _reap(true);
    std::lock_guard<std::mutex> lock(_mutex);
    for (int* fd : {&_listenHandle, &_queryHandle, &_wake[0], &_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    _stopping = false;
}

std::string CRConsoleServer::queryAnswer() const {
    return std::to_string(_port) + (_encrypted ? "" : ",clear");
}

void CRConsoleServer::registerQuery(CMasterController& controller) const {
    controller.registerQueryResponse(kQuery, queryAnswer());
}

std::vector<std::string> CRConsoleServer::commands() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _commands;
}

std::vector<std::string> CRConsoleServer::users() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _users;
}

void CRConsoleServer::_run() {
    while (!_stopping) {
        int listenHandle;
        int queryHandle;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            listenHandle = _listenHandle;
            queryHandle = _queryHandle;
        }
        pollfd waits[3] = {
            {_wake[0], POLLIN, 0}, {listenHandle, POLLIN, 0}, {queryHandle, POLLIN, 0}};
        if (::poll(waits, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (waits[0].revents != 0) {
            char drained[16];
            (void)::read(_wake[0], drained, sizeof drained);
        }
        if (_stopping)
            break;
        if (waits[1].revents != 0)
            _acceptOne();
        if (waits[2].revents != 0)
            _answerQuery();
        _reap(false);
    }
}

void CRConsoleServer::_acceptOne() {
    const int fd = ::accept4(_listenHandle, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    auto session = std::make_unique<Session>();
    session->fd = fd;
    Session& running = *session;
    std::lock_guard<std::mutex> lock(_mutex);
    _sessions.push_back(std::move(session));
    running.thread = std::thread([this, &running] {
        try {
            _serve(running);
        } catch (...) {
            // A session that fails ends; the server goes on.
        }
        // The client learns at once; the handle is closed when the session is reaped.
        ::shutdown(running.fd, SHUT_RDWR);
        running.done = true;
        (void)::write(_wake[1], "r", 1);
    });
}

void CRConsoleServer::_answerQuery() {
    char buffer[512];
    sockaddr_storage sender{};
    socklen_t length = sizeof sender;
    const ssize_t count = ::recvfrom(_queryHandle, buffer, sizeof buffer, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&sender), &length);
    if (count != static_cast<ssize_t>(sizeof kQuery - 1) ||
        std::memcmp(buffer, kQuery, sizeof kQuery - 1) != 0)
        return;
    const std::string answer = queryAnswer();
    ::sendto(_queryHandle, answer.data(), answer.size(), MSG_NOSIGNAL,
             reinterpret_cast<sockaddr*>(&sender), length);
}

void CRConsoleServer::_reap(bool all) {
    std::list<std::unique_ptr<Session>> finished;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (auto it = _sessions.begin(); it != _sessions.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = _sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& session : finished) {
        if (session->thread.joinable())
            session->thread.join();
        ::close(session->fd);
    }
}

bool CRConsoleServer::_login(Session& session, std::string& user) {
    unsigned char block[kLoginBlockSize] = {};
    block[255] = _longPasswords ? 1 : 0;
    fillRandom(block + kChallengeOffset, kLoginBlockSize - kChallengeOffset);
    unsigned char answer[kLoginBlockSize] = {};
    if (!sendAll(session.fd, block, sizeof block) ||
        !recvAll(session.fd, answer, sizeof answer, _loginTimeout))
        return false;

    std::string key = _password.substr(0, _longPasswords ? 75 : 7);
    session.cipher.init(reinterpret_cast<const unsigned char*>(key.data()), key.size());
    wipe(key);
    session.cipher.encrypt(block + kChallengeOffset, kLoginBlockSize - kChallengeOffset,
                           CBlowfish::CBC);
    if (!sameBytes(block + kChallengeOffset, answer + kChallengeOffset,
                   kLoginBlockSize - kChallengeOffset))
        return false;
    // The name field was all zeros; the client wrote its name over the front of it.
    const char* name = reinterpret_cast<const char*>(answer);
    user.assign(name, ::strnlen(name, 250));
    return true;
}

void CRConsoleServer::_serve(Session& session) {
    std::string user;
    if (_encrypted) {
        if (!_login(session, user)) {
            ++_refusedLogins;
            return;
        }
    }
    ++_acceptedLogins;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _users.push_back(user);
    }

    auto sendSession = [this, &session](std::string text) {
        if (!_encrypted)
            return sendAll(session.fd, text.data(), text.size());
        text.resize(std::max(kBlock, (text.size() + kBlock - 1) / kBlock * kBlock), '\0');
        unsigned char* bytes = reinterpret_cast<unsigned char*>(text.data());
        for (size_t at = 0; at < text.size(); at += kBlock)
            session.cipher.encrypt(bytes + at, kBlock, CBlowfish::CBC);
        return sendAll(session.fd, text.data(), text.size());
    };
    if (!sendSession(oneLine(_greeting) + "\n\n"))
        return;

    std::string wire;    // received bytes not yet deciphered (less than a block)
    std::string pending; // deciphered text without its padding
    std::vector<char> chunk(kChunk);
    for (;;) {
        const ssize_t count = ::recv(session.fd, chunk.data(), chunk.size(), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || _stopping)
            return;
        wire.append(chunk.data(), static_cast<size_t>(count));
        size_t usable = wire.size();
        if (_encrypted) {
            usable = wire.size() / kBlock * kBlock;
            unsigned char* bytes = reinterpret_cast<unsigned char*>(wire.data());
            for (size_t at = 0; at < usable; at += kBlock)
                session.cipher.decrypt(bytes + at, kBlock, CBlowfish::CBC);
        }
        for (size_t i = 0; i < usable; ++i)
            if (wire[i] != '\0')
                pending += wire[i];
        wire.erase(0, usable);

        size_t end;
        while ((end = pending.find("\n\n")) != std::string::npos) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 2);
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _commands.push_back(command);
            }
            const Reply reply = _replyFor(user, command);
            if (reply.drop || !sendSession(_replyText(reply)))
                return;
        }
        if (pending.size() > kMaxPendingCommand)
            return;
    }
}

CRConsoleServer::Reply CRConsoleServer::_replyFor(const std::string& user,
                                                  const std::string& command) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_script.empty()) {
            Reply reply = std::move(_script.front());
            _script.pop_front();
            return reply;
        }
        handler = _handler;
    }
    try {
        return handler(user, command);
    } catch (CException& e) {
        return Reply::refuse(e.text());
    } catch (std::exception& e) {
        return Reply::refuse(e.what());
    }
}

std::string CRConsoleServer::_replyText(const Reply& reply) {
    // Records are separated by a line "-"; the reply ends with an empty line.
    std::string text;
    for (size_t i = 0; i < reply.records.size(); ++i) {
        if (i > 0)
            text += "-\n";
        std::string record;
        for (const auto& pair : reply.records[i])
            record += oneLine(pair.first) + "=" + oneLine(pair.second) + "\n";
        text += record.empty() ? "\n" : record;
    }
    return (text.empty() ? "\n" : text) + "\n";
}

} // namespace qel::host
