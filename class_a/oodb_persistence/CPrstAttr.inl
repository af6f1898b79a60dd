// class_a/oodb_persistence/CPrstAttr.inl
// The members of CPrstAttr, for the units that compile it for a value type: CPrstAttr.cpp for
// the common ones, the header of a class holding an attribute of another type.
#pragma once
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/exp_eval/CExpression.h"

namespace qel {

inline void CPrstAttrDefault<CExpression>::reset(CExpression& value) { value = std::string(); }

template <class V>
CPrstAttr<V>::CPrstAttr(const std::string& column, const std::string& typeTag,
                        const std::string& table, const V& value, CPrstUserBase* owner)
    : CIPrstAttr(typeTag, table), _column(column), _dirty(true), _value(value), _owner(owner) {
    _attach(owner);
}

template <class V>
CPrstAttr<V>::CPrstAttr(const std::string& column, const std::string& typeTag,
                        const std::string& table, CPrstUserBase* owner)
    : CIPrstAttr(typeTag, table), _column(column), _value(CPrstAttrDefault<V>::make()),
      _owner(owner) {
    _attach(owner);
}

template <class V>
CPrstAttr<V>::CPrstAttr(const CPrstAttr& other, CPrstUserBase* owner)
    : CIPrstAttr(other), _column(other._column), _registered(other._registered),
      _dirty(other._dirty), _value(other._value), _cascade(other._cascade),
      _savedCascade(other._savedCascade), _owner(owner) {
    if (owner != nullptr) {
        // The proxy the registration cached in the new owner's session.
        CPrstDBProxy* proxy = _register();
        try {
            _proxy = proxy;
            _fromBinding = _proxy->fromFunctor().binding(_column);
        } catch (...) {
            unregister();
            throw;
        }
    }
}

template <class V> CPrstAttr<V>::~CPrstAttr() {
    if (_owner != nullptr && _registered)
        _owner->unregisterAttr(this);
}

template <class V> CPrstAttr<V>& CPrstAttr<V>::operator=(const CPrstAttr& other) {
    if (&other != this)
        value(other.value());
    return *this;
}

template <class V> CPrstAttr<V>& CPrstAttr<V>::operator=(const V& value) {
    this->value(value);
    return *this;
}

template <class V> void CPrstAttr<V>::commit(int32_t argument, int32_t mode) {
    store(argument, mode);
}

template <class V> void CPrstAttr<V>::unregister() {
    if (_owner != nullptr)
        _owner->unregisterAttr(tableName(), _column);
}

template <class V> void CPrstAttr<V>::refresh(int32_t argument, int32_t mode) {
    refreshIfClean(argument, mode);
    _owner->_keepColumnWalk(this);
}

template <class V> void CPrstAttr<V>::registerWithOwner() { _register(); }

template <class V> bool CPrstAttr<V>::isRegistered() const {
    return _owner != nullptr && _owner->hasAttr(key());
}

template <class V> void CPrstAttr<V>::rollback(int32_t argument, int32_t mode) {
    reload(argument, mode);
}

template <class V> std::string CPrstAttr<V>::key() const {
    return _registered ? CPrstUserBase::_attrKey(tableName(), _column) : CPrstNames::undefined();
}

template <class V> std::string CPrstAttr<V>::text() const { return _toText(_column); }

template <class V> CDBClonePtr CPrstAttr<V>::record() const {
    return _owner->id()[tableName()].record();
}

template <class V> std::string CPrstAttr<V>::describe() const { return std::string(); }

template <class V> std::string CPrstAttr<V>::sourceRecordText() const { return std::string(); }

template <class V> V& CPrstAttr<V>::value(const V& value) {
    _value = value;
    _dirty = true;
    return _value;
}

template <class V> void CPrstAttr<V>::_write(const std::string& column) {
    if (!_owner->isPersistent())
        return;
    std::string text;
    _proxy->toFunctor().convertTo(column, value(), text);
    record()->set(column, text);
}

template <class V> std::string CPrstAttr<V>::_toText(const std::string& column) const {
    std::string text;
    _proxy->toFunctor().convertTo(column, value(), text);
    return text;
}

template <class V> void CPrstAttr<V>::_read(const std::string& column) {
    if (!_owner->isPersistent())
        return;
    CDBClonePtr held;
    const CDBResultClone* rec = nullptr;
    CStringMap::const_iterator it;
    bool present = false;
    if (!_findColumn(column, held, rec, it, present))
        return;
    const CPrstAttrFunctor& from = _proxy->fromFunctor();
    if (!present) {
        if (from.hasColumn(column)) {
            CPrstAttrDefault<V>::reset(value());
            return;
        }
        from.convertFrom(column, rec->get(column), value());
        return;
    }
    if constexpr (prstConvertsByType<V>) {
        if (_fromBinding != nullptr && &column == &_column) {
            _fromConverter().convert(it->second, static_cast<Converted&>(value()));
            return;
        }
    }
    from.convertFrom(column, it->second, value());
}

template <class V> void CPrstAttr<V>::store(int32_t, int32_t) {
    _write(_column);
    _dirty = false;
}

template <class V> void CPrstAttr<V>::refreshIfClean(int32_t, int32_t) {
    if (!_dirty)
        _read(_column);
}

template <class V> void CPrstAttr<V>::reload(int32_t, int32_t) {
    _read(_column);
    _dirty = false;
}

template <class V>
bool CPrstAttr<V>::_findColumn(const std::string& column, CDBClonePtr& held,
                               const CDBResultClone*& rec, CStringMap::const_iterator& it,
                               bool& present) const {
    CPrstUserBase::ColumnWalk* walk = &column == &_column ? _owner->_columnWalkFor(this) : nullptr;
    if (walk != nullptr && walk->record != nullptr && *walk->table == tableName() &&
        walk->record->key_comp().caseSensitive()) {
        rec = walk->record;
        it = walk->position;
        if (walk->present)
            ++it;
        present = false;
        for (; it != rec->end(); ++it) {
            if (it->first == column) {
                present = true;
                break;
            }
            if (it->first.compare(column) > 0)
                break;
        }
    } else {
        held = record();
        if (!held.isValid() || !held->isLoaded()) {
            if (walk != nullptr)
                walk->record = nullptr;
            return false;
        }
        rec = held.get();
        // The first of equal keys, as get reads.
        it = rec->lower_bound(column);
        present = it != rec->end() && !rec->key_comp()(column, it->first);
    }
    if (walk != nullptr) {
        walk->table = &tableName();
        walk->record = rec;
        walk->position = it;
        walk->present = present;
    }
    return true;
}

template <class V> auto CPrstAttr<V>::_fromConverter() const -> const FromConverter& {
    const CIPrstConverter* bound = _fromBinding->converter;
    if (_typedFrom == nullptr || bound != _boundFrom) {
        static const FromConverter own{};
        const auto* typed = dynamic_cast<const FromConverter*>(bound);
        _typedFrom = typed != nullptr ? typed : &own;
        _boundFrom = bound;
    }
    return *_typedFrom;
}

template <class V> void CPrstAttr<V>::_attach(CPrstUserBase* owner) {
    if (owner == nullptr)
        QEL_THROW(CPrstException<3>, "CPrstAttr::CPrstAttr",
                  CMessage("Cannot register attribute '%1' in object of type '%2'.")
                      << _column << "none",
                  CMessage("The attribute has no owner."));
    // The proxy the registration cached in the owner's session.
    CPrstDBProxy* proxy = _register();
    try {
        _proxy = proxy;
        _fromBinding = _proxy->fromFunctor().binding(_column);
        _checkColumnType();
    } catch (...) {
        unregister();
        _registered = false;
        throw;
    }
}

template <class V> CPrstDBProxy* CPrstAttr<V>::_register() {
    if (_owner == nullptr)
        return nullptr;
    CPrstDBProxy* proxy = _owner->registerAttr(CPrstUserBase::_attrKey(tableName(), _column), this,
                                               tableName(), _owner->userClassName());
    _registered = true;
    return proxy;
}

template <class V> void CPrstAttr<V>::_checkColumnType() const {
    if (_fromBinding == nullptr)
        return;
    const CPrstValueStorage column = _fromBinding->storage;
    if (column != CPrstValueStorage::Unknown && column != prstStorageOf<V>())
        QEL_THROW(CPrstException<10>, "CPrstAttr::registerWithOwner",
                  CMessage("Cannot register attribute '%1' in object of type '%2'.")
                      << key() << _owner->userClassName(),
                  CMessage("Column type %1 cannot hold the attribute's values.")
                      << _fromBinding->typeTag);
}

} // namespace qel
