// host/bus/CSystemBusDelivery.h
#pragma once
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CGeneralPtr.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace qel::host {

class CSystemBusSubscription;

/// Hands one event to one subscription on the thread of the subscription's task. Nobody waits
/// for it; dropped unexecuted, it delivers nothing. The bus's deliveries count themselves while
/// they exist: the last of a burst of many (a large transaction's changes) gives the memory
/// that the burst's events held back to the system, which the allocator would otherwise keep
/// in pieces among what stays.
class CSystemBusDelivery : public CAsyncCommand {
public:
    /// The deliveries that exist, and those made since the count was last 0.
    struct Count {
        std::atomic<uint64_t> existing{0};
        std::atomic<uint64_t> sinceQuiet{0};
    };
    /// A burst of at least this many deliveries is given back at its end.
    static constexpr uint64_t kGiveBackAfter = 1024;

    CSystemBusDelivery(const std::string& name, std::shared_ptr<CSystemBusSubscription> to,
                       CGeneralPtr<CAppEvent> event, std::shared_ptr<Count> count);
    ~CSystemBusDelivery() override;

    void execute(int32_t threadIndex) override;
    void complete() override {}

private:
    std::shared_ptr<CSystemBusSubscription> _to;
    CGeneralPtr<CAppEvent> _event;
    std::shared_ptr<Count> _count;
};

} // namespace qel::host
