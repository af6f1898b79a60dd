// class_a/oodb_persistence/tests/support/PersistenceTestClasses.h
#pragma once
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBForeignKeyClass.h"
#include "class_a/oodb/CDBResultPrototype.h"
#include "class_a/oodb_persistence/CIDBFacadeFactory.h"
#include "class_a/oodb_persistence/CIPrstAttr.h"
#include "class_a/oodb_persistence/CIPrstObjectAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstDefDBProxyAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstID.h"
#include "class_a/oodb_persistence/CPrstMetaAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"
#include "class_a/oodb_persistence/tests/RecordingFacade.h"
#include "class_a/standard/CTimeT.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qel::test {

// What the persistence tests and the benchmark build on: test tables and their records, a
// scripted facade and plug-in, test attributes and classes, and a set-up of default proxies.

// The tables of the test classes: "prst_top" over "prst_base" (BASE_REF, with the class-level
// text in BASE_REF_CL) and a single-level "prst_simple".
inline const char* topTable() {
    return "prst_top";
}
inline const char* baseTable() {
    return "prst_base";
}
inline const char* simpleTable() {
    return "prst_simple";
}

/// Declared column types of the test tables.
inline CDBTypeStringMap declaredTypes(const std::string& table) {
    CDBTypeStringMap types;
    if (table == topTable()) {
        types["TOP_NAME"] = CDBFieldType::dbTypeString();
        types["TOP_COUNT"] = CDBFieldType::dbTypeLong();
        types["BASE_REF"] = CDBFieldType::dbTypeLong();
        types["BASE_REF_CL"] = CDBFieldType::dbTypeString();
    } else if (table == baseTable()) {
        types["BASE_NAME"] = CDBFieldType::dbTypeString();
        types["EXPIRES"] = CDBFieldType::dbTypeTimeStamp();
    } else if (table == simpleTable()) {
        types["NAME"] = CDBFieldType::dbTypeString();
    }
    types["PK"] = CDBFieldType::dbTypeLong();
    return types;
}

/// Row layouts of the test tables, kept for the whole program so that records never outlive
/// theirs.
inline CDBResultPrototype& testPrototype(const std::string& table) {
    static auto* prototypes = new std::map<std::string, std::unique_ptr<CDBResultPrototype>>;
    auto it = prototypes->find(table);
    if (it != prototypes->end())
        return *it->second;
    auto prototype = std::make_unique<CDBResultPrototype>(table, nullptr, nullptr);
    for (const auto& [column, tag] : declaredTypes(table))
        (*prototype)[column] = tag;
    (*prototype)["PK"] = "0";
    prototype->setColumnTypes(declaredTypes(table));
    if (table == topTable())
        prototype->foreignKeyClasses().insert(
            "BASE_REF", new CDBForeignKeyClass("BASE_REF", "PK", baseTable()));
    return *prototypes->emplace(table, std::move(prototype)).first->second;
}

/// A record of a test table with the key (0: never stored) and its foreign keys unresolved.
inline CDBClonePtr testRecord(const std::string& table, int32_t pk) {
    CDBResultPrototype& prototype = testPrototype(table);
    CDBClonePtr record(new CDBResultClone(&prototype, true, nullptr));
    record->foreignKeys()->build(prototype.foreignKeyClasses(), *record);
    record->setPrimaryKey(static_cast<uint32_t>(pk));
    return record;
}

/// A recording facade whose operations can be refused one by one and whose fills hand out
/// scripted batches (one per filling call, in order). New records are made for the test
/// tables, the top level with its base level.
class ScriptedFacade : public RecordingFacade {
public:
    using RecordingFacade::RecordingFacade;

    bool fastSelect(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t mode, int32_t offset,
                    int32_t count, const std::string& table, int32_t kind) override {
        const bool done =
            RecordingFacade::fastSelect(spec, batch, mode, offset, count, table, kind);
        calls.back() += " " + arguments(spec);
        return _fill(done, "fastSelect", batch);
    }
    bool fastSelectNext(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t fetch,
                        int32_t offset, int32_t count, const std::string& table) override {
        const bool done = RecordingFacade::fastSelectNext(spec, batch, fetch, offset, count, table);
        return _fill(done, "fastSelectNext", batch);
    }
    bool execute(const CDBSelectSpec& spec, int32_t mode, const std::string& table) override {
        const bool done = RecordingFacade::execute(spec, mode, table);
        calls.back() += " " + arguments(spec);
        return done && refused.count("execute") == 0;
    }
    bool select(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t mode, int32_t offset,
                const std::string& order, const std::string& column, int32_t count,
                const std::string& table) override {
        const bool done =
            RecordingFacade::select(spec, batch, mode, offset, order, column, count, table);
        calls.back() += " where=" + spec.selection();
        return _fill(done, "select", batch);
    }
    bool selectNext(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t fetch, int32_t offset,
                    const std::string& order, const std::string& tag, int32_t count,
                    const std::string& table) override {
        const bool done =
            RecordingFacade::selectNext(spec, batch, fetch, offset, order, tag, count, table);
        calls.back() += " where=" + spec.selection();
        return _fill(done, "selectNext", batch);
    }
    bool selectCount(const CDBSelectSpec& spec, CDBRecordBatch& batch, int32_t mode,
                     const std::string& table) override {
        const bool done = RecordingFacade::selectCount(spec, batch, mode, table);
        calls.back() += " where=" + spec.selection() + " kind=" + std::to_string(spec.kind());
        return _fill(done, "selectCount", batch);
    }
    bool selectTraverse(const CDBSelectSpec& spec, CDBRecordBatch& batch, const std::string& table,
                        int32_t mode, int32_t levels, const std::string& order,
                        const std::string& column, const CDBRowRange& range,
                        int32_t count) override {
        const bool done = RecordingFacade::selectTraverse(spec, batch, table, mode, levels, order,
                                                          column, range, count);
        calls.back() += " where=" + spec.selection() + " constraint=" + spec.constraint() +
                        " tag=" + spec.traverseTag();
        return _fill(done, "selectTraverse", batch);
    }
    bool selectCountTraverse(const CDBSelectSpec& spec, CDBRecordBatch& batch,
                             const std::string& table, int32_t mode, int32_t levels) override {
        const bool done = RecordingFacade::selectCountTraverse(spec, batch, table, mode, levels);
        calls.back() += " where=" + spec.selection() + " constraint=" + spec.constraint() +
                        " kind=" + std::to_string(spec.kind());
        return _fill(done, "selectCountTraverse", batch);
    }
    bool createTraverse(const std::string& table, const std::string& tag, CDBRecordBatch& batch,
                        int32_t count, int32_t levels, bool transient) override {
        const bool done =
            RecordingFacade::createTraverse(table, tag, batch, count, levels, transient);
        calls.back() += " transient=" + std::to_string(transient);
        if (!done || refused.count("createTraverse") != 0)
            return false;
        if (!batches.empty())
            return _fill(done, "createTraverse", batch);
        CDBClonePtr record = testRecord(table, 0);
        batch.push_back(record);
        if (table == topTable() && levels > 0) {
            CDBClonePtr base = testRecord(baseTable(), 0);
            record->foreignKeys()->find("BASE_REF").setRecord(base);
            batch.push_back(base);
        }
        return true;
    }
    bool commitClone(const CDBClonePtr& record, int32_t mode) override {
        return _clone(RecordingFacade::commitClone(record, mode), "commitClone", record);
    }
    bool refreshClone(const CDBClonePtr& record, int32_t mode) override {
        return _clone(RecordingFacade::refreshClone(record, mode), "refreshClone", record);
    }
    bool rollbackClone(const CDBClonePtr& record, int32_t mode) override {
        return _clone(RecordingFacade::rollbackClone(record, mode), "rollbackClone", record);
    }
    bool openStatement(const std::string& table, CDBTagSpecs& specs) override {
        const bool done = RecordingFacade::openStatement(table, specs);
        opened.insert(specs.name());
        return done && refusedStatements.count(specs.name()) == 0;
    }
    bool isStatementOpen(const std::string& table, const CDBTagSpecs& specs) override {
        RecordingFacade::isStatementOpen(table, specs);
        return opened.count(specs.name()) != 0 && refusedStatements.count(specs.name()) == 0;
    }
    bool initDatabase(const std::string& name, const std::string& path, int32_t version,
                      bool shared) override {
        return RecordingFacade::initDatabase(name, path, version, shared) &&
               refused.count("initDatabase") == 0;
    }
    std::string lastFailure() const override { return failure; }

    /// The spec's arguments as "key=value" items joined by ";".
    static std::string arguments(const CDBSelectSpec& spec) {
        std::string text;
        for (const auto& [key, value] : spec.arguments())
            text += (text.empty() ? "" : ";") + key + "=" + value;
        return "args=" + text;
    }

    /// The calls that begin with the prefix.
    std::vector<std::string> callsOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                out.push_back(call);
        return out;
    }

    std::set<std::string> refused;
    std::set<std::string> refusedStatements;
    /// What lastFailure tells.
    std::string failure;
    std::set<std::string> opened;
    std::deque<CDBRecordBatch> batches;

private:
    bool _fill(bool done, const char* operation, CDBRecordBatch& batch) {
        if (!done || refused.count(operation) != 0)
            return false;
        if (!batches.empty()) {
            batch.append(batches.front());
            batches.pop_front();
        }
        return true;
    }
    bool _clone(bool done, const char* operation, const CDBClonePtr& record) {
        calls.back() += " " + (record.isValid() ? record->tableName() + ":" + record->get("PK")
                                                : std::string("none"));
        return done && refused.count(operation) == 0;
    }
};

/// A database plug-in for the tests: its facades are made by `make`, and it counts them.
class TestFacadePlugin : public CIDBFacadeFactory {
public:
    explicit TestFacadePlugin(std::function<std::unique_ptr<CIDBFacade>()> make)
        : _make(std::move(make)) {}
    bool canLoad(const std::list<CPlugin*>&) override { return true; }
    int initialize() override { return 0; }
    void stop() override {}
    void hostHookA() override {}
    void hostHookB() override {}
    std::string name() override { return "test database"; }
    int typeCode() override { return 0; }
    std::string interfaces() override { return "CIDBFacadeFactory,CPlugin"; }
    std::unique_ptr<CIDBFacade> facade() override {
        ++made;
        return _make();
    }
    int made = 0;

private:
    std::function<std::unique_ptr<CIDBFacade>()> _make;
};

/// What the test attributes were told, in order: "<column> <operation> <codes>".
inline std::vector<std::string>& attributeJournal() {
    static std::vector<std::string> journal;
    return journal;
}

/// A persistent attribute of one column that reads and writes its record through its table's
/// proxy, and journals its hooks.
template <class V>
class TestAttr : public CIPrstAttr {
public:
    TestAttr(CPrstUserBase* owner, const std::string& table, const std::string& column,
             const std::string& tag, V initial)
        : CIPrstAttr(tag, table), value(std::move(initial)), _owner(owner), _column(column) {
        registerWithOwner();
    }
    ~TestAttr() override { unregister(); }

    void set(const V& newValue) {
        value = newValue;
        _dirty = true;
    }

    void commit(int32_t a, int32_t m) override {
        _note("commit", a, m);
        CDBClonePtr record = this->record();
        if (!record.isValid())
            return;
        std::string text;
        _proxy()->toFunctor().convertTo(_column, value, text);
        (*record)[_column] = text;
    }
    void afterWrite(int32_t a, int32_t m) override { _note("afterWrite", a, m); }
    void afterCommit(int32_t a, int32_t m) override { _note("afterCommit", a, m); }
    void beforeWrite(int32_t m) override { _note("beforeWrite", m); }
    void unregister() override { _owner->unregisterAttr(key()); }
    void setDirty(bool dirty) override { _dirty = dirty; }
    bool isDirty() const override { return _dirty; }
    void refresh(int32_t a, int32_t m) override {
        _note("refresh", a, m);
        cascadeAtRefresh = _cascade;
        if (!_dirty)
            _read();
    }
    void registerWithOwner() override {
        _owner->registerAttr(key(), this, tableName(), _owner->tableName());
    }
    bool isRegistered() const override {
        return _owner->hasAttr(key()) && _owner->attr(key()) == this;
    }
    void rollback(int32_t a, int32_t m) override {
        _note("rollback", a, m);
        _read();
        _dirty = false;
    }
    void load(int32_t code, int32_t v) override { _note("load", code, v); }
    std::string key() const override { return CPrstUserBase::_attrKey(tableName(), _column); }
    std::string columnName() const override { return _column; }
    std::string text() const override {
        std::string text;
        _proxy()->toFunctor().convertTo(_column, value, text);
        return text;
    }
    CDBClonePtr record() const override { return _owner->id().recordOf(tableName()); }
    std::string describe() const override { return std::string(); }
    std::string sourceRecordText() const override { return std::string(); }
    void setCascade(bool cascade) override { _cascade = cascade; }
    bool cascade() const override { return _cascade; }
    void setFlag2(bool flag) override { _flag2 = flag; }
    bool flag2() const override { return _flag2; }
    void remove() override { _note("remove"); }
    bool removeMode() const override { return false; }
    void setRemoveMode(bool) override {}
    void addConstraint(std::string& where) override {
        if (!constraint.empty())
            where += (where.empty() ? "" : ",") + constraint;
    }

    V value;
    bool cascadeAtRefresh = false;
    /// What addConstraint appends; nothing when empty.
    std::string constraint;

private:
    CPrstDBProxy* _proxy() const { return (*_owner->dbSession())[tableName()]; }
    void _read() {
        CDBClonePtr record = this->record();
        if (record.isValid() && record->exists(_column))
            _proxy()->fromFunctor().convertFrom(_column, record->get(_column), value);
    }
    template <class... Codes>
    void _note(const char* operation, Codes... codes) const {
        std::string line = _column + " " + operation;
        ((line += " " + std::to_string(codes)), ...);
        attributeJournal().push_back(line);
    }

    CPrstUserBase* _owner;
    std::string _column;
    bool _dirty = false;
    bool _cascade = false;
    bool _flag2 = false;
};

/// The two-level test class: "prst_top" with a name and a count over "prst_base" with a name
/// and an expiry time.
class TestThing : public CPrstUserBase {
public:
    /// A new object (key -1) or the stored one of the top-level key.
    explicit TestThing(CPrstContext* context, int32_t key = -1, bool persistent = true)
        : CPrstUserBase(context, "TestThing", true, CPrstSimpleID(topTable(), key), persistent) {
        setCascade(true);
    }
    TestThing(CPrstController* controller, const CPrstID& id)
        : CPrstUserBase(controller, id, true) {
        setCascade(true);
    }
    TestThing(const TestThing& other) : CPrstUserBase(other) {}

    void string(const std::string&) override {}
    std::string string() const override { return describe(); }
    void load() override {}
    std::string tableName() const override { return "TestThing"; }

    TestAttr<std::string> topName{this, topTable(), "TOP_NAME", CDBFieldType::dbTypeString(), ""};
    TestAttr<int32_t> topCount{this, topTable(), "TOP_COUNT", CDBFieldType::dbTypeLong(), 0};
    TestAttr<std::string> baseName{this, baseTable(), "BASE_NAME", CDBFieldType::dbTypeString(),
                                   ""};
    TestAttr<CTimeT> expires{this, baseTable(), "EXPIRES", CDBFieldType::dbTypeTimeStamp(),
                             CTimeT(0)};
};

/// A single-level class; with `second` set it wrongly keeps an attribute in a second table.
class TestSimple : public CPrstUserBase {
public:
    explicit TestSimple(CPrstContext* context, int32_t key = -1, bool second = false)
        : CPrstUserBase(context, "TestSimple", false, CPrstSimpleID(simpleTable(), key), true) {
        if (second)
            stray = std::make_unique<TestAttr<std::string>>(this, baseTable(), "BASE_NAME",
                                                            CDBFieldType::dbTypeString(), "");
    }
    void string(const std::string&) override {}
    std::string string() const override { return describe(); }
    void load() override {}
    std::string tableName() const override { return "TestSimple"; }

    TestAttr<std::string> name{this, simpleTable(), "NAME", CDBFieldType::dbTypeString(), ""};
    std::unique_ptr<TestAttr<std::string>> stray;
};

/// The prototype of a test class: new objects go through their post-construction.
template <class T>
class TestPrototype : public CIPrstObjectPrototype {
public:
    TestPrototype(CIPrstObjectAbstractFactory* registry, int* released)
        : CIPrstObjectPrototype(registry), _released(released) {}
    std::unique_ptr<CPrstUserBase> create(CPrstContext* context) override {
        auto object = std::make_unique<T>(context);
        object->_postConstruction(1);
        return object;
    }
    std::unique_ptr<CPrstUserBase> load(int64_t id, CPrstContext* context) override {
        auto object = std::make_unique<T>(context, static_cast<int32_t>(id));
        object->_postConstruction(0);
        return object;
    }
    CPrstUserBase* object() override { return nullptr; }
    const CPrstUserBase* object() const override { return nullptr; }
    void release() override { ++*_released; }

private:
    int* _released;
};

/// The object registry of the test classes.
class TestObjectRegistry : public CIPrstObjectAbstractFactory {
public:
    using CIPrstObjectAbstractFactory::CIPrstObjectAbstractFactory;
    bool build() override {
        const CIPrstObjectPrototypePtr thing(new TestPrototype<TestThing>(this, &released));
        _insert("TestThing", thing);
        _keep(thing);
        const CIPrstObjectPrototypePtr simple(new TestPrototype<TestSimple>(this, &released));
        _insert("TestSimple", simple);
        _keep(simple);
        return true;
    }
    void clear() override { _releaseAll(); }
    int released = 0;
};

/// The set-up of the tests: default proxies over the test object registry.
class TestMetaFactory : public CPrstMetaAbstractFactory {
public:
    using CPrstMetaAbstractFactory::CPrstMetaAbstractFactory;

protected:
    std::unique_ptr<CPrstAbstractFactory>
    _makeAbstractFactory(const std::vector<CPrstProxyArgs>& arguments, const ClassNames&,
                         int32_t deferred, CPrstDBSession* root) override {
        auto roof = std::make_unique<CPrstAbstractFactory>(root);
        roof->setProxyRegistry(
            std::make_unique<CPrstDefDBProxyAbstractFactory>(arguments, deferred, root));
        roof->setObjectRegistry(std::make_unique<TestObjectRegistry>(roof.get()));
        return roof;
    }
};

} // namespace qel::test
