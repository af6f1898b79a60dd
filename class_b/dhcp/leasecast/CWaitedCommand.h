// class_b/dhcp/leasecast/CWaitedCommand.h
#pragma once
#include "class_a/ace_ext/CICommandQueueTask.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CExtAsyncResult.h"

#include <ace/Time_Value.h>

#include <cstdint>
#include <string>

namespace qel {

class CMasterController;

/// A command whose sender waits until the target thread has run it: the target's CException
/// goes back through the result and is thrown again on the sender's thread, and the target
/// thread logs nothing of it.
class CWaitedCommand : public CAsyncCommand {
public:
    CWaitedCommand(const std::string& name, CMasterController* controller);
    ~CWaitedCommand() override;

    void execute(int32_t threadIndex) override;
    void complete() override;
    void completeDropped() override;

    /// Queues the command on the task, waits for it, and throws what it threw.
    static void sendAndWait(qel::CICommandQueueTask& task, CWaitedCommand* command);
    /// The same, waiting at most the given time: false when it passed first, the command still
    /// queued or running.
    static bool sendAndWait(qel::CICommandQueueTask& task, CWaitedCommand* command,
                            const ACE_Time_Value& limit);

protected:
    /// The work on the target thread.
    virtual void _run() = 0;

private:
    /// Queues the command; the sender's copy of its result.
    static CExtAsyncResult<bool> _send(qel::CICommandQueueTask& task, CWaitedCommand* command);

    CMasterController* _controller;
    CExtAsyncResult<bool> _result;
    CExtAsyncResult<bool> _commandCopy;
};

} // namespace qel
