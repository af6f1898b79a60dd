// bench/CResyncBench.cpp
// A full copy for a replication peer: every DHCPv4 address binding of a database holding
// those of BenchBindings.h (100,000 by default) dumped as re-sync records into the peer's
// "resync" folder, 50 per step, as the re-sync sub-task does: its thread writes, two workers
// read runs of the bindings ahead, each in a read-only transaction of its own.
// As a server's leases, every binding lies in a pool (a pool "net-<n>" for each 1,024
// addresses, stored as pool records before the copy), keeps its client's host name "pc-<i>" as
// an option, and is a member of the built-in domain Administrators, stored with the other
// built-in domains. Objects per second.
#include "bench/BenchBindings.h"
#include "bench/BenchPools.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestClasses.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_b/dhcp/leasecast/CResyncJob.h"
#include "class_b/dhcp/leasecast/CResyncSubTLS.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbScript.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace qel;

const int kBindings = bench::bindingCount();
// The object id of the first binding, whose key is 1.
constexpr int32_t kFirstOID = 101 * 16;

std::string hostCatalogue(const std::string& name) {
    std::ifstream in(std::string(QEL_HOST_DB_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// One database with the bindings on the host's Firebird plug-in, for the whole run.
struct Setup : bench::BindingDatabase<test::TestController> {
    Setup()
        : BindingDatabase("qel-resync-bench", hostCatalogue("sql_statements.spec"),
                          hostCatalogue("sql_table_groups.spec")) {
        std::filesystem::create_directories(dir.path("sync/peer/resync"));
        storePoolsAndHosts();
    }
    /// The built-in domains; the pools "net-<n>", n from 0, of 1,024 addresses each from
    /// 10.0.0.0, as records; every binding moved into the pool of its address and given its
    /// host name.
    void storePoolsAndHosts() {
        const int pools = (kBindings + 1023) / 1024;
        std::vector<bench::BenchPool> specs;
        for (int n = 0; n < pools; ++n) {
            const std::string net = "10." + std::to_string(n / 64) + ".";
            specs.push_back({"net-" + std::to_string(n), net + std::to_string(n % 64 * 4) + ".0",
                             net + std::to_string(n % 64 * 4 + 3) + ".255", "10.0.0.1", 22});
        }
        bench::storePoolsAndFirstHost(master, specs, kFirstOID);
        bool created = false;
        auto db = host::CFbDatabase::open(dir.path(), "bench", created);
        // The binding of object id (i + 101) x 16 holds address i.
        const std::string script =
            bench::intoPoolsSQL("'net-' || ((B.OID / 16 - 101) / 1024)", kBindings, kFirstOID);
        host::CFbScript::run(*db, script, "bench pools");
        db->detach();
    }
    CReplicatePeerInfo peer() const {
        CStringMap text;
        text.assign("target=10.0.0.2\nlogdir=peer\nclasses=*\nenabled=true\noid=7\n");
        return CReplicatePeerInfo(text);
    }
};

Setup& setup() {
    return bench::setupOnce<Setup>();
}

// One iteration is a whole job of the DHCP classes (job number 2), the bindings among them.
void BM_ResyncDumpsTheBindings(benchmark::State& state) {
    Setup& s = setup();
    int64_t objects = 0;
    for (auto _ : state) {
        CResyncSubTLS job(
            CResyncJob(&s.master, 2, new bench::BenchContext(&s.master), 7, s.peer()));
        try {
            job.open();
            while (job.step()) {
            }
        } catch (CException& e) {
            state.SkipWithError(e.text().c_str());
            job.close();
            break;
        }
        job.close();
        state.PauseTiming();
        size_t written = 0;
        size_t named = 0;
        size_t hosts = 0;
        for (const auto& entry :
             std::filesystem::directory_iterator(s.dir.path("sync/peer/resync"))) {
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                written += line.rfind("sync_address_binding", 0) == 0;
                named += line.rfind("source_pool=net-", 0) == 0;
                hosts += line.rfind("option host-name=\"pc-", 0) == 0;
            }
            std::filesystem::remove(entry.path());
        }
        if (written != static_cast<size_t>(kBindings) || named != written || hosts != written) {
            state.SkipWithError(("the copy held " + std::to_string(written) + " bindings, " +
                                 std::to_string(named) + " naming their pool, " +
                                 std::to_string(hosts) + " their host")
                                    .c_str());
            break;
        }
        objects += kBindings;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(objects);
}

BENCHMARK(BM_ResyncDumpsTheBindings)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
