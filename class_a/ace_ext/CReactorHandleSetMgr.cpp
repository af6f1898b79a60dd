// class_a/ace_ext/CReactorHandleSetMgr.cpp
#include "class_a/ace_ext/CReactorHandleSetMgr.h"

namespace qel {

// Builds the three sets through the virtual createHandleSet, so a derived manager chooses their
// kind; until createHandleSets runs, the getters return null.
CReactorHandleSetMgr::~CReactorHandleSetMgr() {
    _ready.reset();
    _wait.reset();
    _suspend.reset();
}

CReactorHandleSet* CReactorHandleSetMgr::createHandleSet() {
    return new CReactorHandleSet;
}

void CReactorHandleSetMgr::createHandleSets() {
    _ready.reset(createHandleSet());
    _wait.reset(createHandleSet());
    _suspend.reset(createHandleSet());
}

} // namespace qel
