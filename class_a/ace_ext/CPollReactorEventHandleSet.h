// class_a/ace_ext/CPollReactorEventHandleSet.h
#pragma once
#include "class_a/ace_ext/CPollReactorEventHandle.h"

#include <map>
#include <memory>

namespace qel {

/// The wait state of every registration of one reactor, by registration-table slot; shared by
/// the reactor's handle sets. It takes no lock: registrations and the waiting thread change it.
class CPollReactorEventHandleSet {
public:
    using Map = std::map<int, std::unique_ptr<CPollReactorEventHandle>>;

    CPollReactorEventHandleSet() = default;
    virtual ~CPollReactorEventHandleSet();
    CPollReactorEventHandleSet(const CPollReactorEventHandleSet&) = delete;
    CPollReactorEventHandleSet& operator=(const CPollReactorEventHandleSet&) = delete;

    /// The slot's event handle, or null.
    CPollReactorEventHandle* atSlot(int slot) const;
    /// The first event handle (in slot order) with that key, or null.
    CPollReactorEventHandle* byKey(ACE_HANDLE key) const;
    /// Makes the slot's event handle; one the slot held before is replaced.
    CPollReactorEventHandle* create(int slot, ACE_HANDLE key, ACE_Reactor_Mask mask);
    /// Fails when the slot has none.
    void _deleteEventHandle(int slot);

    const Map& handles() const { return _handles; }

private:
    Map _handles;
};

} // namespace qel
