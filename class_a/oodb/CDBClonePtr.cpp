// class_a/oodb/CDBClonePtr.cpp
#include "class_a/oodb/CDBClonePtr.h"

#include "class_a/oodb/CDBResultClone.h"

namespace qel {

CDBClonePtr& CDBClonePtr::operator=(const CDBClonePtr& other) {
    reset(other._record);
    return *this;
}

CDBClonePtr& CDBClonePtr::operator=(CDBClonePtr&& other) noexcept {
    if (&other == this)
        return *this;
    // Taken first: the new record may be reachable only through the old one.
    CDBResultClone* const old = _record;
    _record = other._record;
    other._record = nullptr;
    if (old != nullptr)
        old->release();
    return *this;
}

void CDBClonePtr::reset(CDBResultClone* record) {
    if (record == _record)
        return;
    // Attach first: the new record may be reachable only through the old one.
    CDBResultClone* const old = _record;
    _record = nullptr;
    _attach(record);
    if (old != nullptr)
        old->release();
}

void CDBClonePtr::addRef() {
    if (_record != nullptr)
        _record->addRef();
}

void CDBClonePtr::_attach(CDBResultClone* record) {
    _record = record;
    if (record != nullptr)
        record->addRef();
}

[[gnu::hot]] void CDBClonePtr::_release() {
    if (_record == nullptr)
        return;
    CDBResultClone* const record = _record;
    _record = nullptr;
    record->release();
}

} // namespace qel
