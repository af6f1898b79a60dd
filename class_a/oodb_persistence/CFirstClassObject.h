// class_a/oodb_persistence/CFirstClassObject.h
#pragma once
#include "class_a/extended/CQuerySpec.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CIPersistentObject.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstCommitWork.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"

#include <cstdint>
#include <string>

namespace qel {

/// A persistent record with an identity of its own: an object id ("OID", (key + 100) x 16 of
/// its main record, by which peers name it) and a modification time ("MOD_TIME", stamped by
/// every commit that finds a changed attribute). Both columns live in the table of level T. A
/// new record gets its id on its first commit, as soon as the database has given it its key;
/// an id set from outside is checked and moves the table's sequence past its key. The internal
/// forms run with the owner's internal flag set, which is cleared on every path. One thread.
/// The members are in CFirstClassObject.inl, compiled once per record class where the class
/// declares its instantiation.
template <class T>
class CFirstClassObject : public CIPersistentObject<T> {
    using Base = CIPersistentObject<T>;

public:
    using typename Base::ObjectListPtr;

    CFirstClassObject(CPrstContext* context, const CPrstID& id, const std::string& table,
                      bool persistent)
        : Base(context, id, table, persistent) {
        _levelClassName = this->prstID().name();
    }
    CFirstClassObject(CPrstContext* context, const std::string& className, bool multiLevel,
                      const std::string& table, const std::string& prototype, bool persistent)
        : Base(context, className, multiLevel, table, prototype, persistent) {
        _levelClassName = className;
    }
    CFirstClassObject(CPrstController* controller, const CPrstID& id, const std::string& table,
                      bool persistent)
        : Base(controller, id, table, persistent) {
        _levelClassName = this->prstID().name();
    }
    CFirstClassObject(CPrstController* controller, const std::string& className, bool multiLevel,
                      const std::string& table, const std::string& prototype, bool persistent)
        : Base(controller, className, multiLevel, table, prototype, persistent) {
        _levelClassName = className;
    }
    CFirstClassObject(const CFirstClassObject& other)
        : Base(other), _modTime(other._modTime, this), _oid(other._oid, this),
          _stamp(other._stamp) {
        _levelClassName = other._levelClassName;
    }
    /// Takes the other's time, id and stamp flag.
    CFirstClassObject& operator=(const CFirstClassObject& other) {
        if (&other != this) {
            _modTime.value(other._modTime.value());
            _oid.value(other._oid.value());
            _stamp = other._stamp;
        }
        return *this;
    }
    ~CFirstClassObject() override = default;

    /// Stamps the time when an attribute changed; a record stored for the first time then gets
    /// its id, written at once. One transaction holds every record the commit writes: a key
    /// whose id leaves 32 bits fails the commit with CPrstException<11>, and then, as after any
    /// failure, no row is left and the record keeps no key, id or time of the commit.
    void commit(int32_t argument, int32_t mode) override;
    void refresh(int32_t argument, int32_t mode) override;
    void rollback(int32_t argument, int32_t mode) override;
    std::string levelClassName() const override { return _levelClassName; }
    /// Creates or loads the records; a stored record without an id gets the id of its key.
    void _postConstruction(int32_t flag) override;

    /// Names the object by its id: kind 2 (by key), key field "OID".
    virtual CGeneralPtr<CQuerySpec> querySpec() const;
    virtual void setModTime(const CTimeT& time) { _modTime.value(time); }
    virtual CTimeT modTime() const { return _modTime.value(); }
    /// An id from outside: it must be a valid id (CPrstOID::checked) before it moves the
    /// table's sequence or is taken; a refused id changes nothing.
    virtual void setOID(int64_t oid) { _oid.value(_advanceSequence(oid)); }
    virtual int32_t oid() const { return _oid.value(); }
    virtual void commitInternal();
    virtual void rollbackInternal();
    virtual void refreshInternal();
    /// (n + 100) x 16; refused (CPrstException<11>) outside 32 bits.
    virtual int32_t makeOID(int64_t sequence) const { return CPrstOID::make(sequence); }

    /// The key of the object's main record.
    int32_t _sequenceNumber() const { return this->prstID().simpleID().pk(); }
    static int64_t _sequenceOf(int64_t oid) { return CPrstOID::sequenceOf(oid); }
    int32_t _advanceSequence(int64_t oid) { return CPrstOID::advanceSequence(*this, oid); }

    /// The records of class T with the id, at most one; empty when the class's table has none.
    ObjectListPtr selectByOID(int32_t oid, int32_t mode);

    bool stampsModTime() const { return _stamp; }
    void setStampsModTime(bool stamp) { _stamp = stamp; }

    /// The level class name while this level declares its attributes (the name
    /// "className" is CObject's virtual one).
    static const std::string& firstClassName() {
        static const std::string name("CFirstClassObject");
        return name;
    }
    static const std::string& oidColumnName() {
        static const std::string name("OID");
        return name;
    }
    static const std::string& modTimeColumnName() {
        static const std::string name("MOD_TIME");
        return name;
    }
    /// The statement that selects the records whose OID equals the argument "OID".
    static const std::string& oidTag() {
        static const std::string tag("generic.oid");
        return tag;
    }

private:
    /// Sets the internal flag for its lifetime.
    class Internal {
    public:
        explicit Internal(CPrstUserBase& object) : _object(object) { _object.setInternal(true); }
        Internal(const Internal&) = delete;
        Internal& operator=(const Internal&) = delete;
        ~Internal() { _object.setInternal(false); }

    private:
        CPrstUserBase& _object;
    };

    void _stampIfModified();
    /// A new object whose key the facade reserves has its id before its records are written;
    /// returns the key (0: none reserved).
    int32_t _reserveOID();
    /// The id of the key the records were stored with, written now unless it was reserved.
    void _takeOID(int32_t argument, int32_t mode, int32_t reserved);

    std::string _levelClassName{firstClassName()};
    CPrstAttr<CTimeT> _modTime{modTimeColumnName(), CDBFieldType::dbTypeTimeStamp(),
                               Base::tableName(), CTimeT(0), this};
    CPrstAttr<int32_t> _oid{oidColumnName(), CDBFieldType::dbTypeLong(), Base::tableName(), -1,
                            this};
    bool _stamp = true;
};

} // namespace qel
