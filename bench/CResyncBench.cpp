// bench/CResyncBench.cpp
// A full copy for a replication peer: every DHCPv4 address binding of a database holding
// those of BenchBindings.h (100,000 by default) dumped as re-sync records into the peer's
// "resync" folder, 50 per step in one read-only transaction, as the re-sync sub-task does.
// As a server's leases, every binding lies in a pool (a pool "net-<n>" for each 1,024
// addresses, stored as pool records before the copy), keeps its client's host name "pc-<i>" as
// an option, and is a member of the built-in domain Administrators, stored with the other
// built-in domains. Objects per second.
#include "bench/BenchBindings.h"
#include "class_a/extended/tests/TestController.h"
#include "class_a/oodb_persistence/tests/PersistenceTestClasses.h"
#include "class_a/standard/tests/TemporaryFolder.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_base/tests/DHCPTestSupport.h"
#include "class_b/dhcp/leasecast/CResyncJob.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContextView.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPInitializer.h"
#include "class_b/dhcp/leasecast/CResyncSubTLS.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbScript.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace qel;

const int kBindings = bench::bindingCount();
// The object id of the first binding, whose key is 1.
constexpr int32_t kFirstOID = 101 * 16;

/// A DHCPv4 context of the host for the job.
class BenchContext : public CIDHCPContext {
public:
    explicit BenchContext(CMasterController* controller)
        : CIDHCPContext(controller, "dhcpv4"), provider(nullptr, 4) {
        provider.factory = COptionFactoryPtr(new COptionFactory(this));
        // The options a DHCPv4 pool writes, and the host name a binding keeps.
        define("1", "ipaddress", "subnet-mask");
        define("51", "time", "dhcp-lease-time");
        define("12", "string", "host-name");
    }
    void define(const std::string& path, const std::string& type, const std::string& name) {
        COptionAttributesPtr definition(new COptionAttributes());
        definition->string("tagpath=" + path + "\ntype=" + type + "\nname=" + name + "\n");
        COptionLookup::Definitions map;
        map[COptionLookupHelper(definition->tagPath(), definition->vendorID())] = definition;
        provider.lookup->add(map);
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
        storePoolsAndHosts();
    }
    /// The built-in domains; the pools "net-<n>", n from 0, of 1,024 addresses each from
    /// 10.0.0.0, as records; every binding moved into the pool of its address and given its
    /// host name.
    void storePoolsAndHosts() {
        const int pools = (kBindings + 1023) / 1024;
        {
            BenchContext context(&master);
            CPrstDHCPContextView view(&context);
            CPrstDHCPInitializer initializer;
            CPrstDBSession* session =
                initializer.init(&view.prstContext(), 2, 1, 30, false,
                                 {"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup",
                                  "CPrstIPAddress", "CPrstAddressPool",
                                  "CPrstAddressBinding"});
            view.prstContext().setController(initializer.controller());
            // The built-in domains, Administrators among them, as a server's database holds.
            initializer.storeBuiltIns();
            for (int n = 0; n < pools; ++n) {
                const std::string net =
                    "10." + std::to_string(n / 64) + "." + std::to_string(n % 64 * 4) + ".";
                const std::string last =
                    "10." + std::to_string(n / 64) + "." + std::to_string(n % 64 * 4 + 3) + ".";
                std::unique_ptr<CPrstUserBase> made = session->abstractFactory()->create(
                    CPrstAddressPool::prstClassName(), &view.prstContext());
                auto* pool = dynamic_cast<CPrstAddressPool*>(made.get());
                pool->string("name=net-" + std::to_string(n) + "\nrangestart=" + net +
                             "0\nrangestop=" + last + "255\nrelay=10.0.0.1\nvalid_lt=3600\n"
                             "prefix_len=22\n");
                pool->commit(kPrstArgument, kPrstDBMode);
            }
            // The first binding gets its host name as a server stores it; the others copy it.
            auto* bindings = dynamic_cast<CIPrstBinding*>(
                session->abstractFactory()->prototypeObject(CPrstAddressBinding::prstClassName()));
            auto list = bindings->selectByOID(kFirstOID, kPrstDBMode);
            std::unique_ptr<CIPrstBinding> first(list->empty() ? nullptr : list->front());
            if (list->size() != 1)
                throw std::runtime_error("no first binding");
            first->string(first->string() + "option host-name=\"pc-0\"\n");
            first->commit(kPrstArgument, kPrstDBMode);
            initializer.close();
        }
        bool created = false;
        auto db = host::CFbDatabase::open(dir.path(), "bench", created);
        // The binding of OID (i + 101) x 16 holds address i; the whole table is read once
        // afterwards, so that the old row versions are gone before the copy.
        std::string script = R"sql(
UPDATE dhcp_abindings4 B SET POOL_OID =
  (SELECT P.OID FROM dhcp_apools4 P WHERE P.NAME = 'net-' || ((B.OID / 16 - 101) / 1024)),
  OPTIONS = REPLACE((SELECT F.OPTIONS FROM dhcp_abindings4 F WHERE F.OID = FIRST_OID), 'pc-0',
    'pc-' || (B.OID / 16 - 101));
COMMIT;
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE n INTEGER;
BEGIN
  SELECT COUNT(*) FROM dhcp_abindings4 WHERE POOL_OID > 0 INTO :n;
  IF (n <> BINDING_COUNT) THEN EXCEPTION NO_SUCH_GENERATOR 'bindings outside the pools';
END^
SET TERM ; ^
)sql";
        script.replace(script.find("BINDING_COUNT"), 13, std::to_string(kBindings));
        script.replace(script.find("FIRST_OID"), 9, std::to_string(kFirstOID));
        host::CFbScript::run(*db, script, "bench pools");
        db->detach();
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
