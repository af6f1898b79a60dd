// class_a/ace_ext/CPollReactorEventHandleSet.cpp
#include "class_a/ace_ext/CPollReactorEventHandleSet.h"

#include "class_a/standard/CException.h"

namespace qel {

// Owns the event handles in a map ordered by slot, so a pointer it hands out lasts until that slot
// is replaced or deleted, or the set is destroyed. Lookup by slot uses the map's key, while lookup
// by descriptor walks the entries.
CPollReactorEventHandleSet::~CPollReactorEventHandleSet() = default;

CPollReactorEventHandle* CPollReactorEventHandleSet::atSlot(int slot) const {
    const auto it = _handles.find(slot);
    return it == _handles.end() ? nullptr : it->second.get();
}

CPollReactorEventHandle* CPollReactorEventHandleSet::byKey(ACE_HANDLE key) const {
    for (const auto& [slot, handle] : _handles)
        if (handle->key() == key)
            return handle.get();
    return nullptr;
}

CPollReactorEventHandle* CPollReactorEventHandleSet::create(int slot, ACE_HANDLE key,
                                                            ACE_Reactor_Mask mask) {
    auto& entry = _handles[slot];
    // The assignment destroys the slot's earlier event handle, so pointers to it end here.
    entry = std::make_unique<CPollReactorEventHandle>(key, mask);
    return entry.get();
}

void CPollReactorEventHandleSet::_deleteEventHandle(int slot) {
    // An empty slot throws, so a caller that is unsure tests atSlot first, as _unbind does.
    const auto it = _handles.find(slot);
    if (it == _handles.end())
        QEL_THROW(CException, "CPollReactorEventHandleSet::_deleteEventHandle",
                  CMessage("Failed to delete reactor event handle."), CMessage("No such handle."));
    _handles.erase(it);
}

} // namespace qel
