// class_a/oodb_persistence/CPrstAttr.h
#pragma once
#include "class_a/oodb_persistence/CIPrstAttr.h"
#include "class_a/oodb_persistence/CPrstConverterTable.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/CPrstValueStorage.h"
#include "class_a/exp_eval/CExpression.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <string>

namespace qel {

/// The value an attribute of type V starts with when it is given none: V's default, the
/// IPv4 any-address for addresses, no rights for access rights; reset gives a value back its
/// default. An expression has no default of its own (it needs its evaluator): it is declared
/// with a value and resets to the empty text.
template <class V> struct CPrstAttrDefault {
    static V make() { return V(); }
    static void reset(V& value) { value = make(); }
};
template <> struct CPrstAttrDefault<CIPAddress> {
    static CIPAddress make() { return CIPAddress("0.0.0.0"); }
    static void reset(CIPAddress& value) { value = make(); }
};
template <> struct CPrstAttrDefault<CAccessRights> {
    static CAccessRights make() { return CAccessRights(CAccessRights::None); }
    static void reset(CAccessRights& value) { value = make(); }
};
template <> struct CPrstAttrDefault<CExpression> {
    static void reset(CExpression& value) { value = std::string(); }
};

/// One column of a persistent class, holding a value of type V. It registers with its owner
/// under "table\column", keeps a dirty flag and moves its value between itself and the owner's
/// record of its table through the table proxy's functors, which convert by V itself. Writes
/// are unconditional (the dirty flag only tells the owner to mark the record modified);
/// refresh reads only a clean attribute, rollback and reload always read and leave it clean.
/// A column whose type cannot hold V is refused when the attribute registers. One thread.
template <class V> class CPrstAttr : public CIPrstAttr {
public:
    /// With an initial value: starts dirty, so the first commit writes it.
    CPrstAttr(const std::string& column, const std::string& typeTag, const std::string& table,
              const V& value, CPrstUserBase* owner)
        : CIPrstAttr(typeTag, table), _column(column), _dirty(true), _value(value),
          _owner(owner) {
        _attach(owner);
    }
    /// Without one: starts clean at V's default.
    CPrstAttr(const std::string& column, const std::string& typeTag, const std::string& table,
              CPrstUserBase* owner)
        : CIPrstAttr(typeTag, table), _column(column), _value(CPrstAttrDefault<V>::make()),
          _owner(owner) {
        _attach(owner);
    }
    /// A copy for a new owner; without one the copy stays detached (unregistered, no proxy).
    CPrstAttr(const CPrstAttr& other, CPrstUserBase* owner)
        : CIPrstAttr(other), _column(other._column), _registered(other._registered),
          _dirty(other._dirty),
          _value(other._value), _cascade(other._cascade), _savedCascade(other._savedCascade),
          _owner(owner) {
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
    CPrstAttr(const CPrstAttr&) = delete;
    ~CPrstAttr() override {
        if (_owner != nullptr && _registered)
            _owner->unregisterAttr(this);
    }

    /// Takes only the other's value and becomes dirty.
    CPrstAttr& operator=(const CPrstAttr& other) {
        if (&other != this)
            value(other.value());
        return *this;
    }
    CPrstAttr& operator=(const V& value) {
        this->value(value);
        return *this;
    }
    operator const V&() const { return value(); }

    // The owner's walks.
    void commit(int32_t argument, int32_t mode) override { store(argument, mode); }
    void afterWrite(int32_t, int32_t) override {}
    void afterCommit(int32_t, int32_t) override {}
    void beforeWrite(int32_t) override {}
    void unregister() override {
        if (_owner != nullptr)
            _owner->unregisterAttr(tableName(), _column);
    }
    void setDirty(bool dirty) override { _dirty = dirty; }
    bool isDirty() const override { return _dirty; }
    void refresh(int32_t argument, int32_t mode) override {
        refreshIfClean(argument, mode);
        _owner->_keepColumnWalk(this);
    }
    void registerWithOwner() override { _register(); }
    bool isRegistered() const override { return _owner != nullptr && _owner->hasAttr(key()); }
    void rollback(int32_t argument, int32_t mode) override { reload(argument, mode); }
    void load(int32_t, int32_t) override {}
    std::string key() const override {
        return _registered ? CPrstUserBase::_attrKey(tableName(), _column)
                           : CPrstNames::undefined();
    }
    std::string columnName() const override { return _column; }
    std::string text() const override { return _toText(_column); }
    CDBClonePtr record() const override { return _owner->id()[tableName()].record(); }
    std::string describe() const override { return std::string(); }
    std::string sourceRecordText() const override { return std::string(); }
    void setCascade(bool cascade) override { _cascade = cascade; }
    bool cascade() const override { return _cascade; }
    void setFlag2(bool flag) override { _savedCascade = flag; }
    bool flag2() const override { return _savedCascade; }
    void remove() override {}
    bool removeMode() const override { return false; }
    void setRemoveMode(bool) override {}
    void addConstraint(std::string&) override {}

    // The value.
    virtual V& get() { return value(); }
    virtual V& value(const V& value) {
        _value = value;
        _dirty = true;
        return _value;
    }
    virtual const V& value() const { return _value; }
    virtual V& value() { return _value; }
    /// Marks the attribute dirty and hands out the value for a change in place.
    V& modify() {
        _dirty = true;
        return value();
    }

    /// The value into the record's column; nothing for a transient owner.
    virtual void _write(const std::string& column) {
        if (!_owner->isPersistent())
            return;
        std::string text;
        _proxy->toFunctor().convertTo(column, value(), text);
        record()->set(column, text);
    }
    virtual std::string _toText(const std::string& column) const {
        std::string text;
        _proxy->toFunctor().convertTo(column, value(), text);
        return text;
    }
    /// The column's text into the value; nothing for a transient owner or an unloaded record.
    /// A column the record lacks reads as V's default (the strict number converters refuse
    /// an empty text).
    virtual void _read(const std::string& column) {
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
    virtual void store(int32_t, int32_t) {
        _write(_column);
        _dirty = false;
    }
    virtual void refreshIfClean(int32_t, int32_t) {
        if (!_dirty)
            _read(_column);
    }
    virtual void reload(int32_t, int32_t) {
        _read(_column);
        _dirty = false;
    }

    CPrstUserBase* owner() const { return _owner; }
    CPrstDBProxy* dbProxy() const { return _proxy; }

protected:
    /// The owner's record of the table, the first pair of the column in it (or where the
    /// column would stand) and whether the column is there; false for a record that is not
    /// there or not loaded. The attribute's own column, read while the owner's walk refreshes
    /// this attribute, steps on from the column read before it: a record's columns and an
    /// owner's attribute keys are both in byte order.
    bool _findColumn(const std::string& column, CDBClonePtr& held, const CDBResultClone*& rec,
                     CStringMap::const_iterator& it, bool& present) const {
        CPrstUserBase::ColumnWalk* walk =
            &column == &_column ? _owner->_columnWalkFor(this) : nullptr;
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

private:
    using Converted = typename CPrstConvertedType<
        std::conditional_t<prstConvertsByType<V>, V, std::string>>::type;
    using FromConverter = CPrstFromConverter<std::string, Converted>;

    /// The reading converter of the column's entry, as the functor picks it (the bound one
    /// when it reads Converted, the type's own otherwise), kept while the entry holds the same
    /// converter.
    const FromConverter& _fromConverter() const {
        const CIPrstConverter* bound = _fromBinding->converter;
        if (_typedFrom == nullptr || bound != _boundFrom) {
            static const FromConverter own{};
            const auto* typed = dynamic_cast<const FromConverter*>(bound);
            _typedFrom = typed != nullptr ? typed : &own;
            _boundFrom = bound;
        }
        return *_typedFrom;
    }

    void _attach(CPrstUserBase* owner) {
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
    CPrstDBProxy* _register() {
        if (_owner == nullptr)
            return nullptr;
        CPrstDBProxy* proxy = _owner->registerAttr(CPrstUserBase::_attrKey(tableName(), _column),
                                                   this, tableName(), _owner->userClassName());
        _registered = true;
        return proxy;
    }
    /// A column bound to a converter table type whose storage cannot hold V is refused.
    void _checkColumnType() const {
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

    std::string _column;
    // Whether the owner holds the attribute under its key, table "\" column; the owner keeps
    // the one copy of that key.
    bool _registered = false;
    bool _dirty = false;
    V _value;
    bool _cascade = false;
    bool _savedCascade = false;
    CPrstUserBase* _owner;
    CPrstDBProxy* _proxy = nullptr;
    // The column's entry in the proxy's reading functor, found once; null without one.
    const CPrstAttrFunctor::Binding* _fromBinding = nullptr;
    mutable const CIPrstConverter* _boundFrom = nullptr;
    mutable const FromConverter* _typedFrom = nullptr;
};

// The value types most classes hold, compiled once, in CPrstAttr.cpp.
extern template class CPrstAttr<std::string>;
extern template class CPrstAttr<int32_t>;
extern template class CPrstAttr<uint32_t>;
extern template class CPrstAttr<bool>;
extern template class CPrstAttr<CTimeT>;
extern template class CPrstAttr<CHexStore>;
extern template class CPrstAttr<CIPAddress>;

} // namespace qel
