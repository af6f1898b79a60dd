// class_a/oodb/CDBAccessorTimeOutACT.h
#pragma once
#include <cstdint>

namespace qel {

class CDBAccessorI;

/// The token of one lock-wait timer: the accessor and the thread that waits.
class CDBAccessorTimeOutACT {
public:
    CDBAccessorTimeOutACT(CDBAccessorI* accessor, uint32_t threadId)
        : _accessor(accessor), _threadId(threadId) {}
    virtual ~CDBAccessorTimeOutACT();

    CDBAccessorI* accessor() const { return _accessor; }
    uint32_t threadId() const { return _threadId; }
    void setThreadId(uint32_t threadId) { _threadId = threadId; }

private:
    CDBAccessorI* _accessor;
    uint32_t _threadId;
};

} // namespace qel
