// bench/CPrstBindingSelectBench.cpp
// The DHCPv4 address bindings of BenchBindings.h (100,000 by default) on Firebird, selected one at a time by address and by
// client identifier: through the registered prototype of the binding class, which binds each
// row to a record object, against the same named prepared statements run through the table's
// database proxy, which hands out the rows only. Compare within one run with
// --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.
#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "bench/BenchBindings.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qel;

// Read once, before main() runs. It is the modulus in run(), so it must be above zero.
const int kBindings = bench::bindingCount();

class Master : public test::TestController {
public:
    std::string path() { return databasePath(); }
};

// The i-th binding's address and client identifier, as the loading script writes them.
CIPAddress addressOf(int i) {
    char text[32];
    // i is written in base 256: 70000 gives 1, 17 and 112, so 10.1.17.112. The first quotient is
    // not reduced, so i must stay below 16,777,216 for it to fit a byte.
    std::snprintf(text, sizeof text, "10.%d.%d.%d", i / 65536, (i / 256) % 256, i % 256);
    return CIPAddress(text);
}
CHexStore clientOf(int i) {
    char text[32];
    // i is written as pairs of decimal digits: 123456 gives 01-12-34-56. Identifiers repeat after
    // 1,000,000, while run() demands exactly one row for each, so the number of bindings must not
    // go beyond that.
    std::snprintf(text, sizeof text, "01-%02d-%02d-%02d", (i / 10000) % 100, (i / 100) % 100,
                  i % 100);
    return CHexStore(text, "-");
}

/// One database with the bindings and a DHCPv4 persistence set-up on it, for the whole run.
struct Setup : bench::BindingDatabase<Master> {
    // Members are destroyed in reverse, so the context outlives the meta factory that was given
    // its address. The base class, with the master, is built before all three and goes after them.
    std::unique_ptr<lease::test::LeaseContext> context;
    std::unique_ptr<lease::test::LeaseMetaFactory> meta;
    std::unique_ptr<CPrstDBSession> root;

    Setup()
        : BindingDatabase("qel-binding-bench", lease::test::leaseStatements(),
                          lease::test::leaseTableGroups()) {
        // Each step needs the one before: the context takes the master, the meta factory takes the
        // context, and the session comes from the meta factory.
        context = std::make_unique<lease::test::LeaseContext>(&master, 4);
        meta = std::make_unique<lease::test::LeaseMetaFactory>(&master, context.get());
        root = meta->createSession();
        root->open(30, false);
        std::vector<CPrstProxyArgs> arguments;
        // These two classes are entered with an empty second argument and the group below with
        // "4". Both loops append to the same vector, which createAbstractFactory() then receives
        // whole.
        for (const char* name : {"CPrstSecuredObjectImpl", "CPrstDeviceAccount"})
            CPrstSchemas::appendProxyArgs(name, "", master.path(), master.path(), root.get(),
                                          arguments);
        for (const char* name : {"CPrstAddressBinding", "CPrstNetworkBinding", "CPrstAddressPool",
                                 "CPrstNetworkPool", "CPrstAddressPending", "CPrstNetworkPending",
                                 "CPrstPkt", "CPrstFAddressBinding", "CPrstFNetworkBinding"})
            CPrstSchemas::appendProxyArgs(name, "4", master.path(), master.path(), root.get(),
                                          arguments);
        // The context gets its controller and session before classNames() is called with it below.
        context->setController(meta->controller());
        context->setSession(root.get());
        std::deque<std::string> names{"CPrstSecuredObjectImpl", "CPrstDeviceAccount",
                                      "CPrstIPAddress"};
        for (const std::string& name : CPrstLeaseRegistrar::classNames(context.get()))
            names.push_back(name);
        // prototype() searches the session's abstract factory, so it can be called only after
        // this.
        meta->createAbstractFactory(arguments, names, 0, root.get());
    }
    ~Setup() {
        // The abstract factory is released while the session is still open; after that the session
        // is closed and dropped, and last the meta factory that created it.
        meta->releaseAbstractFactory();
        root->close();
        root.reset();
        meta.reset();
    }
    // The benchmarks call this once before their loops and keep the reference, so the finder's
    // search is not timed.
    CPrstAddressBinding4& prototype() {
        return *CPrstPrototypeFinder<CPrstAddressBinding4, CPrstAbstractFactory>(
                    root->abstractFactory())
                    .prototype();
    }
};

Setup& setup() { return bench::setupOnce<Setup>(); }

class AdminToken : public CAccessToken {
public:
    AdminToken() { _domains.insert(CDomainID::administrators()); }
    void clear() override { _domains.clear(); }
    // Does nothing, so the domain entered by the constructor stays until clear().
    void refresh() override {}
};

// Reads each selected record once and deletes it; how many there were.
template <class LIST>
size_t readAndDelete(LIST& list) {
    // The size is read first because the loop deletes the records and leaves the list with
    // dangling pointers. The caller owns the records, and the list must not be read again
    // afterwards. Deleting happens within the timed loop, so it is part of the cost of the
    // factory's way.
    const size_t found = list->size();
    for (CIPrstBinding* record : *list) {
        benchmark::DoNotOptimize(record->leaseExpire());
        delete record;
    }
    return found;
}

template <class SELECT>
void run(benchmark::State& state, SELECT select) {
    int i = 0;
    for (auto _ : state) {
        // Scatters the look-ups over the table: with 100,000 bindings i goes 0, 13, 2960, 40253.
        // The start is fixed, so all four benchmarks walk the same bindings in the same order. The
        // product is taken in 64 bits because it would overflow an int once i passes 271,181.
        i = static_cast<int>((int64_t{i} * 7919 + 13) % kBindings);
        // None or several rows would make the timing meaningless, so the run is marked as failed
        // and the loop left at once.
        if (select(i) != 1) {
            state.SkipWithError("the binding was not found once");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ByAddressThroughFactory(benchmark::State& state) {
    CPrstAddressBinding4& proto = setup().prototype();
    run(state, [&](int i) {
        auto list = proto.fastSelectRec(addressOf(i), kPrstDBMode, 50);
        return readAndDelete(list);
    });
}

void BM_ByAddressThroughStatement(benchmark::State& state) {
    // Looked up once, outside the loop, as the prototype is in the factory benchmarks.
    CPrstDBProxy* proxy = (*setup().root)["dhcp_abindings4"];
    run(state, [&](int i) {
        CStringMap args(false);
        // The statement compares text, so the address has to be in the stored fixed-width form:
        // binding 70000 is 010.001.017.112. The factory's way takes the address object instead.
        args.set("IPADDR", addressOf(i).fat_string());
        // A new batch for each look-up makes size() the number of rows of this look-up alone.
        CDBRecordBatch batch;
        proxy->fastSelect("binding.addr", args, 50, batch, kPrstDBMode, 2);
        // Reads the expiry from each row, as readAndDelete() does from each object, so both ways
        // touch the same value.
        for (const CDBClonePtr& record : batch)
            benchmark::DoNotOptimize(record->get("LEASE_EXPIRE").size());
        return batch.size();
    });
}

void BM_ByClientIdThroughFactory(benchmark::State& state) {
    CPrstAddressBinding4& proto = setup().prototype();
    const AdminToken token;
    run(state, [&](int i) {
        auto list = proto.fastSelectRec(CBinding4Identifier(clientOf(i)), token, kPrstDBMode, 50);
        return readAndDelete(list);
    });
}

void BM_ByClientIdThroughStatement(benchmark::State& state) {
    CPrstDBProxy* proxy = (*setup().root)["dhcp_abindings4"];
    run(state, [&](int i) {
        CStringMap args(false);
        args.set("CLIENT_ID", clientOf(i).string());
        // The numbered names belong together: DOMAIN_ID_1 and SRC_TABLE_1 form one pair, and
        // DOM_ID_COUNT says that there is one. Another domain would need its own pair and a higher
        // count.
        args.setLong("DOMAIN_ID_1", 0);
        args.set("SRC_TABLE_1", "0_dhcp_abindings4");
        args.setLong("DOM_ID_COUNT", 1);
        CDBRecordBatch batch;
        proxy->fastSelect("binding4.dom_bid", args, 50, batch, kPrstDBMode, 2);
        for (const CDBClonePtr& record : batch)
            benchmark::DoNotOptimize(record->get("LEASE_EXPIRE").size());
        return batch.size();
    });
}

BENCHMARK(BM_ByAddressThroughFactory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByAddressThroughStatement)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByClientIdThroughFactory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByClientIdThroughStatement)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
