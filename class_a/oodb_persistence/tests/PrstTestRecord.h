// class_a/oodb_persistence/tests/PrstTestRecord.h
#pragma once
#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb_persistence/CIPrstUserClassPrototype.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstPrototypeMaps.h"
#include "class_a/oodb_persistence/CPrstSimpleID.h"
#include "class_a/security/tests/support/SecuredRecord.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qel::test {

/// A record as the pointers see it: identity, persistent flag, object id and a count of the
/// records that are alive.
class PrstRecordBase : public SecuredRecord {
public:
    explicit PrstRecordBase(int32_t pk = -1, int32_t oid = 0, bool persistent = true)
        : _id("PrstTestRecord", 0, CPrstSimpleID("test_record", pk)), _oid(oid),
          _persistent(persistent) {
        ++live();
    }
    ~PrstRecordBase() override { --live(); }

    const CPrstID& id() const { return _id; }
    CPrstID& id() { return _id; }
    bool isPersistent() const { return _persistent; }
    int32_t oid() const { return _oid; }

    static int32_t& live() {
        static int32_t count = 0;
        return count;
    }

private:
    CPrstID _id;
    int32_t _oid;
    bool _persistent;
};

/// A secured record class.
class PrstTestRecord : public PrstRecordBase {
public:
    using CPrstSecuredMarker = void;
    using PrstRecordBase::PrstRecordBase;
};

/// An unsecured class of the same shape: messages name its objects 0.
class PrstPlainRecord : public PrstRecordBase {
public:
    using PrstRecordBase::PrstRecordBase;
};

/// A prototype that makes records by key and counts its calls; a key listed in failures
/// throws a database exception.
template <class T = PrstTestRecord> class CountingPrototype : public CIPrstUserClassPrototype<T> {
public:
    using typename CIPrstUserClassPrototype<T>::ObjectListPtr;
    using typename CIPrstUserClassPrototype<T>::ObjectList;

    CountingPrototype(int* destroyed = nullptr) : _destroyed(destroyed) {}
    ~CountingPrototype() override {
        if (_destroyed != nullptr)
            ++*_destroyed;
    }

    T* create(const CPrstID& id, T* target) override {
        ++creates;
        if (id.simpleID().pk() == 404)
            QEL_THROW(CDBException<1>, "CountingPrototype::create", CMessage("Record is missing."),
                      CMessage("No such record."));
        if (target != nullptr)
            return target;
        return new T(id.simpleID().pk(), id.simpleID().pk() * 10);
    }
    T* createFromRecord(CDBClonePtr, CDBRecordBatch&, T* target) override { return target; }
    T* createNew(const std::string&, uint8_t, T* target) override {
        ++news;
        return target != nullptr ? target : new T(-1, 0);
    }
    T* createBySimpleID(const CPrstSimpleID& id, T* target) override {
        return create(CPrstID("PrstTestRecord", 0, id), target);
    }
    uint32_t selectCount(const CPrstSimpleID&, const std::string&, const std::string&, int32_t,
                         T*, int32_t) override {
        return 7;
    }
    ObjectListPtr select(const CPrstSimpleID&, const std::string&, const CPrstSelectArgs&,
                         int32_t, T*, int32_t, int32_t) override {
        return std::make_unique<ObjectList>();
    }
    ObjectListPtr selectNext(T*, int32_t) override { return std::make_unique<ObjectList>(); }
    ObjectListPtr fastSelect(const std::string&, const std::string&, const CPrstSimpleID&,
                             const CStringMap&, T*, int32_t, int32_t, int32_t) override {
        return std::make_unique<ObjectList>();
    }
    void fastSelectRecords(const std::string&, const std::string&, const CStringMap&, int32_t,
                           int32_t, int32_t, CDBRecordBatch&) override {}
    bool bindNext(const CPrstSimpleID&, const CDBRecordBatch&, size_t&, T&) override {
        return false;
    }
    ObjectListPtr fastSelectNext(const CPrstSimpleID&, T*, int32_t) override {
        return std::make_unique<ObjectList>();
    }
    void fastSelectNextRecords(int32_t, CDBRecordBatch&) override {}
    ObjectListPtr selectTraverse(const CPrstID& id, const std::string&, const CPrstSelectArgs&,
                                 int32_t, T*, int32_t) override {
        traversed = id.name();
        return std::make_unique<ObjectList>();
    }

    int creates = 0;
    int news = 0;
    std::string traversed;

private:
    int* _destroyed;
};

/// The registry a test session hands out: the prototype maps and, optionally, object
/// prototypes by class name.
class TestRegistry {
public:
    CPrstPrototypeMaps::Maps& prototypeMaps() { return _maps; }
    bool hasObjectPrototype(const std::string& name) const { return _objects.count(name) != 0; }
    PrstTestRecord* loadObject(const std::string& name, const CPrstID& id, int32_t) {
        ++loads;
        return _objects.at(name)(id);
    }
    PrstTestRecord* createObject(const std::string& name, int32_t) {
        ++loads;
        return _objects.at(name)(CPrstID());
    }
    void addObjectPrototype(const std::string& name,
                            std::function<PrstTestRecord*(const CPrstID&)> make) {
        _objects[name] = std::move(make);
    }
    int loads = 0;

private:
    CPrstPrototypeMaps::Maps _maps;
    std::map<std::string, std::function<PrstTestRecord*(const CPrstID&)>> _objects;
};

/// What the factory reaches of a persistence controller: the master controller.
class TestPrstController {
public:
    explicit TestPrstController(CMasterController* master) : _master(master) {}
    CMasterController* masterController() const { return _master; }

private:
    CMasterController* _master;
};

/// A session with a registry and a controller on a test master controller.
class TestSession {
public:
    TestSession() : _controller(&_master) {}
    TestRegistry* abstractFactory() { return &_registry; }
    TestPrstController* controller() { return &_controller; }
    CExceptionFacade& facade() { return *_master.exceptionFacade(); }

private:
    TestController _master;
    TestPrstController _controller;
    TestRegistry _registry;
};

} // namespace qel::test
