// class_a/oodb_persistence/CPrstRefAttr.h
#pragma once
#include "class_a/oodb/CDBForeignKeyClass.h"
#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/oodb/CDBForeignKeyValue.h"
#include "class_a/oodb_persistence/CPrstFKAttr.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace qel {

/// A reference to one object of REF_CLASS: the foreign key, a persistent pointer that loads
/// the object on first use, the owner record's foreign-key entry and the class column
/// (column + "_CL": "name[simple]" or "name[complex]") kept in step. An owned reference
/// commits, refreshes, rolls back and removes its object with the owner (when cascading, or
/// while the object has never been stored, or once after markForCommit). After the owner's
/// records are written the key of a referenced record that was new is taken over, so the
/// attribute holds the real key. SRC_TYPE is 1 for references of record classes, 0 for link
/// rows' ends; the forms of construction and assignment a pointer type lacks (the source end
/// of a link row) do not exist. One thread.
template <class SRC_CLASS, class REF_CLASS, int SRC_TYPE = 1,
          class DEST_PTR = CPrstUserClassPtr<REF_CLASS>>
class CPrstRefAttr : public CPrstFKAttr<SRC_CLASS, REF_CLASS> {
    using FK = CPrstFKAttr<SRC_CLASS, REF_CLASS>;

public:
    using Pointer = DEST_PTR;

    /// By identity: nothing is loaded until the first dereference.
    CPrstRefAttr(const std::string& column, const std::string& table, const CPrstID& id,
                 CPrstUserBase* owner, bool owned, REF_CLASS* target = nullptr)
        requires std::is_constructible_v<DEST_PTR, CPrstDBSession*, const CPrstID&, bool,
                                         REF_CLASS*>
        : FK(column, table, owner), _pointer(owner->dbSession(), id, false, target),
          _owned(owned) {
        _pointer.setPersistent(true);
        this->value(_pointer.id().simpleID().pk());
    }
    /// By identity with the pointer's security strategy (pointers that have one).
    // P stands for DEST_PTR so that the constraint is substituted only when it is checked.
    template <class STRATEGY, class P = DEST_PTR>
        requires requires { typename P::Strategy; } &&
                 std::is_convertible_v<STRATEGY*, typename P::Strategy*>
    CPrstRefAttr(const std::string& column, const std::string& table, const CPrstID& id,
                 CPrstUserBase* owner, bool owned, STRATEGY* strategy)
        : FK(column, table, owner), _pointer(owner->dbSession(), id, false, nullptr, strategy),
          _owned(owned) {
        _pointer.setPersistent(true);
        this->value(_pointer.id().simpleID().pk());
    }
    /// By object.
    CPrstRefAttr(const std::string& column, const std::string& table, REF_CLASS* object,
                 CPrstUserBase* owner, bool owned)
        requires std::is_constructible_v<DEST_PTR, CPrstDBSession*, REF_CLASS*>
        : FK(column, table, owner), _pointer(owner->dbSession(), object), _owned(owned) {
        this->value(_pointer.id().simpleID().pk());
    }
    /// By pointer.
    CPrstRefAttr(const std::string& column, const std::string& table, DEST_PTR pointer,
                 CPrstUserBase* owner, bool owned)
        : FK(column, table, owner), _pointer(pointer), _owned(owned) {
        this->value(_pointer.id().simpleID().pk());
    }
    CPrstRefAttr(const CPrstRefAttr& other, CPrstUserBase* owner)
        : FK(other, owner), _pointer(other._pointer), _owned(other._owned) {}
    /// A record class's reference tells the object it holds that it lets it go.
    ~CPrstRefAttr() override {
        if constexpr (SRC_TYPE == 1)
            if (_pointer.get() != nullptr)
                _pointer.get()->releaseHook();
    }

    CPrstRefAttr& operator=(REF_CLASS* object)
        requires std::is_assignable_v<DEST_PTR&, REF_CLASS*>
    {
        _pointer = object;
        _commitPending = false;
        this->value(object != nullptr ? _pointer.id().simpleID().pk() : -1);
        return *this;
    }
    CPrstRefAttr& operator=(const DEST_PTR& pointer)
        requires std::is_copy_assignable_v<DEST_PTR>
    {
        _pointer = pointer;
        _commitPending = false;
        if (pointer.get() != nullptr)
            this->value(pointer.get()->id().simpleID().pk());
        return *this;
    }
    CPrstRefAttr& operator=(const CPrstRefAttr& other)
        requires std::is_copy_assignable_v<DEST_PTR>
    {
        if (&other == this)
            return *this;
        _pointer = other._pointer;
        _commitPending = false;
        this->value(other._pointer.get() != nullptr ? other.value() : -1);
        return *this;
    }

    /// A copy of the pointer that loads only for a persistent owner.
    DEST_PTR operator->() {
        _pointer.setPersistent(this->owner()->isPersistent());
        return _pointer;
    }
    DEST_PTR operator->() const {
        const_cast<DEST_PTR&>(_pointer).setPersistent(this->owner()->isPersistent());
        return _pointer;
    }
    /// Lets go of the object and of a commit asked for it, and names the identity unloaded:
    /// the value and key come from the record bound next.
    void rebind(const CPrstID& id)
        requires requires(DEST_PTR& pointer) { pointer._unload(id); }
    {
        _pointer._unload(id);
        _pointer.setPersistent(true);
        _commitPending = false;
        _forceCommit = false;
    }
    DEST_PTR& pointer() { return _pointer; }
    const DEST_PTR& pointer() const { return _pointer; }
    void markForCommit() { _forceCommit = true; }
    /// For record classes that take ownership after declaring the reference.
    void setOwned(bool owned = true) { _owned = owned; }
    bool holdsObject() const { return _pointer.get() != nullptr; }
    bool commitPending() const { return _commitPending; }

    void commit(int32_t argument, int32_t mode) override {
        _storeReference();
        this->store(argument, mode);
        if (this->owner()->isInternal())
            return;
        bool now = _forceCommit;
        if (!now && _owned)
            now = this->cascade() || _object().commitsUnchanged();
        if (now) {
            REF_CLASS& object = _object();
            if (object.isDeleted())
                _commitPending = true;
            else
                object.commit(argument, mode);
            _forceCommit = false;
        }
    }
    /// The owner's records are written: a referenced record that was new has its key now.
    void afterWrite(int32_t, int32_t) override { _takeRecordKey(); }
    /// Commits a referenced object whose removal was deferred.
    void afterCommit(int32_t argument, int32_t mode) override {
        if (!_commitPending)
            return;
        _commitPending = false;
        _object().commit(argument, mode);
    }
    void refresh(int32_t argument, int32_t mode) override {
        this->refreshIfClean(argument, mode);
        if (_pointer.id().simpleID().pk() == -1 && this->value() != -1)
            _pointer.setKey(this->value());
        _loadReference();
        if (!this->owner()->isInternal() && _owned && this->cascade())
            _object().refresh(argument, mode);
    }
    void rollback(int32_t argument, int32_t mode) override {
        _loadReference();
        this->reload(argument, mode);
        if (!this->owner()->isInternal() && _owned && this->cascade())
            _object().rollback(argument, mode);
    }
    void remove() override {
        if (_owned && this->cascade() && _pointer._tryLoad() && _pointer.get() != nullptr)
            _pointer.get()->remove();
    }
    void addConstraint(std::string& where) override {
        if (_pointer.id().simpleID().pk() >= 0)
            _object()._addConstraints(where);
    }

    static std::string _indexedName(const std::string& name, bool multiLevel) {
        return name + "[" + (multiLevel ? "complex" : "simple") + "]";
    }
    /// The name before the first "[", and whether the kind up to the first "]" is "complex".
    static void _splitIndexedName(const std::string& text, std::string& name, bool& multiLevel) {
        const size_t open = text.find('[');
        name = text.substr(0, open);
        multiLevel = false;
        if (open == std::string::npos)
            return;
        const size_t close = text.find(']', open + 1);
        multiLevel = text.substr(open + 1, close == std::string::npos ? std::string::npos
                                                                      : close - open - 1) ==
                     "complex";
    }

private:
    REF_CLASS& _object() { return *(*_pointer); }
    std::string _clName() const { return this->columnName() + CPrstNames::clSuffix(); }

    CDBForeignKeyValue& _foreignKey() {
        return this->record()->foreignKeys()->find(this->columnName());
    }
    void _checkPrototype(CDBForeignKeyValue& key) {
        CPrstSimpleID& s = _pointer.id().simpleID();
        const std::string& target = key.keyClass()->prototype();
        if (s.prototype() == CPrstNames::undefined())
            s.setPrototype(target);
        if (s.prototype() != target)
            QEL_THROW(CPrstException<14>,
                      "CPrstRefAttr<SRC_CLASS,REF_CLASS,SRC_TYPE,DEST_PTR>::CPrstRefAttr",
                      CMessage("Cannot update from foreign key."),
                      CMessage("Input id prototype '%1' does not match foreign key prototype '%2'.")
                          << s.prototype() << target);
    }
    void _storeReference() {
        CDBForeignKeyValue& key = _foreignKey();
        _checkPrototype(key);
        const CPrstSimpleID& s = _pointer.id().simpleID();
        if (key.record() != s.record()) {
            key.setRecord(s.record());
            if (s.pk() != -1 && s.pk() != this->value())
                this->value(s.pk());
        }
        _writeClassColumn(_pointer.id().name(), _pointer.id().isMultiLevel());
    }
    void _loadReference() {
        if (_pointer.id().name().empty()) {
            std::string name;
            bool multiLevel = false;
            _readClassColumn(name, multiLevel);
            _pointer.setIdName(name);
            _pointer.setMultiLevel(multiLevel);
        }
        CDBForeignKeyValue& key = _foreignKey();
        _checkPrototype(key);
        CPrstSimpleID& s = _pointer.id().simpleID();
        if (key.record() != s.record()) {
            if (key.record().isValid())
                s.setRecord(key.record());
            else if (s.pk() == -1)
                s.setPK(this->record()->getLong(this->columnName()));
        }
        if (s.pk() != this->value())
            this->value(s.pk());
    }
    /// The referenced record's key once it is stored, into the id, the value and the record.
    void _takeRecordKey() {
        CPrstSimpleID& s = _pointer.id().simpleID();
        const CDBClonePtr referenced = s.record();
        if (!referenced.isValid() || referenced->isNew())
            return;
        const auto key = static_cast<int32_t>(referenced->primaryKey());
        if (s.pk() != key)
            s.setPK(key);
        if (this->value() != key) {
            this->value(key);
            this->store(0, 0);
        }
    }
    void _writeClassColumn(const std::string& name, bool multiLevel) {
        if (!this->owner()->isPersistent())
            return;
        std::string text;
        this->dbProxy()->toFunctor().convertTo(_clName(), _indexedName(name, multiLevel), text);
        this->record()->set(_clName(), text);
    }
    void _readClassColumn(std::string& name, bool& multiLevel) {
        name.clear();
        multiLevel = false;
        if (!this->owner()->isPersistent())
            return;
        std::string text;
        this->dbProxy()->fromFunctor().convertFrom(_clName(), this->record()->get(_clName()), text);
        _splitIndexedName(text, name, multiLevel);
    }

    DEST_PTR _pointer;
    bool _owned;
    bool _commitPending = false;
    bool _forceCommit = false;
};

} // namespace qel
