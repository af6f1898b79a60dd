// class_a/ace_ext/CPollReactorHandleSet.h
#pragma once
#include "class_a/ace_ext/CPollReactorEventHandleSet.h"
#include "class_a/ace_ext/CReactorHandleSet.h"

namespace qel {

/// A handle set whose handles have wait state in the reactor's shared event handle set: what
/// a poll(2) wait is built from and what its result is read back into.
class CPollReactorHandleSet : public CReactorHandleSet {
public:
    /// The event handle set is not owned.
    explicit CPollReactorHandleSet(CPollReactorEventHandleSet* eventHandles);
    ~CPollReactorHandleSet() override;

    /// In slot order, one entry per event handle with poll events.
    std::vector<pollfd> waitObjectList() const override;
    /// The same list in the set's own storage, which is kept from one wait to the next.
    std::vector<pollfd>& buildWaitList();
    /// Every event handle's mask becomes what this set's parts hold for its key: READ and
    /// ACCEPT for the read part, WRITE and CONNECT for the write part, EXCEPT for the
    /// exception part.
    void rebuildAssociations() override;
    /// The key itself when an event handle has it, else -1.
    ACE_HANDLE userHandle(ACE_HANDLE key) const override;
    /// Each entry that reported events adds the reactor events it stands for to its key.
    void fillReady(const std::vector<pollfd>& waited) override;

    /// Adds the mask to the slot's event handle (made when the slot has none) or, for slot -1,
    /// to the event handle with that key, and to this set; returns the key.
    ACE_HANDLE associate(ACE_HANDLE handle, ACE_Reactor_Mask mask, int slot);
    /// Clears the mask from this set and from the slot's event handle (slot -1: the one with
    /// that key, if any).
    void dissociate(ACE_HANDLE handle, ACE_Reactor_Mask mask, int slot);

    CPollReactorEventHandleSet* eventHandles() const { return _eventHandles; }

private:
    void _fillWaitList(std::vector<pollfd>& list) const;

    CPollReactorEventHandleSet* _eventHandles;
    std::vector<pollfd> _waitList;
};

} // namespace qel
