// host/console/CRConsoleServer.h
#pragma once
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CStringMap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CMasterController;

namespace qel::host {

/// The host's remote console: answers the "config_port" datagram with its console port
/// (followed by ",clear" when it does not encrypt), sends each connection the login block with
/// a fresh challenge, accepts the answer enciphered with the administrator password, greets,
/// and answers every command (ended by an empty line) with key=value records. What a command
/// gets comes from scripted replies first, then from the handler (acknowledge by default).
class CRConsoleServer {
public:
    /// What one command gets back: records, or a dropped connection.
    struct Reply {
        std::vector<CStringMap> records;
        bool drop = false;

        /// code=ack
        static Reply acknowledge();
        /// code=nak and the message.
        static Reply refuse(const std::string& message);
        /// code=ack with a message: the record was not taken because it is out of date.
        static Reply stale(const std::string& message);
        /// Closes the connection without a reply.
        static Reply dropConnection();
    };
    /// The user name of the login (empty in the clear mode) and the command text without its
    /// empty line.
    using Handler = std::function<Reply(const std::string& user, const std::string& command)>;

    static constexpr size_t kLoginBlockSize = 1024;
    static constexpr size_t kChallengeOffset = 256;
    /// Command text that has not yet reached its empty line may not grow beyond this.
    static constexpr size_t kMaxPendingCommand = 1024 * 1024;

    CRConsoleServer();
    CRConsoleServer(const CRConsoleServer&) = delete;
    CRConsoleServer& operator=(const CRConsoleServer&) = delete;
    /// Stops, then forgets the password.
    ~CRConsoleServer();

    /// Takes the administrator password, the encryption mode ("rconsole.encryption": "clear",
    /// "none", "off", "false" or "no" in any letter case turn it off) and the listening port
    /// ("rconsole.port", 0 by default) from the controller's configuration.
    void configure(CMasterController& controller);
    /// The password the challenge is enciphered with; an empty one stands for " ". Never
    /// logged.
    void setPassword(const std::string& password);
    void setEncrypted(bool encrypted) { _encrypted = encrypted; }
    /// Whether the login block allows passwords of up to 75 characters (else 7).
    void setLongPasswords(bool allow) { _longPasswords = allow; }
    /// The greeting's text; the empty line that ends it is added.
    void setGreeting(const std::string& greeting) { _greeting = greeting; }
    /// Seconds the server waits for a login block's answer; 0 waits without limit.
    void setLoginTimeout(int seconds) { _loginTimeout = seconds; }
    void setHandler(Handler handler);
    /// Replies for the next commands, in order, before the handler is asked again.
    void script(Reply reply);

    /// Listens for console connections on the endpoint (port 0: the system's choice) and
    /// returns the endpoint it listens on. Fails when it is started already.
    CEndpoint start(const CEndpoint& listenOn);
    /// The wildcard address with the configured port.
    CEndpoint start();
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
    // What the connections did.
    std::vector<std::string> commands() const;
    std::vector<std::string> users() const;
    int acceptedLogins() const { return _acceptedLogins; }
    int refusedLogins() const { return _refusedLogins; }

private:
    struct Session;

    /// Starts the thread that waits for connections and queries, or makes it look again.
    void _wakeThread();
    void _run();
    void _acceptOne();
    void _answerQuery();
    void _serve(Session& session);
    bool _login(Session& session, std::string& user);
    Reply _replyFor(const std::string& user, const std::string& command);
    static std::string _replyText(const Reply& reply);
    void _reap(bool all);

    std::string _password = " ";
    bool _encrypted = true;
    bool _longPasswords = true;
    std::string _greeting = "Remote console ready.";
    int _loginTimeout = 60;
    uint16_t _configuredPort = 0;

    mutable std::mutex _mutex;
    Handler _handler;
    std::deque<Reply> _script;
    std::vector<std::string> _commands;
    std::vector<std::string> _users;
    std::atomic<int> _acceptedLogins{0};
    std::atomic<int> _refusedLogins{0};

    int _listenHandle = -1;
    int _queryHandle = -1;
    int _wake[2] = {-1, -1};
    uint16_t _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
    std::list<std::unique_ptr<Session>> _sessions;
};

} // namespace qel::host
