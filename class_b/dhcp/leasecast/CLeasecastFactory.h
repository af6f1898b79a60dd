// class_b/dhcp/leasecast/CLeasecastFactory.h
#pragma once
#include "class_a/extended/CIReplicationNotifier.h"
#include "class_a/extended/CPluginBase.h"
#include "class_b/dhcp/dhcp_base/CFamilyTasks.h"
#include "class_b/dhcp/leasecast/CILeasecastFactory.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace leasecast::test {
class CLeasecastFactoryProbe;
} // namespace leasecast::test

namespace qel {

class CIReplicatePeerSource;
class CIReplicatedObjectFinder;
class CReceiverTask;
class CResyncTask;
class CWriterTask;

/// The replication plug-in: prepares the sync folder, and owns the writer and re-sync tasks
/// shared by all DHCP contexts and one receiver task per protocol family, started by the
/// family's first context and stopped when its last one is released; the writer and then the
/// re-sync task go with the last context.
/// It also relays a replication-peer event seen by one family's receiver to the other's.
///
/// The mutex guards the task slots and counts, and is never held while a task starts, stops or
/// is waited for: a starting receiver waits for the re-sync task, and the other family's
/// receiver takes the mutex in notify meanwhile. One start or release runs at a time; a
/// receiver's start takes the events notify relays to its family meanwhile and forwards them
/// once it runs.
class CLeasecastFactory : public qel::CPluginBase<CILeasecastFactory>,
                          public qel::CIReplicationNotifier {
public:
    CLeasecastFactory();
    /// Stops tasks still present: their code goes with the library.
    ~CLeasecastFactory() override;

    int initialize() override;

    void baseInstance(CIDHCPContext* context) override;
    void release(CIDHCPContext* context) override;

    void notify(qel::CGeneralPtr<qel::CAppEvent> event, CProtocolFamily family) override;
    /// The DHCPv4 receiver when it runs, else the DHCPv6 one.
    bool writesSharedClasses(CProtocolFamily family) const override;

    /// Where the receivers built afterwards read the replication peers and the replicated
    /// objects; without them no peer is listed and no object is found.
    void setReplicatePeerSource(std::shared_ptr<CIReplicatePeerSource> source);
    void setObjectFinder(std::shared_ptr<CIReplicatedObjectFinder> finder);

private:
    friend class ::leasecast::test::CLeasecastFactoryProbe;

    std::string _syncFolder();
    /// Empties every peer's "resync" folder of an unfinished copy; the peer's own logs stay.
    void _cleanResyncFolders();
    std::shared_ptr<CResyncTask> _createResync();
    /// Waits, with the mutex let go, until no start or release is under way, then marks one.
    void _beginChange(std::unique_lock<std::mutex>& lock);
    void _endChange(std::unique_lock<std::mutex>& lock);

    CFamilyTasks<CReceiverTask> _receivers;
    std::shared_ptr<CWriterTask> _writer;
    std::shared_ptr<CResyncTask> _resync;
    std::shared_ptr<CIReplicatePeerSource> _peerSource;
    std::shared_ptr<CIReplicatedObjectFinder> _finder;
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    /// A start or release is under way (its tasks start or stop with the mutex let go).
    bool _changing = false;
    /// The family whose receiver is starting, 0 for none, and the events notify relayed to it
    /// meanwhile.
    int32_t _startingFamily = 0;
    std::vector<qel::CGeneralPtr<qel::CAppEvent>> _heldForStart;
};

} // namespace qel
