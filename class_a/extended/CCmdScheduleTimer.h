// class_a/extended/CCmdScheduleTimer.h
#pragma once
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CExtAsyncResult.h"

#include <ace/Time_Value.h>

#include <cstdint>
#include <string>

class ACE_Event_Handler;
class ACE_Reactor;

namespace qel {

/// Schedules a one-shot timer on a reactor from the reactor's own thread: sent to the task
/// that runs the reactor. The result holds the timer id; a refused timer fails the result
/// with "Failed to schedule a timer command.".
class CCmdScheduleTimer : public CAsyncCommand {
public:
    /// Neither the reactor nor the handler is owned. The command keeps its own copy of the
    /// result.
    CCmdScheduleTimer(const std::string& name, int32_t delaySeconds, int32_t delayMicroseconds,
                      const void* timerArgument, ACE_Reactor* reactor, ACE_Event_Handler* handler,
                      const CExtAsyncResult<int32_t>& result);
    CCmdScheduleTimer(const std::string& name, const ACE_Time_Value& delay,
                      const void* timerArgument, ACE_Reactor* reactor, ACE_Event_Handler* handler,
                      const CExtAsyncResult<int32_t>& result);
    ~CCmdScheduleTimer() override;

    /// Runs where it arrives, never claimed by the task.
    bool isImmediate() const override { return true; }
    void execute(int32_t threadIndex) override;
    /// Signals the result.
    void complete() override;
    /// Fails the result with the drop.
    void completeDropped() override;

private:
    int32_t _delaySeconds;
    int32_t _delayMicroseconds;
    const void* _timerArgument;
    ACE_Reactor* _reactor;
    ACE_Event_Handler* _handler;
    CExtAsyncResult<int32_t> _result;
};

} // namespace qel
