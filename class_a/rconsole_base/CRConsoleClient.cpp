// class_a/rconsole_base/CRConsoleClient.cpp
#include "class_a/rconsole_base/CRConsoleClient.h"

#include "class_a/rconsole_base/CExNoResponse.h"
#include "class_a/standard/CErrorType.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CSockDgram.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"
#include "platform/SocketError.h"

#include <ace/SOCK_Connector.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <vector>

namespace qel {

namespace {

constexpr size_t kBlock = 8;
constexpr char kQuery[] = "config_port";
constexpr size_t kQueryReplySize = 200;

using qel_text::equalsNoCase;
using qel_text::wipe;

/// The leading decimal digits; anything beyond a port's range reads as 0, which no server
/// announces on purpose.
uint16_t leadingPort(const std::string& text) {
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 65535)
            return 0;
    }
    return static_cast<uint16_t>(value);
}

/// Closes the datagram socket on every way out of the port query, once the client forgot it.
class DgramCloser {
public:
    DgramCloser(CSockDgram& socket, std::function<void()> forget)
        : _socket(socket), _forget(std::move(forget)) {}
    ~DgramCloser() {
        _forget();
        _socket.close();
    }
    DgramCloser(const DgramCloser&) = delete;
    DgramCloser& operator=(const DgramCloser&) = delete;

private:
    CSockDgram& _socket;
    std::function<void()> _forget;
};

} // namespace

CRConsoleClient::CRConsoleClient(std::string serviceName, uint16_t ipv4QueryPort,
                                 uint16_t ipv6QueryPort, int queryTimeout, int commandTimeout)
    : _serviceName(std::move(serviceName)), _queryWait(queryTimeout > 0 ? queryTimeout : 0),
      _commandWait(commandTimeout > 0 ? commandTimeout : 0), _ipv4QueryPort(ipv4QueryPort),
      _ipv6QueryPort(ipv6QueryPort) {}

CRConsoleClient::~CRConsoleClient() {
    _closeSocket();
}

bool CRConsoleClient::connect(std::string server) {
    _serverName = server;
    CEndpoint endpoint(server);
    if (endpoint.port() == 0)
        endpoint.port(endpoint.protocol_family() == AF_INET6 ? _ipv6QueryPort : _ipv4QueryPort);
    _queryPort(endpoint);
    if (endpoint.port() == 0)
        QEL_THROW(CException, "CRConsoleClient::connect",
                  CMessage("Cannot connect to server '%1'.") << server, CMessage("Invalid port."));
    return directConnect(endpoint);
}

bool CRConsoleClient::isServerAway(const CException& e) {
    return dynamic_cast<const CExNoResponse*>(&e) != nullptr ||
           e.method() == "CRConsoleClient::_connectServer" ||
           e.method() == "CRConsoleClient::_authenticate";
}

int CRConsoleClient::close() {
    // Nothing posted on the closed stream can be answered any more.
    _unanswered = 0;
    _receiveBuffer.clear();
    return _closeSocket();
}

int CRConsoleClient::_closeSocket() {
    std::lock_guard<std::mutex> guard(_cancelLock);
    return _socket.close();
}

void CRConsoleClient::cancel() {
    std::lock_guard<std::mutex> guard(_cancelLock);
    _cancelled = true;
    // A shut-down socket ends the wait on it: a read gives the end, a send fails, a connect
    // in progress is dropped. The handles stay the waiting thread's to close.
    if (_queryHandle != ACE_INVALID_HANDLE)
        ::shutdown(_queryHandle, SHUT_RDWR);
    if (_socket.get_handle() != ACE_INVALID_HANDLE)
        ::shutdown(_socket.get_handle(), SHUT_RDWR);
}

void CRConsoleClient::_throwIfCancelled(const char* method) const {
    if (_cancelled)
        QEL_THROW(CException, method, CMessage("Cannot connect to server '%1'.") << _serverName,
                  CMessage("The connection was cancelled."));
}

void CRConsoleClient::_queryPort(CEndpoint& endpoint) {
    CSockDgram socket;
    CEndpoint local;
    local.set_family(endpoint.protocol_family() == AF_INET6 ? 6 : 4);
    if (socket.open(local, IPPROTO_UDP, false) != 0) {
        const int32_t error = platform::lastSocketError();
        QEL_THROW_SYSTEM(CException, "CRConsoleClient::_queryPort",
                         CMessage("Cannot create a datagram socket."), error);
    }
    {
        std::lock_guard<std::mutex> guard(_cancelLock);
        if (!_cancelled)
            _queryHandle = socket.get_handle();
    }
    DgramCloser closer(socket, [this] {
        std::lock_guard<std::mutex> guard(_cancelLock);
        _queryHandle = ACE_INVALID_HANDLE;
    });
    _throwIfCancelled("CRConsoleClient::_queryPort");
    auto noResponse = [this] {
        _throwIfCancelled("CRConsoleClient::_queryPort");
        QEL_THROW(CExNoResponse, "CRConsoleClient::_queryPort", CMessage("Cannot connect."),
                  CMessage("The %1 service is not running on the remote server.") << _serviceName);
    };
    if (socket.send(kQuery, sizeof kQuery - 1, endpoint) != static_cast<ssize_t>(sizeof kQuery - 1))
        noResponse();

    // Only the queried address may answer: a reply from anywhere else would steer the console
    // connection, and with it the password's challenge, to another host.
    const ACE_Time_Value* limit = _queryTimeout();
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::microseconds(limit != nullptr ? limit->sec() * 1000000 + limit->usec() : 0);
    char reply[kQueryReplySize];
    ssize_t received = -1;
    const std::chrono::seconds resend(_queryResend);
    auto sendAgain = std::chrono::steady_clock::now() + resend;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // The wait ends at the deadline or, where the query goes again, at its next send.
        auto until = limit != nullptr ? deadline : now + std::chrono::hours(24);
        if (_queryResend > 0)
            until = std::min(until, sendAgain);
        const bool bounded = limit != nullptr || _queryResend > 0;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - now);
        if (limit != nullptr && now >= deadline)
            noResponse();
        ACE_Time_Value remaining;
        if (bounded)
            remaining.set(static_cast<time_t>(std::max<int64_t>(left.count(), 0) / 1000000),
                          static_cast<suseconds_t>(std::max<int64_t>(left.count(), 0) % 1000000));
        std::memset(reply, 0, sizeof reply);
        CEndpoint sender;
        received = socket.recv(reply, sizeof reply - 1, sender, 0, bounded ? &remaining : nullptr);
        if (_cancelled)
            noResponse();
        if (received < 0 && _queryResend > 0 &&
            platform::lastSocketError() == platform::waitTimeoutError() &&
            (limit == nullptr || std::chrono::steady_clock::now() < deadline)) {
            sendAgain = std::chrono::steady_clock::now() + resend;
            if (socket.send(kQuery, sizeof kQuery - 1, endpoint) !=
                static_cast<ssize_t>(sizeof kQuery - 1))
                noResponse();
            continue;
        }
        if (received < 0)
            noResponse();
        if (sender.ip_address() == endpoint.ip_address())
            break;
    }

    const std::string text(reply, ::strnlen(reply, static_cast<size_t>(received)));
    const size_t comma = text.find(',');
    endpoint.port(leadingPort(text.substr(0, comma)));
    _encrypted = true;
    _serverIndex = -1;
    if (comma != std::string::npos) {
        const size_t next = text.find(',', comma + 1);
        const std::string mode = text.substr(
            comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        if (mode == "clear" && _requireEncryption)
            QEL_THROW(CException, "CRConsoleClient::_queryPort", CMessage("Cannot connect."),
                      CMessage("The console at %1 does not encrypt its sessions.")
                          << endpoint.string());
        if (mode == "clear")
            _encrypted = false;
        for (size_t at = next; at != std::string::npos;) {
            const size_t end = text.find(',', at + 1);
            const std::string field =
                text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            at = end;
            if (field.rfind("index=", 0) != 0)
                continue;
            const std::string digits = field.substr(6);
            int32_t index = -1;
            const auto [last, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (error == std::errc() && last == digits.data() + digits.size() && index >= 0 &&
                !digits.empty() && std::isdigit(static_cast<unsigned char>(digits[0])))
                _serverIndex = index;
        }
    }
}

void CRConsoleClient::_connectServer(const CEndpoint& endpoint) {
    // The stream is opened here, where a cancel can see it, and the connector uses it; a
    // former one is closed first so that it is not left behind.
    {
        std::lock_guard<std::mutex> guard(_cancelLock);
        _socket.close();
        _throwIfCancelled("CRConsoleClient::_connectServer");
        if (_socket.open(SOCK_STREAM, endpoint.get_type(), 0, 0) == -1) {
            const int32_t error = platform::lastSocketError();
            QEL_THROW_SYSTEM(CException, "CRConsoleClient::_connectServer",
                             CMessage("Cannot connect to server %1.") << endpoint.string(), error);
        }
    }
    ACE_SOCK_Connector connector;
    if (connector.connect(_socket, endpoint, _commandTimeout()) == -1 || _cancelled) {
        const int32_t error = platform::lastSocketError();
        _closeSocket();
        _throwIfCancelled("CRConsoleClient::_connectServer");
        QEL_THROW_SYSTEM(CException, "CRConsoleClient::_connectServer",
                         CMessage("Cannot connect to server %1.") << endpoint.string(), error);
    }
}

bool CRConsoleClient::directConnect(const CEndpoint& endpoint) {
    _unanswered = 0;
    _receiveBuffer.clear();
    for (;;) {
        _connectServer(endpoint);
        if (_socket.disable(ACE_NONBLOCK) == -1) {
            const int32_t error = errno;
            QEL_THROW_SYSTEM(CException, "CRConsoleClient::directConnect",
                             CMessage("Cannot set blocking mode on the socket."), error);
        }
        // Each command leaves at once: a posted one must not wait behind the one before it
        // until the peer has acknowledged that.
        const int noDelay = 1;
        ::setsockopt(_socket.get_handle(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        if (!_authenticate()) {
            // The server still waits for the login block; that connection is of no use.
            _closeSocket();
            return false;
        }
        std::string greeting;
        if (_readGreeting(greeting)) {
            onGreeting(greeting);
            _failedLogins = 0;
            return true;
        }
        // The published error catalogue gives this method text.
        if (!_retryLogin)
            QEL_THROW(CException, "CRConsoleClient::connect",
                      CMessage("Failed to login to remote server '%1'.") << endpoint.string(),
                      CMessage("The password is incorrect."));
        ++_failedLogins;
        _closeSocket();
    }
}

bool CRConsoleClient::_authenticate() {
    if (!_encrypted)
        return true;
    std::string secret;
    if (!password(secret)) {
        wipe(secret);
        return false;
    }
    if (secret.empty())
        secret = " ";
    std::string user;
    if (!userName(user)) {
        wipe(secret);
        return false;
    }

    auto cannotCommunicate = [this, &secret](int32_t error) {
        wipe(secret);
        QEL_THROW_SYSTEM(CException, "CRConsoleClient::_authenticate",
                         CMessage("Can't communicate with the server."), error);
    };
    unsigned char block[kLoginBlockSize] = {};
    size_t received = 0;
    while (received < kLoginBlockSize) {
        // A peer that closes sets no error; an older one must not show up in the failure.
        platform::setLastSocketError(0);
        const ssize_t count = _recvRaw(reinterpret_cast<char*>(block) + received,
                                       kLoginBlockSize - received, _queryTimeout());
        if (count <= 0)
            cannotCommunicate(platform::lastSocketError());
        received += static_cast<size_t>(count);
    }

    std::memcpy(block, user.data(), std::min(user.size(), kUserNameLength));
    const bool longPasswords = block[kServerFlagOffset] != 0;
    if (longPasswords)
        block[kClientFlagOffset] = 1;
    if (secret.size() > (longPasswords ? kLongPasswordLength : kShortPasswordLength))
        secret.resize(longPasswords ? kLongPasswordLength : kShortPasswordLength);
    _cipher.init(reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    wipe(secret);
    _cipher.encrypt(block + kChallengeOffset, kLoginBlockSize - kChallengeOffset, CBlowfish::CBC);

    platform::setLastSocketError(0);
    if (_sendRaw(block, kLoginBlockSize) != static_cast<ssize_t>(kLoginBlockSize))
        cannotCommunicate(platform::lastSocketError());
    return true;
}

bool CRConsoleClient::_readGreeting(std::string& greeting) {
    greeting.clear();
    char chunk[kChunkSize];
    for (;;) {
        const ssize_t count = _recv(chunk, sizeof chunk, _commandTimeout());
        if (count <= 0)
            return false;
        greeting.append(chunk, ::strnlen(chunk, static_cast<size_t>(count)));
        if (greeting.size() >= 2 && greeting.compare(greeting.size() - 2, 2, "\n\n") == 0)
            return true;
        if (greeting.size() > kMaxPendingReply)
            QEL_THROW(CException, "CRConsoleClient::_readGreeting",
                      CMessage("Failed to read from a socket."),
                      CMessage("The reply is too long."));
    }
}

void CRConsoleClient::_terminateCommand(std::string& command) {
    while (!command.empty() && command.back() == '\n')
        command.pop_back();
    command += "\n\n";
}

bool CRConsoleClient::_sendTerminated(const std::string& command, int32_t& error) {
    platform::setLastSocketError(0);
    if (_send(command.data(), command.size()) >= static_cast<ssize_t>(command.size()))
        return true;
    error = platform::lastSocketError();
    return false;
}

int CRConsoleClient::sendCommand(std::string command) {
    // Replies still owed to posted commands come first in the stream; they are read and
    // dropped, so that this command gets its own.
    while (_unanswered > 0)
        takeReply();
    _terminateCommand(command);
    // A command the peer did not take within the time-out leaves the connection unusable: it
    // goes the way of a failed read, without waiting for a reply that cannot come.
    int32_t sendError = 0;
    bool sent = _sendTerminated(command, sendError);
    _receiveBuffer.clear();
    for (;;) {
        int result = Success;
        ssize_t count = -1;
        if (sent && _readReply(result, count))
            return result;
        if (allowReconnect()) {
            close();
            if (!connect(_serverName))
                QEL_THROW(CException, "CRConsoleClient::sendCommand",
                          CMessage("Failed to reconnect to remote server."),
                          CMessage("Reconnect cancelled by user request."));
            sent = _sendTerminated(command, sendError);
            continue;
        }
        if (!sent)
            QEL_THROW_SYSTEM(CException, "CRConsoleClient::sendCommand",
                             CMessage("Failed to write to a socket."), sendError);
        if (count == 0)
            return Closed;
        const int32_t error = platform::lastSocketError();
        QEL_THROW_SYSTEM(CException, "CRConsoleClient::sendCommand",
                         CMessage("Failed to read from a socket."), error);
    }
}

void CRConsoleClient::postCommand(std::string command) {
    _terminateCommand(command);
    int32_t error = 0;
    if (!_sendTerminated(command, error)) {
        // Whether the peer got part of it is unknown: the stream is of no further use.
        close();
        QEL_THROW_SYSTEM(CException, "CRConsoleClient::postCommand",
                         CMessage("Failed to write to a socket."), error);
    }
    ++_unanswered;
}

int CRConsoleClient::takeReply() {
    if (_unanswered == 0)
        QEL_THROW(CException, "CRConsoleClient::takeReply",
                  CMessage("Failed to read from a socket."),
                  CMessage("No command waits for its reply."));
    int result = Success;
    ssize_t count = -1;
    bool read = false;
    try {
        read = _readReply(result, count);
    } catch (const CException&) {
        close();
        throw;
    }
    if (read) {
        --_unanswered;
        return result;
    }
    const int32_t error = platform::lastSocketError();
    close();
    if (count == 0)
        return Closed;
    QEL_THROW_SYSTEM(CException, "CRConsoleClient::takeReply",
                     CMessage("Failed to read from a socket."), error);
}

bool CRConsoleClient::_readReply(int& result, ssize_t& count) {
    _message.clear();
    _recordCount = 0;
    result = Success;
    std::string record;
    bool last = false;
    char chunk[kChunkSize];
    for (;;) {
        // The peer fills the last block of each reply with NUL bytes; with replies queued
        // behind it they stand before the next one's first record.
        if (_recordCount == 0) {
            const size_t text = _receiveBuffer.find_first_not_of('\0');
            _receiveBuffer.erase(0, text == std::string::npos ? _receiveBuffer.size() : text);
        }
        while (!last && _nextRecord(record, last)) {
            const int recordResult = _recordResult(record);
            ++_recordCount;
            onRecord(record);
            if (recordResult != Success)
                result = recordResult;
        }
        if (last)
            return true;
        // The published error catalogue gives this method text.
        if (_receiveBuffer.size() > kMaxPendingReply)
            QEL_THROW(CException, "CRConsoleClient::sendCommand",
                      CMessage("Failed to read from a socket."),
                      CMessage("The reply is too long."));
        count = _recv(chunk, sizeof chunk, _commandTimeout());
        if (count <= 0)
            return false;
        onData(chunk, static_cast<int32_t>(count));
        _receiveBuffer.append(chunk, static_cast<size_t>(count));
    }
}

bool CRConsoleClient::_nextRecord(std::string& record, bool& last) {
    size_t at = 0;
    for (;;) {
        at = _receiveBuffer.find('\n', at);
        if (at == std::string::npos || at + 1 >= _receiveBuffer.size())
            return false;
        const char marker = _receiveBuffer[at + 1];
        if (marker == '-' || marker == '\n') {
            record.assign(_receiveBuffer, 0, at + 1);
            last = marker == '\n';
            _receiveBuffer.erase(0, at + 2);
            return true;
        }
        ++at;
    }
}

int CRConsoleClient::_recordResult(const std::string& record) {
    const CStringMap pairs(record, "\n");
    const std::string& code = pairs.get("code");
    if (equalsNoCase(code, "nak")) {
        _message = pairs.get("message");
        return Refused;
    }
    if (equalsNoCase(code, "ack")) {
        _message = pairs.get("message");
        return _message.empty() ? Success : AcknowledgedWithMessage;
    }
    return Success;
}

ssize_t CRConsoleClient::_send(const void* data, size_t length) {
    return _encrypted ? _sendEncrypted(data, length) : _sendRaw(data, length);
}

ssize_t CRConsoleClient::_sendEncrypted(const void* data, size_t length) {
    const size_t padded = std::max(kBlock, (length + kBlock - 1) / kBlock * kBlock);
    std::vector<unsigned char> buffer(padded, 0);
    std::memcpy(buffer.data(), data, length);
    // Each block on its own: the peer deciphers whatever whole blocks it has received.
    _cipher.encryptBlocks(buffer.data(), padded);
    return _sendRaw(buffer.data(), padded);
}

ssize_t CRConsoleClient::_sendRaw(const void* data, size_t length) {
    // With a command time-out every wait for room in the socket is bounded by it.
    const ACE_Time_Value* limit = _commandTimeout();
    const char* bytes = static_cast<const char*>(data);
    size_t sent = 0;
    while (sent < length) {
        const size_t part = std::min<size_t>(length - sent, 0x40000000);
        const int32_t count =
            limit != nullptr ? _socket.send_blocked(bytes + sent, static_cast<int32_t>(part),
                                                    MSG_DONTWAIT, *limit)
                             : _socket.send_blocked(bytes + sent, static_cast<int32_t>(part), 0);
        if (count < 0) {
            // The peer took nothing for the whole time-out.
            if (limit != nullptr && CErrorType::wouldBlock(platform::lastSocketError()))
                platform::setLastSocketError(ETIME);
            return -1;
        }
        if (count == 0)
            return static_cast<ssize_t>(sent);
        sent += static_cast<size_t>(count);
    }
    return static_cast<ssize_t>(sent);
}

ssize_t CRConsoleClient::_recv(char* buffer, size_t size, const ACE_Time_Value* timeout) {
    return _encrypted ? _recvDecrypted(buffer, size, timeout) : _recvRaw(buffer, size, timeout);
}

// Only the bytes a read returns are looked at: the buffer's rest is left as it is.
ssize_t CRConsoleClient::_recvDecrypted(char* buffer, size_t size, const ACE_Time_Value* timeout) {
    const size_t room = size / kBlock * kBlock;
    if (room == 0)
        return -1;
    size_t total = 0;
    do {
        const ssize_t count = _socket.recv(buffer + total, room - total, timeout);
        if (count < 0)
            return -1;
        if (count == 0) {
            // Bytes of a block the peer never finished cannot be deciphered: they go, so that
            // no cipher text passes for reply text.
            std::memset(buffer + total / kBlock * kBlock, 0, total % kBlock);
            total = total / kBlock * kBlock;
            break;
        }
        total += static_cast<size_t>(count);
    } while (total % kBlock != 0);
    if (total > 0)
        _cipher.decryptBlocks(reinterpret_cast<unsigned char*>(buffer), total);
    return static_cast<ssize_t>(total);
}

ssize_t CRConsoleClient::_recvRaw(char* buffer, size_t size, const ACE_Time_Value* timeout) {
    return _socket.recv(buffer, size, timeout);
}

const ACE_Time_Value* CRConsoleClient::_queryTimeout() const {
    return _queryWait == ACE_Time_Value::zero ? nullptr : &_queryWait;
}

void CRConsoleClient::setQueryTimeout(int seconds) {
    _queryWait = ACE_Time_Value(seconds < 0 ? 0 : seconds);
}

void CRConsoleClient::setCommandTimeout(int seconds) {
    _commandWait = ACE_Time_Value(seconds < 0 ? 0 : seconds);
}

const ACE_Time_Value* CRConsoleClient::_commandTimeout() const {
    return _commandWait == ACE_Time_Value::zero ? nullptr : &_commandWait;
}

void CRConsoleClient::onGreeting(const std::string& text) {
    std::cout << text << std::flush;
}

bool CRConsoleClient::password(std::string& out) {
    out.clear();
    return true;
}

bool CRConsoleClient::userName(std::string& out) {
    out.clear();
    return true;
}

void CRConsoleClient::onData(const char* bytes, int32_t count) {
    if (count > 0)
        std::cout.write(bytes, count).flush();
}

void CRConsoleClient::onRecord(const std::string&) {}

bool CRConsoleClient::allowReconnect() {
    return false;
}

} // namespace qel
