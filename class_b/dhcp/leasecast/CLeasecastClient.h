// class_b/dhcp/leasecast/CLeasecastClient.h
#pragma once
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <deque>
#include <string>

namespace qel {

class CMasterController;

/// The console client of one replication peer: connects with the peer's console credentials,
/// sends one command at a time and turns the peer's answer into the last reply or into
/// CLeasecastOutdated (stale record), CLeasecastClientServerError (refused) or
/// CLeasecastClientConnectFail (unreachable or disconnected). One thread.
class CLeasecastClient : public qel::CRConsoleClient {
public:
    static constexpr int kTimeout = 60;
    /// At most this many posted commands wait for their replies, and beyond the first of
    /// them at most this many bytes.
    static constexpr size_t kWindow = 64;
    static constexpr size_t kWindowBytes = 256 * 1024;

    CLeasecastClient(CMasterController* controller, const std::string& target, bool enabled);
    ~CLeasecastClient() override;

    /// Connects to the stored target whatever the text.
    bool connect(std::string ignored) override;
    void onGreeting(const std::string& text) override;
    bool password(std::string& out) override;
    bool userName(std::string& out) override;
    void onData(const char* bytes, int32_t count) override;
    void onRecord(const std::string& record) override;
    bool allowReconnect() override;

    /// 0; throws CLeasecastClientConnectFail when the peer cannot be reached.
    int connect();
    /// 0 when unchanged; else closes, stores the target and connects.
    int setTarget(const std::string& target);
    /// The peer's last reply when it accepted the command.
    qel::CStringMap commandResponse(const std::string& command);
    /// Sends the command without waiting for its reply (see CRConsoleClient::postCommand);
    /// the caller takes a response first while kWindow are unanswered. A failed send throws
    /// CLeasecastClientConnectFail.
    void postCommand(const std::string& command);
    /// The response to the oldest posted command, as commandResponse gives or throws it.
    qel::CStringMap takeResponse();

    void setUserName(const std::string& name) { _userName = name; }
    /// Never logged.
    void setPassword(const std::string& password) { _password = password; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    const std::string& target() const { return _target; }

private:
    /// The peer's last reply for an answer of sendCommand or takeReply, else its exception.
    qel::CStringMap _answer(int answer, const std::string& command);

    std::string _userName;
    std::string _password;
    std::string _target;
    bool _enabled;
    qel::CStringMap _lastReply;
    /// The posted commands still unanswered, oldest first, for the failures to name.
    std::deque<std::string> _posted;
};

} // namespace qel
