// class_a/ace_ext/CReactorHandleSet.h
#pragma once
#include "class_a/ace_ext/CHandleSet.h"
#include "class_a/ace_ext/CReactorBaseHandleSet.h"
#include "class_a/standard/CMutex.h"

#include <ace/Event_Handler.h>

#include <poll.h>

#include <cstddef>
#include <vector>

namespace qel {

/// The reactor's view of which handles take which events: a read, a write and an exception
/// part, as a select-based reactor keeps them. The poll-based subclass adds what a wait needs;
/// the hooks here answer trivially (no wait objects, nothing to rebuild, handles are their own
/// keys). Its own mutex is what an object-locking pointer holds while it holds the set.
class CReactorHandleSet : public CReactorBaseHandleSet {
public:
    /// Part types; a handle's set bits use the same values.
    enum PartType : int { ReadPart = 1, WritePart = 2, ExceptionPart = 4 };

    CReactorHandleSet() = default;
    ~CReactorHandleSet() override;
    CReactorHandleSet(const CReactorHandleSet&) = delete;
    CReactorHandleSet& operator=(const CReactorHandleSet&) = delete;

    /// A new list of what to wait on, one entry per handle with events to wait for.
    virtual std::vector<pollfd> waitObjectList() const;
    /// Brings the per-handle wait state in line with the parts.
    virtual void rebuildAssociations();
    /// The handle that upcalls receive for a key; -1 when nothing is registered under it.
    virtual ACE_HANDLE userHandle(ACE_HANDLE key) const;
    /// The key under which a handle is registered.
    virtual ACE_HANDLE keyOf(ACE_HANDLE handle) const;
    /// Rebuilds this set as the ready set from the entries of a finished wait.
    virtual void fillReady(const std::vector<pollfd>& waited);

    /// The part of type 1, 2 or 4.
    CHandleSet& getWaitObjects(int type);
    const CHandleSet& getWaitObjects(int type) const;
    /// GET, SET, ADD or CLR (ACE_Reactor's operation codes) of the mask for the handle; returns
    /// the handle's set bits before the change.
    int applyMask(int op, ACE_Reactor_Mask mask, ACE_HANDLE handle);

    /// In any part.
    bool isSet(ACE_HANDLE handle) const;
    /// In every part the mask selects (READ or ACCEPT: read, WRITE: write, EXCEPT: exception).
    bool isSetForMask(ACE_HANDLE handle, ACE_Reactor_Mask mask) const;
    /// In any part that set bits select.
    bool isSetForBits(ACE_HANDLE handle, int bits) const;
    /// Read 1, write 2, exception 4.
    int bits(ACE_HANDLE handle) const;
    /// Each bit of the handle set in `from` is set here and cleared there.
    void moveBits(ACE_HANDLE handle, CReactorHandleSet& from);
    /// The sum of the parts' counts.
    size_t count() const;
    int maxHandle() const;
    void clear();
    void copyFrom(const CReactorHandleSet& other);

    void lock();
    void unlock();

private:
    CHandleSet _read;
    CHandleSet _write;
    CHandleSet _exception;
    CMutex _mutex;
};

} // namespace qel
