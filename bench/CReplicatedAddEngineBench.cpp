// bench/CReplicatedAddEngineBench.cpp
// What the engine alone costs of a replicated key/value add: the statements the console's
// applier runs for one new key/value (its look-up by class, subclass and key, the kept change's
// look-up, the seven inserts of the object, its secured object, domain memberships and their
// links and domain entries, and the kept change), prepared once on one attachment of the
// database plug-in and run with text arguments, as the facade binds them, for state.range(0)
// records in one write transaction. Keys are counted here, not taken from generators. Reports
// records per second: the most the console could apply with every cost above the engine gone.
// The same for a new DHCPv4 address binding as a server stores it (a host name option, an
// account, policies, a transaction id): its look-up by address, the kept change's and its nine
// writes in one block. With forced writes as the host creates its database (on: each commit
// waits for the disk), or off, which shows what durable commits cost.
#include "host/db/CFbAttachment.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbFacade.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qel;
using qel::host::CFbAttachment;
using qel::host::CFbStatement;
using qel::host::CFbTransaction;

struct Database {
    std::string folder;
    Database() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qel-fb-add-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        qel::host::CFbFacade facade(nullptr);
        facade.initDatabase("bench", folder, 30, false);
    }
    ~Database() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const char* const kStatements[] = {
    // 0: the object's look-up; 1: the kept change's.
    "SELECT * FROM qel_keyvalues WHERE KCLASS = ? AND COALESCE(SUBCLASS, '') = "
    "COALESCE(CAST(? AS VARCHAR(255)), '') AND KKEY = ? ORDER BY KCLASS, KKEY, PK",
    "SELECT PK, RCLASS, FAMILY, QTEXT, CHANGE_TIME, SERVER, DELETED FROM qel_sync_changes WHERE "
    "RCLASS = ? AND FAMILY = ? AND QTEXT = ? ORDER BY RCLASS, FAMILY, QTEXT, PK",
    // 2..7: the object's rows.
    "INSERT INTO qel_domain_mships (PK, DOM_LIST) VALUES (?, ?)",
    "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE) "
    "VALUES (?, ?, ?, ?, ?)",
    "INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_REF_CL, SRC_ATTR_NAME, "
    "DEST_ATTR_REF, DEST_ATTR_REF_CL, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_EXT_SEQ_KEY, "
    "DEST_NAME_KEY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "INSERT INTO qel_secured_object (PK, DOM_MEMBERSHIPS_REF, DOM_MEMBERSHIPS_REF_CL) "
    "VALUES (?, ?, ?)",
    "INSERT INTO qel_keyvalues (PK, OID, MOD_TIME, SECURED_REF, SECURED_REF_CL, KCLASS, SUBCLASS, "
    "KKEY, KVALUE, ENABLED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    "UPDATE OR INSERT INTO qel_sync_changes (PK, RCLASS, FAMILY, QTEXT, CHANGE_TIME, SERVER, "
    "DELETED) VALUES (?, ?, ?, ?, ?, ?, ?) MATCHING (RCLASS, FAMILY, QTEXT)",
    // 8: the seven writes in one call.
    "EXECUTE BLOCK (PK INTEGER = ?, D0 INTEGER = ?, D1 INTEGER = ?, OID INTEGER = ?, "
    "T BIGINT = ?, K VARCHAR(255) = ?, V BLOB SUB_TYPE TEXT = ?, Q VARCHAR(1024) = ?, "
    "SPK INTEGER = ?) AS BEGIN "
    "INSERT INTO qel_domain_mships (PK, DOM_LIST) VALUES (:PK, -1); "
    "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE) "
    "VALUES (:D0, 0, :PK, '0_qel_keyvalues', 1); "
    "INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_REF_CL, SRC_ATTR_NAME, "
    "DEST_ATTR_REF, DEST_ATTR_REF_CL, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_EXT_SEQ_KEY, "
    "DEST_NAME_KEY) VALUES (:D0, :PK, 'CPrstDomainMemberships[simple]', 'DOM_LIST', :D0, "
    "'CPrstDomainID[simple]', 'NO BILINK', 0, NULL, 'undefined'); "
    "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE) "
    "VALUES (:D1, 1, :PK, '1_qel_keyvalues', 1); "
    "INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_REF_CL, SRC_ATTR_NAME, "
    "DEST_ATTR_REF, DEST_ATTR_REF_CL, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_EXT_SEQ_KEY, "
    "DEST_NAME_KEY) VALUES (:D1, :PK, 'CPrstDomainMemberships[simple]', 'DOM_LIST', :D1, "
    "'CPrstDomainID[simple]', 'NO BILINK', 1, NULL, 'undefined'); "
    "INSERT INTO qel_secured_object (PK, DOM_MEMBERSHIPS_REF, DOM_MEMBERSHIPS_REF_CL) "
    "VALUES (:PK, :PK, 'CPrstDomainMemberships[simple]'); "
    "INSERT INTO qel_keyvalues (PK, OID, MOD_TIME, SECURED_REF, SECURED_REF_CL, KCLASS, SUBCLASS, "
    "KKEY, KVALUE, ENABLED) VALUES (:PK, :OID, :T, :PK, 'CPrstSecuredObjectImpl[simple]', "
    "'bench', '', :K, :V, 1); "
    "UPDATE OR INSERT INTO qel_sync_changes (PK, RCLASS, FAMILY, QTEXT, CHANGE_TIME, SERVER, "
    "DELETED) VALUES (:SPK, 'keyvalue', 0, :Q, :T, 2, 0) MATCHING (RCLASS, FAMILY, QTEXT); "
    "END",
    // 9: a binding's look-up by address; 10: its nine writes in one call.
    "SELECT * FROM dhcp_abindings4 WHERE IPADDR = ? ORDER BY IPADDR, PK",
    "EXECUTE BLOCK (PK INTEGER = ?, OID INTEGER = ?, T BIGINT = ?, A VARCHAR(64) = ?, "
    "C VARCHAR(1024) = ?, O BLOB SUB_TYPE TEXT = ?, Q VARCHAR(1024) = ?, SPK INTEGER = ?) AS "
    "BEGIN "
    "INSERT INTO qel_domain_mships (PK, DOM_LIST) VALUES (:PK, -1); "
    "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE) "
    "VALUES (3 * :PK, 0, :PK, '0_dhcp_abindings4', 1); "
    "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE) "
    "VALUES (3 * :PK + 1, 1, :PK, '1_dhcp_abindings4', 1); "
    "INSERT INTO qel_domain_id (PK, DOMAIN_ID, SRC_PK, SRC_TABLE, DOMAIN_TYPE) "
    "VALUES (3 * :PK + 2, 2, :PK, '2_dhcp_abindings4', 0); "
    "INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_REF_CL, SRC_ATTR_NAME, "
    "DEST_ATTR_REF, DEST_ATTR_REF_CL, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_EXT_SEQ_KEY, "
    "DEST_NAME_KEY) VALUES (3 * :PK, :PK, 'CPrstDomainMemberships[simple]', 'DOM_LIST', 3 * :PK, "
    "'CPrstDomainID[simple]', 'NO BILINK', 0, NULL, 'undefined'); "
    "INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_REF_CL, SRC_ATTR_NAME, "
    "DEST_ATTR_REF, DEST_ATTR_REF_CL, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_EXT_SEQ_KEY, "
    "DEST_NAME_KEY) VALUES (3 * :PK + 1, :PK, 'CPrstDomainMemberships[simple]', 'DOM_LIST', "
    "3 * :PK + 1, 'CPrstDomainID[simple]', 'NO BILINK', 1, NULL, 'undefined'); "
    "INSERT INTO qel_domain_mships_links (PK, SRC_ATTR_REF, SRC_ATTR_REF_CL, SRC_ATTR_NAME, "
    "DEST_ATTR_REF, DEST_ATTR_REF_CL, DEST_ATTR_NAME, DEST_SEQ_KEY, DEST_EXT_SEQ_KEY, "
    "DEST_NAME_KEY) VALUES (3 * :PK + 2, :PK, 'CPrstDomainMemberships[simple]', 'DOM_LIST', "
    "3 * :PK + 2, 'CPrstDomainID[simple]', 'NO BILINK', 2, NULL, 'undefined'); "
    "INSERT INTO qel_secured_object (PK, DOM_MEMBERSHIPS_REF, DOM_MEMBERSHIPS_REF_CL) "
    "VALUES (:PK, :PK, 'CPrstDomainMemberships[simple]'); "
    "INSERT INTO dhcp_abindings4 (PK, OID, MOD_TIME, SECURED_REF, SECURED_REF_CL, BOOT_PROTO, "
    "FIXED, TID_TYPE, TID, RELAY, IPADDR, OPTIONS, LEASE_COMMIT, LEASE_EXPIRE, POOL_OID, "
    "POLICIES, CLIENT_ID, LEASE_DURATION, ACCOUNT_OID) VALUES (:PK, :OID, :T, :PK, "
    "'CPrstSecuredObjectImpl[simple]', 'dhcpv4', 1, 1, :PK, '010.000.000.001', :A, :O, 0, 3600, "
    "0, 'gold,silver', :C, 3600, 1616); "
    "UPDATE OR INSERT INTO qel_sync_changes (PK, RCLASS, FAMILY, QTEXT, CHANGE_TIME, SERVER, "
    "DELETED) VALUES (:SPK, 'address_binding', 4, :Q, :T, 2, 0) MATCHING (RCLASS, FAMILY, "
    "QTEXT); "
    "END",
};

const std::string kNull = "<null>";

class Statements {
public:
    Statements(const std::string& folder, bool forcedWrites)
        : _db(CFbAttachment::attach(qel::host::CFbDatabase::fileName(folder, "bench"),
                                    forcedWrites ? 1 : 0)) {
        auto transaction = _db->begin(CFbAttachment::Access::Write);
        for (const char* sql : kStatements)
            _prepared.push_back(_db->prepare(*transaction, sql, "bench"));
        transaction->commit();
    }

    std::unique_ptr<CFbTransaction> begin() { return _db->begin(CFbAttachment::Access::Write); }

    void run(size_t which, CFbTransaction& transaction, const std::vector<std::string>& values) {
        CFbStatement& statement = *_prepared[which];
        for (unsigned i = 0; i < values.size(); ++i) {
            if (values[i] == kNull)
                statement.bindNull(i);
            else
                statement.bind(i, values[i], transaction);
        }
        if (statement.isSelect()) {
            auto rows = statement.open(transaction);
            benchmark::DoNotOptimize(rows->fetch());
            rows->close();
        } else {
            statement.execute(transaction);
        }
    }

private:
    std::unique_ptr<CFbAttachment> _db;
    std::vector<std::unique_ptr<CFbStatement>> _prepared;
};

// Runs add for state.range(0) new records in one transaction per iteration, each given the
// next primary key, and reports the records stored per second.
void addRecords(benchmark::State& state, bool forced,
                const std::function<void(Statements&, CFbTransaction&, int)>& add) {
    Database database;
    Statements statements(database.folder, forced);
    int pk = 0;
    int64_t records = 0;
    for (auto _ : state) {
        auto transaction = statements.begin();
        for (int64_t i = 0; i < state.range(0); ++i)
            add(statements, *transaction, ++pk);
        transaction->commit();
        records += state.range(0);
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

// One transaction of state.range(0) new key/values per iteration; state.range(1) 0 runs every
// statement, 1 the seven writes in one block, 2 the writes alone (no look-ups); state.range(2)
// 1 with forced writes, 0 without.
void BM_EngineStatementsOfKeyValueAdds(benchmark::State& state) {
    const std::string membership = "CPrstDomainMemberships[simple]";
    const std::string domain = "CPrstDomainID[simple]";
    const int64_t mode = state.range(1);
    addRecords(
        state, state.range(2) != 0,
        [&](Statements& statements, CFbTransaction& transaction, int pk) {
            const std::string n = std::to_string(pk);
            const std::string key = "k" + n;
            const std::string query = "KCLASS=bench\nKKEY=" + key + "\nSUBCLASS=\nquery=134\n";
            if (mode != 2) {
                statements.run(0, transaction, {"bench", "", key});
                statements.run(1, transaction, {"keyvalue", "0", query});
            }
            if (mode == 1) {
                statements.run(8, transaction,
                               {n, std::to_string(2 * pk), std::to_string(2 * pk + 1),
                                std::to_string((pk + 100) * 16), "1798758000", key,
                                "value of " + key, query, n});
                return;
            }
            statements.run(2, transaction, {n, "-1"});
            for (int d = 0; d < 2; ++d) {
                const std::string id = std::to_string(2 * pk + d);
                statements.run(
                    3, transaction,
                    {id, std::to_string(d), n, std::to_string(d) + "_qel_keyvalues", "1"});
                statements.run(4, transaction,
                               {id, n, membership, "DOM_LIST", id, domain, "NO BILINK",
                                std::to_string(d), kNull, "undefined"});
            }
            statements.run(5, transaction, {n, n, membership});
            statements.run(6, transaction,
                           {n, std::to_string((pk + 100) * 16), "1798758000", n,
                            "CPrstSecuredObjectImpl[simple]", "bench", "", key, "value of " + key,
                            "1"});
            statements.run(7, transaction, {n, "keyvalue", "0", query, "1798758000", "2", "0"});
        });
}
BENCHMARK(BM_EngineStatementsOfKeyValueAdds)
    ->Args({5000, 0, 1})
    ->Args({5000, 1, 1})
    ->Args({5000, 2, 1})
    ->Args({5000, 1, 0})
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One transaction of state.range(0) new DHCPv4 bindings as a server stores them per iteration:
// the look-ups and the writes in one block; state.range(1) 1 with forced writes, 0 without.
void BM_EngineStatementsOfBindingAdds(benchmark::State& state) {
    addRecords(state, state.range(1) != 0,
               [](Statements& statements, CFbTransaction& transaction, int pk) {
                   const std::string n = std::to_string(pk);
                   char address[16];
                   std::snprintf(address, sizeof address, "010.%03d.%03d.%03d", (pk >> 16) & 255,
                                 (pk >> 8) & 255, pk & 255);
                   const std::string query = "IPADDR=" + std::string(address) + "\nquery=131\n";
                   statements.run(9, transaction, {address});
                   statements.run(1, transaction, {"address_binding", "4", query});
                   statements.run(10, transaction,
                                  {n, std::to_string((pk + 100) * 16), "1798758000", address,
                                   "01-02-00-" + n, "option host-name=\"host-" + n + "\"\n", query,
                                   n});
               });
}
BENCHMARK(BM_EngineStatementsOfBindingAdds)
    ->Args({5000, 1})
    ->Args({5000, 0})
    ->Iterations(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
