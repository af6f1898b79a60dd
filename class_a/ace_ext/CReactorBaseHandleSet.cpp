// class_a/ace_ext/CReactorBaseHandleSet.cpp
#include "class_a/ace_ext/CReactorBaseHandleSet.h"

namespace qel {

// Anchors the virtual destructor through which derived sets can be deleted by base pointer.
CReactorBaseHandleSet::~CReactorBaseHandleSet() = default;

} // namespace qel
