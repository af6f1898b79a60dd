// bench/CResyncBench.cpp
// A full copy for a replication peer: every DHCPv4 address binding of a database holding
// those of BenchBindings.h (100,000 by default) dumped as re-sync records into the peer's "resync" folder, 50 per step in
// one read-only transaction, as the re-sync sub-task does. Objects per second.
#include "bench/BenchBindings.h"
#include "class_a/extended/tests/TestController.h"
#include "class_a/oodb_persistence/tests/PersistenceTestClasses.h"
#include "class_a/standard/tests/TemporaryFolder.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_base/tests/DHCPTestSupport.h"
#include "class_b/dhcp/leasecast/CResyncJob.h"
#include "class_b/dhcp/leasecast/CResyncSubTLS.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace qel;

const int kBindings = bench::bindingCount();

/// A DHCPv4 context of the host for the job.
class BenchContext : public CIDHCPContext {
public:
    explicit BenchContext(CMasterController* controller)
        : CIDHCPContext(controller, "dhcpv4"), provider(nullptr, 4) {
        provider.factory = COptionFactoryPtr(new COptionFactory(this));
    }
    CProtocolFamily family() const override { return CProtocolFamily(4); }
    CProtocolFamily protocolFamily() const override { return CProtocolFamily(4); }
    CIDHCPFamilyProvider* familyProvider() const override {
        return const_cast<dhcp::test::TestProvider*>(&provider);
    }
    CIDHCPContext* clone() const override { return new BenchContext(controller()); }
    void open() override {}
    void close() override {}
    CISystemBusFactory* busProvider() const override { return nullptr; }

    dhcp::test::TestProvider provider;
};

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
    }
    CReplicatePeerInfo peer() const {
        CStringMap text;
        text.assign("target=10.0.0.2\nlogdir=peer\nclasses=*\nenabled=true\noid=7\n");
        return CReplicatePeerInfo(text);
    }
};

Setup& setup() { return bench::setupOnce<Setup>(); }

// One iteration is a whole job of the DHCP classes (job number 2), the bindings among them.
void BM_ResyncDumpsTheBindings(benchmark::State& state) {
    Setup& s = setup();
    int64_t objects = 0;
    for (auto _ : state) {
        CResyncSubTLS job(CResyncJob(&s.master, 2, new BenchContext(&s.master), 7, s.peer()));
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
        for (const auto& entry :
             std::filesystem::directory_iterator(s.dir.path("sync/peer/resync"))) {
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line))
                written += line.rfind("sync_address_binding", 0) == 0;
            std::filesystem::remove(entry.path());
        }
        if (written != static_cast<size_t>(kBindings)) {
            state.SkipWithError(("the copy held " + std::to_string(written) + " bindings").c_str());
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
