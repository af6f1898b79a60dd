// bench/CFbLookupBench.cpp
// The engine's cost of one lease-query look-up statement, through the client library alone, on
// the bindings of BenchBindings.h (QEL_BENCH_BINDINGS, 10,000 here unless set), in the host's
// long read-only read-committed transaction, each statement prepared once. `by` names the
// statement: 0 and 1 the DHCPv4 look-ups by address and by client identifier in key order (an
// index walk), 3 and 4 the same in no set order (the index read where it holds the value), 7
// and 8 the same as 3 and 4 without OID, which no answer reports, 5 the look-up by address of
// the key alone, 6 the select of the key by key, 2 `SELECT 1 FROM RDB$DATABASE`, the floor of
// any statement. `way` says how it runs: 0 opens a cursor with both messages' layouts and
// fetches to its end; 1 the same with the input layout given at the first open only, as the
// host runs its statements; 2 executes it as a singleton select, its row in the output
// message; 3 is 1 with the cursor released after its first row instead of fetched to its end
// (what the end of rows costs). Each case's look-up is a function of its own
// (lookUp<by, way>), so that callgrind counts them apart: QEL_BENCH_LOOKUPS sets how many
// look-ups each case runs. Compare times within one run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true.
#include "bench/BenchBindings.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbClient.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbScript.h"

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <ibase.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Status = Firebird::ThrowStatusWrapper;

int bindings() {
    if (std::getenv("QEL_BENCH_BINDINGS") == nullptr)
        ::setenv("QEL_BENCH_BINDINGS", "10000", 1);
    return bench::bindingCount();
}

// One database with the bindings for the whole run.
struct Database {
    qel::test::TemporaryFolder dir{"qel-fb-lookup"};
    int count = bindings();

    Database() {
        bool created = false;
        auto db = qel::host::CFbDatabase::open(dir.path(), "bench", created);
        qel::host::CFbScript::run(*db, bench::bindingRowsScript(), "bench bindings");
        db->detach();
    }
};

Database& database() {
    return bench::setupOnce<Database>();
}

const char* const kStatements[] = {
    "SELECT PK, OID, IPADDR, RELAY, LEASE_COMMIT, LEASE_DURATION, CLIENT_ID, POOL_OID, IATYPE, "
    "IAID FROM dhcp_abindings4 WHERE IPADDR = ? ORDER BY IPADDR, PK",
    "SELECT T.PK, T.OID, T.IPADDR, T.RELAY, T.LEASE_COMMIT, T.LEASE_DURATION, T.CLIENT_ID, "
    "T.POOL_OID FROM dhcp_abindings4 T WHERE T.CLIENT_ID = ? AND EXISTS (SELECT 1 FROM "
    "qel_domain_id I WHERE I.SRC_PK = T.PK AND (I.DOMAIN_ID = ? AND I.SRC_TABLE = ?)) ORDER BY "
    "T.CLIENT_ID, T.PK",
    "SELECT 1 FROM RDB$DATABASE",
    "SELECT PK, OID, IPADDR, RELAY, LEASE_COMMIT, LEASE_DURATION, CLIENT_ID, POOL_OID, IATYPE, "
    "IAID FROM dhcp_abindings4 WHERE IPADDR = ?",
    "SELECT T.PK, T.OID, T.IPADDR, T.RELAY, T.LEASE_COMMIT, T.LEASE_DURATION, T.CLIENT_ID, "
    "T.POOL_OID FROM dhcp_abindings4 T WHERE T.CLIENT_ID = ? AND EXISTS (SELECT 1 FROM "
    "qel_domain_id I WHERE I.SRC_PK = T.PK AND (I.DOMAIN_ID = ? AND I.SRC_TABLE = ?))",
    "SELECT PK FROM dhcp_abindings4 WHERE IPADDR = ?",
    "SELECT PK FROM dhcp_abindings4 WHERE PK = ?",
    "SELECT PK, IPADDR, RELAY, LEASE_COMMIT, LEASE_DURATION, CLIENT_ID, POOL_OID, IATYPE, IAID "
    "FROM dhcp_abindings4 WHERE IPADDR = ?",
    "SELECT T.PK, T.IPADDR, T.RELAY, T.LEASE_COMMIT, T.LEASE_DURATION, T.CLIENT_ID, T.POOL_OID "
    "FROM dhcp_abindings4 T WHERE T.CLIENT_ID = ? AND EXISTS (SELECT 1 FROM qel_domain_id I "
    "WHERE I.SRC_PK = T.PK AND (I.DOMAIN_ID = ? AND I.SRC_TABLE = ?))"};

// The i-th binding's address and client identifier in their stored forms.
std::string addressOf(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "010.%03d.%03d.%03d", i / 65536, (i / 256) % 256, i % 256);
    return text;
}
std::string clientOf(int i) {
    char text[32];
    const int d = i % 1000000;
    std::snprintf(text, sizeof text, "01-%02d-%02d-%02d", d / 10000, (d / 100) % 100, d % 100);
    return text;
}

class Lookup {
public:
    explicit Lookup(int which)
        : _status(qel::host::CFbClient::instance().master()->getStatus()),
          _db(qel::host::CFbAttachment::attach(
              qel::host::CFbDatabase::fileName(database().dir.path(), "bench"))),
          _attachment(_db->get()), _which(which) {
        const auto& read = _db->transactionParameters(qel::host::CFbAttachment::Access::Read);
        _read = _attachment->startTransaction(&_status, static_cast<unsigned>(read.size()),
                                              read.data());
        _statement = _attachment->prepare(&_status, _read, 0, kStatements[which], SQL_DIALECT_V6,
                                          Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        plan = _statement->getPlan(&_status, false);
        _in = _statement->getInputMetadata(&_status);
        _out = _statement->getOutputMetadata(&_status);
        _inBuffer.assign(_in->getMessageLength(&_status), 0);
        _outBuffer.assign(_out->getMessageLength(&_status), 0);
        if (which == 1 || which == 4 || which == 8) {
            setText(2, "0_dhcp_abindings4");
            // The domain's number is zero in any integer type.
            std::memset(_inBuffer.data() + _in->getOffset(&_status, 1), 0,
                        _in->getLength(&_status, 1));
            std::memset(_inBuffer.data() + _in->getNullOffset(&_status, 1), 0, 2);
        }
    }
    ~Lookup() {
        _in->release();
        _out->release();
        _statement->free(&_status);
        _read->commit(&_status);
        if (qel::host::CFbClient::instance().keepsEndedInterfaces())
            _read->release();
        _status.dispose();
    }

    void setText(unsigned index, const std::string& text) {
        unsigned char* at = _inBuffer.data() + _in->getOffset(&_status, index);
        const uint16_t length = static_cast<uint16_t>(text.size());
        std::memcpy(at, &length, sizeof length);
        std::memcpy(at + 2, text.data(), text.size());
        std::memset(_inBuffer.data() + _in->getNullOffset(&_status, index), 0, 2);
    }

    /// Rows of the i-th binding's look-up.
    int run(int i, int way) {
        if (_which == 0 || _which == 3 || _which == 5 || _which == 7)
            setText(0, addressOf(i));
        else if (_which == 1 || _which == 4 || _which == 8)
            setText(0, clientOf(i));
        else if (_which == 6) {
            const int64_t key = i + 1;
            std::memcpy(_inBuffer.data() + _in->getOffset(&_status, 0), &key,
                        _in->getLength(&_status, 0));
            std::memset(_inBuffer.data() + _in->getNullOffset(&_status, 0), 0, 2);
        }
        if (way == 2) {
            _statement->execute(&_status, _read, _in, _inBuffer.data(), _out, _outBuffer.data());
            return 1;
        }
        const bool layouts = way == 0 || !_opened;
        _opened = true;
        Firebird::IResultSet* rows =
            _statement->openCursor(&_status, _read, layouts ? _in : nullptr,
                                   _inBuffer.data(), layouts ? _out : nullptr, 0);
        int count = 0;
        while (rows->fetchNext(&_status, _outBuffer.data()) == Firebird::IStatus::RESULT_OK)
            if (++count == 1 && way == 3)
                break;
        rows->release();
        return count;
    }

    std::string plan;

private:
    Status _status;
    std::unique_ptr<qel::host::CFbAttachment> _db;
    Firebird::IAttachment* _attachment;
    int _which;
    Firebird::ITransaction* _read = nullptr;
    Firebird::IStatement* _statement = nullptr;
    Firebird::IMessageMetadata* _in = nullptr;
    Firebird::IMessageMetadata* _out = nullptr;
    std::vector<unsigned char> _inBuffer;
    std::vector<unsigned char> _outBuffer;
    bool _opened = false;
};

// Each case's look-up as a function of its own, which callgrind counts apart.
template <int Which, int Way>
[[gnu::noinline]] int lookUp(Lookup& lookup, int i) {
    return lookup.run(i, Way);
}

using LookUp = int (*)(Lookup&, int);
template <int Which>
constexpr LookUp kWays[] = {&lookUp<Which, 0>, &lookUp<Which, 1>, &lookUp<Which, 2>,
                            &lookUp<Which, 3>};
constexpr const LookUp* kCases[] = {kWays<0>, kWays<1>, kWays<2>, kWays<3>, kWays<4>,
                                    kWays<5>, kWays<6>, kWays<7>, kWays<8>};

void BM_Lookup(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const int way = static_cast<int>(state.range(1));
    const int count = database().count;
    Lookup lookup(which);
    int i = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        rows += kCases[which][way](lookup, i);
        i = (i + 7919) % count;
    }
    state.SetLabel(lookup.plan);
    if (rows != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("a look-up did not find its one row");
}
void arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"by", "way"})->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3}});
    // A set number of look-ups, for instruction counts under callgrind.
    if (const char* text = std::getenv("QEL_BENCH_LOOKUPS"); text != nullptr && std::atoi(text) > 0)
        b->Iterations(std::atoi(text));
}
BENCHMARK(BM_Lookup)->Apply(arguments);

} // namespace

BENCHMARK_MAIN();
