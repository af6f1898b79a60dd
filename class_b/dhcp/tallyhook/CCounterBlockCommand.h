// class_b/dhcp/tallyhook/CCounterBlockCommand.h
#pragma once
#include "class_a/standard/CAsyncCommand.h"
#include "class_b/dhcp/tallyhook/CTallyhookTask.h"

#include <string>

namespace qel {

/// Base of the commands that hand one block to the executing thread of the counters task;
/// a failure is reported to that thread's facade and flushed. Completion does nothing.
class CCounterBlockCommand : public CAsyncCommand {
public:
    CCounterBlockCommand(const std::string& name, CMasterController* controller,
                         CTallyhookTask::Threads* threads, const CTallyhookTask::BlockPtr& block);
    ~CCounterBlockCommand() override;

    void execute(int32_t threadIndex) override;
    void complete() override {}

protected:
    virtual void _apply(CTallyhookTLS& tls, const CTallyhookTask::BlockPtr& block) = 0;

private:
    CMasterController* _controller;
    CTallyhookTask::Threads* _threads;
    CTallyhookTask::BlockPtr _block;
};

} // namespace qel
