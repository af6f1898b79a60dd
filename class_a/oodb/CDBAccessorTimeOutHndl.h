// class_a/oodb/CDBAccessorTimeOutHndl.h
#pragma once
#include <ace/Event_Handler.h>

namespace qel {

/// Handles an accessor's lock-wait timers on the time-out manager's thread: the thread named by
/// the timer's token is marked as timed out in its accessor, which wakes it.
class CDBAccessorTimeOutHndl : public ACE_Event_Handler {
public:
    CDBAccessorTimeOutHndl() : ACE_Event_Handler(nullptr, 0) {}
    ~CDBAccessorTimeOutHndl() override;

    /// The argument is the timer's CDBAccessorTimeOutACT; answers 0.
    int handle_timeout(const ACE_Time_Value& now, const void* argument) override;
};

} // namespace qel
