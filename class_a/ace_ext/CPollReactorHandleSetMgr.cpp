// class_a/ace_ext/CPollReactorHandleSetMgr.cpp
#include "class_a/ace_ext/CPollReactorHandleSetMgr.h"

namespace qel {

// Creates the shared event handle set and gives each new handle set a plain pointer to it, so the
// manager must outlive their use.
CPollReactorHandleSetMgr::CPollReactorHandleSetMgr()
    : _eventHandles(std::make_unique<CPollReactorEventHandleSet>()) {}

CPollReactorHandleSetMgr::~CPollReactorHandleSetMgr() = default;

CPollReactorHandleSet* CPollReactorHandleSetMgr::createHandleSet() {
    return new CPollReactorHandleSet(_eventHandles.get());
}

} // namespace qel
