// bench/CFbFacadeBench.cpp
// The host's database facade against raw prepared statements of the client library on the
// same database, attached alike (the facade's parameters, so the same engine, page cache and
// forced writes) and with the facade's transaction parameters.
// Load by key: the facade runs its prepared select by key in its long read transaction and makes
// a record of column texts. BM_LoadByKeyRaw runs the same select in a transaction of the same
// kind and leaves the row in the engine's buffer; BM_LoadByKeyRawIntoMap also turns the row
// into a map of column texts that keeps its room, as the facade's records do.
// Commit: the facade writes a loaded record with its OID changed through its prepared update
// of all columns, in a write transaction of its own. The raw side binds the same values (the
// row as read, the OID changed) to the same update, in a transaction of the same kind.
// The machine is shared, so compare the two sides within one run with
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBSelectSpec.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbClient.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbFacade.h"

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <ibase.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qel;
using qel::host::CFbFacade;

constexpr int kRows = 1000;
const char* kTable = "qel_accounts";

// One database for the whole run, filled through the facade.
struct Database {
    std::string folder;
    std::vector<uint32_t> keys;

    Database() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qel-fb-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        CFbFacade facade(nullptr);
        facade.initDatabase("bench", folder, 30, false);
        for (int i = 0; i < kRows; ++i) {
            CDBClonePtr record = facade.newRecord(false, kTable, 0);
            (*record)["OID"] = std::to_string(i);
            (*record)["MOD_TIME"] = "1700000000";
            (*record)["NAME"] = "account " + std::to_string(i);
            (*record)["DESCRIPTION"] = "a device account of the benchmark";
            (*record)["ENABLED"] = "1";
            (*record)["ACLASS"] = "modem";
            (*record)["RECONFIG_TIME"] = "0";
            (*record)["REPROV_TIME"] = "0";
            (*record)["SUBSCRIBER_ID"] = "subscriber";
            (*record)["SUBSCRIPTION_ID"] = "subscription";
            facade.commitClone(record, kPrstDBMode);
            keys.push_back(record->primaryKey());
        }
    }
    ~Database() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Database& database() {
    static Database db;
    return db;
}

std::unique_ptr<CFbFacade> openFacade() {
    auto facade = std::make_unique<CFbFacade>(nullptr);
    facade->initDatabase("bench", database().folder, 30, false);
    for (const auto& row : CDBTagNames::standardTags()) {
        if (row.tag != CDBTagNames::selectWithPrimaryKey())
            continue;
        CDBTagSpecs entry(row.tag, 1);
        entry.insert(row.tag, CDBTagSpec::standard(row, 0));
        facade->openStatement(kTable, entry);
    }
    return facade;
}

// The columns the update writes, in the order of its marks; the last mark is the key.
const char* const kUpdateColumns[] = {"ACLASS",
                                      "DESCRIPTION",
                                      "ENABLED",
                                      "MOD_TIME",
                                      "NAME",
                                      "OID",
                                      "PK",
                                      "RECONFIG_TIME",
                                      "REPROV_TIME",
                                      "SECURED_REF",
                                      "SECURED_REF_CL",
                                      "SUBSCRIBER_ID",
                                      "SUBSCRIPTION_ID"};

// Where one column sits in a message, read once from the statement's metadata.
struct Slot {
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned type = 0;
    unsigned length = 0;
    std::string name;
};

std::vector<Slot> slotsOf(Firebird::IMessageMetadata* metadata,
                          Firebird::ThrowStatusWrapper& status) {
    std::vector<Slot> slots(metadata->getCount(&status));
    for (unsigned i = 0; i < slots.size(); ++i) {
        slots[i].offset = metadata->getOffset(&status, i);
        slots[i].nullOffset = metadata->getNullOffset(&status, i);
        slots[i].type = metadata->getType(&status, i);
        slots[i].length = metadata->getLength(&status, i);
        slots[i].name = metadata->getAlias(&status, i);
    }
    return slots;
}

template <class T>
void numberText(const unsigned char* at, std::string& out) {
    T value = 0;
    std::memcpy(&value, at, sizeof value);
    char text[24];
    out.assign(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The client library without the facade, in the form a hand-written caller would give it: one
// attachment made as the facade makes its own (same engine, page cache and character set;
// forced writes are the database's own setting), the facade's transaction parameters,
// statements prepared once, the messages' layouts read once and their buffers reused, and the
// engine's interfaces released as the facade releases them.
class Raw {
public:
    Raw()
        : _status(qel::host::CFbClient::instance().master()->getStatus()),
          _db(qel::host::CFbAttachment::attach(
              qel::host::CFbDatabase::fileName(database().folder, "bench"))),
          _attachment(_db->get()),
          _writeParameters(_db->transactionParameters(qel::host::CFbAttachment::Access::Write)) {
        const auto& read = _db->transactionParameters(qel::host::CFbAttachment::Access::Read);
        _read = _attachment->startTransaction(&_status, static_cast<unsigned>(read.size()),
                                              read.data());
        _select =
            _attachment->prepare(&_status, _read, 0, "SELECT * FROM qel_accounts WHERE PK = ?",
                                 SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        _selectIn = _select->getInputMetadata(&_status);
        _selectOut = _select->getOutputMetadata(&_status);
        _selectInBuffer.assign(_selectIn->getMessageLength(&_status), 0);
        _selectOutBuffer.assign(_selectOut->getMessageLength(&_status), 0);
        _key = slotsOf(_selectIn, _status)[0];
        _columns = slotsOf(_selectOut, _status);
        for (const Slot& column : _columns)
            _texts.push_back(&_row[column.name]);
        _update = _attachment->prepare(
            &_status, _read, 0,
            "UPDATE qel_accounts SET ACLASS=?,DESCRIPTION=?,ENABLED=?,MOD_TIME=?,NAME=?,OID=?,"
            "PK=?,RECONFIG_TIME=?,REPROV_TIME=?,SECURED_REF=?,SECURED_REF_CL=?,SUBSCRIBER_ID=?,"
            "SUBSCRIPTION_ID=? WHERE PK = ?",
            SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        _updateIn = _update->getInputMetadata(&_status);
        _updateBuffer.assign(_updateIn->getMessageLength(&_status), 0);
        _marks = slotsOf(_updateIn, _status);
    }
    ~Raw() {
        _selectIn->release();
        _selectOut->release();
        _updateIn->release();
        _select->free(&_status);
        _update->free(&_status);
        _read->commit(&_status);
        if (_keepsEnded)
            _read->release();
        _status.dispose();
    }

    // Loads the row of the key into the output buffer.
    void load(int32_t key) {
        std::memcpy(_selectInBuffer.data() + _key.offset, &key, sizeof key);
        std::memset(_selectInBuffer.data() + _key.nullOffset, 0, 2);
        Firebird::IResultSet* rows =
            _select->openCursor(&_status, _read, _selectIn, _selectInBuffer.data(), _selectOut, 0);
        rows->fetchNext(&_status, _selectOutBuffer.data());
        rows->release();
        benchmark::DoNotOptimize(_selectOutBuffer.data());
    }

    // Loads the row and turns every column into the text of a map by column name, as a record
    // holds them; the map and its texts keep their room from one row to the next.
    const std::map<std::string, std::string>& loadIntoMap(int32_t key) {
        load(key);
        for (size_t i = 0; i < _columns.size(); ++i) {
            const Slot& column = _columns[i];
            const unsigned char* at = _selectOutBuffer.data() + column.offset;
            std::string& text = *_texts[i];
            int16_t null = 0;
            std::memcpy(&null, _selectOutBuffer.data() + column.nullOffset, 2);
            if (null != 0) {
                text = "[__DB_TYPE_UNKNOWN__]";
                continue;
            }
            switch (column.type) {
            case SQL_VARYING: {
                uint16_t length = 0;
                std::memcpy(&length, at, sizeof length);
                text.assign(reinterpret_cast<const char*>(at) + sizeof length, length);
                break;
            }
            case SQL_LONG:
                numberText<int32_t>(at, text);
                break;
            case SQL_INT64:
                numberText<int64_t>(at, text);
                break;
            case SQL_SHORT:
                numberText<int16_t>(at, text);
                break;
            }
        }
        return _row;
    }

    // Writes back every column of the row of the key as it was read, with the OID changed, in
    // a transaction of its own: what the facade's commit of a changed record binds.
    void commit(int32_t key, int32_t oid) {
        for (size_t i = 0; i < _marks.size(); ++i) {
            const Slot& mark = _marks[i];
            unsigned char* at = _updateBuffer.data() + mark.offset;
            if (i + 1 == _marks.size()) {
                std::memcpy(at, &key, sizeof key);
            } else if (i == _oidMark) {
                std::memcpy(at, &oid, sizeof oid);
            } else {
                const Slot& column = _columns[_sources[i]];
                std::memcpy(at, _selectOutBuffer.data() + column.offset,
                            column.length + (column.type == SQL_VARYING ? sizeof(uint16_t) : 0));
                std::memcpy(_updateBuffer.data() + mark.nullOffset,
                            _selectOutBuffer.data() + column.nullOffset, 2);
                continue;
            }
            std::memset(_updateBuffer.data() + mark.nullOffset, 0, 2);
        }
        Firebird::ITransaction* transaction = _attachment->startTransaction(
            &_status, static_cast<unsigned>(_writeParameters.size()), _writeParameters.data());
        _update->execute(&_status, transaction, _updateIn, _updateBuffer.data(), nullptr, nullptr);
        transaction->commit(&_status);
        if (_keepsEnded)
            transaction->release();
    }

    // Reads the row that commit writes back and finds each mark's column in it; false when
    // the update's marks are not the columns it names.
    bool prepareCommit(int32_t key) {
        load(key);
        _sources.clear();
        if (_marks.size() != std::size(kUpdateColumns) + 1)
            return false;
        for (size_t i = 0; i + 1 < _marks.size(); ++i) {
            const std::string name = kUpdateColumns[i];
            if (name == "OID")
                _oidMark = i;
            for (size_t c = 0; c < _columns.size(); ++c)
                if (_columns[c].name == name)
                    _sources.push_back(c);
            if (_sources.size() != i + 1)
                return false;
        }
        return true;
    }

private:
    Firebird::ThrowStatusWrapper _status;
    std::unique_ptr<qel::host::CFbAttachment> _db;
    Firebird::IAttachment* _attachment = nullptr;
    const std::vector<unsigned char>& _writeParameters;
    const bool _keepsEnded = qel::host::CFbClient::instance().keepsEndedInterfaces();
    Firebird::ITransaction* _read = nullptr;
    Firebird::IStatement* _select = nullptr;
    Firebird::IMessageMetadata* _selectIn = nullptr;
    Firebird::IMessageMetadata* _selectOut = nullptr;
    std::vector<unsigned char> _selectInBuffer;
    std::vector<unsigned char> _selectOutBuffer;
    Slot _key;
    std::vector<Slot> _columns;
    std::map<std::string, std::string> _row;
    std::vector<std::string*> _texts;
    Firebird::IStatement* _update = nullptr;
    Firebird::IMessageMetadata* _updateIn = nullptr;
    std::vector<unsigned char> _updateBuffer;
    std::vector<Slot> _marks;
    std::vector<size_t> _sources;
    size_t _oidMark = 0;
};

void BM_LoadByKeyFacade(benchmark::State& state) {
    auto facade = openFacade();
    const auto& keys = database().keys;
    CDBSelectSpec spec;
    spec.setStatement(CDBTagNames::selectWithPrimaryKey());
    CDBRecordBatch batch;
    size_t i = 0;
    for (auto _ : state) {
        spec.setArgument(CDBTagNames::pk(), std::to_string(keys[i++ % keys.size()]));
        batch.clear();
        if (!facade->fastSelect(spec, batch, kPrstDBMode, 0, 2, kTable, 3) || batch.size() != 1)
            state.SkipWithError("no record");
        benchmark::DoNotOptimize(batch[0]->get("NAME").data());
    }
}
BENCHMARK(BM_LoadByKeyFacade);

void BM_LoadByKeyRaw(benchmark::State& state) {
    Raw raw;
    const auto& keys = database().keys;
    size_t i = 0;
    for (auto _ : state)
        raw.load(static_cast<int32_t>(keys[i++ % keys.size()]));
}
BENCHMARK(BM_LoadByKeyRaw);

// The raw statement with the row turned into column texts: what the facade adds beyond that is
// its own bookkeeping.
void BM_LoadByKeyRawIntoMap(benchmark::State& state) {
    Raw raw;
    const auto& keys = database().keys;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            raw.loadIntoMap(static_cast<int32_t>(keys[i++ % keys.size()])).at("NAME").data());
}
BENCHMARK(BM_LoadByKeyRawIntoMap);

void BM_CommitChangedFacade(benchmark::State& state) {
    auto facade = openFacade();
    CDBSelectSpec spec;
    spec.setStatement(CDBTagNames::selectWithPrimaryKey());
    spec.setArgument(CDBTagNames::pk(), std::to_string(database().keys[0]));
    CDBRecordBatch batch;
    facade->fastSelect(spec, batch, kPrstDBMode, 0, 2, kTable, 3);
    CDBClonePtr record = batch[0];
    int32_t oid = 0;
    for (auto _ : state) {
        (*record)["OID"] = std::to_string(++oid);
        record->setModified(true);
        if (!facade->commitClone(record, kPrstDBMode))
            state.SkipWithError("commit refused");
    }
}
BENCHMARK(BM_CommitChangedFacade);

void BM_CommitChangedRaw(benchmark::State& state) {
    Raw raw;
    const auto key = static_cast<int32_t>(database().keys[1]);
    if (!raw.prepareCommit(key))
        state.SkipWithError("the update's marks are not its columns");
    int32_t oid = 0;
    for (auto _ : state)
        raw.commit(key, ++oid);
}
BENCHMARK(BM_CommitChangedRaw);

} // namespace

BENCHMARK_MAIN();
