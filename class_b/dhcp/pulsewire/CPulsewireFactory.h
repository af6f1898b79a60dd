// class_b/dhcp/pulsewire/CPulsewireFactory.h
#pragma once
#include "class_a/extended/CIReplicationNotifier.h"
#include "class_a/extended/CPluginBase.h"
#include "class_a/standard/CNRMutex.h"
#include "class_b/dhcp/dhcp_base/CFamilyTasks.h"
#include "class_b/dhcp/pulsewire/CIPulsewireFactory.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace pulsewire::test {
class CPulsewireFactoryProbe;
} // namespace pulsewire::test

namespace qel {

class CIReplicatePeerSource;

class CPulsewireTask;

/// The heartbeat plug-in: at most one heartbeat task per protocol family, started by the first
/// context of the family and stopped when its last context is released; it passes a change of
/// the replication peers seen by one family on to the other family's task. It declines to load
/// beside a failover address manager.
///
/// The mutex guards the task slots and counts; a task is stopped only after the mutex is let go,
/// because its thread may be waiting for the mutex in notify.
class CPulsewireFactory : public CPluginBase<CIPulsewireFactory>, public CIReplicationNotifier {
public:
    CPulsewireFactory();
    /// Stops and deletes tasks still present: their code goes with the library.
    ~CPulsewireFactory() override;

    bool canLoad(const std::list<CPlugin*>& loaded) override;

    void baseInstance(CIDHCPContext* context) override;
    void release(CIDHCPContext* context) override;

    void notify(CGeneralPtr<CAppEvent> event, CProtocolFamily family) override;

    /// Where the tasks built afterwards read the replication peers; none lists no peer.
    void setReplicatePeerSource(std::shared_ptr<CIReplicatePeerSource> source);

private:
    friend class ::pulsewire::test::CPulsewireFactoryProbe;

    using Slot = CFamilyTasks<CPulsewireTask>::Slot;

    /// The slot of family 4 or 6; throws with the message for any other.
    Slot& _slot(const CProtocolFamily& family, const char* method, const char* message);

    CFamilyTasks<CPulsewireTask> _tasks;
    std::shared_ptr<CIReplicatePeerSource> _peerSource;
    mutable CNRMutex _mutex;
};

} // namespace qel
