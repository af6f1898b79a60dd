// class_b/dhcp/leasecast/CLeasecastFactory.h
#pragma once
#include "class_a/extended/CIReplicationNotifier.h"
#include "class_a/extended/CPluginBase.h"
#include "class_a/standard/CNRMutex.h"
#include "class_b/dhcp/dhcp_base/CFamilyTasks.h"
#include "class_b/dhcp/leasecast/CILeasecastFactory.h"

#include <cstdint>
#include <memory>
#include <string>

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
/// The mutex guards the task slots and counts; notify only takes the receivers under it.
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

    CFamilyTasks<CReceiverTask> _receivers;
    std::shared_ptr<CWriterTask> _writer;
    std::shared_ptr<CResyncTask> _resync;
    std::shared_ptr<CIReplicatePeerSource> _peerSource;
    std::shared_ptr<CIReplicatedObjectFinder> _finder;
    mutable qel::CNRMutex _mutex;
};

} // namespace qel
