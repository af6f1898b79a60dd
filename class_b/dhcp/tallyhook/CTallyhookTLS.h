// class_b/dhcp/tallyhook/CTallyhookTLS.h
#pragma once
#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_b/dhcp/dhcp_base/CDHCPCounterArray.h"
#include "class_b/dhcp/dhcp_base/CDHCPSystemInfo.h"
#include "class_b/dhcp/tallyhook/CTallyhookBlock.h"

#include <memory>
#include <set>

namespace qel {

class CIDHCPContext;

class CStatsEventSubscriber;
class CICommandQueueTask;

/// The state of one thread of the counters task: its own context object, its system-bus
/// subscriber and the blocks registered with it. Used by that thread only.
class CTallyhookTLS {
public:
    using BlockPtr = CGeneralPtr<CTallyhookBlock>;
    using Sample = CDHCPSystemInfo<CDHCPCounterArray>;

    /// Takes a clone of the task's context and makes the subscriber.
    CTallyhookTLS(CICommandQueueTask* task, const CIDHCPContext& taskContext);
    CTallyhookTLS(const CTallyhookTLS&) = delete;
    CTallyhookTLS& operator=(const CTallyhookTLS&) = delete;
    /// Deletes the subscriber, closes and deletes the context, releases the blocks.
    virtual ~CTallyhookTLS();

    /// Refreshes the configuration, then subscribes to the event class "config" of the
    /// context's system bus. Throws when the context offers no bus.
    void subscribe();
    /// Detaches from the bus when subscribed.
    void unsubscribe();
    /// Reads nothing: the counters take no configuration key.
    void refreshConfig() {}

    /// A block registered twice stays once.
    void registerBlock(const BlockPtr& block);
    /// An absent block changes nothing.
    void deregisterBlock(const BlockPtr& block);

    /// Adds every registered block into the sample under its own spec, its spec with number
    /// -1, "total" with number -1, and the same two for family 1. Each block is read once, so
    /// that its five additions agree.
    void sample(Sample& sample) const;
    /// Adds one block's totals into the five entries.
    static void addBlock(Sample& sample, const CDHCPCounterArray& totals);

private:
    struct ByAddress {
        bool operator()(const BlockPtr& a, const BlockPtr& b) const {
            return std::less<const CTallyhookBlock*>()(a.get(), b.get());
        }
    };

    CICommandQueueTask* _task;
    std::unique_ptr<CIDHCPContext> _context;
    std::unique_ptr<CStatsEventSubscriber> _subscriber;
    std::set<BlockPtr, ByAddress> _blocks;
    CISystemBusFactory::BusPtr _bus;
    bool _subscribed = false;
};

} // namespace qel
