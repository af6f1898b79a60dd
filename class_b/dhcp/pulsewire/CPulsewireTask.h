// class_b/dhcp/pulsewire/CPulsewireTask.h
#pragma once
#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/extended/CAppEvent.h"
#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/extended/CSystemMode.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CProtocolFamily.h"
#include "class_a/standard/CSockDgram.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"
#include "class_b/dhcp/pulsewire/CHeartbeatPeer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qel {

class CPrstDHCPContextView;
class CIDHCPContext;
class CIReplicatePeerSource;
class CPrstDHCPInitializer;

class CPulsewireSubscriber;
class CIReplicationNotifier;
class CPrstDBSession;

/// The heartbeat of one protocol family ("<context>-heartbeat"): every interval it asks each
/// target named by the replication peers for its mode and index by datagram, marks targets that
/// stopped answering, and switches this server between standby and servicing so that the
/// lowest index among the answering servers serves. It registers this server's own answer with
/// the controller and publishes "system_mode" and "peer_index" events.
///
/// Public operations take the state lock once and call private helpers that assume it is held;
/// the reactor's handlers and the commands run on the task's thread.
class CPulsewireTask : public CCommandQueueTask<CSTReactor> {
public:
    /// Datagrams not taken that are logged between two ticks; a flood logs no more than these
    /// and, at the next tick, how many it left out.
    static constexpr int32_t kIgnoredLogsPerTick = 20;
    /// How many waiting datagrams a tick reads before it judges the targets.
    static constexpr int32_t kWaitingAnswersPerTick = 64;

    /// Clones the context (owned); the notifier may be null. Without a peer source the task reads
    /// the stored replication peers on a database session of its own thread.
    CPulsewireTask(CIDHCPContext* context, CIReplicationNotifier* notifier,
                   std::shared_ptr<CIReplicatePeerSource> peers);
    ~CPulsewireTask() override;

    /// Reads "heartbeat.interval" and "heartbeat.max_timeout" of the family, keeping the current
    /// values for missing keys.
    void readConfig();
    /// Rebuilds the targets from the replication peers, sets the mode (servicing when no target
    /// is left) and queries the targets.
    void refreshTargets(const CSystemMode& mode);
    /// Adopts the mode and registers the answer; publishes nothing.
    void setMode(const CSystemMode& mode);
    /// setMode, then publishes the "system_mode" event.
    void changeMode(const CSystemMode& mode);
    /// Queues a rebuild of the targets on the task's thread.
    void notifyReplicationPeer(CGeneralPtr<CAppEvent> event);

    int handle_input(ACE_HANDLE handle) override;
    int handle_timeout(const ACE_Time_Value& now, const void* argument) override;

    // Snapshots, from any thread.
    CSystemMode mode() const;
    int32_t interval() const;
    int32_t maxTimeout() const;
    int32_t tickCount() const;
    std::vector<CHeartbeatPeer> targets() const;
    /// The socket's bound address (any-address and the port the system chose).
    CEndpoint localEndpoint() const;
    CProtocolFamily family() const { return _family; }
    CPulsewireSubscriber* subscriber() const { return _subscriber.get(); }

    /// "query_state_4" or "query_state_6".
    static std::string queryText(const CProtocolFamily& family);

protected:
    int _init() override;
    int _body() override;

private:
    using PeerTable = std::map<CIPAddress, CHeartbeatPeer>;

    void _start();
    void _openSession();
    void _closeSession();
    std::vector<CReplicatePeerInfo> _listPeers();
    void _readConfig();
    void _refreshTargets(const CSystemMode& mode);
    /// The number of the family's endpoints among the peer's heartbeat endpoints.
    int _addTargets(const std::string& hbMonitor, const std::string& target, int32_t oid);
    void _setMode(const CSystemMode& mode);
    void _changeMode(const CSystemMode& mode);
    void _sendQueries();
    /// Reads one datagram without waiting for it; false when none was waiting.
    bool _receive();
    /// Reads the answers already waiting, up to kWaitingAnswersPerTick.
    void _receiveWaiting();
    void _tick();
    void _decide(int32_t alive, int32_t servicing);
    bool _preferred() const;
    void _scheduleTick();
    void _publish(CGeneralPtr<CAppEvent> event);
    void _logClashes();
    void _log(int level, const CMessage& message, int code = 0) const;
    /// Inside a catch block: hands the CException to the thread's facade and flushes it.
    void _reportToFacade() const;
    int32_t _serverIndex() const;
    /// Whether a datagram that is not taken is logged: the first kIgnoredLogsPerTick of a tick
    /// are, the others only counted.
    bool _mayLogIgnored();

    mutable std::mutex _lock;
    std::unique_ptr<CIDHCPContext> _context;
    CProtocolFamily _family;
    CSockDgram _socket;
    bool _socketOpen = false;
    int32_t _interval = 10;
    PeerTable _peers;
    CSystemMode _mode;
    int32_t _ticks = -1;
    int32_t _maxTimeout = 3;
    std::shared_ptr<CIReplicatePeerSource> _peerSource;
    std::unique_ptr<CPrstDHCPContextView> _prstContext;
    std::unique_ptr<CPrstDHCPInitializer> _initializer;
    CPrstDBSession* _session = nullptr;
    uint16_t _defaultPort;
    CISystemBusFactory::BusPtr _bus;
    bool _contextClosed = false;
    std::unique_ptr<CPulsewireSubscriber> _subscriber;
    int32_t _ignoredLogged = 0;
    uint32_t _ignoredUnlogged = 0;
};

} // namespace qel
