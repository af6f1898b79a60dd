// class_a/ace_ext/CReactorHandleSet.cpp
#include "class_a/ace_ext/CReactorHandleSet.h"

#include "class_a/standard/CException.h"

#include <ace/Reactor.h>

#include <algorithm>

namespace qel {

// Keeps a read, a write and an exception part, and treats a handle's membership in them as bits 1,
// 2 and 4. Registrations change through applyMask, moveBits carries a handle's bits from one set
// to another, and the queries look at the parts directly. Only lock and unlock touch the mutex, so
// callers that share a set hold it around the other calls.
CReactorHandleSet::~CReactorHandleSet() = default;

std::vector<pollfd> CReactorHandleSet::waitObjectList() const {
    return {};
}

void CReactorHandleSet::rebuildAssociations() {}

ACE_HANDLE CReactorHandleSet::userHandle(ACE_HANDLE key) const {
    return key;
}

ACE_HANDLE CReactorHandleSet::keyOf(ACE_HANDLE handle) const {
    return handle;
}

void CReactorHandleSet::fillReady(const std::vector<pollfd>&) {}

// Takes exactly one part type: 0 or a combination such as 3 (read and write) throws.
CHandleSet& CReactorHandleSet::getWaitObjects(int type) {
    switch (type) {
    case ReadPart:
        return _read;
    case WritePart:
        return _write;
    case ExceptionPart:
        return _exception;
    default:
        QEL_THROW(CException, "CReactorHandleSet::getWaitObjects",
                  CMessage("Failed to get reactor wait objects."), CMessage("Invalid mask."));
    }
}

const CHandleSet& CReactorHandleSet::getWaitObjects(int type) const {
    return const_cast<CReactorHandleSet*>(this)->getWaitObjects(type);
}

// For a handle in the read part only, SET with WRITE_MASK leaves it in the write part alone, while
// ADD leaves it in both (bits 3); each returns the old bits, 1.
int CReactorHandleSet::applyMask(int op, ACE_Reactor_Mask mask, ACE_HANDLE handle) {
    const int old = bits(handle);
    if (op == ACE_Reactor::GET_MASK)
        return old;
    if (op != ACE_Reactor::SET_MASK && op != ACE_Reactor::ADD_MASK && op != ACE_Reactor::CLR_MASK)
        QEL_THROW(CException, "CReactorHandleSet::applyMask",
                  CMessage("Failed to apply reactor mask."), CMessage("Invalid mask."));
    const auto apply = [&](CHandleSet& part, bool selected) {
        if (selected) {
            if (op == ACE_Reactor::CLR_MASK)
                part.clear(handle);
            else
                part.set(handle);
        } else if (op == ACE_Reactor::SET_MASK) {
            // Only SET drops the handle from parts the mask does not select; ADD and CLR leave
            // those as they are.
            part.clear(handle);
        }
    };
    const auto has = [mask](ACE_Reactor_Mask bit) { return (mask & bit) != 0; };
    // CONNECT_MASK selects all three parts, so clearing it also ends plain read, write and
    // exception interest.
    apply(_read, has(ACE_Event_Handler::READ_MASK) || has(ACE_Event_Handler::ACCEPT_MASK) ||
                     has(ACE_Event_Handler::CONNECT_MASK));
    apply(_write, has(ACE_Event_Handler::WRITE_MASK) || has(ACE_Event_Handler::CONNECT_MASK));
    apply(_exception, has(ACE_Event_Handler::EXCEPT_MASK) || has(ACE_Event_Handler::CONNECT_MASK));
    return old;
}

bool CReactorHandleSet::isSet(ACE_HANDLE handle) const {
    return _read.isSet(handle) || _write.isSet(handle) || _exception.isSet(handle);
}

// CONNECT_MASK is not tested here: a mask with none of the tested bits gives true even for a
// handle in no part.
bool CReactorHandleSet::isSetForMask(ACE_HANDLE handle, ACE_Reactor_Mask mask) const {
    if ((mask & (ACE_Event_Handler::READ_MASK | ACE_Event_Handler::ACCEPT_MASK)) != 0 &&
        !_read.isSet(handle))
        return false;
    if ((mask & ACE_Event_Handler::WRITE_MASK) != 0 && !_write.isSet(handle))
        return false;
    if ((mask & ACE_Event_Handler::EXCEPT_MASK) != 0 && !_exception.isSet(handle))
        return false;
    return true;
}

bool CReactorHandleSet::isSetForBits(ACE_HANDLE handle, int setBits) const {
    return (bits(handle) & setBits) != 0;
}

int CReactorHandleSet::bits(ACE_HANDLE handle) const {
    return (_read.isSet(handle) ? ReadPart : 0) | (_write.isSet(handle) ? WritePart : 0) |
           (_exception.isSet(handle) ? ExceptionPart : 0);
}

// Bits the handle already has here stay set. `from` must be a different set, since moving within
// one set would clear the bits just set.
void CReactorHandleSet::moveBits(ACE_HANDLE handle, CReactorHandleSet& from) {
    for (const int type : {ReadPart, WritePart, ExceptionPart}) {
        CHandleSet& source = from.getWaitObjects(type);
        if (source.isSet(handle)) {
            getWaitObjects(type).set(handle);
            source.clear(handle);
        }
    }
}

// A handle in both the read and the write part counts twice.
size_t CReactorHandleSet::count() const {
    return _read.count() + _write.count() + _exception.count();
}

int CReactorHandleSet::maxHandle() const {
    return std::max({_read.maxHandle(), _write.maxHandle(), _exception.maxHandle()});
}

void CReactorHandleSet::clear() {
    _read.reset();
    _write.reset();
    _exception.reset();
}

// Copies the parts only; each set keeps its own mutex, and neither is locked here.
void CReactorHandleSet::copyFrom(const CReactorHandleSet& other) {
    if (&other == this)
        return;
    _read = other._read;
    _write = other._write;
    _exception = other._exception;
}

void CReactorHandleSet::lock() {
    _mutex.lock();
}

void CReactorHandleSet::unlock() {
    _mutex.unlock();
}

} // namespace qel
