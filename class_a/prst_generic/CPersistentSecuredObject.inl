// class_a/prst_generic/CPersistentSecuredObject.inl
// The members of CPersistentSecuredObject, for the units that compile it for a record class:
// the class's own source, which declares the instantiation, and the tests' record classes.
#pragma once
#include "class_a/oodb_persistence/CFirstClassObject.inl"
#include "class_a/prst_generic/CPersistentSecuredObject.h"

namespace qel {

template <class T>
void CPersistentSecuredObject<T>::commit(int32_t argument, int32_t mode) {
    if (!rights().allows(CAccessRights::Write) && (this->isModified() || this->isDeleted()))
        throwException<CSecurityException>(QEL_SITE, typeName<decltype(this)>(),
                                           "CPersistentSecuredObject::commit",
                                           CMessage("Cannot commit record %1 of class %2.")
                                               << this->oid() << this->userClassName(),
                                           CMessage("Access denied."), CException::Error, this);
    const int32_t key = this->id().simpleID().pk();
    // A new object's key is reserved before its records are written where the facade can,
    // so that its domain entries, written with the secured record before it, name it at
    // once.
    const int32_t reserved =
        key < 0 && !this->isDeleted() && this->isPersistent() ? this->_reserveKey() : 0;
    if (!this->isDeleted())
        _record()._passToMemberships(reserved > 0 ? reserved : key,
                                     this->id().simpleID().prototype());
    Base::commit(argument, mode);
    // Else a new object has its key only now: its domain entries name the row again, so
    // that domain filters find it.
    const int32_t stored = this->id().simpleID().pk();
    if (key < 0 && stored >= 0 && stored != reserved && !this->isDeleted()) {
        _record()._passToMemberships(stored, this->id().simpleID().prototype());
        Base::commit(argument, mode);
    }
}

template <class T>
void CPersistentSecuredObject<T>::_postConstruction(int32_t flag) {
    if (this->_sequenceNumber() < 0 && _secured.pointer().get() == nullptr) {
        _secured = _newRecord(this->dbSession());
        _secured.markForCommit();
    }
    Base::_postConstruction(flag);
}

template <class T>
void CPersistentSecuredObject<T>::_releaseReferences() {
    Base::_releaseReferences();
    typename Secured::Pointer& pointer = _secured.pointer();
    CPrstSecuredObjectImpl* held = pointer.get();
    _spare = nullptr;
    if (held != nullptr && held->referenceCount() == 1 && pointer.peers().empty() &&
        held->_reusable()) {
        _spare = held;
        held->_releaseReferences();
    }
    pointer._unload(_securedID());
    pointer.setPersistent(true);
}

template <class T>
void CPersistentSecuredObject<T>::_setDomains(const CStringMap& map, bool observersWhenAbsent) {
    CPrstSecuredObjectImpl& record = _record();
    if (map.exists("domains"))
        record.string(map.get("domains"));
    else if (observersWhenAbsent)
        record.securedMemberships().addMembership(CDomainID::observers(), CDomainID::UserRole);
    if (map.exists("domains+"))
        record.addDomains(map.get("domains+"));
    if (map.exists("domains-"))
        record.removeDomains(map.get("domains-"));
}

template <class T>
typename CPersistentSecuredObject<T>::DomainKeys
CPersistentSecuredObject<T>::_resolveDomains(const CStringMap& map) const {
    DomainKeys keys;
    const CPrstSecuredObjectImpl& record = _record();
    if (map.exists("domains"))
        keys.replace = record.resolveDomains(map.get("domains"));
    if (map.exists("domains+"))
        keys.add = record.resolveDomains(map.get("domains+"));
    if (map.exists("domains-"))
        keys.remove = record.resolveDomains(map.get("domains-"));
    return keys;
}

template <class T>
void CPersistentSecuredObject<T>::_setDomains(const DomainKeys& keys, bool observersWhenAbsent) {
    CPrstSecuredObjectImpl& record = _record();
    if (keys.replace)
        record.replaceDomains(*keys.replace);
    else if (observersWhenAbsent)
        record.securedMemberships().addMembership(CDomainID::observers(), CDomainID::UserRole);
    if (keys.add)
        record.addDomains(*keys.add);
    if (keys.remove)
        record.removeDomains(*keys.remove);
}

template <class T>
void CPersistentSecuredObject<T>::_refuseTaken(typename Base::ObjectListPtr found,
                                               const char* method, const std::string& what) {
    bool taken = false;
    if (found != nullptr)
        for (T* other : *found) {
            taken = taken || other->oid() != this->oid();
            delete other;
        }
    if (taken)
        QEL_THROW(CException, method,
                  CMessage("Cannot commit record %1 of class %2.")
                      << this->oid() << this->userClassName(),
                  CMessage("%1 exists already.") << what);
}

template <class T>
std::string CPersistentSecuredObject<T>::_checkedText(const CStringMap& map, const char* method,
                                                      const std::string& kind) {
    for (const auto& [key, value] : map)
        if (value.find_first_of("\r\n") != std::string::npos)
            QEL_THROW_STATIC(CException, method,
                             CMessage("Cannot write a %1 record as text.") << kind,
                             CMessage("The value of '%1' holds a line break.") << key);
    return map.string();
}

template <class T>
void CPersistentSecuredObject<T>::_refuseUnwritable(const CStringMap& map, const char* method,
                                                    const std::string& failure) {
    for (const auto& [key, value] : map) {
        const char* held = value.find_first_of("\r\n") != std::string::npos ? "a line break"
                           : value.find('\0') != std::string::npos          ? "a NUL byte"
                                                                            : nullptr;
        if (held != nullptr)
            QEL_THROW_STATIC(CException, method, CMessage(failure),
                             CMessage("The value of '%1' holds %2.") << key << held);
    }
}

template <class T>
CPrstSecuredObjectImpl* CPersistentSecuredObject<T>::_newRecord(CPrstDBSession* session) {
    return CPrstUserClassFactory<CPrstSecuredObjectImpl>(session).createNew(
        CPrstSecuredObjectImpl::prstClassName(), CPrstSecuredObjectImpl::securedTableName(), 0,
        nullptr);
}

template <class T>
CPrstSecuredObjectImpl& CPersistentSecuredObject<T>::_record() const {
    if (_spare.get() != nullptr)
        _loadIntoSpare();
    CPrstSecuredObjectImpl& record = *(*_secured.operator->());
    if (record.context() == nullptr)
        record.setContext(this->context());
    return record;
}

template <class T>
void CPersistentSecuredObject<T>::_loadIntoSpare() const {
    const CGeneralPtr<CPrstSecuredObjectImpl, CSTInvasiveOwnerPolicy> spare = _spare;
    _spare = nullptr;
    typename Secured::Pointer& pointer = const_cast<Secured&>(_secured).pointer();
    if (pointer.get() == nullptr && this->isPersistent() && pointer._hasRecord())
        pointer._loadInto(spare.get());
}

} // namespace qel
