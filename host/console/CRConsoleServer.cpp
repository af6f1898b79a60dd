// host/console/CRConsoleServer.cpp
#include "host/console/CRConsoleServer.h"

#include "class_a/extended/CConfigNames.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/qel_text.h"
#include "host/CHostAddress.h"
#include "host/CHostSettings.h"
#include "host/console/CUnsupportedCommandHandler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qel::host {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBlock = 8;
constexpr char kQuery[] = "config_port";
constexpr size_t kChunk = 16384;
// Commands of a session past this many bytes since memory was last given back have it given
// back when a transaction ends, a command is refused or a command alone was that large.
constexpr uint64_t kGiveBackBytes = uint64_t{1} << 20;
constexpr uint32_t kMostSessions = 1024;
constexpr uint32_t kLongestLogin = 3600;
constexpr uint32_t kLongestIdle = 86400;

Clock::time_point after(uint32_t seconds) {
    return Clock::now() + std::chrono::seconds(seconds);
}

/// Waits until the socket is ready for the events; false once the deadline has passed or the
/// socket failed.
bool waitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int wait = left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left + 1, INT_MAX));
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

/// Sends every byte before the deadline; a client that stops taking them loses the session.
bool sendAll(int fd, const void* data, size_t length, Clock::time_point deadline) {
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t sent = ::send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes += sent;
            length -= static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitReady(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

/// Reads exactly length bytes before the deadline.
bool recvAll(int fd, unsigned char* data, size_t length, Clock::time_point deadline) {
    size_t got = 0;
    while (got < length) {
        if (!waitReady(fd, POLLIN, deadline))
            return false;
        const ssize_t count = ::recv(fd, data + got, length - got, MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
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
            // A file-local helper: the text names the operation it serves.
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

using qel_text::equalsNoCase;
using qel_text::wipe;

/// A record line may not end the record or the reply early.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

/// A login name as printable ASCII: every other byte, and the backslash that would make a
/// name look escaped, as "\xNN".
std::string printableName(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += c;
            continue;
        }
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    return out;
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

/// The endpoints of the comma list, each without a port of its own on the default port;
/// the IPv4 loopback address when the list names none.
std::vector<CEndpoint> endpointList(const std::string& list, uint16_t port) {
    std::vector<std::string> items;
    qel_text::split(list, items, ',');
    std::vector<CEndpoint> endpoints;
    for (std::string item : items) {
        qel_text::trimLeftAny(item, " \t");
        qel_text::trimRightAny(item, " \t");
        if (item.empty())
            continue;
        CEndpoint endpoint(item);
        if (endpoint.port() == 0)
            endpoint.port(port);
        endpoints.push_back(endpoint);
    }
    if (endpoints.empty()) {
        CEndpoint loopback("127.0.0.1");
        loopback.port(port);
        endpoints.push_back(loopback);
    }
    return endpoints;
}

/// Whether the console enciphers: only "clear" (any case) turns it off, the default and
/// "blowfish" keep it; any other value is refused rather than guessed at.
bool encryptionOf(const std::string& mode) {
    if (qel_text::equalNoCase(mode, "clear"))
        return false;
    if (mode.empty() || qel_text::equalNoCase(mode, "blowfish"))
        return true;
    // A file-local helper: the text names the operation it serves.
    QEL_THROW_STATIC(CException, "CRConsoleServer::configure",
                     CMessage("Cannot read setting '%1'.") << CConfigNames::keyRconsoleEncryption(),
                     CMessage("Value '%1' is neither 'clear' nor 'blowfish' (the default).")
                         << mode);
}

} // namespace

struct CRConsoleServer::Session {
    int fd = -1;
    /// The client's address without its port.
    std::string source;
    Clock::time_point accepted;
    std::atomic<bool> done{false};
    // Under the server's mutex.
    bool loggedIn = false;
    bool dropped = false;
    CBlowfish cipher;
    std::thread thread;
};

CRConsoleServer::CRConsoleServer() : _handler(std::make_shared<CUnsupportedCommandHandler>()) {
    _listenOn = endpointList("", 0);
}

CRConsoleServer::~CRConsoleServer() {
    stop();
    setPassword("");
}

void CRConsoleServer::configure(CMasterController& controller) {
    if (controller.config()->getOr(CConfigNames::keyRconsolePassword(), "").empty())
        QEL_THROW(CException, "CRConsoleServer::configure",
                  CMessage("Cannot start the remote console."),
                  CMessage("No administrator password is set in '%1'.")
                      << CConfigNames::keyRconsolePassword());
    const uint16_t port = CHostSettings::port(controller, CConfigNames::keyRconsolePort(), 0);
    const uint32_t sessions = CHostSettings::number(
        controller, CConfigNames::keyRconsoleMaxSessions(), kDefaultMaxSessions, 1, kMostSessions);
    const uint32_t login =
        CHostSettings::number(controller, CConfigNames::keyRconsoleLoginTimeOut(),
                              kDefaultLoginTimeout, 1, kLongestLogin);
    const uint32_t idle = CHostSettings::number(controller, CConfigNames::keyRconsoleIdleTimeOut(),
                                                kDefaultIdleTimeout, 1, kLongestIdle);
    const uint32_t command = CHostSettings::number(
        controller, kMaxCommandKey, static_cast<uint32_t>(kDefaultMaxCommand), 1, UINT32_MAX);
    const std::vector<CEndpoint> endpoints =
        endpointList(controller.config()->getOr(CConfigNames::keyRconsoleListenOn(), ""), port);
    const bool encrypted =
        encryptionOf(controller.config()->getOr(CConfigNames::keyRconsoleEncryption(), ""));
    // Without a login anybody who reaches the console could change the records.
    if (!encrypted)
        for (const CEndpoint& endpoint : endpoints)
            if (!CHostAddress::isLoopback(endpoint))
                QEL_THROW(CException, "CRConsoleServer::configure",
                          CMessage("Cannot start the remote console."),
                          CMessage("'%1' is 'clear', which takes commands without a login, so "
                                   "'%2' may name loopback addresses only, not %3.")
                              << CConfigNames::keyRconsoleEncryption()
                              << CConfigNames::keyRconsoleListenOn() << endpoint.string());
    std::string password = controller.adminPassword();
    if (password.size() > CBlowfish::kMaxKeyLength) {
        wipe(password);
        QEL_THROW(CException, "CRConsoleServer::configure",
                  CMessage("Cannot start the remote console."),
                  CMessage("The password of '%1' has more than %2 bytes, of which only the first "
                           "%2 would count.")
                      << CConfigNames::keyRconsolePassword() << CBlowfish::kMaxKeyLength);
    }

    setPassword(password);
    wipe(password);
    _encrypted = encrypted;
    _serverIndex = controller.serverIndex();
    _maxSessions = sessions;
    _loginTimeout = login;
    _idleTimeout = idle;
    _maxCommand = command;
    _listenOn = endpoints;
}

bool CRConsoleServer::open(CMasterController& controller) {
    if (CHostSettings::port(controller, CConfigNames::keyRconsolePort(), 0) == 0)
        return false;
    configure(controller);
    setLogger(controller.logger());
    start();
    if (!_encrypted)
        _log(CException::Warning, CMessage("The console takes commands without a login."));
    registerQuery(controller);
    return true;
}

void CRConsoleServer::close(CMasterController& controller) {
    stop();
    controller.unregisterQueryResponse(kQuery);
}

void CRConsoleServer::setPassword(const std::string& password) {
    // A client's empty password is sent as one blank: neither may open the console.
    _hasPassword = !password.empty() && password != " ";
    _longCipher = CBlowfish();
    _shortCipher = CBlowfish();
    if (!_hasPassword)
        return;
    const auto* key = reinterpret_cast<const unsigned char*>(password.data());
    _longCipher.init(key, std::min<size_t>(password.size(), 75));
    _shortCipher.init(key, std::min<size_t>(password.size(), 7));
}

void CRConsoleServer::setLoginTimeout(uint32_t seconds) {
    _loginTimeout = std::clamp<uint32_t>(seconds, 1, kLongestLogin);
}

void CRConsoleServer::setIdleTimeout(uint32_t seconds) {
    _idleTimeout = std::clamp<uint32_t>(seconds, 1, kLongestIdle);
}

void CRConsoleServer::setMaxSessions(uint32_t sessions) {
    _maxSessions = std::clamp<uint32_t>(sessions, 1, kMostSessions);
}

void CRConsoleServer::setHandler(HandlerPtr handler) {
    std::lock_guard<std::mutex> lock(_mutex);
    _handler = handler ? std::move(handler) : std::make_shared<CUnsupportedCommandHandler>();
}

std::vector<CEndpoint> CRConsoleServer::start() {
    return start(_listenOn);
}

CEndpoint CRConsoleServer::start(const CEndpoint& listenOn) {
    return start(std::vector<CEndpoint>{listenOn}).front();
}

std::vector<CEndpoint> CRConsoleServer::start(const std::vector<CEndpoint>& listenOn) {
    if (!_listenHandles.empty())
        QEL_THROW(CException, "CRConsoleServer::start",
                  CMessage("Cannot start the remote console."),
                  CMessage("The console is running already."));
    if (!_hasPassword)
        QEL_THROW(CException, "CRConsoleServer::start",
                  CMessage("Cannot start the remote console."),
                  CMessage("No administrator password is set."));
    if (listenOn.empty())
        QEL_THROW(CException, "CRConsoleServer::start",
                  CMessage("Cannot start the remote console."),
                  CMessage("No endpoint to listen on."));
    std::vector<int> handles;
    std::vector<CEndpoint> local;
    for (const CEndpoint& endpoint : listenOn) {
        const int fd = openSocket(endpoint, SOCK_STREAM);
        if (fd < 0) {
            const int error = errno;
            for (const int opened : handles)
                ::close(opened);
            QEL_THROW_SYSTEM(CException, "CRConsoleServer::start",
                             CMessage("Cannot listen on %1.") << endpoint.string(), error);
        }
        handles.push_back(fd);
        local.push_back(localEndpoint(fd));
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _listenHandles = handles;
        _port = local.front().port();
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
        QEL_THROW_SYSTEM(CException, "CRConsoleServer::_wakeThread",
                         CMessage("Cannot start the remote console."), error);
    }
    _thread = std::thread([this] { _run(); });
}

void CRConsoleServer::stop() {
    {
        // Under the lock, so that a pause that begins now sees it.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _pauseEnd.notify_all();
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
    for (const int fd : _listenHandles)
        ::close(fd);
    _listenHandles.clear();
    for (int* fd : {&_queryHandle, &_wake[0], &_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    _stopping = false;
}

std::string CRConsoleServer::queryAnswer() const {
    // A client reads the mode from the second field and passes over the fields after it: the
    // host's index lets a replication peer leave this host out of what came from here.
    return std::to_string(_port) + (_encrypted ? "" : ",clear") +
           (_serverIndex >= 0
                ? std::string(_encrypted ? ",," : ",") + "index=" + std::to_string(_serverIndex)
                : std::string());
}

void CRConsoleServer::registerQuery(CMasterController& controller) const {
    controller.registerQueryResponse(kQuery, queryAnswer());
}

size_t CRConsoleServer::openSessions() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<size_t>(
        std::count_if(_sessions.begin(), _sessions.end(), [](const auto& s) { return !s->done; }));
}

void CRConsoleServer::_run() {
    std::vector<pollfd> waits;
    while (!_stopping) {
        waits.assign(1, pollfd{_wake[0], POLLIN, 0});
        const Clock::time_point now = Clock::now();
        const bool queries = now >= _queryPaused, accepts = now >= _acceptPaused;
        Clock::time_point resume = Clock::time_point::max();
        if (!queries)
            resume = _queryPaused;
        if (!accepts)
            resume = std::min(resume, _acceptPaused);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            waits.push_back({queries ? _queryHandle : -1, POLLIN, 0});
            if (accepts)
                for (const int fd : _listenHandles)
                    waits.push_back({fd, POLLIN, 0});
        }
        int timeout = -1;
        if (resume != Clock::time_point::max())
            timeout = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(resume - now).count());
        if (::poll(waits.data(), static_cast<nfds_t>(waits.size()), timeout) < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            // Short of memory for the wait: the console waits again, and stays.
            if (error != ENOMEM)
                break;
            Clock::time_point until;
            _pause(_pollFailures, until,
                   "The console cannot wait for connections and pauses between attempts.", error);
            std::unique_lock<std::mutex> lock(_mutex);
            _pauseEnd.wait_until(lock, until, [this] { return _stopping.load(); });
            continue;
        }
        _pollFailures.succeeded();
        if (waits[0].revents != 0) {
            char drained[16];
            (void)::read(_wake[0], drained, sizeof drained);
        }
        if (_stopping)
            break;
        // Finished sessions first, so that their places are free for the new connections.
        _reap(false);
        if (waits[1].revents != 0)
            _answerQuery();
        for (size_t i = 2; i < waits.size(); ++i)
            if (waits[i].revents != 0)
                _acceptOne(waits[i].fd);
    }
}

void CRConsoleServer::_pause(CFailurePause& failures, Clock::time_point& until, const char* text,
                             int error) {
    bool log = false;
    const std::chrono::milliseconds pause = failures.failed(log);
    if (log)
        _log(CException::Warning, CMessage(text), error);
    until = Clock::now() + pause;
}

void CRConsoleServer::_acceptOne(int listenHandle) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd =
        ::accept4(listenHandle, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
        // These leave the connection waiting, and the next accept fails at once again.
        const int error = errno;
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM)
            _pause(_acceptFailures, _acceptPaused,
                   "The console cannot accept connections and pauses between attempts.", error);
        return;
    }
    _acceptFailures.succeeded();
    // Each reply leaves at once, not held back until the client acknowledged the one before.
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    const std::string source =
        CEndpoint(reinterpret_cast<const sockaddr*>(&peer)).ip_address().string();
    std::lock_guard<std::mutex> lock(_mutex);
    const Clock::time_point now = Clock::now();
    // Sources whose failures have all passed out of the window are forgotten.
    for (auto it = _failures.begin(); it != _failures.end();) {
        auto& times = it->second.times;
        while (!times.empty() && now - times.front() > std::chrono::seconds(kFailureWindow))
            times.pop_front();
        it = times.empty() && it->second.blockedUntil <= now ? _failures.erase(it) : std::next(it);
    }
    if (const auto it = _failures.find(source);
        it != _failures.end() && it->second.blockedUntil > now) {
        // No login block for it: the source failed too often.
        ::close(fd);
        ++_refusedLogins;
        return;
    }
    _makeRoomFor(source);
    auto session = std::make_unique<Session>();
    session->fd = fd;
    session->source = source;
    session->accepted = now;
    Session& running = *session;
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
    if (count < 0) {
        const int error = errno;
        if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR)
            _pause(_queryFailures, _queryPaused,
                   "The console cannot read its port queries and pauses between attempts.",
                   error);
        return;
    }
    _queryFailures.succeeded();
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

CRConsoleServer::Login CRConsoleServer::_login(Session& session, std::string& user) {
    // One deadline for the whole login, however the client spreads its bytes.
    const Clock::time_point deadline = session.accepted + std::chrono::seconds(_loginTimeout);
    unsigned char block[kLoginBlockSize] = {};
    block[255] = _longPasswords ? 1 : 0;
    fillRandom(block + kChallengeOffset, kLoginBlockSize - kChallengeOffset);
    unsigned char answer[kLoginBlockSize] = {};
    if (!sendAll(session.fd, block, sizeof block, deadline) ||
        !recvAll(session.fd, answer, sizeof answer, deadline))
        return Login::Unanswered;

    session.cipher = _longPasswords ? _longCipher : _shortCipher;
    session.cipher.encrypt(block + kChallengeOffset, kLoginBlockSize - kChallengeOffset,
                           CBlowfish::CBC);
    // The name field was all zeros; the client wrote its name over the front of it.
    const char* name = reinterpret_cast<const char*>(answer);
    user.assign(name, ::strnlen(name, 250));
    if (!sameBytes(block + kChallengeOffset, answer + kChallengeOffset,
                   kLoginBlockSize - kChallengeOffset))
        return Login::Refused;
    return Login::Accepted;
}

CRConsoleServer::Admission CRConsoleServer::_admit(Session& session) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (session.dropped)
        return Admission::Dropped;
    const auto loggedIn = std::count_if(_sessions.begin(), _sessions.end(),
                                        [](const auto& s) { return !s->done && s->loggedIn; });
    if (static_cast<uint32_t>(loggedIn) >= _maxSessions)
        return Admission::Full;
    session.loggedIn = true;
    return Admission::Admitted;
}

void CRConsoleServer::_makeRoomFor(const std::string& source) {
    // The sessions are kept in the order of their accept: the oldest go first.
    const auto pending = [](const Session& s) { return !s.done && !s.loggedIn && !s.dropped; };
    const auto drop = [this](Session& s) {
        s.dropped = true;
        ::shutdown(s.fd, SHUT_RDWR);
        ++_droppedConnections;
    };
    uint32_t fromSource = 0;
    uint32_t all = 0;
    for (const auto& s : _sessions)
        if (pending(*s)) {
            ++all;
            fromSource += s->source == source ? 1 : 0;
        }
    for (auto it = _sessions.begin(); it != _sessions.end() && fromSource >= kMaxPendingPerSource;
         ++it)
        if (pending(**it) && (*it)->source == source) {
            drop(**it);
            --fromSource;
            --all;
        }
    for (auto it = _sessions.begin(); it != _sessions.end() && all >= kMaxPending; ++it)
        if (pending(**it)) {
            drop(**it);
            --all;
        }
}

void CRConsoleServer::_loginFailed(const Session& session, const std::string& user) {
    _log(CException::Warning, CMessage("Failed console login from %1 as user '%2'.")
                                  << session.source << printableName(user));
    bool blocked = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const Clock::time_point now = Clock::now();
        Failures& failures = _failures[session.source];
        failures.times.push_back(now);
        while (now - failures.times.front() > std::chrono::seconds(kFailureWindow))
            failures.times.pop_front();
        if (failures.times.size() >= kMaxFailedLogins && failures.blockedUntil <= now) {
            failures.blockedUntil = now + std::chrono::seconds(kBlockedTime);
            failures.times.clear();
            blocked = true;
        }
    }
    if (blocked)
        _log(CException::Warning,
             CMessage("Refusing console logins from %1 for %2 seconds after %3 failed logins.")
                 << session.source << kBlockedTime << kMaxFailedLogins);
}

void CRConsoleServer::_log(int level, const CMessage& message, int code) {
    if (CILogger* logger = _logger.load())
        logger->log(level, message, code);
}

void CRConsoleServer::_serve(Session& session) {
    std::string user;
    if (_encrypted) {
        const Login login = _login(session, user);
        if (login != Login::Accepted) {
            ++_refusedLogins;
            if (login == Login::Refused)
                _loginFailed(session, user);
            return;
        }
    }
    // A connection the pending limits dropped while it logged in is counted as dropped and
    // closed; its client sees the connection end.
    const Admission admission = _admit(session);
    if (admission == Admission::Dropped)
        return;
    const bool admitted = admission == Admission::Admitted;
    if (admitted)
        ++_acceptedLogins;

    // Appends the text as it goes on the wire: enciphered, filled to whole blocks.
    auto seal = [this, &session](std::string& wire, const std::string& text) {
        const size_t at = wire.size();
        wire += text;
        if (!_encrypted)
            return;
        wire.resize(at + std::max(kBlock, (text.size() + kBlock - 1) / kBlock * kBlock), '\0');
        session.cipher.encryptBlocks(reinterpret_cast<unsigned char*>(wire.data()) + at,
                                     wire.size() - at);
    };
    auto sendWire = [this, &session](const std::string& wire) {
        return wire.empty() || sendAll(session.fd, wire.data(), wire.size(), after(_idleTimeout));
    };
    if (!admitted) {
        // The client learns why, in place of the greeting.
        ++_refusedSessions;
        _log(CException::Warning,
             CMessage("Refused a console session from %1: all %2 sessions are taken.")
                 << session.source << _maxSessions.load());
        std::string refusal;
        seal(refusal, _replyText(Reply::refuse(kSessionsTaken)));
        sendWire(refusal);
        return;
    }
    std::string greeting;
    seal(greeting, oneLine(_greeting) + "\n\n");
    if (!sendWire(greeting))
        return;
    _currentHandler()->opened(user, session.source);

    std::string wire;    // received bytes not yet deciphered (less than a block)
    std::string pending; // deciphered text not yet ended by its empty line
    uint64_t pendingAt = 0; // where pending begins in the deciphered stream
    // A command past the limit is read to its end without being kept, then refused.
    bool oversized = false;
    const size_t limit = _maxCommand;
    const auto tooLarge = [&] {
        _log(CException::Error, CMessage("Refused a console command from %1: it is larger than "
                                         "the %2 bytes a command may hold.")
                                    << session.source << static_cast<uint64_t>(limit));
        return Reply::refuse((CMessage("Command is larger than %1 bytes.")
                              << static_cast<uint64_t>(limit))
                                 .text());
    };
    std::vector<char> chunk(kChunk);
    uint64_t received = 0; // command bytes since memory was last given back
    bool giveBack = false;
    for (;;) {
        // A session that stays quiet for the idle time-out gives its place up; the handler's
        // work in hand may end before.
        const Clock::time_point idle = after(_idleTimeout);
        const HandlerPtr handler = _currentHandler();
        const auto due = handler->deadline();
        if (!waitReady(session.fd, POLLIN, due && *due < idle ? *due : idle)) {
            if (Clock::now() >= idle) {
                handler->closedIdle(_idleTimeout);
                return;
            }
            handler->expire();
            continue;
        }
        const ssize_t count = ::recv(session.fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (count <= 0 || _stopping)
            return;
        wire.append(chunk.data(), static_cast<size_t>(count));
        size_t usable = wire.size();
        if (_encrypted) {
            usable = wire.size() / kBlock * kBlock;
            if (usable > 0)
                session.cipher.decryptBlocks(reinterpret_cast<unsigned char*>(wire.data()), usable);
        }
        pending.append(wire, 0, usable);
        wire.erase(0, usable);

        // The replies to the commands of one read leave together, each in whole blocks of its
        // own.
        std::string replies;
        size_t end;
        while ((end = pending.find("\n\n")) != std::string::npos) {
            // A stop ends the session between two commands: what its transaction holds is
            // rolled back with the session's applier, and the peer sends it again.
            if (_stopping)
                return;
            const std::string command = pending.substr(0, end);
            // The client fills the last block of a command with NUL bytes; any other NUL
            // would be lost to every reader of the text, so its command is refused.
            const uint64_t next = pendingAt + end + 2;
            const uint64_t padded = _encrypted ? (next + kBlock - 1) / kBlock * kBlock : next;
            size_t taken = end + 2;
            while (taken < pending.size() && pendingAt + taken < padded && pending[taken] == '\0')
                ++taken;
            pending.erase(0, taken);
            pendingAt += taken;
            const bool large = oversized || command.size() > limit;
            oversized = false;
            const Reply reply = large ? tooLarge()
                                : command.find('\0') != std::string::npos
                                    ? Reply::refuse(kNulRefused)
                                    : _replyFor(user, command);
            received += command.size();
            const bool refused = !reply.records.empty() &&
                                 reply.records.back().getOr("code", "") == "nak";
            if (received >= kGiveBackBytes &&
                (refused || large || command.size() >= kGiveBackBytes ||
                 command == "end_transaction" || command == "abort_transaction"))
                giveBack = true;
            if (reply.drop) {
                sendWire(replies);
                return;
            }
            seal(replies, _replyText(reply));
            // Long replies do not pile up: what is sealed goes once it fills a read's size.
            if (replies.size() >= kChunk) {
                if (!sendWire(replies))
                    return;
                replies.clear();
            }
        }
        if (!sendWire(replies))
            return;
        if (giveBack) {
            // What a large command or transaction held goes back to the system, not only to
            // the allocator: the buffers' room, then the allocator's free pages.
            giveBack = false;
            received = 0;
            pending.shrink_to_fit();
            wire.shrink_to_fit();
            ::malloc_trim(0);
        }
        if (pending.size() > limit + 1) {
            // Its last byte is kept: it may begin the empty line that ends the command (limit
            // bytes and that line's first byte are still a command within the limit).
            oversized = true;
            pendingAt += pending.size() - 1;
            pending.erase(0, pending.size() - 1);
        }
    }
}

CRConsoleServer::HandlerPtr CRConsoleServer::_currentHandler() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _handler;
}

CRConsoleServer::Reply CRConsoleServer::_replyFor(const std::string& user,
                                                  const std::string& command) {
    const HandlerPtr handler = _currentHandler();
    try {
        return handler->execute(user, command);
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
