// class_b/dhcp/leasecast/CLeasecastClient.h
#pragma once
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <string>

class CMasterController;

/// The console client of one replication peer: connects with the peer's console credentials,
/// sends one command at a time and turns the peer's answer into the last reply or into
/// CLeasecastOutdated (stale record), CLeasecastClientServerError (refused) or
/// CLeasecastClientConnectFail (unreachable or disconnected). One thread.
class CLeasecastClient : public qel::CRConsoleClient {
public:
    static constexpr int kTimeout = 60;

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

    void setUserName(const std::string& name) { _userName = name; }
    /// Never logged.
    void setPassword(const std::string& password) { _password = password; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    const std::string& target() const { return _target; }

private:
    CMasterController* _controller;
    std::string _userName;
    std::string _password;
    std::string _target;
    bool _enabled;
    qel::CStringMap _lastReply;
};
