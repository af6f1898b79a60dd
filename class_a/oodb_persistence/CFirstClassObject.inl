// class_a/oodb_persistence/CFirstClassObject.inl
// The members of CFirstClassObject, for the units that compile it for a record class: the
// class's own source, which declares the instantiation, and the tests' record classes.
#pragma once
#include "class_a/oodb_persistence/CFirstClassObject.h"
#include "class_a/oodb_persistence/CIPersistentObject.inl"

namespace qel {

template <class T>
void CFirstClassObject<T>::commit(int32_t argument, int32_t mode) {
    CPrstCommitWork work(this->isPersistent() ? this->parentSession() : nullptr, this->tableName());
    _stampIfModified();
    const int32_t reserved = _reserveOID();
    CPrstUserBase::commit(argument, mode);
    _takeOID(argument, mode, reserved);
    work.done();
}

template <class T>
void CFirstClassObject<T>::refresh(int32_t argument, int32_t mode) {
    CPrstUserBase::refresh(argument, mode);
    this->_afterReload();
}

template <class T>
void CFirstClassObject<T>::rollback(int32_t argument, int32_t mode) {
    CPrstUserBase::rollback(argument, mode);
    this->_afterReload();
}

template <class T>
void CFirstClassObject<T>::_postConstruction(int32_t flag) {
    CPrstUserBase::_postConstruction(flag);
    if (oid() == -1 && _sequenceNumber() >= 0)
        _oid.value(makeOID(_sequenceNumber()));
}

template <class T>
CGeneralPtr<CQuerySpec> CFirstClassObject<T>::querySpec() const {
    CGeneralPtr<CQuerySpec> spec(new CQuerySpec(2));
    spec->names() << oidColumnName();
    spec->values().pushl(oid());
    return spec;
}

template <class T>
void CFirstClassObject<T>::commitInternal() {
    _stampIfModified();
    const Internal internal(*this);
    CPrstUserBase::commit(kPrstArgument, kPrstDBMode);
}

template <class T>
void CFirstClassObject<T>::rollbackInternal() {
    const Internal internal(*this);
    this->rollback(kPrstArgument, kPrstDBMode);
}

template <class T>
void CFirstClassObject<T>::refreshInternal() {
    const Internal internal(*this);
    this->refresh(kPrstArgument, kPrstDBMode);
}

template <class T>
typename CFirstClassObject<T>::ObjectListPtr CFirstClassObject<T>::selectByOID(int32_t oid,
                                                                               int32_t mode) {
    CStringMap arguments(false);
    arguments.setLong(oidColumnName(), oid);
    return this->fastSelect(oidTag(), arguments, kPrstInstanceMode, mode, 1);
}

template <class T>
void CFirstClassObject<T>::_stampIfModified() {
    if (!_stamp || !this->isModified())
        return;
    CPrstCommitWork::note(static_cast<const CPrstUserBase*>(this),
                          [this, old = _modTime.value()] { _modTime.value(old); });
    // A record's times never go backwards.
    setModTime(CTimeT::nowAfter(_modTime.value()));
}

template <class T>
int32_t CFirstClassObject<T>::_reserveOID() {
    if (oid() != -1 || this->isDeleted() || !this->isPersistent() || _sequenceNumber() >= 0)
        return 0;
    const int32_t key = this->_reserveKey();
    if (key <= 0)
        return 0;
    _oid.value(makeOID(key));
    CPrstCommitWork::note(static_cast<const CPrstUserBase*>(this), [this] { _oid.value(-1); });
    return key;
}

template <class T>
void CFirstClassObject<T>::_takeOID(int32_t argument, int32_t mode, int32_t reserved) {
    if (this->isDeleted() || _sequenceNumber() < 0)
        return;
    if (oid() != -1 && (reserved <= 0 || _sequenceNumber() == reserved))
        return;
    _oid.value(makeOID(_sequenceNumber()));
    CPrstCommitWork::note(static_cast<const CPrstUserBase*>(this), [this] { _oid.value(-1); });
    const Internal internal(*this);
    CPrstUserBase::commit(argument, mode);
}

} // namespace qel
