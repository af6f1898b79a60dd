// class_b/dhcp/leasecast/CReceiverSubscriber.h
#pragma once
#include "class_a/extended/CISystemBusSubscriber.h"
#include "class_b/dhcp/leasecast/CReceiverProcessor.h"

namespace qel {

class CReceiverTLS;

/// The receiver's subscription: hands each event to the receiver's state on the receiver's
/// thread, and lets no CException out.
class CReceiverSubscriber : public qel::CISystemBusSubscriber {
public:
    CReceiverSubscriber(CMasterController* controller, void* task, CReceiverTLS* state);
    ~CReceiverSubscriber() override;

    void onEvent(qel::CGeneralPtr<qel::CAppEvent> event) override;

    CReceiverProcessor& processor() { return _processor; }

private:
    CReceiverTLS* _state;
    CReceiverProcessor _processor;
};

} // namespace qel
