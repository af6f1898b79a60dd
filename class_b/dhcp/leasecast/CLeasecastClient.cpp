// class_b/dhcp/leasecast/CLeasecastClient.cpp
#include "class_b/dhcp/leasecast/CLeasecastClient.h"

#include "class_a/prst_generic/CSecretText.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/leasecast/CLeasecastClientConnectFail.h"
#include "class_b/dhcp/leasecast/CLeasecastOutdated.h"

#include <cerrno>

namespace qel {

namespace {

// The command as its failures name it: no password nor stored form of one reaches a log line.
std::string logged(const std::string& command) {
    return qel::CSecretText::masked(command);
}

} // namespace

CLeasecastClient::CLeasecastClient(CMasterController*, const std::string& target, bool enabled)
    : qel::CRConsoleClient("QEL DHCP", 67, 547, kTimeout, kTimeout), _target(target),
      _enabled(enabled) {
    // A peer that starts while the port query waits is found within a second.
    setQueryResend(1);
}

CLeasecastClient::~CLeasecastClient() {
    // The password does not outlive the client in freed memory.
    volatile char* p = _password.empty() ? nullptr : &_password[0];
    for (size_t i = 0; p != nullptr && i < _password.size(); ++i)
        p[i] = 0;
}

bool CLeasecastClient::connect(std::string) {
    connect();
    return true;
}

void CLeasecastClient::onGreeting(const std::string&) {}

bool CLeasecastClient::password(std::string& out) {
    out = _password;
    return true;
}

bool CLeasecastClient::userName(std::string& out) {
    out = _userName;
    return true;
}

void CLeasecastClient::onData(const char*, int32_t) {}

void CLeasecastClient::onRecord(const std::string& record) {
    _lastReply.assign(record);
}

bool CLeasecastClient::allowReconnect() {
    return false;
}

int CLeasecastClient::connect() {
    errno = 0;
    if (qel::CRConsoleClient::connect(_target)) {
        // A console without encryption takes no login: the records would go, unread by any
        // password, to whatever answers there. No peer configuration asks for that.
        if (isEncrypted())
            return 0;
        close();
        QEL_THROW(CLeasecastClientConnectFail, "CLeasecastClient::connect",
                  CMessage("Cannot connect to sync target '%1'.") << _target,
                  CMessage("The peer's console is not encrypted."));
    }
    QEL_THROW_SYSTEM(CLeasecastClientConnectFail, "CLeasecastClient::connect",
                     CMessage("Cannot connect to sync target '%1'.") << _target, errno);
}

int CLeasecastClient::setTarget(const std::string& target) {
    if (target == _target)
        return 0;
    close();
    _target = target;
    return connect();
}

qel::CStringMap CLeasecastClient::commandResponse(const std::string& command) {
    int answer = Closed;
    try {
        answer = sendCommand(command);
    } catch (const CLeasecastClientConnectFail&) {
        throw;
    } catch (const CException&) {
        // A link that fails while sending is a lost connection: the publisher reconnects.
        answer = Closed;
    }
    return _answer(answer, command);
}

void CLeasecastClient::postCommand(const std::string& command) {
    if (unanswered() == 0)
        _posted.clear();
    try {
        CRConsoleClient::postCommand(command);
    } catch (const CException&) {
        _posted.clear();
        QEL_THROW(CLeasecastClientConnectFail, "CLeasecastClient::postCommand",
                  CMessage("Failed to send command '%1' to server %2.")
                      << logged(command) << _target,
                  CMessage("The remote end disconnected."));
    }
    _posted.push_back(command);
}

qel::CStringMap CLeasecastClient::takeResponse() {
    std::string command;
    if (!_posted.empty()) {
        command = std::move(_posted.front());
        _posted.pop_front();
    }
    int answer = Closed;
    try {
        answer = takeReply();
    } catch (const CException&) {
        answer = Closed;
    }
    if (answer == Closed)
        _posted.clear();
    return _answer(answer, command);
}

qel::CStringMap CLeasecastClient::_answer(int answer, const std::string& command) {
    const char* method = "CLeasecast::commandResponse";
    switch (answer) {
    case Success:
        return _lastReply;
    case AcknowledgedWithMessage:
        QEL_THROW_SEV(CLeasecastOutdated, CException::Warning, method,
                      CMessage("Replication peer %1 rejected command '%2'.")
                          << _target << logged(command),
                      CMessage("Replication request contains stale data."));
    case Refused:
        QEL_THROW(CLeasecastClientServerError, method,
                  CMessage("Failed to send command '%1' to server %2.")
                      << logged(command) << _target,
                  CMessage("The remote server responded with error: %1.") << message());
    case Closed:
        QEL_THROW(CLeasecastClientConnectFail, method,
                  CMessage("Failed to send command '%1' to server %2.")
                      << logged(command) << _target,
                  CMessage("The remote end disconnected."));
    default:
        QEL_THROW(CException, method,
                  CMessage("Failed to send command '%1' to server %2.")
                      << logged(command) << _target,
                  CMessage("Unknown response code."));
    }
}

} // namespace qel
