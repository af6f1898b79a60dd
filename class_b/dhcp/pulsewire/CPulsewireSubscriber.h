// class_b/dhcp/pulsewire/CPulsewireSubscriber.h
#pragma once
#include "class_a/extended/CISystemBusSubscriber.h"
#include "class_a/standard/CProtocolFamily.h"

namespace qel {

class CMasterController;

class CPulsewireTask;
class CICommandQueueTask;
class CIReplicationNotifier;

/// What the heartbeat task follows on the system bus: configuration changes, mode changes set
/// from elsewhere than the heartbeat tasks, and changes of the replication peers, which it also
/// passes to the other family's task. The
/// host's bus delivers on the task's own thread, so the task's state is touched by one thread.
class CPulsewireSubscriber : public CISystemBusSubscriber {
public:
    CPulsewireSubscriber(CMasterController* controller, CICommandQueueTask* queue,
                         CPulsewireTask* task, CIReplicationNotifier* notifier,
                         CProtocolFamily family);
    ~CPulsewireSubscriber() override;

    /// Never throws: a failure goes to the thread's exception facade and the event is dropped.
    void onEvent(CGeneralPtr<CAppEvent> event) override;

private:
    CPulsewireTask* _task;
    CIReplicationNotifier* _notifier;
    CProtocolFamily _family;
};

} // namespace qel
