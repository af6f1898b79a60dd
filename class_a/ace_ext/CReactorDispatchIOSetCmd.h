// class_a/ace_ext/CReactorDispatchIOSetCmd.h
#pragma once
#include "class_a/ace_ext/CHandleSet.h"

#include <ace/Event_Handler.h>

namespace qel {

/// Dispatches one part type (write, exception or read) of a dispatch set: keeps its own
/// snapshot of that part, refreshed once per dispatch call, and the upcall for the type.
template <class D>
class CReactorDispatchIOSetCmd {
public:
    using Upcall = int (ACE_Event_Handler::*)(ACE_HANDLE);

    CReactorDispatchIOSetCmd(D* policy, int type, Upcall upcall)
        : _upcall(upcall), _type(type), _policy(policy) {}
    virtual ~CReactorDispatchIOSetCmd() = default;

    /// Takes this command's part of the dispatch set as its snapshot.
    void takeSnapshot(const CHandleSet& part) { _snapshot = part; }
    int operator()(int active, int* counter) {
        return _policy->_dispatchIOSet(active, counter, _type, _snapshot, _upcall);
    }
    int type() const { return _type; }

private:
    Upcall _upcall;
    CHandleSet _snapshot;
    int _type;
    D* _policy;
};

} // namespace qel
