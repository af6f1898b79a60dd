// class_a/oodb_persistence/CIPersistentObject.h
#pragma once
#include "class_a/oodb_persistence/CIPrstUserClassPrototype.h"
#include "class_a/oodb_persistence/CIQuery.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstSelectArgs.h"
#include "class_a/oodb_persistence/CPrstSimpleID.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

/// The typed base of every persistent record class of level T (T derives from it): loading by
/// key or identity, creating, counting, selecting in pages, named statements and the stock
/// selections. Each operation builds the factory of T on the object's parent session for the
/// length of the call; the prototype registered for the object's class name does the work, so
/// a selection through a base class yields objects of the derived classes. Selections return a
/// new list that the caller owns with every object in it. The object keeps nothing between
/// calls but its table name. One thread. The members are in CIPersistentObject.inl, compiled
/// once per record class where the class declares its instantiation.
template <class T> class CIPersistentObject : public CPrstUserBase {
public:
    using Factory = CPrstUserClassFactory<T>;
    using ObjectList = typename CIPrstUserClassPrototype<T>::ObjectList;
    using ObjectListPtr = typename CIPrstUserClassPrototype<T>::ObjectListPtr;

    /// An existing identity.
    CIPersistentObject(CPrstContext* context, const CPrstID& id, const std::string& table,
                       bool persistent)
        : CPrstUserBase(context, id, persistent), _tableName(table) {}
    /// A new identity (prototype, -1).
    CIPersistentObject(CPrstContext* context, const std::string& className, bool multiLevel,
                       const std::string& table, const std::string& prototype, bool persistent)
        : CPrstUserBase(context, className, multiLevel, prototype, persistent),
          _tableName(table) {}
    /// The same in the controller's own session, for objects that a prototype or a pointer
    /// makes without a context.
    CIPersistentObject(CPrstController* controller, const CPrstID& id, const std::string& table,
                       bool persistent)
        : CPrstUserBase(controller, id, persistent), _tableName(table) {}
    CIPersistentObject(CPrstController* controller, const std::string& className,
                       bool multiLevel, const std::string& table, const std::string& prototype,
                       bool persistent)
        : CPrstUserBase(controller, className, multiLevel, prototype, persistent),
          _tableName(table) {}
    CIPersistentObject(const CIPersistentObject& other)
        : CPrstUserBase(other), _tableName(other._tableName) {}
    CIPersistentObject& operator=(const CIPersistentObject&) = delete;
    ~CIPersistentObject() override = default;

    /// The table of the attributes that this class level declares.
    std::string tableName() const override { return _tableName; }
    /// The class that owns the records of the tables this level brings.
    virtual std::string levelClassName() const = 0;

    /// The untyped entry of the base; the typed loads below do the work.
    void load() override {}
    virtual T* loadEntry(int32_t key);

    virtual uint32_t selectCount(const std::string& where, const std::string& constraint,
                                 int32_t mode, int32_t depth);
    /// The first page, topped up to the page size while the query wants more. Null only when
    /// no list could be made.
    virtual ObjectListPtr query(CIQuery& q);
    virtual ObjectListPtr select(const std::string& where, const CPrstSelectArgs& args,
                                 int32_t mode, int32_t depth, int32_t pageSize);
    /// The next page of the query (count -1: its page size); an exhausted query that restarts
    /// gives its first page again.
    virtual ObjectListPtr queryNext(CIQuery& q, int32_t count);
    virtual ObjectListPtr selectNext(int32_t count);
    /// The stored object of the key at this object's class level; this object stays as it is.
    virtual T* load(int32_t key);
    /// Without a target a new instance of the concrete class is made, and deleted when the
    /// prototype fails.
    virtual T* loadByID(const CPrstID& identity, T* target);
    /// A new object with new records; one made here starts with instance mode 0.
    virtual T* createNew(T* target);
    /// A new object of the concrete class for the identity, with this object's instance mode.
    virtual T* _newInstance(const CPrstID& identity, bool persistent) = 0;
    /// A new object of the concrete class without records.
    virtual T* _newInstance(bool persistent) = 0;

    virtual ObjectListPtr selectAllGeneric(int32_t count, int32_t instanceMode, int32_t mode);
    /// The record with the smallest key, or null.
    virtual T* selectFirst(int32_t mode);
    virtual T* selectLast(int32_t mode);
    virtual T* selectByKey(int32_t key, int32_t mode);
    /// Runs the named statement on the class's table; the instance mode stays with this object
    /// and passes to the objects it makes.
    virtual ObjectListPtr fastSelect(const std::string& tag, const CStringMap& arguments,
                                     int32_t instanceMode, int32_t mode, int32_t count);
    /// The same with instance mode 0.
    ObjectListPtr fastSelect(const std::string& tag, const CStringMap& arguments, int32_t mode,
                             int32_t count) {
        return fastSelect(tag, arguments, kPrstInstanceMode, mode, count);
    }
    /// The records fastSelect would make objects of, in their order, for a reader that needs
    /// a few columns and not the objects.
    void fastSelectRecords(const std::string& tag, const CStringMap& arguments, int32_t mode,
                           int32_t count, CDBRecordBatch& records);
    void fastSelectNextRecords(int32_t count, CDBRecordBatch& records);
    virtual ObjectListPtr fastSelectNext(int32_t count);

    /// The statement that reads every record of the class.
    static const std::string& allTag() {
        static const std::string tag("generic.all");
        return tag;
    }

protected:
    /// The first object of a list; the others are deleted with the list.
    static T* _first(ObjectListPtr list);
    static void _deleteAll(ObjectListPtr& list);

private:
    Factory _factory() const { return Factory(parentSession()); }
    T* _self() { return static_cast<T*>(this); }
    const std::string& _prototype() const { return id().simpleID().prototype(); }
    static int32_t _lastKey(const ObjectList& list) { return list.back()->id().simpleID().pk(); }

    std::string _tableName;
};

} // namespace qel
