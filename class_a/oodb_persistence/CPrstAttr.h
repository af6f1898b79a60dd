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
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/security/CAccessID.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CIPAddress.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <string>

namespace qel {

class CExpression;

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
    static void reset(CExpression& value);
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
              const V& value, CPrstUserBase* owner);
    /// Without one: starts clean at V's default.
    CPrstAttr(const std::string& column, const std::string& typeTag, const std::string& table,
              CPrstUserBase* owner);
    /// A copy for a new owner; without one the copy stays detached (unregistered, no proxy).
    CPrstAttr(const CPrstAttr& other, CPrstUserBase* owner);
    CPrstAttr(const CPrstAttr&) = delete;
    ~CPrstAttr() override;

    /// Takes only the other's value and becomes dirty.
    CPrstAttr& operator=(const CPrstAttr& other);
    CPrstAttr& operator=(const V& value);
    operator const V&() const { return value(); }

    // The owner's walks.
    void commit(int32_t argument, int32_t mode) override;
    void afterWrite(int32_t, int32_t) override {}
    void afterCommit(int32_t, int32_t) override {}
    void beforeWrite(int32_t) override {}
    void unregister() override;
    void setDirty(bool dirty) override { _dirty = dirty; }
    bool isDirty() const override { return _dirty; }
    void refresh(int32_t argument, int32_t mode) override;
    void registerWithOwner() override;
    bool isRegistered() const override;
    void rollback(int32_t argument, int32_t mode) override;
    void load(int32_t, int32_t) override {}
    std::string key() const override;
    std::string columnName() const override { return _column; }
    std::string text() const override;
    CDBClonePtr record() const override;
    std::string describe() const override;
    std::string sourceRecordText() const override;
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
    virtual V& value(const V& value);
    virtual const V& value() const { return _value; }
    virtual V& value() { return _value; }
    /// Marks the attribute dirty and hands out the value for a change in place.
    V& modify() {
        _dirty = true;
        return value();
    }

    /// The value into the record's column; nothing for a transient owner.
    virtual void _write(const std::string& column);
    virtual std::string _toText(const std::string& column) const;
    /// The column's text into the value; nothing for a transient owner or an unloaded record.
    /// A column the record lacks reads as V's default (the strict number converters refuse
    /// an empty text).
    virtual void _read(const std::string& column);
    virtual void store(int32_t, int32_t);
    virtual void refreshIfClean(int32_t, int32_t);
    virtual void reload(int32_t, int32_t);

    CPrstUserBase* owner() const { return _owner; }
    CPrstDBProxy* dbProxy() const { return _proxy; }

protected:
    /// The owner's record of the table, the first pair of the column in it (or where the
    /// column would stand) and whether the column is there; false for a record that is not
    /// there or not loaded. The attribute's own column, read while the owner's walk refreshes
    /// this attribute, steps on from the column read before it: a record's columns and an
    /// owner's attribute keys are both in byte order.
    bool _findColumn(const std::string& column, CDBClonePtr& held, const CDBResultClone*& rec,
                     CStringMap::const_iterator& it, bool& present) const;

private:
    using Converted = typename CPrstConvertedType<
        std::conditional_t<prstConvertsByType<V>, V, std::string>>::type;
    using FromConverter = CPrstFromConverter<std::string, Converted>;

    /// The reading converter of the column's entry, as the functor picks it (the bound one
    /// when it reads Converted, the type's own otherwise), kept while the entry holds the same
    /// converter.
    const FromConverter& _fromConverter() const;
    void _attach(CPrstUserBase* owner);
    CPrstDBProxy* _register();
    /// A column bound to a converter table type whose storage cannot hold V is refused.
    void _checkColumnType() const;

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

// The value types most classes hold, compiled once, in CPrstAttr.cpp; the members of any other
// are in CPrstAttr.inl, which the header of a class holding one includes.
extern template class CPrstAttr<std::string>;
extern template class CPrstAttr<int32_t>;
extern template class CPrstAttr<uint32_t>;
extern template class CPrstAttr<bool>;
extern template class CPrstAttr<CTimeT>;
extern template class CPrstAttr<CHexStore>;
extern template class CPrstAttr<CIPAddress>;
extern template class CPrstAttr<int16_t>;
extern template class CPrstAttr<uint16_t>;
extern template class CPrstAttr<float>;
extern template class CPrstAttr<CAccessID>;
extern template class CPrstAttr<CDomainID>;
extern template class CPrstAttr<CAccessRights>;

} // namespace qel
