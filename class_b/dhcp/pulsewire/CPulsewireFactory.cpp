// class_b/dhcp/pulsewire/CPulsewireFactory.cpp
#include "class_b/dhcp/pulsewire/CPulsewireFactory.h"

#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CGuard.h"
#include "class_a/standard/CMessage.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/pulsewire/CCmdHBReplicationPeer.h"
#include "class_b/dhcp/pulsewire/CPulsewireTask.h"

#include <vector>

namespace qel {

namespace {
const CPluginIdentity kIdentity{"Pulsewire",
                                "CIPulsewireFactory,CIDHCPAutonomousObjectFactory,CPlugin",
                                "CISystemBusFactory,CILeasecastFactory", 0};
} // namespace

CPulsewireFactory::CPulsewireFactory() : CPluginBase(kIdentity) {}

CPulsewireFactory::~CPulsewireFactory() {
    _tasks.stopAll();
}

bool CPulsewireFactory::canLoad(const std::list<CPlugin*>& loaded) {
    static const std::string failover("CIDHCPFailoverAddrMgrFactory");
    CMasterController* owner = controller();
    if (owner == nullptr)
        return true;
    if (owner->_findPlugins(failover, loaded).empty())
        return true;
    if (CILogger* logger = owner->logger())
        logger->log(CException::Audit,
                    CMessage("The %1 plugin is relinquishing control to the %2 plugin.")
                        << name() << failover,
                    0);
    return false;
}

CPulsewireFactory::Slot& CPulsewireFactory::_slot(const CProtocolFamily& family, const char* method,
                                                  const char* message) {
    if (Slot* slot = _tasks.slot(family.value()))
        return *slot;
    QEL_THROW(CException, method, CMessage(message), CMessage("Unknown protocol family."));
}

void CPulsewireFactory::baseInstance(CIDHCPContext* context) {
    CGuard<CNRMutex> guard(_mutex);
    Slot& slot = _slot(context->protocolFamily(), "CPulsewireFactory::baseInstance",
                       "Cannot create a pulsewire instance.");
    ++slot.count;
    if (slot.task)
        return;
    auto task = std::make_shared<CPulsewireTask>(context, this, _peerSource);
    int started = -1;
    try {
        started = task->run();
    } catch (...) {
        // Nobody holds a family without a task.
        slot.count = 0;
        throw;
    }
    if (started != 0) {
        // The task's start-up has reported why; the next context tries again.
        slot.count = 0;
        return;
    }
    slot.task = std::move(task);
}

void CPulsewireFactory::release(CIDHCPContext* context) {
    std::shared_ptr<CPulsewireTask> finished;
    {
        CGuard<CNRMutex> guard(_mutex);
        Slot& slot = _slot(context->protocolFamily(), "CPulsewireFactory::release",
                           "Cannot shutdown a pulsewire instance.");
        if (!slot.task)
            return;
        if (--slot.count > 0)
            return;
        slot.count = 0;
        finished = std::move(slot.task);
    }
    finished->stop();
}

void CPulsewireFactory::notify(CGeneralPtr<CAppEvent> event, CProtocolFamily family) {
    std::vector<std::shared_ptr<CPulsewireTask>> targets;
    {
        CGuard<CNRMutex> guard(_mutex);
        targets = _tasks.others(family.value());
    }
    for (const auto& task : targets)
        task->sendCommand(
            CICommandQueueTask::CommandPtr(new CCmdHBReplicationPeer(event, task.get())));
}

void CPulsewireFactory::setReplicatePeerSource(std::shared_ptr<CIReplicatePeerSource> source) {
    CGuard<CNRMutex> guard(_mutex);
    _peerSource = std::move(source);
}

} // namespace qel
