// bench/CReactorNotifyBench.cpp
// Items through a reactor's notification channel: queued and dispatched on one thread, one
// item or every waiting item per wake-up, and the round trip of a wake-up from another thread
// to a waiting loop and back.
#include "class_a/ace_ext/CReactorNotify.h"
#include "class_a/ace_ext/CSTReactor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace {

/// Counts the items it consumes and publishes the count.
class CountingNotify : public qel::CReactorNotify {
public:
    using CReactorNotify::CReactorNotify;
    int handle_input(ACE_HANDLE) override {
        Item item = 0;
        if (_peek(item)) {
            _readData();
            consumed.fetch_add(1, std::memory_order_release);
            consumed.notify_one();
        }
        return 0;
    }
    std::atomic<uint64_t> consumed{0};
};

/// Consumes every waiting item per wake-up, as the command channel does.
class BatchNotify : public qel::CReactorNotify {
public:
    using CReactorNotify::CReactorNotify;
    int handle_input(ACE_HANDLE) override {
        _takeAll(_batch);
        for (size_t i = 0; i < _batch.size(); ++i)
            _releaseTaken();
        return 0;
    }

private:
    std::vector<Item> _batch;
};

template <class Channel>
void BM_QueueAndDispatchOnOneThread(benchmark::State& state) {
    const auto batch = static_cast<int>(state.range(0));
    qel::CSTReactor reactor;
    Channel channel;
    channel.open(&reactor);
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            channel.notify(1);
        while (channel.pending() > 0)
            reactor.handle_events();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    channel.close();
}
BENCHMARK_TEMPLATE(BM_QueueAndDispatchOnOneThread, CountingNotify)
    ->Name("BM_QueueAndDispatchOnOneThread")
    ->Arg(1)
    ->Arg(64)
    ->Arg(4096);
BENCHMARK_TEMPLATE(BM_QueueAndDispatchOnOneThread, BatchNotify)
    ->Name("BM_QueueAndDispatchBatchOnOneThread")
    ->Arg(1)
    ->Arg(64)
    ->Arg(4096);

void BM_WakeUpRoundTripFromAnotherThread(benchmark::State& state) {
    qel::CSTReactor reactor;
    CountingNotify channel;
    channel.open(&reactor);
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        while (!stop.load())
            reactor.handle_events();
    });
    uint64_t sent = 0;
    for (auto _ : state) {
        channel.notify(1);
        ++sent;
        for (uint64_t seen = channel.consumed.load(); seen < sent;
             seen = channel.consumed.load())
            channel.consumed.wait(seen);
    }
    state.SetItemsProcessed(state.iterations());
    stop.store(true);
    reactor.notify();
    loop.join();
    channel.close();
}
BENCHMARK(BM_WakeUpRoundTripFromAnotherThread)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
