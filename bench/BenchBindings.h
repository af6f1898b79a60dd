// bench/BenchBindings.h
#pragma once
// The DHCPv4 address bindings the benchmarks read: bindingCount() rows made in one block (100,000
// unless QEL_BENCH_BINDINGS says otherwise), the i-th with the address
// 10.<i / 65536>.<i / 256 % 256>.<i % 256> and the client identifier
// 01-<two digits>-<two digits>-<two digits> of i % 1,000,000, each a member of
// Administrators through a secured-object record of its own; its key is i + 1 and its object id
// (i + 101) x 16, as the system gives them.

#include "bench/BindingMembershipSQL.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestClasses.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbFacade.h"
#include "host/db/CFbScript.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace bench {

/// QEL_BENCH_BINDINGS, or 100,000.
inline int bindingCount() {
    const char* text = std::getenv("QEL_BENCH_BINDINGS");
    const int count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 ? count : 100000;
}

inline std::string bindingRowsScript();

/// The database "bench" in the folder, made with the bindings, and the host's Firebird plug-in
/// on it, initialised by the controller (whose settings then name the folder).
template <class MASTER>
std::unique_ptr<qel::test::TestFacadePlugin> openBindingDatabase(MASTER& master,
                                                                 const std::string& folder) {
    master.settings().set("system.db.path", folder);
    master.settings().set("system.storage.path", folder);
    master.settings().set("system.db.name", "bench");
    {
        bool created = false;
        auto db = qel::host::CFbDatabase::open(folder, "bench", created);
        qel::host::CFbScript::run(*db, bindingRowsScript(), "bench bindings");
        db->detach();
    }
    auto plugin = std::make_unique<qel::test::TestFacadePlugin>(
        [&master] { return std::make_unique<qel::host::CFbFacade>(&master); });
    qel::CMasterController::PluginList plugins{plugin.get()};
    master.initializePlugins(plugins);
    return plugin;
}

/// A fresh folder with the two statement catalogues and the database of `openBindingDatabase`
/// in it, opened through the controller; gone with the object.
template <class MASTER>
struct BindingDatabase {
    BindingDatabase(const char* folder, const std::string& statements,
                    const std::string& tableGroups)
        : dir(folder) {
        dir.write("sql_statements.spec", statements);
        dir.write("sql_table_groups.spec", tableGroups);
        plugin = openBindingDatabase(master, dir.path());
    }

    qel::test::TemporaryFolder dir;
    MASTER master;
    std::unique_ptr<qel::test::TestFacadePlugin> plugin;
};

/// The program's one set-up, made on first use and kept for the whole run; a failure to make
/// it is printed before it is thrown on.
template <class SETUP>
SETUP& setupOnce() {
    try {
        static SETUP s;
        return s;
    } catch (qel::CException& e) {
        std::fprintf(stderr, "set-up failed: %s (%s)\n", e.text().c_str(), e.method().c_str());
        throw;
    }
}

inline std::string bindingRowsScript() {
    std::string script = R"sql(
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 0;
  DECLARE d VARCHAR(6);
  DECLARE pk INTEGER;
  DECLARE sec INTEGER;
  DECLARE mships INTEGER;
  DECLARE dom INTEGER;
BEGIN
  WHILE (i < BINDING_COUNT) DO BEGIN
    d = LPAD(CAST(MOD(:i, 1000000) AS VARCHAR(6)), 6, '0');
    pk = NEXT VALUE FOR dhcp_abindings4;
    -- Each binding is a member of Administrators, which the domain filter matches, through a
    -- secured-object record of its own, as a committed binding is.
)sql" + bindingMembershipSQL() + R"sql(    INSERT INTO dhcp_abindings4 (PK, OID, MOD_TIME, SECURED_REF, SECURED_REF_CL, BOOT_PROTO,
        FIXED, TID_TYPE, TID, RELAY, IPADDR, LEASE_COMMIT, LEASE_EXPIRE, POOL_OID, POLICIES,
        CLIENT_ID, LEASE_DURATION, ACCOUNT_OID)
      VALUES (:pk, (:pk + 100) * 16, 0, :sec, 'CPrstSecuredObjectImpl[simple]', 'dhcpv4', 0, 0,
        '',
        '010.000.000.001',
        '010.' || LPAD(CAST(:i / 65536 AS VARCHAR(3)), 3, '0') || '.' ||
        LPAD(CAST(MOD(:i / 256, 256) AS VARCHAR(3)), 3, '0') || '.' ||
        LPAD(CAST(MOD(:i, 256) AS VARCHAR(3)), 3, '0'),
        1000, 4600, 0, '',
        '01-' || SUBSTRING(:d FROM 1 FOR 2) || '-' || SUBSTRING(:d FROM 3 FOR 2) || '-' ||
        SUBSTRING(:d FROM 5 FOR 2),
        3600, 0);
    i = i + 1;
  END
END^
SET TERM ; ^
)sql";
    const size_t at = script.find("BINDING_COUNT");
    script.replace(at, std::string("BINDING_COUNT").size(), std::to_string(bindingCount()));
    return script;
}

} // namespace bench
