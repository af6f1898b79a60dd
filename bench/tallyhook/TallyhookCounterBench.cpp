// bench/tallyhook/TallyhookCounterBench.cpp
// One counter increment on the packet path: a counters handler of the built libtallyhook.so,
// loaded as the host loads it, beside Kea's statistics manager (StatsMgr::addValue), in one
// run. The handler's block is registered with a running counters task, as in the host.
#include "class_b/dhcp/dhcp_base/CDHCPMetricEnums.h"
#include "class_b/dhcp/dhcp_base/CITallyhookFactory.h"
#include "class_b/dhcp/tallyhook/tests/support/TallyhookTestSupport.h"

#include <dlfcn.h>

#include <stats/stats_mgr.h>
#include <util/multi_threading_mgr.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace qel;

namespace {

using tallyhook::test::ContextLog;
using tallyhook::test::FakeBus;
using tallyhook::test::TestContext;

/// The plug-in's factory with its task for the whole run, and one handler per name.
struct Counters {
    Counters() : context(nullptr, &bus, std::make_shared<ContextLog>()) {
        _library = ::dlopen(QEL_TALLYHOOK_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        auto create = _library != nullptr
                          ? reinterpret_cast<PluginCreator>(::dlsym(_library, "pluginCreator"))
                          : nullptr;
        _plugin = create != nullptr ? create() : nullptr;
        factory = dynamic_cast<CITallyhookFactory*>(_plugin);
        if (factory == nullptr) {
            std::fprintf(stderr, "cannot load %s\n", QEL_TALLYHOOK_PLUGIN);
            std::exit(1);
        }
    }
    ~Counters() {
        factory->stop();
        reinterpret_cast<PluginDestroyer>(::dlsym(_library, "pluginDestroyer"))(_plugin);
    }

    CITallyhookPtr handler(const std::string& name, int32_t number) {
        CDHCPMeasurementSpec spec(name, number, 4);
        spec.select(CDHCPMetricEnums::PacketsV4Discover);
        return factory->instance(&context, spec);
    }

    FakeBus bus;
    TestContext context;
    CITallyhookFactory* factory = nullptr;

private:
    void* _library = nullptr;
    CPlugin* _plugin = nullptr;
};

Counters& counters() {
    static Counters instance;
    return instance;
}

void BM_TallyhookIncrement(benchmark::State& state) {
    CITallyhookPtr handler = counters().handler("bench", 0);
    CITallyhook* h = handler.get();
    for (auto _ : state)
        h->increment(CDHCPMetricEnums::PacketsV4Discover);
    benchmark::DoNotOptimize(h->sample());
}
BENCHMARK(BM_TallyhookIncrement);

// The same through the smart pointer's access operator, as a caller that keeps no raw pointer.
void BM_TallyhookIncrementThroughPointer(benchmark::State& state) {
    CITallyhookPtr handler = counters().handler("pointer", 0);
    for (auto _ : state)
        handler->increment(CDHCPMetricEnums::PacketsV4Discover);
}
BENCHMARK(BM_TallyhookIncrementThroughPointer);

// Every thread raises the same counter of one handler.
void BM_TallyhookIncrementShared(benchmark::State& state) {
    static CITallyhookPtr shared = counters().handler("shared", 0);
    CITallyhook* h = shared.get();
    for (auto _ : state)
        h->increment(CDHCPMetricEnums::PacketsV4Discover);
}
BENCHMARK(BM_TallyhookIncrementShared)->Threads(8)->UseRealTime();

// Every thread has a handler of its own, as the host's threads serving different interfaces.
void BM_TallyhookIncrementPerThread(benchmark::State& state) {
    CITallyhookPtr own = counters().handler("own", state.thread_index());
    CITallyhook* h = own.get();
    for (auto _ : state)
        h->increment(CDHCPMetricEnums::PacketsV4Discover);
}
BENCHMARK(BM_TallyhookIncrementPerThread)->Threads(8)->UseRealTime();

// Each of Kea's benchmarks sets the manager's mode and its statistic before its loop and takes
// them away after it, so that neither depends on which ran before it. In a threaded run the
// first thread does it: every thread's loop starts after it and the first thread's tear-down
// runs after every loop has ended.
void keaSetUp(bool multiThreaded, const std::string& name) {
    isc::util::MultiThreadingMgr::instance().setMode(multiThreaded);
    isc::stats::StatsMgr::instance().setValue(name, int64_t{0});
}

void keaTearDown() {
    isc::stats::StatsMgr::instance().removeAll();
    isc::util::MultiThreadingMgr::instance().setMode(false);
}

void BM_KeaStatsAddValue(benchmark::State& state) {
    const std::string name = "pkt4-discover-received";
    keaSetUp(false, name);
    isc::stats::StatsMgr& stats = isc::stats::StatsMgr::instance();
    for (auto _ : state)
        stats.addValue(name, int64_t{1});
    keaTearDown();
}
BENCHMARK(BM_KeaStatsAddValue);

// Kea's manager with its multi-threading mode on, as a multi-threaded Kea server runs it.
void BM_KeaStatsAddValueShared(benchmark::State& state) {
    const std::string name = "pkt4-discover-received";
    if (state.thread_index() == 0)
        keaSetUp(true, name);
    isc::stats::StatsMgr& stats = isc::stats::StatsMgr::instance();
    for (auto _ : state)
        stats.addValue(name, int64_t{1});
    if (state.thread_index() == 0)
        keaTearDown();
}
BENCHMARK(BM_KeaStatsAddValueShared)->Threads(8)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
