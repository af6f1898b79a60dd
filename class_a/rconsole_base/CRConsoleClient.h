// class_a/rconsole_base/CRConsoleClient.h
#pragma once
#include "class_a/security/CBlowfish.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CSockStream.h"

#include <ace/Time_Value.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace qel {

class CException;

/// Client of another server's remote console: finds the console port with a datagram query,
/// logs in with the server's challenge block keyed by a password, then sends commands ended
/// by an empty line and reads key=value reply records, Blowfish-encrypted in 8-byte blocks
/// unless the server announces the clear mode. A subclass supplies the credentials and
/// consumes greeting, data and records. One thread at a time, but for cancel.
class CRConsoleClient {
public:
    /// Results of sendCommand.
    enum Result : int { Success = 0, AcknowledgedWithMessage = 1, Refused = 2, Closed = 3 };

    static constexpr size_t kLoginBlockSize = 1024;
    static constexpr size_t kUserNameLength = 250;
    static constexpr size_t kClientFlagOffset = 254;
    static constexpr size_t kServerFlagOffset = 255;
    static constexpr size_t kChallengeOffset = 256;
    static constexpr size_t kShortPasswordLength = 7;
    static constexpr size_t kLongPasswordLength = 75;
    static constexpr size_t kChunkSize = 16384;
    /// A greeting, or reply bytes that do not yet form a record, may not grow beyond this.
    static constexpr size_t kMaxPendingReply = 1024 * 1024;

    /// Time-outs in whole seconds; 0 waits without limit.
    CRConsoleClient(std::string serviceName, uint16_t ipv4QueryPort, uint16_t ipv6QueryPort,
                    int queryTimeout, int commandTimeout);
    CRConsoleClient(const CRConsoleClient&) = delete;
    CRConsoleClient& operator=(const CRConsoleClient&) = delete;
    /// Closes the socket.
    virtual ~CRConsoleClient();
    /// The wait for each later command's reply, in whole seconds; 0 waits without limit.
    void setCommandTimeout(int seconds);
    int commandTimeout() const { return static_cast<int>(_commandWait.sec()); }
    /// The wait for the port query's answer, in whole seconds; 0 waits without limit.
    void setQueryTimeout(int seconds);
    /// While the port query waits, it is sent again every this many seconds (0: once), so
    /// that a server that starts during the wait is found within that time.
    void setQueryResend(int seconds) { _queryResend = seconds < 0 ? 0 : seconds; }

    /// Port query to the server text's address (a port in the text is the query port), then
    /// directConnect to the announced console port; false when a login was cancelled.
    virtual bool connect(std::string server);
    /// Whether a failure of connect tells only that the server is not there: no answer to the
    /// port query, the console's port refused, or the connection ended before the login (a
    /// server that stops, restarts or has not started yet).
    static bool isServerAway(const CException& e);
    virtual int close();
    /// TCP connect, login and greeting; with retry login on, a refused login starts again.
    virtual bool directConnect(const CEndpoint& endpoint);
    /// One command and its reply records; a Result. Sends, like reads, wait at most the
    /// command time-out for the peer; a send that fails reconnects when allowed, else throws.
    virtual int sendCommand(std::string command);
    /// Sends a command without waiting for its reply, so that several may be on the way;
    /// takeReply reads their replies in the order of the posts. The caller bounds how many go
    /// unanswered. A send that fails closes the connection and throws.
    void postCommand(std::string command);
    /// The Result of the oldest unanswered posted command, its records handed to onRecord as
    /// sendCommand hands them. A reply that cannot be read closes the connection, so that no
    /// posted command stays unanswered: Closed when the peer ended it, else it throws.
    int takeReply();
    /// Posted commands whose replies are still to take.
    size_t unanswered() const { return _unanswered; }

    virtual void onGreeting(const std::string& text);
    /// Credentials for the login; false cancels it.
    virtual bool password(std::string& out);
    virtual bool userName(std::string& out);
    virtual void onData(const char* bytes, int32_t count);
    virtual void onRecord(const std::string& record);
    /// Whether a failed reply read reconnects and sends the command again.
    virtual bool allowReconnect();

    /// From any thread: a port query, connect, send or read waiting now ends at once, and every
    /// later connect fails with "The connection was cancelled."; the client serves no more.
    void cancel();
    bool isCancelled() const { return _cancelled; }

    void setRetry(bool retry) { _retryLogin = retry; }
    /// With it, a server that announces the clear mode is refused at the port query, before
    /// anything is sent to its console.
    void setRequireEncryption(bool require) { _requireEncryption = require; }
    /// The "message" of the last "ack" or "nak" record.
    std::string message() const { return _message; }
    std::string serverName() const { return _serverName; }
    int loginFailures() const { return _failedLogins; }
    uint64_t recordCount() const { return _recordCount; }
    bool isEncrypted() const { return _encrypted; }
    /// The server's index ("index=N" among the fields after the mode in the port query's
    /// answer) of the last connect; -1 when the answer named none.
    int32_t serverIndex() const { return _serverIndex; }

private:
    int _closeSocket();
    void _throwIfCancelled(const char* method) const;
    void _queryPort(CEndpoint& endpoint);
    void _connectServer(const CEndpoint& endpoint);
    bool _authenticate();
    bool _readGreeting(std::string& greeting);
    static void _terminateCommand(std::string& command);
    /// Cuts the first complete record off the receive buffer; last tells whether the reply
    /// ends with it.
    bool _nextRecord(std::string& record, bool& last);
    /// Reads the records of one reply, what the buffer holds first; false when the peer
    /// closed or a read failed before its end (count: what the read returned).
    bool _readReply(int& result, ssize_t& count);
    bool _sendTerminated(const std::string& command, int32_t& error);
    int _recordResult(const std::string& record);

    ssize_t _send(const void* data, size_t length);
    ssize_t _sendEncrypted(const void* data, size_t length);
    ssize_t _sendRaw(const void* data, size_t length);
    ssize_t _recv(char* buffer, size_t size, const ACE_Time_Value* timeout);
    ssize_t _recvDecrypted(char* buffer, size_t size, const ACE_Time_Value* timeout);
    ssize_t _recvRaw(char* buffer, size_t size, const ACE_Time_Value* timeout);
    const ACE_Time_Value* _queryTimeout() const;
    const ACE_Time_Value* _commandTimeout() const;

    CBlowfish _cipher;
    std::string _serviceName;
    ACE_Time_Value _queryWait;
    int _queryResend = 0;
    ACE_Time_Value _commandWait;
    CSockStream _socket;
    uint16_t _ipv4QueryPort;
    uint16_t _ipv6QueryPort;
    bool _encrypted = true;
    int32_t _serverIndex = -1;
    bool _requireEncryption = false;
    std::string _receiveBuffer;
    std::string _message;
    std::string _serverName;
    bool _retryLogin = false;
    int _failedLogins = 0;
    uint64_t _recordCount = 0;
    size_t _unanswered = 0;
    /// Guards the handles a cancel shuts down against their closing.
    std::mutex _cancelLock;
    std::atomic<bool> _cancelled{false};
    ACE_HANDLE _queryHandle = ACE_INVALID_HANDLE;
};

} // namespace qel
