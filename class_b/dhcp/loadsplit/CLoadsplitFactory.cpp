// class_b/dhcp/loadsplit/CLoadsplitFactory.cpp
#include "class_b/dhcp/loadsplit/CLoadsplitFactory.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CGuard.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/loadsplit/CLoadsplit.h"

namespace qel {

namespace {
const CPluginIdentity kIdentity{"Loadsplit", "CILoadsplitFactory,CPlugin", "", 1};
} // namespace

CLoadsplitFactory::CLoadsplitFactory() : CPluginBase(kIdentity) {}

CLoadsplitFactory::~CLoadsplitFactory() = default;

void CLoadsplitFactory::stop() {
    CGuard<CNRMutex> guard(_mutex);
    for (CLoadsplitTask* task : {_task4.get(), _task6.get()})
        if (task != nullptr)
            task->stop();
}

LoadsplitPtr CLoadsplitFactory::instance(CDHCPContext* context) {
    CGuard<CNRMutex> guard(_mutex);
    const int family = context->protocolFamily().value();
    std::unique_ptr<CLoadsplitTask>* slot = family == 4 ? &_task4 : family == 6 ? &_task6 : nullptr;
    if (slot == nullptr)
        return LoadsplitPtr();
    if (!*slot) {
        auto task = std::make_unique<CLoadsplitTask>(controller(), context->name());
        int started = -1;
        try {
            started = task->run();
        } catch (CException& e) {
            CControllerReport::report(controller(), e);
        }
        // Without its task a balancer could not join its family.
        if (started != 0)
            return LoadsplitPtr();
        *slot = std::move(task);
    }
    LoadsplitPtr balancer(new CLoadsplit(context, (*slot)->balancers()));
    balancer->reconfigure();
    return balancer;
}

CLoadsplitTask* CLoadsplitFactory::task(int family) const {
    return family == 4 ? _task4.get() : family == 6 ? _task6.get() : nullptr;
}

} // namespace qel
