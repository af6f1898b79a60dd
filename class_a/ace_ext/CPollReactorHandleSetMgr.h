// class_a/ace_ext/CPollReactorHandleSetMgr.h
#pragma once
#include "class_a/ace_ext/CPollReactorEventHandleSet.h"
#include "class_a/ace_ext/CPollReactorHandleSet.h"
#include "class_a/ace_ext/CReactorHandleSetMgr.h"

#include <memory>

namespace qel {

/// The handle-set manager of the poll-based reactor: its sets share one event handle set,
/// which it owns.
class CPollReactorHandleSetMgr : public CReactorHandleSetMgr {
public:
    CPollReactorHandleSetMgr();
    ~CPollReactorHandleSetMgr() override;

    CPollReactorHandleSet* createHandleSet() override;

    CPollReactorEventHandleSet* eventHandles() const { return _eventHandles.get(); }

private:
    std::unique_ptr<CPollReactorEventHandleSet> _eventHandles;
};

} // namespace qel
