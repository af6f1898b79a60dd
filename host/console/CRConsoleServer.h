// host/console/CRConsoleServer.h
#pragma once
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CEndpoint.h"
#include "host/CFailurePause.h"
#include "host/console/CConsoleReply.h"
#include "host/console/CIConsoleCommandHandler.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qel {

class CMasterController;
class CILogger;
class CMessage;
} // namespace qel

namespace qel::host {

/// The host's remote console: answers the "config_port" datagram with its console port
/// (followed by ",clear" when it does not encrypt), sends each connection the login block with
/// a fresh challenge, accepts the answer enciphered with the administrator password, greets,
/// and answers every command (ended by an empty line) with the key=value records of its
/// command handler. It never opens without a password, serves a bounded number of logged-in
/// sessions at once (one thread each), gives a login one deadline and closes a session that
/// stays idle. Connections not yet logged in have limits of their own, per source address and
/// in all, and a new one drops the oldest beyond them, so that idle connections cannot lock
/// the console. Each failed login is logged with its source and user; a source that fails
/// kMaxFailedLogins times within kFailureWindow seconds is refused for kBlockedTime seconds.
/// Accepts and query reads that keep failing (descriptors or memory short) leave their sockets
/// unwatched for a pause (CFailurePause), and a wait short of memory is tried again after one,
/// with one line logged for each run.
/// A command that holds a NUL byte is refused. The mutex guards the sessions, the handler and
/// the failure table.
class CRConsoleServer {
public:
    using Reply = CConsoleReply;
    using HandlerPtr = std::shared_ptr<CIConsoleCommandHandler>;

    static constexpr size_t kLoginBlockSize = 1024;
    static constexpr size_t kChallengeOffset = 256;
    /// The bytes of one command by default: those of a replicated transaction, so that every
    /// record a peer's writer takes is a command this console takes.
    static constexpr size_t kDefaultMaxCommand = size_t{256} << 20;
    /// The setting of both limits.
    static constexpr const char* kMaxCommandKey = "rconsole.replication.max_bytes";
    static constexpr uint32_t kDefaultMaxSessions = 16;
    static constexpr uint32_t kDefaultLoginTimeout = 10;
    static constexpr uint32_t kMaxPendingPerSource = 4;
    static constexpr uint32_t kMaxPending = 16;
    static constexpr uint32_t kMaxFailedLogins = 5;
    static constexpr uint32_t kFailureWindow = 60;
    static constexpr uint32_t kBlockedTime = 60;
    /// The reply to a command that holds a NUL byte.
    static constexpr const char* kNulRefused = "Command holds a NUL byte.";
    /// The reply to a login beyond the logged-in sessions, in place of the greeting.
    static constexpr const char* kSessionsTaken = "Every console session is taken.";
    static constexpr uint32_t kDefaultIdleTimeout = 600;

    CRConsoleServer();
    CRConsoleServer(const CRConsoleServer&) = delete;
    CRConsoleServer& operator=(const CRConsoleServer&) = delete;
    /// Stops, then forgets the ciphers made from the password.
    ~CRConsoleServer();

    /// Takes from the controller's configuration the administrator password (refused when
    /// "rconsole.password" is not set), the encryption mode ("rconsole.encryption": "clear",
    /// in any letter case, turns it off and then allows loopback endpoints only; unset or
    /// "blowfish" keeps it; any other value throws), the port
    /// ("rconsole.port", 0 by default), the endpoints ("rconsole.listen_on", a comma list; an
    /// endpoint without a port takes "rconsole.port"; 127.0.0.1 when the key is not set) and
    /// the limits ("rconsole.max_sessions", "rconsole.login_time_out",
    /// "rconsole.idle_time_out", kMaxCommandKey). A value out of its range throws; nothing
    /// changes then.
    void configure(CMasterController& controller);
    /// When "rconsole.port" is set to a port other than 0: configure, start on the configured
    /// endpoints and let the controller answer "config_port"; true when it did. Throws when
    /// the console cannot open. A console without encryption says so at warning level.
    bool open(CMasterController& controller);
    /// stop, and the controller no longer answers "config_port".
    void close(CMasterController& controller);

    /// The password the challenge is enciphered with. Never logged, and not kept: only the
    /// ciphers made from it are, so the caller can wipe its copy.
    void setPassword(const std::string& password);
    void setEncrypted(bool encrypted) { _encrypted = encrypted; }
    /// Whether the login block allows passwords of up to 75 characters (else 7).
    void setLongPasswords(bool allow) { _longPasswords = allow; }
    /// Seconds from a connection's accept to the end of its login; at least 1.
    void setLoginTimeout(uint32_t seconds);
    /// Seconds a session may wait for the next bytes of its client, or for the client to take
    /// the reply; at least 1.
    void setIdleTimeout(uint32_t seconds);
    /// Sessions logged in at once; a login beyond them gets a refusal and is closed as soon
    /// as it succeeds.
    void setMaxSessions(uint32_t sessions);
    /// The bytes a command may hold (at least 1); a longer one is read to its end, refused
    /// and logged, and the session goes on.
    void setMaxCommand(size_t bytes) { _maxCommand = std::max<size_t>(bytes, 1); }
    /// Where failed logins are logged (not owned); open sets the controller's.
    void setLogger(CILogger* logger) { _logger = logger; }
    /// The handler of every later command; null restores the one that refuses them all.
    void setHandler(HandlerPtr handler);

    /// Listens for console connections on the endpoint (port 0: the system's choice) and
    /// returns the endpoint it listens on. Fails when it is started already or has no
    /// password.
    CEndpoint start(const CEndpoint& listenOn);
    /// The same on each endpoint; the console port is the first one's.
    std::vector<CEndpoint> start(const std::vector<CEndpoint>& listenOn);
    /// On the configured endpoints.
    std::vector<CEndpoint> start();
    /// Answers port queries on the datagram endpoint; returns it with its port.
    CEndpoint openQueryPort(const CEndpoint& queryOn);
    /// Closes every connection and socket and waits for the threads.
    void stop();

    /// The announced console port, with ",clear" when the sessions are not encrypted.
    std::string queryAnswer() const;
    /// Lets the controller answer "config_port" with queryAnswer.
    void registerQuery(CMasterController& controller) const;

    uint16_t port() const { return _port; }
    bool isEncrypted() const { return _encrypted; }
    uint32_t maxSessions() const { return _maxSessions; }
    uint32_t loginTimeout() const { return _loginTimeout; }
    uint32_t idleTimeout() const { return _idleTimeout; }
    size_t maxCommand() const { return _maxCommand; }
    // What the connections did.
    size_t openSessions() const;
    int acceptedLogins() const { return _acceptedLogins; }
    int refusedLogins() const { return _refusedLogins; }
    /// Logins closed because every session was taken.
    int refusedSessions() const { return _refusedSessions; }
    /// Connections not yet logged in that newer ones pushed out.
    int droppedConnections() const { return _droppedConnections; }

private:
    struct Session;

    /// Starts the thread that waits for connections and queries, or makes it look again.
    void _wakeThread();
    void _run();
    void _acceptOne(int listenHandle);
    void _answerQuery();
    void _serve(Session& session);
    enum class Login { Accepted, Refused, Unanswered };
    Login _login(Session& session, std::string& user);
    enum class Admission { Admitted, Dropped, Full };
    /// Takes a logged-in place for the session, unless the pending limits dropped it meanwhile
    /// or every place is taken.
    Admission _admit(Session& session);
    void _loginFailed(const Session& session, const std::string& user);
    /// Pushes out the oldest connections that are not logged in beyond the limits, for one
    /// more from the source; with the mutex held.
    void _makeRoomFor(const std::string& source);
    void _log(int level, const CMessage& message, int code = 0);
    /// After a failed accept or query read: when the next may be tried, logged as the text says.
    void _pause(CFailurePause& failures, std::chrono::steady_clock::time_point& until,
                const char* text, int error);
    Reply _replyFor(const std::string& user, const std::string& command);
    HandlerPtr _currentHandler() const;
    static std::string _replyText(const Reply& reply);
    void _reap(bool all);

    // The challenge's ciphers, from the password's first 75 bytes and from its first 7.
    CBlowfish _longCipher;
    CBlowfish _shortCipher;
    bool _hasPassword = false;
    bool _encrypted = true;
    /// "system.index", which the port query's answer names; -1 before configure.
    int32_t _serverIndex = -1;
    bool _longPasswords = true;
    std::string _greeting = "Remote console ready.";
    std::atomic<uint32_t> _loginTimeout{kDefaultLoginTimeout};
    std::atomic<uint32_t> _idleTimeout{kDefaultIdleTimeout};
    std::atomic<uint32_t> _maxSessions{kDefaultMaxSessions};
    std::atomic<size_t> _maxCommand{kDefaultMaxCommand};
    std::vector<CEndpoint> _listenOn;

    mutable std::mutex _mutex;
    HandlerPtr _handler;
    std::atomic<int> _acceptedLogins{0};
    std::atomic<int> _refusedLogins{0};
    std::atomic<int> _refusedSessions{0};
    std::atomic<int> _droppedConnections{0};
    std::atomic<CILogger*> _logger{nullptr};
    /// A source's failed logins of the last window, and when its refusal ends.
    struct Failures {
        std::deque<std::chrono::steady_clock::time_point> times;
        std::chrono::steady_clock::time_point blockedUntil{};
    };
    std::map<std::string, Failures> _failures;

    std::vector<int> _listenHandles;
    int _queryHandle = -1;
    int _wake[2] = {-1, -1};
    uint16_t _port = 0;
    std::atomic<bool> _stopping{false};
    /// Ends the thread's pause after failed waits when the server stops.
    std::condition_variable _pauseEnd;
    // The thread's alone: failures in a row of waits, accepts and query reads, and until when
    // the sockets of the last two are left unwatched.
    CFailurePause _pollFailures;
    CFailurePause _acceptFailures;
    CFailurePause _queryFailures;
    std::chrono::steady_clock::time_point _acceptPaused{};
    std::chrono::steady_clock::time_point _queryPaused{};
    std::thread _thread;
    std::list<std::unique_ptr<Session>> _sessions;
};

} // namespace qel::host
