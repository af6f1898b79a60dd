// class_b/dhcp/pulsewire/CPulsewireSubscriber.cpp
#include "class_b/dhcp/pulsewire/CPulsewireSubscriber.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CIReplicationNotifier.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_b/dhcp/pulsewire/CPulsewireTask.h"
#include "class_b/dhcp/pulsewire/CSystemEvent.h"

namespace qel {

CPulsewireSubscriber::CPulsewireSubscriber(CMasterController* controller, CICommandQueueTask* queue,
                                           CPulsewireTask* task, CIReplicationNotifier* notifier,
                                           CProtocolFamily family)
    : CISystemBusSubscriber(controller, queue, ""), _task(task), _notifier(notifier),
      _family(family) {}

CPulsewireSubscriber::~CPulsewireSubscriber() = default;

void CPulsewireSubscriber::onEvent(CGeneralPtr<CAppEvent> event) {
    try {
        const CAppEvent* raw = event.get();
        if (raw == nullptr)
            return;
        const std::string& eventClass = raw->eventClass();
        if (eventClass == CAppEvent::eventConfig()) {
            _task->readConfig();
        } else if (eventClass == CSystemEvent::eventClassName()) {
            // Another kind of event under this class carries no mode. A heartbeat's own
            // decision is not taken over: the other family's task decides on other targets,
            // and adopting its mode would make the two flap at every tick.
            const auto* modeEvent = dynamic_cast<const CSystemEvent*>(raw);
            if (modeEvent != nullptr && !modeEvent->fromHeartbeat())
                _task->setMode(modeEvent->newMode());
        } else if (eventClass == "replicate_peer") {
            _task->refreshTargets(CSystemMode(static_cast<int32_t>(CSystemMode::standby)));
            if (_notifier != nullptr)
                _notifier->notify(event, _family);
        }
    } catch (CException& e) {
        CControllerReport::report(controller(), e);
    }
}

} // namespace qel
