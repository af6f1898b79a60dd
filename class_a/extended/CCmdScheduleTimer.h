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

/// Schedules a one-shot timer on a reactor from the reactor's own thread. The result carries
/// the timer id, or the failure.
class CCmdScheduleTimer : public CAsyncCommand {
public:
    using Result = CExtAsyncResult<int32_t>;

    CCmdScheduleTimer(const std::string& name, int32_t seconds, int32_t microseconds,
                      const void* argument, ACE_Reactor* reactor, ACE_Event_Handler* handler,
                      const Result& result);
    CCmdScheduleTimer(const std::string& name, const ACE_Time_Value& delay, const void* argument,
                      ACE_Reactor* reactor, ACE_Event_Handler* handler, const Result& result);
    ~CCmdScheduleTimer() override;

    /// Always run, whatever the task would do with it.
    bool isImmediate() const override { return true; }
    void execute(int32_t threadIndex) override;
    /// Signals the result.
    void complete() override;

private:
    void _schedule();

    int32_t _seconds;
    int32_t _microseconds;
    const void* _argument;
    ACE_Reactor* _reactor;
    ACE_Event_Handler* _handler;
    Result _result;
};

} // namespace qel
