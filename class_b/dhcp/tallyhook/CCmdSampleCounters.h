// class_b/dhcp/tallyhook/CCmdSampleCounters.h
#pragma once
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CExtAsyncResult.h"
#include "class_b/dhcp/tallyhook/CTallyhookTask.h"

namespace qel {

/// Adds every block registered with the executing thread into the caller's sample; completion
/// signals the caller, also after a failure or when the command is dropped unexecuted.
class CCmdSampleCounters : public CAsyncCommand {
public:
    using Result = CExtAsyncResult<CTallyhookTLS::Sample>;

    CCmdSampleCounters(CMasterController* controller, CTallyhookTask::Threads* threads,
                       const Result& result);
    ~CCmdSampleCounters() override;

    void execute(int32_t threadIndex) override;
    void complete() override { _result.signal(); }
    void completeDropped() override { _result.signalDropped(); }

private:
    CMasterController* _controller;
    CTallyhookTask::Threads* _threads;
    Result _result;
};

} // namespace qel
