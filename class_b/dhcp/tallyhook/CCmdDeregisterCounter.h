// class_b/dhcp/tallyhook/CCmdDeregisterCounter.h
#pragma once
#include "class_b/dhcp/tallyhook/CCounterBlockCommand.h"

namespace qel {

/// Removes a block from the executing thread of the counters task.
class CCmdDeregisterCounter : public CCounterBlockCommand {
public:
    CCmdDeregisterCounter(CMasterController* controller, CTallyhookTask::Threads* threads,
                          const CTallyhookTask::BlockPtr& block)
        : CCounterBlockCommand("stats-deregister-counter-cmd", controller, threads, block) {}

protected:
    void _apply(CTallyhookTLS& tls, const CTallyhookTask::BlockPtr& block) override {
        tls.deregisterBlock(block);
    }
};

} // namespace qel
