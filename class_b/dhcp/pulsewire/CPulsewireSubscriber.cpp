// class_b/dhcp/pulsewire/CPulsewireSubscriber.cpp
#include "class_b/dhcp/pulsewire/CPulsewireSubscriber.h"

#include "class_a/extended/CControllerReport.h"
#include "class_a/extended/CIReplicationNotifier.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_b/dhcp/pulsewire/CPulsewireTask.h"
#include "class_b/dhcp/pulsewire/CSystemEvent.h"

namespace qel {

CPulsewireSubscriber::CPulsewireSubscriber(CMasterController* controller,
                                           qel::CICommandQueueTask* queue, CPulsewireTask* task,
                                           qel::CIReplicationNotifier* notifier,
                                           CProtocolFamily family)
    : qel::CISystemBusSubscriber(controller, queue, ""), _task(task), _notifier(notifier),
      _family(family) {}

CPulsewireSubscriber::~CPulsewireSubscriber() = default;

void CPulsewireSubscriber::onEvent(qel::CGeneralPtr<qel::CAppEvent> event) {
    try {
        const qel::CAppEvent* raw = event.get();
        if (raw == nullptr)
            return;
        const std::string& eventClass = raw->eventClass();
        if (eventClass == qel::CAppEvent::eventConfig()) {
            _task->readConfig();
        } else if (eventClass == CSystemEvent::eventClassName()) {
            // Another kind of event under this class carries no mode. A heartbeat's own
            // decision is not taken over: the other family's task decides on other targets,
            // and adopting its mode would make the two flap at every tick.
            const auto* modeEvent = dynamic_cast<const CSystemEvent*>(raw);
            if (modeEvent != nullptr && !modeEvent->fromHeartbeat())
                _task->setMode(modeEvent->newMode());
        } else if (eventClass == "replicate_peer") {
            _task->refreshTargets(
                qel::CSystemMode(static_cast<int32_t>(qel::CSystemMode::standby)));
            if (_notifier != nullptr)
                _notifier->notify(event, _family);
        }
    } catch (qel::CException& e) {
        qel::CControllerReport::report(controller(), e);
    }
}

} // namespace qel
