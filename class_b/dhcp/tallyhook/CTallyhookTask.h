// class_b/dhcp/tallyhook/CTallyhookTask.h
#pragma once
#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/standard/CMultiPtr.h"
#include "class_a/standard/CNRMutex.h"
#include "class_b/dhcp/dhcp_base/CITallyhook.h"
#include "class_b/dhcp/tallyhook/CTallyhookTLS.h"

#include <memory>

namespace qel {

class CIDHCPContext;

/// The "counters" task: one thread that keeps the registered counter blocks and adds them into
/// samples on request. Registration, deregistration and sampling arrive as commands, so the
/// set of blocks is touched by the task's thread only.
class CTallyhookTask : public CCommandQueueTask<CSTReactor> {
public:
    using Threads = CMultiPtr<CTallyhookTLS*, CNRMutex>;
    using BlockPtr = CTallyhookTLS::BlockPtr;

    /// Keeps a clone of the context; the context's controller is the task's.
    explicit CTallyhookTask(const CIDHCPContext& context);
    /// Stops the thread, then closes and deletes the context clone.
    ~CTallyhookTask() override;

    /// Queue the command and return at once; a full or closed queue throws.
    void registerCounter(const BlockPtr& block);
    void deregisterCounter(const BlockPtr& block);
    /// Waits for the task thread to build the sample of every registered block. Throws at once
    /// when the task is not running, and with the task's failure when the command failed or was
    /// dropped.
    CITallyhook::SamplePtr sample();

    Threads& threads() { return _threads; }

protected:
    /// Opens the context, makes the thread's state and subscribes it; 10 when that fails.
    int _init() override;
    /// Checks the counter names, runs the event loop, then drops the thread's state.
    int _body() override;

private:
    void _log(int severity, const CMessage& message);

    std::unique_ptr<CIDHCPContext> _context;
    Threads _threads;
};

} // namespace qel
