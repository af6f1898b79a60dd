// class_a/extended/CCmdScheduleTimer.cpp
#include "class_a/extended/CCmdScheduleTimer.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <ace/Reactor.h>

#include <cerrno>

namespace qel {

CCmdScheduleTimer::CCmdScheduleTimer(const std::string& name, int32_t delaySeconds,
                                     int32_t delayMicroseconds, const void* timerArgument,
                                     ACE_Reactor* reactor, ACE_Event_Handler* handler,
                                     const CExtAsyncResult<int32_t>& result)
    : CAsyncCommand(name, ""), _delaySeconds(delaySeconds), _delayMicroseconds(delayMicroseconds),
      _timerArgument(timerArgument), _reactor(reactor), _handler(handler), _result(result, name) {}

CCmdScheduleTimer::CCmdScheduleTimer(const std::string& name, const ACE_Time_Value& delay,
                                     const void* timerArgument, ACE_Reactor* reactor,
                                     ACE_Event_Handler* handler,
                                     const CExtAsyncResult<int32_t>& result)
    : CCmdScheduleTimer(name, static_cast<int32_t>(delay.sec()), static_cast<int32_t>(delay.usec()),
                        timerArgument, reactor, handler, result) {}

CCmdScheduleTimer::~CCmdScheduleTimer() = default;

void CCmdScheduleTimer::execute(int32_t) {
    try {
        if (_reactor == nullptr || _handler == nullptr)
            QEL_THROW_SYSTEM(CException, "CCmdScheduleTimer::execute",
                             CMessage("Failed to schedule a timer command."), EINVAL);
        const ACE_Time_Value delay(_delaySeconds, _delayMicroseconds);
        errno = 0;
        const long id =
            _reactor->schedule_timer(_handler, _timerArgument, delay, ACE_Time_Value::zero);
        if (id < 0)
            QEL_THROW_SYSTEM(CException, "CCmdScheduleTimer::execute",
                             CMessage("Failed to schedule a timer command."), errno);
        **_result = static_cast<int32_t>(id);
        _result.setSucceeded(true);
    } catch (const CException& e) {
        // The failure travels to the sender, who throws it again on its own thread.
        _result.takeException(e);
    }
}

void CCmdScheduleTimer::complete() {
    _result.signal();
}

void CCmdScheduleTimer::completeDropped() {
    _result.signalDropped();
}

} // namespace qel
