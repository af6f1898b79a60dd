// class_a/ace_ext/CReactorHandleSetMgr.h
#pragma once
#include "class_a/ace_ext/CReactorHandleSet.h"

#include <memory>

namespace qel {

/// Owns a reactor's three handle sets: the ready set, the wait set (what the reactor waits
/// for) and the suspend set (the masks of suspended handles, kept for their resumption).
class CReactorHandleSetMgr {
public:
    CReactorHandleSetMgr() = default;
    virtual ~CReactorHandleSetMgr();
    CReactorHandleSetMgr(const CReactorHandleSetMgr&) = delete;
    CReactorHandleSetMgr& operator=(const CReactorHandleSetMgr&) = delete;

    /// A new, empty set of the manager's kind, owned by the caller.
    virtual CReactorHandleSet* createHandleSet();
    /// Creates the three sets, in the order ready, wait, suspend.
    virtual void createHandleSets();

    CReactorHandleSet* readySet() const { return _ready.get(); }
    CReactorHandleSet* suspendSet() const { return _suspend.get(); }
    CReactorHandleSet* waitSet() const { return _wait.get(); }

private:
    std::unique_ptr<CReactorHandleSet> _ready;
    std::unique_ptr<CReactorHandleSet> _suspend;
    std::unique_ptr<CReactorHandleSet> _wait;
};

} // namespace qel
