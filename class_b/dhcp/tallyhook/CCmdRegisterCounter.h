// class_b/dhcp/tallyhook/CCmdRegisterCounter.h
#pragma once
#include "class_b/dhcp/tallyhook/CCounterBlockCommand.h"

namespace qel {

/// Registers a block with the executing thread of the counters task.
class CCmdRegisterCounter : public CCounterBlockCommand {
public:
    CCmdRegisterCounter(CMasterController* controller, CTallyhookTask::Threads* threads,
                        const CTallyhookTask::BlockPtr& block)
        : CCounterBlockCommand("stats-register-counter-cmd", controller, threads, block) {}

protected:
    void _apply(CTallyhookTLS& tls, const CTallyhookTask::BlockPtr& block) override {
        tls.registerBlock(block);
    }
};

} // namespace qel
