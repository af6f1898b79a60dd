// class_a/oodb/tests/MemoryEngine.h
#pragma once
#include "class_a/oodb/CDBAbstractFactory.h"
#include "class_a/oodb/CDBAbstractFactoryFacade.h"
#include "class_a/oodb/CDBAccessorFactory.h"
#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/oodb/CDBBaseSession.h"
#include "class_a/oodb/CDBDatabaseDescriptor.h"
#include "class_a/oodb/CDBDatabaseProxyFactory.h"
#include "class_a/oodb/CDBDatabaseProxyI.h"
#include "class_a/oodb/CDBEnginePrototype.h"
#include "class_a/oodb/CDBErrorCodeMap.h"
#include "class_a/oodb/CDBErrorCodeMapFactory.h"
#include "class_a/oodb/CDBExprEvaluatorFactory.h"
#include "class_a/oodb/CDBExpressionEvaluator.h"
#include "class_a/oodb/CDBFactoryEntry.h"
#include "class_a/oodb/CDBFieldFactory.h"
#include "class_a/oodb/CDBFieldInterface.h"
#include "class_a/oodb/CDBFieldSet.h"
#include "class_a/oodb/CDBInternalTransFactory.h"
#include "class_a/oodb/CDBInternalTransaction.h"
#include "class_a/oodb/CDBPrecompiledStatement.h"
#include "class_a/oodb/CDBPrecompiledStmntFactory.h"
#include "class_a/oodb/CDBRecoverer.h"
#include "class_a/oodb/CDBRecovererFactory.h"
#include "class_a/oodb/CDBResultPrototypeFactory.h"
#include "class_a/oodb/CDBTableFactory.h"
#include "class_a/oodb/CDBTableInterface.h"
#include "class_a/oodb/CDBTableInterfaceProxy.h"
#include "class_a/oodb/CDBTableNameFactory.h"
#include "class_a/oodb/CDBTransMetaFactory.h"
#include "class_a/oodb/CDBTransParam.h"
#include "class_a/oodb/CDBTransaction.h"
#include "class_a/oodb/CDBTransactionFactory.h"
#include "class_a/oodb/CDBTransactionVisitor.h"
#include "class_a/oodb/CDBTypeStringMap.h"
#include "class_a/oodb/CDBVisitorFactory.h"

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qel::test {

/// A small database engine that lives in memory, for the engine side's tests: every product
/// kind, made through the layer's factories, reads and records through one shared MemoryEngine
/// whose knobs script the engine's answers.
struct MemoryEngine {
    // Both createTable methods, the database's and the accessor's, fill fields, and describeTable
    // reads it back.
    struct Table {
        CDBTypeStringMap fields;
        std::map<int32_t, CStringMap> rows;
    };
    // What one precompile call was given, plus the cursor, selector and transaction handle of its
    // statement. MemoryStatement::precompile fills it by position, so a member moved or inserted
    // here must be moved there too.
    struct Prepared {
        std::string name;
        std::string text;
        std::string keyList;
        CDBTypeStringMap types;
        int32_t suffixMode;
        std::string suffix;
        int32_t cursor;
        int32_t selector;
        intptr_t handle;
    };

    // The database.
    std::mutex lock;
    // Keyed by table name. The methods below that touch it hold lock, and createTable adds a
    // missing name through operator[].
    std::map<std::string, Table> tables;
    // One counter for every key name: readKeyCounter returns it and writeKeyCounter replaces it.
    int32_t storedKeyCounter = 10;

    // Scripted answers.
    bool hasKeyCounter = true;
    bool beginKeyUpdate = false;
    // Names of statements, not their texts. A statement named here is refused before
    // precompileCheck is asked.
    std::set<std::string> failingStatements;
    /// Asked for every statement that precompiles; false fails it.
    std::function<bool(const Prepared&)> precompileCheck;
    bool transactionFits = true;
    bool upgradeAnswer = false;
    // Shared by seekKey and seekKeyFrom, one answer used up per call. With {0, 5} the first seek
    // gives 0, the second 5 and every later one 0.
    std::deque<int32_t> seekStatuses;
    // Shared by moveFirst and moveNext, so a script must hold an answer for the moveFirst as well.
    std::deque<int32_t> moveStatuses;
    // Unlike the two queues this answer is not used up: each selectRange returns it until the test
    // changes it.
    int32_t rangeStatus = 0;
    bool rowDeleted = false;
    int32_t writeStatus = 0;
    std::string keyText = "42";
    bool visitorPrepares = true;
    bool nullProducts = false;

    // What happened, in order.
    std::vector<std::string> calls;
    // In order of the precompile calls, refused statements included.
    std::vector<Prepared> prepared;
    // By field name, the last write winning. A number written through assignDouble has a leading
    // "#", which tells it from the same digits written as text.
    std::map<std::string, std::string> written;
    // The first transaction to begin gets 100, the next 101.
    int32_t nextTransactionId = 100;
    int32_t lastThreads = 0;

    // The mutex is not recursive, so code that already holds lock must push to calls itself, as
    // the createTable methods and writeKeyCounter do; calling this there would deadlock.
    void record(const std::string& call) {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(call);
    }
    // Compares the whole entry, arguments included: after seekKey("42") the entry "table.seekKey
    // 42" is found, "table.seekKey" alone is not.
    bool called(const std::string& call) {
        std::lock_guard<std::mutex> guard(lock);
        for (const auto& c : calls)
            if (c == call)
                return true;
        return false;
    }
    // Takes the next scripted answer off the queue, 0 once it has run out, so a test scripts only
    // the calls that matter to it.
    int32_t nextStatus(std::deque<int32_t>& statuses) {
        std::lock_guard<std::mutex> guard(lock);
        if (statuses.empty())
            return 0;
        // Copied before the pop, which destroys the element.
        const int32_t s = statuses.front();
        statuses.pop_front();
        return s;
    }
};

// The kind is public and read at each engineKind call, so a change after construction takes
// effect.
class MemoryDescriptor : public CDBDatabaseDescriptor {
public:
    explicit MemoryDescriptor(int32_t kind = 0) : kind(kind) {}
    int32_t engineKind() const override { return kind; }
    int32_t kind;
};

/// A field over one text value.
class MemoryField : public CDBFieldInterface {
public:
    // The field registers itself as its own output and input store. With readable or writable
    // false that store is not set here, which gives a test a field without that side. The engine
    // may be null; writes then change only text.
    MemoryField(MemoryEngine* engine, const std::string& name, const std::string& type,
                std::string value, bool readable = true, bool writable = true)
        : CDBFieldInterface(name, type, 0), _engine(engine), text(std::move(value)) {
        if (readable)
            setOutputStore(this);
        if (writable)
            setInputStore(this);
    }
    // Reads the leading number, as strtoll does: "12ab" gives 12, a text without digits 0, and a
    // number too large the nearest int64_t limit.
    int64_t intValue() override { return std::strtoll(text.c_str(), nullptr, 10); }
    std::string columnText() override { return text; }
    std::string textValue() override { return text; }
    CDBFieldInterface& assignText(const std::string& value) override {
        text = value;
        if (_engine != nullptr)
            _engine->written[name()] = value;
        return *this;
    }
    // Cuts the fraction towards zero: 3.9 leaves text "3" and is noted in written as "#3". The
    // value must fit an int64_t.
    CDBFieldInterface& assignDouble(double value) override {
        text = std::to_string(static_cast<int64_t>(value));
        if (_engine != nullptr)
            _engine->written[name()] = "#" + text;
        return *this;
    }

private:
    MemoryEngine* _engine;

public:
    std::string text;
};

// Parses nothing: precompile logs its arguments in the engine, and the engine's knobs decide
// whether the statement is accepted.
class MemoryStatement : public CDBPrecompiledStatement {
public:
    // Cursor 7 gives the clause "CUR_7".
    MemoryStatement(MemoryEngine* engine, int32_t cursor, int32_t selector)
        : _engine(engine), _cursor(cursor), _selector(selector),
          _clause("CUR_" + std::to_string(cursor)) {}

    const std::string& clause() override { return _clause; }
    // The arguments are ignored. The set is a member, so the pointer lives as long as the
    // statement and must not be deleted.
    CDBFieldSet* fields(intptr_t, intptr_t, intptr_t) override { return &fieldSet; }
    const std::string& name() const override { return _name; }
    bool precompile(const std::string& name, const std::string& text, const std::string& keyList,
                    const CDBTypeStringMap& types, int32_t suffixMode,
                    const std::string& suffix) override {
        // Kept before the verdict, so name() also answers for a statement that was refused.
        _name = name;
        // transactionHandle() is read here, so the entry keeps the handle as it was at this call,
        // whatever the statement is given later.
        MemoryEngine::Prepared p{name,    text,       keyList,
                                 types,   suffixMode, suffix,
                                 _cursor, _selector,  transactionHandle()};
        // Logged before either check, so that a test can inspect refused statements too.
        _engine->prepared.push_back(p);
        if (_engine->failingStatements.count(name) != 0)
            return false;
        // Without a check the statement is accepted; the test for an empty function comes first
        // because calling one throws.
        return !_engine->precompileCheck || _engine->precompileCheck(p);
    }

    // Public, so that a test can put in the fields the statement shall show.
    CDBFieldSet fieldSet;

private:
    MemoryEngine* _engine;
    int32_t _cursor;
    int32_t _selector;
    std::string _clause;
    std::string _name;
};

// Logs its outcome in the engine and gives handles computed from the selector.
class MemoryInternalTransaction : public CDBInternalTransaction {
public:
    explicit MemoryInternalTransaction(MemoryEngine* engine) : _engine(engine) {}
    void committed() override { _engine->record("internal.committed"); }
    // Selector 3 gives 1003, so a handle seen in a test tells which selector it was asked for.
    intptr_t handle(int32_t selector) override { return 1000 + selector; }
    // Only the mode is logged, as in "internal.failed 2"; the statement is ignored.
    void failed(int32_t mode, CDBPrecompiledStatement*) override {
        _engine->record("internal.failed " + std::to_string(mode));
    }

private:
    MemoryEngine* _engine;
};

// Does not look into the engine's tables: selecting, seeking, moving and writing log the call and
// return a scripted or fixed status.
class MemoryTable : public CDBTableInterface {
public:
    MemoryTable(MemoryEngine* engine, CDBTableInterfaceProxy* proxy, const CStringMap& first,
                const CStringMap& second)
        : CDBTableInterface(proxy, first, second), _engine(engine) {}

    void transactionEnded() override { _engine->record("table.transactionEnded"); }
    void beforeCommit() override { _engine->record("table.beforeCommit"); }
    bool isInterrupted(intptr_t, intptr_t) override { return false; }
    // This and the two values below are fixed and differ from each other, so a test can tell which
    // one reached its result.
    int32_t currentPosition() override { return 77; }
    int64_t tableValue1() override { return 11; }
    int64_t tableValue2() override { return 22; }
    int32_t selectRange(const CStringMap& range) override {
        _engine->record("table.selectRange " + range.join(",", false, ""));
        return _engine->rangeStatus;
    }
    int32_t seekKey(const std::string& key) override {
        _engine->record("table.seekKey " + key);
        return _engine->nextStatus(_engine->seekStatuses);
    }
    int32_t seekKeyFrom(const std::string& key) override {
        _engine->record("table.seekKeyFrom " + key);
        return _engine->nextStatus(_engine->seekStatuses);
    }
    int32_t selectIndex(const std::string& index, int32_t value) override {
        _engine->record("table.selectIndex " + index + " " + std::to_string(value));
        return 0;
    }
    int32_t moveNext() override {
        _engine->record("table.moveNext");
        return _engine->nextStatus(_engine->moveStatuses);
    }
    int32_t moveFirst() override {
        _engine->record("table.moveFirst");
        return _engine->nextStatus(_engine->moveStatuses);
    }
    // Neither logged nor tied to a row: the knob answers for whichever record is current.
    bool isDeleted() override { return _engine->rowDeleted; }
    int32_t writeRecord() override {
        _engine->record("table.writeRecord");
        return _engine->writeStatus;
    }

    using CDBTableInterface::seekKey;
    using CDBTableInterface::seekKeyFrom;

private:
    MemoryEngine* _engine;
};

// Logs its life from make to delete in the engine, so a test can check the order of begin,
// upgrade, end and deletion.
class MemoryTransaction : public CDBTransaction {
public:
    // The id starts as the parameter's and stays so until begin or setId replaces it.
    MemoryTransaction(MemoryEngine* engine, CDBTableInterfaceProxy* proxy,
                      const CDBTransParam& param)
        : CDBTransaction(proxy, param), _engine(engine), _id(static_cast<uint32_t>(param.id())) {
        _engine->record("transaction.make id=" + std::to_string(param.id()) +
                        " mode=" + std::to_string(param.mode()));
    }
    ~MemoryTransaction() override { _engine->record("transaction.delete"); }

    // Takes a fresh id from the engine, replacing the one from the parameter. The log entry holds
    // mode and code but not the id.
    void begin(int32_t mode, int32_t typeCode) override {
        _id = static_cast<uint32_t>(_engine->nextTransactionId++);
        _engine->record("transaction.begin mode=" + std::to_string(mode) +
                        " code=" + std::to_string(typeCode));
    }
    // Only answers what the test scripted; id and parameter stay as they are, even when the answer
    // is true.
    bool upgrade(const CDBTransParam&, int32_t typeCode, CDBTransNotify&) override {
        _engine->record("transaction.upgrade code=" + std::to_string(typeCode));
        return _engine->upgradeAnswer;
    }
    void setId(uint32_t id) override { _id = id; }
    uint32_t id() override { return _id; }
    void end(intptr_t, intptr_t, intptr_t) override { _engine->record("transaction.end"); }
    bool fits(const CDBTransParam&) override { return _engine->transactionFits; }

private:
    MemoryEngine* _engine;
    uint32_t _id;
};

class MemoryTransactionFactory : public CDBTransactionFactory {
public:
    MemoryTransactionFactory(MemoryEngine* engine, CDBTableInterfaceProxy* proxy)
        : _engine(engine), _proxy(proxy) {}
    // The factory keeps no pointer to what it makes, so deleting it is left to the receiver.
    CDBTransaction* make(const CDBTransParam& param) override {
        return new MemoryTransaction(_engine, _proxy, param);
    }

private:
    MemoryEngine* _engine;
    CDBTableInterfaceProxy* _proxy;
};

class MemoryDatabase : public CDBDatabaseProxyI {
public:
    explicit MemoryDatabase(MemoryEngine* engine) : _engine(engine) {}
    ~MemoryDatabase() override { _engine->record("database.delete"); }
    void close() override { _engine->record("database.close"); }
    // Pushes to calls directly because the lock is already held. A name created again gets its
    // fields replaced.
    void createTable(const std::string& name, const CStringMap& fields) override {
        std::lock_guard<std::mutex> guard(_engine->lock);
        _engine->tables[name].fields = fields;
        _engine->calls.push_back("database.createTable " + name);
    }
    // Always succeeds with 0. open(1, p, 2, true) is logged as "database.open 1 2 shared"; the
    // pointer is left out.
    int32_t open(intptr_t first, void*, uint32_t third, bool shared) override {
        _engine->record("database.open " + std::to_string(first) + " " + std::to_string(third) +
                        (shared ? " shared" : ""));
        return 0;
    }

private:
    MemoryEngine* _engine;
};

// Works on the engine's table called name(). Accessors of the same name therefore see the same
// fields, and all of them share the one key counter.
class MemoryAccessor : public CDBAccessorI {
public:
    MemoryAccessor(MemoryEngine* engine, const std::string& name)
        : CDBAccessorI(name, nullptr), _engine(engine) {}

    // The same index for every file and spec; only the file is logged.
    int32_t tagIndex(const std::string& file, const CDBTagSpecs&) override {
        _engine->record("accessor.tagIndex " + file);
        return 0x1FF;
    }
    void createTable(const CStringMap& fields, intptr_t) override {
        std::lock_guard<std::mutex> guard(_engine->lock);
        _engine->tables[name()].fields = fields;
        _engine->calls.push_back("accessor.createTable");
    }
    void openTable(const CStringMap&) override { _engine->record("accessor.openTable"); }
    // Both maps get the same stored fields. For a table that was never created they are left as
    // the caller passed them, and nothing is logged.
    void describeTable(CDBTypeStringMap& first, CDBTypeStringMap& second) override {
        std::lock_guard<std::mutex> guard(_engine->lock);
        const auto it = _engine->tables.find(name());
        if (it == _engine->tables.end())
            return;
        first = it->second.fields;
        second = it->second.fields;
    }
    bool hasKeyCounter() override { return _engine->hasKeyCounter; }
    bool isBusy() override { return false; }
    // Counted in lastThreads rather than logged in calls.
    void onLastThread() override {
        std::lock_guard<std::mutex> guard(_engine->lock);
        ++_engine->lastThreads;
    }
    bool beginKeyUpdate() override { return _engine->beginKeyUpdate; }
    // Ignores the key name and leaves the flag as the caller set it.
    int32_t readKeyCounter(const std::string&, bool&) override {
        std::lock_guard<std::mutex> guard(_engine->lock);
        return _engine->storedKeyCounter;
    }
    // After a write of 15 the next readKeyCounter returns 15. The log shows the unsigned value as
    // given, while the counter stores it as int32_t. The flag is left untouched.
    void writeKeyCounter(const std::string&, uint32_t value, bool&) override {
        std::lock_guard<std::mutex> guard(_engine->lock);
        _engine->storedKeyCounter = static_cast<int32_t>(value);
        _engine->calls.push_back("accessor.writeKeyCounter " + std::to_string(value));
    }

private:
    MemoryEngine* _engine;
};

/// Visits every record it is given into its batch.
class MemoryVisitor : public CDBTransactionVisitor {
public:
    // The engine may be null; prepare then always accepts.
    explicit MemoryVisitor(MemoryEngine* engine, int32_t transactionId = 0)
        : _engine(engine), transactionId(transactionId) {}
    // The new visitor shares the engine and transaction id but starts with zero counts, an empty
    // result of its own making and visitResult 1, whatever this one has.
    CDBTransactionVisitor* makeVisitor() override {
        return new MemoryVisitor(_engine, transactionId);
    }
    // The pointer is made from the record's own address, with no copy taken here. The record
    // enters the batch whatever visitResult says.
    uint8_t visit(CDBResultClone& record) override {
        batch().push_back(CDBClonePtr(&record));
        return visitResult;
    }
    // Counts the call before answering, so refused prepares are counted too.
    bool prepare(CDBEnginePrototype&) override {
        ++prepared;
        return _engine == nullptr || _engine->visitorPrepares;
    }
    void finish(CDBEnginePrototype&) override { ++finished; }

    uint8_t visitResult = 1;
    int prepared = 0;
    int finished = 0;

private:
    MemoryEngine* _engine;

public:
    int32_t transactionId;
};

/// Records its deletion in the engine (with whether its session still named it) and counts it.
class MemoryPrototype : public CDBEnginePrototype {
public:
    // Counter and engine are both optional. The counter belongs to the test and must outlive the
    // prototype.
    MemoryPrototype(const std::string& name, CDBBaseSession* session, int* deaths = nullptr,
                    MemoryEngine* engine = nullptr)
        : CDBEnginePrototype(name, session, nullptr), _deaths(deaths), _engine(engine) {}
    ~MemoryPrototype() override;

    // Keeps the column names in call order, repeats included; the second argument is ignored.
    void blobColumnHook(const std::string& column, const std::string&) override {
        hooked.push_back(column);
    }
    std::vector<std::string> hooked;

private:
    int* _deaths;
    MemoryEngine* _engine;
};

/// Registers the memory engine's factories for the calling thread.
class MemoryInstall {
public:
    /// Every product, registered through the facade of the calling thread; kind as given.
    MemoryInstall(CDBAbstractFactoryFacade& facade, MemoryEngine& engine, int32_t kind = 0);
    /// Deregisters the calling thread's factories when they are still registered.
    ~MemoryInstall();

    MemoryDescriptor descriptor;
    int* prototypeDeaths = nullptr;

private:
    // Held by reference and not owned.
    CDBAbstractFactoryFacade& _facade;
};

} // namespace qel::test
