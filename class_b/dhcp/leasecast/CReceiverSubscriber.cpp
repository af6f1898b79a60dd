// class_b/dhcp/leasecast/CReceiverSubscriber.cpp
#include "class_b/dhcp/leasecast/CReceiverSubscriber.h"

#include "class_a/standard/CException.h"
#include "class_b/dhcp/leasecast/CLeasecastLog.h"
#include "class_b/dhcp/leasecast/CReceiverTLS.h"

namespace qel {

CReceiverSubscriber::CReceiverSubscriber(CMasterController* controller, void* task,
                                         CReceiverTLS* state)
    : qel::CISystemBusSubscriber(controller, task, ""), _state(state), _processor(state) {}

CReceiverSubscriber::~CReceiverSubscriber() = default;

void CReceiverSubscriber::onEvent(qel::CGeneralPtr<qel::CAppEvent> event) {
    try {
        const std::string& eventClass = event->eventClass();
        if (eventClass == qel::CAppEvent::eventConfig())
            return;
        if (eventClass == "replicate_peer")
            _state->replicatePeer(event, true);
        else if (eventClass == "peer_index")
            _state->refreshPeerIndex(event);
        else {
            // What the processor reads is read in a transaction it begins, ended here.
            _processor.process(event);
            _state->endTransaction();
        }
    } catch (const qel::CException&) {
        // A database failure too: its transaction must not stay open for the next event.
        _state->rollbackTransaction();
        CLeasecastLog::reportCaught(controller());
    }
}

} // namespace qel
