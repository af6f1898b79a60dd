// bench/CLoadsplitBench.cpp
// The load balancer's decision per client packet: the decision itself, and the call as the
// host makes it, through the balancer pointer that holds the balancer's mutex.
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/CPearsonHash.h"
#include "class_b/dhcp/dhcp_base/CDHCPQueryContext.h"
#include "class_b/dhcp/loadsplit/CLoadsplit.h"
#include "class_b/dhcp/loadsplit/CLoadsplitFactory.h"
#include "class_b/dhcp/loadsplit/tests/support/LoadsplitTestSupport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace qel;

namespace {

// A half assignment with delayed service, so that every branch of the decision is taken.
struct Setup {
    // The settings are stored before the factory makes the balancer, so it is created with them in
    // place; a setting added after instance() might not reach it.
    Setup() {
        controller.settings().set("ipv4.dhcpv4.lbalancer.local.hba",
                                  "FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-00-00-00-00-00-"
                                  "00-00-00-00-00-00-00-00-00-00-00");
        controller.settings().set("ipv4.dhcpv4.lbalancer.pair.hba",
                                  "FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-"
                                  "FF-FF-FF-FF-FF-FF-FF-FF-FF-FF-0F");
        controller.settings().set("ipv4.dhcpv4.lbalancer.local.ds", "5");
        factory.setController(&controller);
        balancer = factory.instance(&context);
        // The fixed seed gives the same 1,024 identifiers on every run, as the generator's
        // sequence is set by the C++ standard. The number is a power of two so that the benchmarks
        // can wrap their index with & 1023: 1024 becomes 0.
        std::mt19937 rng(3074);
        for (int i = 0; i < 1024; ++i) {
            qel::CDHCPQueryContext query{CProtocolFamily(4)};
            // Client identifiers as option 61 carries them: type 1 and a hardware address.
            query.clientKey().push_back(1);
            for (int b = 0; b < 6; ++b)
                query.clientKey().push_back(static_cast<unsigned char>(rng()));
            queries.push_back(query);
        }
    }
    ~Setup() {
        // The pointer is emptied before the factory stops; left to the member's own destructor, it
        // would be let go only after stop().
        balancer = qel::LoadsplitPtr();
        factory.stop();
    }

    // Declared first, hence destroyed last: the context and the factory both hold its address.
    qel::test::TestController controller;
    qel::test::FamilyContext context{&controller, 4, "dhcp4"};
    qel::CLoadsplitFactory factory;
    qel::LoadsplitPtr balancer;
    std::vector<qel::CDHCPQueryContext> queries;
};

Setup& setup() {
    // Built at the first call, before any timed loop, and shared by the three benchmarks.
    static Setup s;
    return s;
}

void BM_IsServedDecision(benchmark::State& state) {
    Setup& s = setup();
    // Taking the reference once leaves the pointer's -> out of the loop. A balancer of another
    // class would make the cast throw std::bad_cast.
    auto& balancer = dynamic_cast<qel::CLoadsplit&>(*s.balancer.get());
    size_t i = 0;
    uint32_t secs = 0;
    for (auto _ : state) {
        // secs & 7 runs through 0 to 7, on both sides of the 5 set as local.ds.
        benchmark::DoNotOptimize(balancer.isServed(s.queries[i & 1023], secs & 7));
        ++i;
        ++secs;
    }
}
BENCHMARK(BM_IsServedDecision);

void BM_IsServedThroughTheHostsPointer(benchmark::State& state) {
    Setup& s = setup();
    size_t i = 0;
    for (auto _ : state) {
        // -> is evaluated on every pass, so the cost of going through the pointer is counted with
        // the decision.
        benchmark::DoNotOptimize(s.balancer->isServed(s.queries[i & 1023], 0));
        ++i;
    }
}
BENCHMARK(BM_IsServedThroughTheHostsPointer);

void BM_PearsonHashOfAClientIdentifier(benchmark::State& state) {
    Setup& s = setup();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qel::CPearsonHash::hash(s.queries[i & 1023].clientKey(), 256));
        ++i;
    }
}
BENCHMARK(BM_PearsonHashOfAClientIdentifier);

} // namespace

BENCHMARK_MAIN();
