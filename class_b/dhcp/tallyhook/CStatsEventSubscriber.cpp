// class_b/dhcp/tallyhook/CStatsEventSubscriber.cpp
#include "class_b/dhcp/tallyhook/CStatsEventSubscriber.h"

#include "class_a/ace_ext/CCaughtException.h"
#include "class_a/ace_ext/CICommandQueueTask.h"
#include "class_b/dhcp/tallyhook/CTallyhookTLS.h"

namespace qel {

CStatsEventSubscriber::CStatsEventSubscriber(CMasterController* controller,
                                             CICommandQueueTask* task, CTallyhookTLS* tls)
    : CISystemBusSubscriber(controller, task, std::string()), _tls(tls) {}

CStatsEventSubscriber::~CStatsEventSubscriber() = default;

void CStatsEventSubscriber::onEvent(CGeneralPtr<CAppEvent> event) {
    try {
        if (event->eventClass() == "config")
            _tls->refreshConfig();
    } catch (...) {
        CCaughtException::report(controller(), QEL_SITE, typeName<decltype(this)>(),
                                 "CStatsEventSubscriber::onEvent", "counters", this);
    }
}

} // namespace qel
