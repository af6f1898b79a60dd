// host/bus/CSystemBusDelivery.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CGeneralPtr.h"

#include <memory>
#include <string>

namespace qel::host {

class CSystemBusSubscription;

/// Hands one event to one subscription on the thread of the subscription's task. Nobody waits
/// for it; dropped unexecuted, it delivers nothing.
class CSystemBusDelivery : public CAsyncCommand {
public:
    CSystemBusDelivery(const std::string& name, std::shared_ptr<CSystemBusSubscription> to,
                       CGeneralPtr<CAppEvent> event);
    ~CSystemBusDelivery() override;

    void execute(int32_t threadIndex) override;
    void complete() override {}

private:
    std::shared_ptr<CSystemBusSubscription> _to;
    CGeneralPtr<CAppEvent> _event;
};

} // namespace qel::host
