// class_a/ace_ext/CPollReactorHandleSet.cpp
#include "class_a/ace_ext/CPollReactorHandleSet.h"

#include <ace/Reactor.h>

namespace qel {

// Links a reactor handle set to the shared event handles that a poll wait is built from. For a
// wait, the wait policy copies the wait set into the dispatch set, then calls rebuildAssociations,
// buildWaitList and, after poll returns, fillReady. Registration changes go through associate and
// dissociate, which update this set and the shared event handles together, so the other sets see
// the new wait state too.
CPollReactorHandleSet::CPollReactorHandleSet(CPollReactorEventHandleSet* eventHandles)
    : _eventHandles(eventHandles) {}

CPollReactorHandleSet::~CPollReactorHandleSet() = default;

std::vector<pollfd> CPollReactorHandleSet::waitObjectList() const {
    std::vector<pollfd> list;
    _fillWaitList(list);
    return list;
}

// The next call overwrites the list behind the returned reference.
std::vector<pollfd>& CPollReactorHandleSet::buildWaitList() {
    _fillWaitList(_waitList);
    return _waitList;
}

void CPollReactorHandleSet::_fillWaitList(std::vector<pollfd>& list) const {
    list.clear();
    list.reserve(_eventHandles->handles().size());
    // An event handle whose mask was cleared, as for a suspended descriptor, stays in the map but
    // is not polled.
    for (const auto& [slot, handle] : _eventHandles->handles())
        if (handle->pollEvents() != 0)
            list.push_back(pollfd{handle->key(), handle->pollEvents(), 0});
}

void CPollReactorHandleSet::rebuildAssociations() {
    // addMask only adds bits, so without this reset events no longer in the set would still be
    // polled.
    for (const auto& [slot, handle] : _eventHandles->handles())
        handle->setMask(0);
    struct PartMask {
        int type;
        ACE_Reactor_Mask mask;
    };
    static const PartMask kParts[] = {
        {ReadPart, ACE_Event_Handler::READ_MASK | ACE_Event_Handler::ACCEPT_MASK},
        {WritePart, ACE_Event_Handler::WRITE_MASK | ACE_Event_Handler::CONNECT_MASK},
        {ExceptionPart, ACE_Event_Handler::EXCEPT_MASK},
    };
    for (const auto& part : kParts) {
        const CHandleSet& handles = getWaitObjects(part.type);
        // A descriptor in both the read and write parts is visited once for each and ends up with
        // POLLIN and POLLOUT.
        for (int h = handles.next(-1); h != -1; h = handles.next(h))
            if (CPollReactorEventHandle* handle = _eventHandles->byKey(h))
                handle->addMask(part.mask);
    }
}

ACE_HANDLE CPollReactorHandleSet::userHandle(ACE_HANDLE key) const {
    return _eventHandles->byKey(key) != nullptr ? key : ACE_INVALID_HANDLE;
}

void CPollReactorHandleSet::fillReady(const std::vector<pollfd>& waited) {
    clear();
    for (const pollfd& entry : waited) {
        if (entry.revents == 0)
            continue;
        // The lookup uses the present state: a descriptor with no event handle left is skipped,
        // and events its mask no longer covers are dropped.
        const CPollReactorEventHandle* handle = _eventHandles->byKey(entry.fd);
        if (handle != nullptr)
            applyMask(ACE_Reactor::ADD_MASK, handle->activatedMask(entry.revents), entry.fd);
    }
}

ACE_HANDLE CPollReactorHandleSet::associate(ACE_HANDLE handle, ACE_Reactor_Mask mask, int slot) {
    CPollReactorEventHandle* eventHandle = nullptr;
    if (slot < 0) {
        eventHandle = _eventHandles->byKey(handle);
        if (eventHandle != nullptr)
            eventHandle->addMask(mask);
    } else {
        eventHandle = _eventHandles->atSlot(slot);
        if (eventHandle == nullptr)
            eventHandle = _eventHandles->create(slot, handle, mask);
        else
            eventHandle->addMask(mask);
    }
    // A slot that already has an event handle keeps its key whatever handle was passed, so the
    // caller must store the returned one.
    const ACE_HANDLE key = eventHandle != nullptr ? eventHandle->key() : handle;
    applyMask(ACE_Reactor::ADD_MASK, mask, key);
    return key;
}

void CPollReactorHandleSet::dissociate(ACE_HANDLE handle, ACE_Reactor_Mask mask, int slot) {
    applyMask(ACE_Reactor::CLR_MASK, mask, handle);
    CPollReactorEventHandle* eventHandle =
        slot >= 0 ? _eventHandles->atSlot(slot) : _eventHandles->byKey(handle);
    // A mask that reaches zero does not delete the event handle; _unbind does that when the slot
    // is freed.
    if (eventHandle != nullptr)
        eventHandle->clearMask(mask);
}

} // namespace qel
