// class_a/oodb/CDBAccessorTimeOutHndl.cpp
#include "class_a/oodb/CDBAccessorTimeOutHndl.h"

#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/oodb/CDBAccessorTimeOutACT.h"

namespace qel {

// Turns an expired lock-wait timer into a mark on the waiting thread, set through the accessor
// that the timer's token carries.
CDBAccessorTimeOutHndl::~CDBAccessorTimeOutHndl() = default;

int CDBAccessorTimeOutHndl::handle_timeout(const ACE_Time_Value&, const void* argument) {
    const auto* token = static_cast<const CDBAccessorTimeOutACT*>(argument);
    if (token != nullptr && token->accessor() != nullptr)
        token->accessor()->onLockTimeOut(token->threadId());
    // An answer of -1 would make ACE cancel the timer.
    return 0;
}

} // namespace qel
