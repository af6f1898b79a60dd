// bench/CFbFacadeBench.cpp
// The host's database facade against a raw prepared statement of the client library on the
// same database: loading a record by key, and committing a changed record (all columns
// written, one transaction per commit in both). The raw side keeps the fetched row in the
// engine's buffer; the facade makes a record of column texts, which the raw side also does in
// BM_LoadByKeyRawIntoMap (one map of texts). The machine is shared, so compare
// the two sides within one run with --benchmark_repetitions=20
// --benchmark_enable_random_interleaving=true.
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBSelectSpec.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "host/db/CFbClient.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbFacade.h"

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <ibase.h>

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
        CDBTagSpec spec;
        spec.setArgNames(row.argNames);
        spec.setArgTypes(row.argTypes);
        spec.setStatement(row.statement);
        spec.setAccessKind(row.accessKind);
        spec.setTextMode(row.textMode);
        spec.setStatementKind(row.statementKind);
        spec.setCursorNumber(row.cursorNumber);
        spec.setTableSeqNr(0);
        CDBTagSpecs entry(row.tag, 1);
        entry.insert(row.tag, spec);
        facade->openStatement(kTable, entry);
    }
    return facade;
}

template <class T> std::string numberAt(const unsigned char* at) {
    T value = 0;
    std::memcpy(&value, at, sizeof value);
    return std::to_string(value);
}

// The client library without the facade: one attachment, prepared statements, typed buffers.
class Raw {
public:
    Raw() : _status(qel::host::CFbClient::instance().master()->getStatus()) {
        Firebird::IMaster* master = qel::host::CFbClient::instance().master();
        Firebird::IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(
            &_status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&_status, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&_status, isc_dpb_config, "Providers=Engine12");
        dpb->insertString(&_status, isc_dpb_lc_ctype, "NONE");
        const std::string file = qel::host::CFbDatabase::fileName(database().folder, "bench");
        _attachment = qel::host::CFbClient::instance().provider()->attachDatabase(
            &_status, file.c_str(), dpb->getBufferLength(&_status), dpb->getBuffer(&_status));
        dpb->dispose();
        static const unsigned char readOnly[] = {isc_tpb_version3, isc_tpb_read,
                                                 isc_tpb_read_committed, isc_tpb_rec_version};
        _read = _attachment->startTransaction(&_status, sizeof readOnly, readOnly);
        _select = _attachment->prepare(&_status, _read, 0,
                                       "SELECT * FROM qel_accounts WHERE PK = ?", SQL_DIALECT_V6,
                                       Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        _selectIn = _select->getInputMetadata(&_status);
        _selectOut = _select->getOutputMetadata(&_status);
        _selectInBuffer.resize(_selectIn->getMessageLength(&_status));
        _selectOutBuffer.resize(_selectOut->getMessageLength(&_status));
        _update = _attachment->prepare(
            &_status, _read, 0,
            "UPDATE qel_accounts SET ACLASS=?,DESCRIPTION=?,ENABLED=?,MOD_TIME=?,NAME=?,OID=?,"
            "PK=?,RECONFIG_TIME=?,REPROV_TIME=?,SECURED_REF=?,SECURED_REF_CL=?,SUBSCRIBER_ID=?,"
            "SUBSCRIPTION_ID=? WHERE PK = ?",
            SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        _updateIn = _update->getInputMetadata(&_status);
        _updateBuffer.assign(_updateIn->getMessageLength(&_status), 0);
    }
    ~Raw() {
        _selectIn->release();
        _selectOut->release();
        _updateIn->release();
        _select->free(&_status);
        _update->free(&_status);
        _read->commit(&_status);
        _attachment->detach(&_status);
        _status.dispose();
    }

    // Loads the row of the key into the output buffer.
    void load(int32_t key) {
        std::memcpy(_selectInBuffer.data() + _selectIn->getOffset(&_status, 0), &key, sizeof key);
        std::memset(_selectInBuffer.data() + _selectIn->getNullOffset(&_status, 0), 0, 2);
        Firebird::IResultSet* rows = _select->openCursor(&_status, _read, _selectIn,
                                                         _selectInBuffer.data(), _selectOut, 0);
        rows->fetchNext(&_status, _selectOutBuffer.data());
        rows->close(&_status);
        benchmark::DoNotOptimize(_selectOutBuffer.data());
    }

    // Loads the row and copies every column into a map of texts, as a record holds them.
    void loadIntoMap(int32_t key, std::map<std::string, std::string>& row) {
        load(key);
        row.clear();
        for (unsigned i = 0; i < _selectOut->getCount(&_status); ++i) {
            const unsigned char* at = _selectOutBuffer.data() + _selectOut->getOffset(&_status, i);
            int16_t null = 0;
            std::memcpy(&null, _selectOutBuffer.data() + _selectOut->getNullOffset(&_status, i), 2);
            std::string text;
            if (null != 0) {
                text = "[__DB_TYPE_UNKNOWN__]";
            } else {
                switch (_selectOut->getType(&_status, i)) {
                case SQL_VARYING: {
                    uint16_t length = 0;
                    std::memcpy(&length, at, sizeof length);
                    text.assign(reinterpret_cast<const char*>(at) + sizeof length, length);
                    break;
                }
                case SQL_LONG:
                    text = numberAt<int32_t>(at);
                    break;
                case SQL_INT64:
                    text = numberAt<int64_t>(at);
                    break;
                case SQL_SHORT:
                    text = numberAt<int16_t>(at);
                    break;
                }
            }
            row.emplace(_selectOut->getAlias(&_status, i), std::move(text));
        }
    }

    // Writes every column of the row of the key in a transaction of its own.
    void commit(int32_t key, int32_t oid) {
        for (unsigned i = 0; i < _updateIn->getCount(&_status); ++i) {
            unsigned char* at = _updateBuffer.data() + _updateIn->getOffset(&_status, i);
            const unsigned type = _updateIn->getType(&_status, i);
            if (type == SQL_VARYING) {
                const char* text = "account text";
                const uint16_t length = static_cast<uint16_t>(std::strlen(text));
                std::memcpy(at, &length, sizeof length);
                std::memcpy(at + sizeof length, text, length);
            } else if (type == SQL_LONG) {
                const int32_t value = (i == 6 || i == 13) ? key : oid;
                std::memcpy(at, &value, sizeof value);
            } else if (type == SQL_INT64) {
                const int64_t value = 1700000000;
                std::memcpy(at, &value, sizeof value);
            } else if (type == SQL_SHORT) {
                const int16_t value = 1;
                std::memcpy(at, &value, sizeof value);
            }
            std::memset(_updateBuffer.data() + _updateIn->getNullOffset(&_status, i), 0, 2);
        }
        static const unsigned char write[] = {isc_tpb_version3, isc_tpb_write,
                                              isc_tpb_read_committed, isc_tpb_rec_version,
                                              isc_tpb_wait};
        Firebird::ITransaction* transaction =
            _attachment->startTransaction(&_status, sizeof write, write);
        _update->execute(&_status, transaction, _updateIn, _updateBuffer.data(), nullptr,
                         nullptr);
        transaction->commit(&_status);
    }

private:
    Firebird::ThrowStatusWrapper _status;
    Firebird::IAttachment* _attachment = nullptr;
    Firebird::ITransaction* _read = nullptr;
    Firebird::IStatement* _select = nullptr;
    Firebird::IMessageMetadata* _selectIn = nullptr;
    Firebird::IMessageMetadata* _selectOut = nullptr;
    std::vector<unsigned char> _selectInBuffer;
    std::vector<unsigned char> _selectOutBuffer;
    Firebird::IStatement* _update = nullptr;
    Firebird::IMessageMetadata* _updateIn = nullptr;
    std::vector<unsigned char> _updateBuffer;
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
    std::map<std::string, std::string> row;
    size_t i = 0;
    for (auto _ : state) {
        raw.loadIntoMap(static_cast<int32_t>(keys[i++ % keys.size()]), row);
        benchmark::DoNotOptimize(row.size());
    }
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
    int32_t oid = 0;
    for (auto _ : state)
        raw.commit(static_cast<int32_t>(database().keys[1]), ++oid);
}
BENCHMARK(BM_CommitChangedRaw);

} // namespace

BENCHMARK_MAIN();
