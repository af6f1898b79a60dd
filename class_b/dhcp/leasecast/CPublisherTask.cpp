// class_b/dhcp/leasecast/CPublisherTask.cpp
#include "class_b/dhcp/leasecast/CPublisherTask.h"

#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStat.h"
#include "class_b/dhcp/leasecast/CLeasecastClientConnectFail.h"
#include "class_b/dhcp/leasecast/CLeasecastClientServerError.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"

#include <ace/Time_Value.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

namespace qel {

namespace {
constexpr int kStartFailure = 10;
constexpr intptr_t kConnectTimer = 1;
constexpr intptr_t kDispatchTimer = 2;

// A file by its device and inode; none when it is not there.
std::pair<dev_t, ino_t> fileIdentity(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return {0, 0};
    return {status.st_dev, status.st_ino};
}
} // namespace

CPublisherTask::CPublisherTask(const std::string& target, const std::string& folder,
                               const std::string& user, const std::string& password, bool enabled,
                               CMasterController* controller)
    : qel::CCommandQueueTask<qel::CSTReactor>(controller, "sync-publisher", 1),
      _state(std::make_unique<CPublisherTLS>(controller, target, folder, user, password, enabled)) {
}

CPublisherTask::~CPublisherTask() {
    this->_stopThreads(false);
}

void CPublisherTask::_log(int level, const CMessage& message) {
    CLeasecastLog::log(masterController(), level, message);
}

int CPublisherTask::stop() {
    _state->cancel();
    return qel::CCommandQueueTask<qel::CSTReactor>::stop();
}

void CPublisherTask::_reportUnlessCancelled() {
    if (!_state->isCancelled())
        CLeasecastLog::reportCaught(masterController());
}

int CPublisherTask::_init() {
    try {
        _state->open();
        if (_state->isEnabled()) {
            _scheduleConnect(std::chrono::milliseconds(0));
        } else {
            _log(CException::Audit,
                 CMessage("The leasecast publisher for server %1 is disabled and will not start.")
                     << serverName());
            _scheduleDispatch(0);
        }
        return 0;
    } catch (const CException&) {
        CLeasecastLog::reportCaught(masterController());
    }
    return kStartFailure;
}

int CPublisherTask::_body() {
    _log(CException::Debug, CMessage("The leasecast publisher for server %1 is running.")
                                << serverName());
    qel::CCommandQueueTask<qel::CSTReactor>::_body();
    reactor()->cancel_timer(this, 1);
    _state->close();
    _state->disconnect();
    _log(CException::Debug, CMessage("The leasecast publisher for server %1 exited.")
                                << serverName());
    return 0;
}

int CPublisherTask::handle_timeout(const ACE_Time_Value&, const void* argument) {
    const auto which = reinterpret_cast<intptr_t>(argument);
    if (which == kConnectTimer)
        _reconnect();
    else if (which == kDispatchTimer)
        _dispatch();
    return 0;
}

void CPublisherTask::_scheduleConnect(std::chrono::milliseconds delay) {
    ACE_Time_Value wait;
    wait.msec(static_cast<long>(std::max<int64_t>(delay.count(), 0)));
    if (reactor()->schedule_timer(this, reinterpret_cast<const void*>(kConnectTimer), wait) < 0)
        QEL_THROW(CException, "CPublisherTask::_scheduleConnect",
                  CMessage("Failed to schedule a timer command."),
                  CMessage("The publisher's reactor refused the connect timer."));
}

void CPublisherTask::_scheduleDispatch(int32_t delay) {
    if (reactor()->schedule_timer(this, reinterpret_cast<const void*>(kDispatchTimer),
                                  ACE_Time_Value(delay)) < 0)
        QEL_THROW(CException, "CPublisherTask::_scheduleDispatch",
                  CMessage("Failed to schedule a timer command."),
                  CMessage("The publisher's reactor refused the dispatch timer."));
}

void CPublisherTask::_reconnect() {
    const auto began = std::chrono::steady_clock::now();
    const int32_t retry = _retry;
    // A peer that is not there (stopped, restarting, not started yet) is a warning once, when
    // it goes, and an info line when it is back; a refused login or another failure is an error
    // at each attempt.
    int32_t severity = CException::Error;
    try {
        // The query waits the whole back-off, sent again each second meanwhile.
        _state->connect(retry);
        _retry = kFirstRetry;
        if (_state->peerIndex() >= 0)
            _peerIndex.store(_state->peerIndex());
        if (_peerAway) {
            _peerAway = false;
            _log(CException::Info, CMessage("Replication peer %1 is back.") << serverName());
        }
        _log(CException::Audit, CMessage("Synchronization initiated with server '%1'.")
                                    << serverName());
        _scheduleDispatch(0);
        return;
    } catch (CException& e) {
        try {
            _state->disconnect();
        } catch (...) {
        }
        if (CRConsoleClient::isServerAway(e)) {
            severity = _peerAway ? CException::Debug : CException::Warning;
            _peerAway = true;
        }
        e.setSeverity(severity);
        _reportUnlessCancelled();
    }
    if (_state->isCancelled())
        return;
    try {
        QEL_THROW_SEV(CException, severity, "CPublisherTask::_reconnect",
                      CMessage("Failed to initiate synchronization with server '%1'.")
                          << serverName(),
                      CMessage("Cannot connect to server."));
    } catch (const CException&) {
        _reportUnlessCancelled();
    }
    _retry = std::min(retry * 2, kLastRetry);
    // The next attempt starts the back-off after this one began.
    const auto next = began + std::chrono::seconds(retry) - std::chrono::steady_clock::now();
    try {
        _scheduleConnect(std::chrono::duration_cast<std::chrono::milliseconds>(next));
    } catch (const CException&) {
        _reportUnlessCancelled();
    }
}

void CPublisherTask::_dispatch() {
    int32_t next = _state->interval();
    bool reconnect = false;
    std::string sending;
    try {
        if (!_state->isEnabled()) {
            _scheduleDispatch(next);
            return;
        }
        auto& pending = _state->pending();
        if (pending.empty())
            _scanFiles();
        if (!pending.empty()) {
            const qel::CDirEnt entry = pending.front();
            if (CStat::isFile(entry.path())) {
                sending = entry.path();
                const auto sent = fileIdentity(entry.path());
                _state->processor().execute(_state->currentFolder(), entry.name());
                _brokeLink.clear();
                _held.clear();
                // Only a file whose end the peer acknowledged is deleted. A failed copy drops
                // its files, and the copy that starts again may reuse the name: such a file is
                // not the one sent.
                pending.pop_front();
                if (fileIdentity(entry.path()) == sent)
                    CStat::rm(entry.path());
                _log(CException::Debug,
                     CMessage("The leasecast publisher for server %1 has processed file '%2'.")
                         << serverName() << entry.name());
            } else {
                pending.pop_front();
                _log(CException::Warning, CMessage("The leasecast publisher file '%1' disappeared.")
                                              << entry.path());
            }
            next = 0;
        }
    } catch (CLeasecastClientServerError& e) {
        if (e.text().find(CSyncConstants::conflictRefusal()) != std::string::npos) {
            // Another session there changed the same object meanwhile: sent again, the records
            // find it.
            _log(CException::Info,
                 CMessage("Server %1 refused line %2 of file '%3': another session there changed "
                          "the same object at the same time; the file is sent again in %4 "
                          "seconds.")
                     << serverName() << e.lineNumber() << sending << static_cast<uint32_t>(next));
        } else if (e.text().find(CSyncConstants::busyRefusal()) != std::string::npos) {
            // An earlier attempt of this file is still applied there: not a fault of the file.
            _log(CException::Info,
                 CMessage("Server %1 still applies an earlier attempt of file '%2'; it is sent "
                          "again in %3 seconds.")
                     << serverName() << sending << static_cast<uint32_t>(next));
        } else {
            const std::string held =
                sending + "\n" + std::to_string(e.lineNumber()) + "\n" + e.text();
            const auto now = std::chrono::steady_clock::now();
            if (held != _held || now - _heldLogged >= std::chrono::minutes(1)) {
                _held = held;
                _heldLogged = now;
                CLeasecastLog::reportCaught(masterController());
                _log(CException::Error,
                     CMessage("Semantic error on server %1 at line number %2 in file '%3'. Manual "
                              "intervention is required before synchronization can continue.")
                         << serverName() << e.lineNumber() << e.fileName());
                _log(CException::Error,
                     CMessage("Replication to server %1 waits at the record on line %2 of '%3', "
                              "which it refused for the reason above: mend that on server %1, "
                              "or stop this host and take the record out of the file. The file "
                              "is sent again every %4 seconds.")
                         << serverName() << e.lineNumber() << sending
                         << static_cast<uint32_t>(_state->interval()));
            }
        }
    } catch (const CLeasecastClientConnectFail&) {
        // A peer that stops or restarts ends the link: not a fault of this host nor the file.
        if (!_state->isCancelled()) {
            _log(CException::Warning,
                 CMessage("Replication peer %1 disconnected; resending from file '%2'.")
                     << serverName() << sending);
            _peerAway = true;
        }
        reconnect = true;
    } catch (const CException&) {
        _reportUnlessCancelled();
    }
    try {
        if (reconnect) {
            _state->disconnect();
            // At once after a lost link; but a file that loses it again right after the
            // reconnection waits the interval, so that it cannot keep both ends busy.
            const bool again = !sending.empty() && sending == _brokeLink;
            _brokeLink = sending;
            _scheduleConnect(std::chrono::seconds(again ? _state->interval() : 0));
        } else {
            _scheduleDispatch(next);
        }
    } catch (const CException&) {
        _reportUnlessCancelled();
    }
}

void CPublisherTask::_scanFiles() {
    auto& pending = _state->pending();
    pending.clear();
    std::string folder = CSyncConstants::resyncFolder(_state->peerFolder());
    if (!CStat::isDirectory(folder))
        folder = _state->peerFolder();
    _state->currentFolder() = folder;
    // The writer makes a new peer's folder right after it starts the publisher, which may be
    // connected and scanning by then: no folder yet, nothing to send yet.
    if (folder == _state->peerFolder() && !CStat::exists(folder))
        return;
    std::list<qel::CDirEnt> found;
    CStat::findFiles(folder, CSyncConstants::closedFilePattern(), found, 0);
    found.sort([](const qel::CDirEnt& a, const qel::CDirEnt& b) { return a.path() < b.path(); });
    pending.splice(pending.end(), found);
}

} // namespace qel
