// class_a/extended/CCmdScheduleTimer.cpp
#include "class_a/extended/CCmdScheduleTimer.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

#include <ace/Reactor.h>

#include <cerrno>

namespace qel {

CCmdScheduleTimer::CCmdScheduleTimer(const std::string& name, int32_t seconds, int32_t microseconds,
                                     const void* argument, ACE_Reactor* reactor,
                                     ACE_Event_Handler* handler, const Result& result)
    : CAsyncCommand(name, std::string()), _seconds(seconds), _microseconds(microseconds),
      _argument(argument), _reactor(reactor), _handler(handler), _result(result, name) {}

CCmdScheduleTimer::CCmdScheduleTimer(const std::string& name, const ACE_Time_Value& delay,
                                     const void* argument, ACE_Reactor* reactor,
                                     ACE_Event_Handler* handler, const Result& result)
    : CCmdScheduleTimer(name, static_cast<int32_t>(delay.sec()), static_cast<int32_t>(delay.usec()),
                        argument, reactor, handler, result) {}

CCmdScheduleTimer::~CCmdScheduleTimer() = default;

void CCmdScheduleTimer::_schedule() {
    const ACE_Time_Value delay(_seconds, _microseconds);
    errno = 0;
    const long id = _reactor->schedule_timer(_handler, _argument, delay, ACE_Time_Value::zero);
    if (id < 0)
        QEL_THROW_SYSTEM(CException, "CCmdScheduleTimer::execute",
                         CMessage("Failed to schedule a timer command."), errno);
    **_result = static_cast<int32_t>(id);
    _result.setSucceeded(true);
}

void CCmdScheduleTimer::execute(int32_t) {
    try {
        _schedule();
    } catch (CException& e) {
        // The failure goes back to the sender; this thread keeps nothing of it.
        CMasterController* controller = _result.controller();
        if (controller == nullptr) {
            _result.takeException(e);
            return;
        }
        CExceptionFacade* facade = controller->exceptionFacade();
        e.report(facade);
        for (const auto& stacked : facade->stack())
            _result.takeException(*stacked.get());
        facade->clear();
    }
}

void CCmdScheduleTimer::complete() {
    _result.signal();
}

} // namespace qel
