// class_b/dhcp/pulsewire/CPulsewireTask.cpp
#include "class_b/dhcp/pulsewire/CPulsewireTask.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CIReplicationNotifier.h"
#include "class_a/extended/CISystemBus.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CIReplicatePeerSource.h"
#include "class_b/dhcp/dhcp_database/CPeerIndexEvent.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContextView.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"
#include "class_b/dhcp/dhcp_database/CPrstReplicatePeer.h"
#include "class_b/dhcp/dhcp_database/CPrstSyncDeserializer.h"
#include "class_b/dhcp/pulsewire/CCmdHBReplicationPeer.h"
#include "class_b/dhcp/pulsewire/CPulsewireSubscriber.h"
#include "class_b/dhcp/pulsewire/CSystemEvent.h"

#include <ace/Time_Value.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace qel {

namespace {

constexpr size_t kAnswerBuffer = 2048;
constexpr int kStartFailure = 10;
// The database schema the peers are read with.
constexpr int32_t kSchemaVersion = 30;

CSystemMode modeOf(CSystemMode::Mode mode) {
    return CSystemMode(static_cast<int32_t>(mode));
}

} // namespace

CPulsewireTask::CPulsewireTask(CIDHCPContext* context, CIReplicationNotifier* notifier,
                               std::shared_ptr<CIReplicatePeerSource> peers)
    : CCommandQueueTask<CSTReactor>(context->masterController(), context->name() + "-heartbeat", 1),
      _context(context->clone()), _family(_context->protocolFamily()),
      _peerSource(std::move(peers)), _defaultPort(_family == 6 ? 547 : 67) {
    _subscriber = std::make_unique<CPulsewireSubscriber>(
        masterController(), static_cast<CICommandQueueTask*>(this), this, notifier, _family);
}

CPulsewireTask::~CPulsewireTask() {
    // The thread must be gone before what its handlers use.
    this->_stopThreads(false);
    if (_context && !_contextClosed) {
        try {
            _context->close();
        } catch (...) {
            _reportToFacade();
        }
    }
    if (_socketOpen)
        _socket.close();
}

std::string CPulsewireTask::queryText(const CProtocolFamily& family) {
    return "query_state_" + family.text();
}

// --- start-up and shut-down, on the task's thread -------------------------------------------

int CPulsewireTask::_init() {
    try {
        std::lock_guard<std::mutex> guard(_lock);
        _start();
        return 0;
    } catch (const CException&) {
        _reportToFacade();
    }
    reactor()->cancel_timer(this, 1);
    if (_socketOpen) {
        reactor()->remove_handler(_socket.get_handle(), ACE_Event_Handler::READ_MASK |
                                                            ACE_Event_Handler::EXCEPT_MASK |
                                                            ACE_Event_Handler::DONT_CALL);
        _socket.close();
        _socketOpen = false;
    }
    _closeSession();
    return kStartFailure;
}

void CPulsewireTask::_start() {
    CEndpoint any(CIPAddress(static_cast<int32_t>(_family.value())), 0);
    if (_family == 6)
        _socket.ipv6_only(true);
    // The published error catalogue gives this method text.
    if (_socket.open(any, 0, false) != 0)
        QEL_THROW_SYSTEM(CException, "CPulsewireTask::_init",
                         CMessage("Cannot create a datagram socket for heartbeat monitoring."),
                         errno);
    _socketOpen = true;
    if (reactor()->register_handler(_socket.get_handle(), this,
                                    ACE_Event_Handler::READ_MASK | ACE_Event_Handler::EXCEPT_MASK) <
        0)
        // The published error catalogue gives this method text.
        QEL_THROW_SYSTEM(CException, "CPulsewireTask::_init",
                         CMessage("Cannot create a datagram socket for heartbeat monitoring."),
                         errno);
    CISystemBusFactory* provider = _context->busProvider();
    if (provider != nullptr)
        _bus = provider->bus();
    if (!_peerSource)
        _openSession();
    _readConfig();
    _refreshTargets(modeOf(CSystemMode::init));
    _sendQueries();
    _scheduleTick();
    if (_bus.get() != nullptr) {
        _bus->subscribe(_subscriber.get(), "");
        _bus->addEventClass(CAppEvent::eventConfig());
        _bus->addEventClass(CSystemEvent::eventClassName());
        _bus->addEventClass("replicate_peer");
    }
}

int CPulsewireTask::_body() {
    _log(CException::Debug, CMessage("The pulsewire manager is running."));
    CCommandQueueTask<CSTReactor>::_body();
    reactor()->cancel_timer(this, 1);
    reactor()->remove_handler(_socket.get_handle(), ACE_Event_Handler::READ_MASK |
                                                        ACE_Event_Handler::EXCEPT_MASK |
                                                        ACE_Event_Handler::DONT_CALL);
    if (_bus.get() != nullptr) {
        try {
            _bus->unsubscribe();
        } catch (const CException&) {
            _reportToFacade();
        }
    }
    _closeSession();
    _log(CException::Debug, CMessage("The pulsewire manager has exited."));
    try {
        _contextClosed = true;
        _context->close();
    } catch (const CException&) {
        _reportToFacade();
    }
    std::lock_guard<std::mutex> guard(_lock);
    _socket.close();
    _socketOpen = false;
    return 0;
}

// --- public operations ------------------------------------------------------------------------

void CPulsewireTask::readConfig() {
    std::lock_guard<std::mutex> guard(_lock);
    _readConfig();
}

void CPulsewireTask::refreshTargets(const CSystemMode& mode) {
    std::lock_guard<std::mutex> guard(_lock);
    _refreshTargets(mode);
}

void CPulsewireTask::setMode(const CSystemMode& mode) {
    std::lock_guard<std::mutex> guard(_lock);
    _setMode(mode);
}

void CPulsewireTask::changeMode(const CSystemMode& mode) {
    std::lock_guard<std::mutex> guard(_lock);
    _changeMode(mode);
}

void CPulsewireTask::notifyReplicationPeer(CGeneralPtr<CAppEvent> event) {
    sendCommand(CommandPtr(new CCmdHBReplicationPeer(event, this)));
}

int CPulsewireTask::handle_input(ACE_HANDLE) {
    std::lock_guard<std::mutex> guard(_lock);
    _receive();
    return 0;
}

int CPulsewireTask::handle_timeout(const ACE_Time_Value&, const void*) {
    std::lock_guard<std::mutex> guard(_lock);
    _tick();
    return 0;
}

CSystemMode CPulsewireTask::mode() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _mode;
}

int32_t CPulsewireTask::interval() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _interval;
}

int32_t CPulsewireTask::maxTimeout() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _maxTimeout;
}

int32_t CPulsewireTask::tickCount() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _ticks;
}

std::vector<CHeartbeatPeer> CPulsewireTask::targets() const {
    std::lock_guard<std::mutex> guard(_lock);
    std::vector<CHeartbeatPeer> out;
    for (const auto& entry : _peers)
        out.push_back(entry.second);
    return out;
}

CEndpoint CPulsewireTask::localEndpoint() const {
    std::lock_guard<std::mutex> guard(_lock);
    CEndpoint local;
    if (_socketOpen)
        _socket.get_local_addr(local);
    return local;
}

// --- helpers; the lock is held --------------------------------------------------------------

void CPulsewireTask::_readConfig() {
    CMasterController* controller = masterController();
    using Names = CDHCPConfigNames;
    const std::string intervalKey = Names::familyKey(_family, Names::keyHeartbeatInterval());
    const int32_t interval = controller->config()->getLongOr(intervalKey, _interval);
    // No tick would follow a negative delay, and none other than ticks a zero one.
    // The published error catalogue gives this method text.
    if (interval < 1)
        QEL_THROW(CException, "CPulsewireTask::readConfig",
                  CMessage("Cannot read the heartbeat configuration."),
                  CMessage("The value %1 of '%2' is not a number of seconds above 0.")
                      << interval << intervalKey);
    _interval = interval;
    _maxTimeout = controller->config()->getLongOr(
        Names::familyKey(_family, Names::keyHeartbeatMaxTimeout()), _maxTimeout);
}

void CPulsewireTask::_refreshTargets(const CSystemMode& mode) {
    // A listing that fails keeps the targets: an empty table would make this server service.
    const std::vector<CReplicatePeerInfo> peers = _listPeers();
    _peers.clear();
    for (const auto& peer : peers) {
        // A peer watched in the other family only would service this one beside us.
        if (_addTargets(peer.hbMonitor(), peer.target(), peer.oid()) == 0 &&
            peer.hbMonitor().find_first_not_of(", \t") != std::string::npos)
            _log(CException::Error,
                 CMessage("Replication peer '%1' has no heartbeat endpoint for DHCPv%2: both "
                          "servers may service DHCPv%2.")
                     << peer.target() << static_cast<int>(_family.value()));
    }
    if (!_peers.empty()) {
        _changeMode(mode);
    } else {
        _changeMode(modeOf(CSystemMode::servicing));
        _log(CException::Debug, CMessage("The pulsewire manager is not monitoring any targets."));
    }
    _sendQueries();
}

std::vector<CReplicatePeerInfo> CPulsewireTask::_listPeers() {
    std::vector<CReplicatePeerInfo> peers;
    if (_peerSource)
        return _peerSource->replicatePeers();
    if (_session == nullptr)
        return peers;
    CPrstDBProxy* proxy = (*_session)[CPrstReplicatePeer::peersTable()];
    proxy->beforeTableWork(0, false);
    try {
        CPrstSyncDeserializer reader(masterController(), _session);
        for (const CSyncTarget& target : reader.load())
            peers.push_back(target);
    } catch (...) {
        proxy->afterTableFailure();
        throw;
    }
    proxy->afterTableWork();
    return peers;
}

void CPulsewireTask::_openSession() {
    _prstContext = std::make_unique<CPrstDHCPContextView>(_context.get());
    _initializer = std::make_unique<CPrstDHCPInitializer>();
    _session = _initializer->init(&_prstContext->prstContext(), 2, 1, kSchemaVersion, true,
                                  {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup",
                                   CPrstReplicatePeer::prstClassName()});
}

void CPulsewireTask::_closeSession() {
    _session = nullptr;
    if (!_initializer)
        return;
    try {
        _initializer->close();
    } catch (const CException&) {
        _reportToFacade();
    }
    _initializer.reset();
}

int CPulsewireTask::_addTargets(const std::string& hbMonitor, const std::string& target,
                                int32_t oid) {
    int added = 0;
    std::string rest = hbMonitor;
    std::string item;
    while (qel_text::token(rest, ',', item)) {
        qel_text::trimLeftAny(item, " \t");
        qel_text::trimRightAny(item, " \t");
        if (item.empty())
            continue;
        try {
            CEndpoint endpoint(item);
            if (endpoint.port() == 0)
                endpoint.port(_defaultPort);
            if (CProtocolFamily::proto(endpoint.protocol_family()) != _family)
                continue;
            ++added;
            _log(CException::Audit, CMessage("The pulsewire manager is monitoring server '%1'.")
                                        << target);
            const CIPAddress address = endpoint.ip_address();
            _peers.erase(address);
            _peers.emplace(address, CHeartbeatPeer(endpoint, _interval, oid));
        } catch (const CException&) {
            _reportToFacade();
        }
    }
    return added;
}

void CPulsewireTask::_setMode(const CSystemMode& mode) {
    const bool changed = mode != _mode;
    if (changed)
        _log(CException::Audit,
             CMessage("The pulsewire manager is switching from mode '%1' to mode '%2'.")
                 << _mode.text() << mode.text());
    _mode = mode;
    const std::string answer = "mode=" + mode.text() + "\nindex=" + std::to_string(_serverIndex());
    masterController()->registerQueryResponse(queryText(_family), answer);
    if (changed)
        _logClashes();
}

void CPulsewireTask::_changeMode(const CSystemMode& mode) {
    _setMode(mode);
    _publish(CGeneralPtr<CAppEvent>(new CSystemEvent(_serverIndex(), mode, true)));
}

void CPulsewireTask::_logClashes() {
    const int32_t own = _serverIndex();
    for (const auto& entry : _peers)
        if (entry.second.index() == own)
            _log(CException::Error,
                 CMessage("The pulsewire manager detected duplicate index %1 between this "
                          "server and %2.")
                     << own << entry.second.endpoint().string());
}

void CPulsewireTask::_sendQueries() {
    if (!_socketOpen)
        return;
    const std::string query = queryText(_family);
    for (auto& entry : _peers) {
        CHeartbeatPeer& peer = entry.second;
        const ssize_t sent = _socket.send_blocked(query.data(), query.size(), peer.endpoint());
        if (sent < 0) {
            _log(CException::Error, CMessage("The pulsewire manager failed to send a query."),
                 errno);
        } else {
            peer.setQueryOutstanding(true);
            _log(CException::Debug, CMessage("The pulsewire manager sent a query to %1.")
                                        << peer.endpoint().string());
        }
    }
}

bool CPulsewireTask::_receive() {
    char buffer[kAnswerBuffer];
    std::memset(buffer, 0, sizeof(buffer));
    CEndpoint sender;
    // With MSG_TRUNC the result is the datagram's whole length, even where it did not fit. A
    // tick may have read what the reactor saw waiting, so nothing waits for a datagram.
    const ssize_t received =
        _socket.recv(buffer, sizeof(buffer) - 1, sender, MSG_TRUNC | MSG_DONTWAIT);
    if (received < 0) {
        const int error = errno;
        if (error != EAGAIN && error != EWOULDBLOCK && _mayLogIgnored())
            _log(CException::Debug,
                 CMessage("The pulsewire manager encountered an error while receiving data."),
                 error);
        return false;
    }
    // Only the endpoint that was queried answers: same address and same port.
    auto found = _peers.find(sender.ip_address());
    if (found == _peers.end() || found->second.endpoint() != sender) {
        if (_mayLogIgnored())
            _log(CException::Debug,
                 CMessage("The pulsewire manager received a datagram from unknown host %1.")
                     << sender.string());
        return true;
    }
    CHeartbeatPeer& peer = found->second;
    // A cut answer is no answer: what is left of it could read as another mode or index.
    if (received > static_cast<ssize_t>(sizeof(buffer) - 1)) {
        if (_mayLogIgnored())
            _log(
                CException::Debug,
                CMessage("The pulsewire manager received an oversize response of %1 bytes from %2.")
                    << static_cast<int>(received) << sender.string());
        return true;
    }
    if (!peer.queryOutstanding()) {
        if (_mayLogIgnored())
            _log(CException::Debug,
                 CMessage("The pulsewire manager received a response from %1 without a query.")
                     << sender.string());
        return true;
    }
    try {
        // Read the whole answer before anything of the target changes.
        CStringMap answer;
        answer.assign(std::string(buffer, static_cast<size_t>(received)));
        CSystemMode mode;
        mode = answer.getOr("mode", "unknown");
        const int32_t index = answer.getLongOr("index", -1);
        if (index < 0) {
            if (_mayLogIgnored())
                _log(CException::Debug,
                     CMessage("The pulsewire manager received a response from %1 with the invalid "
                              "index %2.")
                         << sender.string() << index);
            return true;
        }
        peer.setQueryOutstanding(false);
        peer.setMode(mode);
        if (index != peer.index())
            _publish(CGeneralPtr<CAppEvent>(new CPeerIndexEvent(_serverIndex(), peer.sourceObject(),
                                                                sender.ip_address(), index)));
        peer.setIndex(index);
        if (index == _serverIndex())
            _log(CException::Error,
                 CMessage("The pulsewire manager detected duplicate index %1 between this "
                          "server and %2.")
                     << index << peer.endpoint().string());
        _log(CException::Debug,
             CMessage("The pulsewire manager received a response from %1: mode = %2, index = %3.")
                 << sender.string() << mode.text() << index);
    } catch (const CException&) {
        if (_mayLogIgnored())
            _reportToFacade();
    }
    return true;
}

bool CPulsewireTask::_mayLogIgnored() {
    if (_ignoredLogged < kIgnoredLogsPerTick) {
        ++_ignoredLogged;
        return true;
    }
    ++_ignoredUnlogged;
    return false;
}

void CPulsewireTask::_receiveWaiting() {
    if (!_socketOpen)
        return;
    for (int32_t read = 0; read < kWaitingAnswersPerTick; ++read)
        if (!_receive())
            return;
}

void CPulsewireTask::_tick() {
    ++_ticks;
    // The reactor runs a due timer before it reads the socket: after this thread was held up,
    // answers that came in time may still be waiting, and a target must not be judged without them.
    _receiveWaiting();
    if (_ignoredUnlogged > 0)
        _log(CException::Debug,
             CMessage("The pulsewire manager ignored %1 more datagrams without logging them.")
                 << _ignoredUnlogged);
    _ignoredLogged = 0;
    _ignoredUnlogged = 0;
    try {
        const CTimeT now = CTimeT::now();
        int32_t alive = 0;
        int32_t servicing = 0;
        for (auto& entry : _peers) {
            CHeartbeatPeer& peer = entry.second;
            const bool isAlive = peer.isAlive(now);
            if (!isAlive)
                peer.setMode(modeOf(CSystemMode::unknown));
            else
                ++alive;
            if (peer.mode().value() == CSystemMode::servicing)
                ++servicing;
            CMessage message(isAlive ? "Remote peer %1 in mode '%2' with index %3 is online."
                                     : "Remote peer %1 in mode '%2' with index %3 is offline.");
            message << peer.endpoint().string() << peer.mode().text() << peer.index();
            _log(CException::Debug, message);
        }
        _decide(alive, servicing);
    } catch (const CException&) {
        _reportToFacade();
    }
    _scheduleTick();
    _sendQueries();
}

void CPulsewireTask::_decide(int32_t alive, int32_t servicing) {
    switch (_mode.value()) {
    case CSystemMode::init:
        if (alive == 0)
            _changeMode(modeOf(CSystemMode::servicing));
        else if (servicing > 0)
            _changeMode(modeOf(CSystemMode::standby));
        else if (_ticks <= _maxTimeout)
            return;
        else if (_preferred())
            _changeMode(modeOf(CSystemMode::servicing));
        return;
    case CSystemMode::servicing:
        if (servicing == 0 || _preferred())
            return;
        _changeMode(modeOf(CSystemMode::standby));
        return;
    case CSystemMode::standby:
        if (servicing > 0)
            return;
        if (_preferred())
            _changeMode(modeOf(CSystemMode::servicing));
        return;
    case CSystemMode::unknown:
        _log(CException::Error, CMessage("Invalid system mode."));
        return;
    default:
        return;
    }
}

bool CPulsewireTask::_preferred() const {
    const int32_t own = _serverIndex();
    for (const auto& entry : _peers) {
        const uint8_t mode = entry.second.mode().value();
        if (mode != CSystemMode::standby && mode != CSystemMode::init &&
            mode != CSystemMode::servicing)
            continue;
        if (own >= entry.second.index())
            return false;
    }
    return true;
}

void CPulsewireTask::_scheduleTick() {
    if (reactor()->schedule_timer(this, nullptr, ACE_Time_Value(_interval)) < 0)
        _log(CException::Error, CMessage("Failed to schedule a heartbeat timer."), errno);
}

void CPulsewireTask::_publish(CGeneralPtr<CAppEvent> event) {
    if (_bus.get() != nullptr)
        _bus->publish(event, 1);
}

void CPulsewireTask::_log(int level, const CMessage& message, int code) const {
    CControllerReport::log(masterController(), level, message, code);
}

void CPulsewireTask::_reportToFacade() const {
    // Only CExceptions reach this point.
    CControllerReport::reportCaught(masterController());
}

int32_t CPulsewireTask::_serverIndex() const {
    return masterController()->serverIndex();
}

} // namespace qel
