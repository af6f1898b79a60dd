// bench/CommandQueueBench.cpp
#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/CExQueueFull.h"
#include "class_a/ace_ext/CReactorNotify.h"
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CExtAsyncResult.h"

#include <ace/Message_Block.h>
#include <ace/Select_Reactor.h>
#include <ace/Task_T.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

using namespace qel;

namespace {

using CommandPtr = qel::CICommandQueueTask::CommandPtr;

class CountCommand : public CAsyncCommand {
public:
    explicit CountCommand(std::atomic<int64_t>* done)
        : CAsyncCommand("cmd-bench-count", ""), _done(done) {}
    void execute(int32_t) override {}
    void complete() override { _done->fetch_add(1, std::memory_order_release); }

private:
    std::atomic<int64_t>* _done;
};

class EchoCommand : public CAsyncCommand {
public:
    EchoCommand(const CExtAsyncResult<int64_t>& result, int64_t value)
        : CAsyncCommand("cmd-bench-echo", ""), _result(result, "cmd-bench-echo"), _value(value) {}
    void execute(int32_t) override {
        **_result = _value;
        _result.setSucceeded(true);
    }
    void complete() override { _result.signal(); }

private:
    CExtAsyncResult<int64_t> _result;
    int64_t _value;
};

// Each round sends this many and ends once the consumer has worked them all off, so that a
// figure counts what was run, not what waits in a queue: more than a queue holds.
constexpr int64_t kRound = 100000;

// Waits until the consumer has counted `sent`.
void awaitDone(const std::atomic<int64_t>& done, int64_t sent) {
    while (done.load(std::memory_order_acquire) < sent)
        std::this_thread::yield();
}

// Commands per second through one task, from one sender that never waits for a command; a full
// queue makes the sender retry.
template <class R>
void BM_CommandsThroughTask(benchmark::State& state) {
    qel::CCommandQueueTask<R> task(nullptr, "bench-queue", 1);
    task.run();
    std::atomic<int64_t> done{0};
    int64_t sent = 0;
    int64_t refused = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < kRound; ++i) {
            CommandPtr command(new CountCommand(&done));
            for (;;) {
                try {
                    task.sendCommand(command);
                    break;
                } catch (const qel::CExQueueFull&) {
                    ++refused;
                    std::this_thread::yield();
                }
            }
            ++sent;
        }
        awaitDone(done, sent);
    }
    task.stop();
    state.SetItemsProcessed(sent);
    state.counters["refused"] = static_cast<double>(refused);
}
BENCHMARK_TEMPLATE(BM_CommandsThroughTask, ACE_Select_Reactor)->UseRealTime();
BENCHMARK_TEMPLATE(BM_CommandsThroughTask, qel::CSTReactor)->UseRealTime();

// The yardstick: ACE's own task queue, one producer to one consumer thread on getq, each
// message a heap block carrying a word (as each command is a heap object carrying its state),
// the consumer reading the word and counting it. The queue holds as many messages as a command
// queue holds commands; putq waits while it is full, where a full command queue refuses and the
// sender retries.
class CountingAceTask : public ACE_Task<ACE_MT_SYNCH> {
public:
    CountingAceTask() {
        const size_t bytes = qel::CReactorNotify::kDefaultCapacity * sizeof(int64_t);
        msg_queue()->high_water_mark(bytes);
        msg_queue()->low_water_mark(bytes);
    }
    int svc() override {
        for (;;) {
            ACE_Message_Block* block = nullptr;
            if (getq(block) == -1)
                return 0;
            const bool last = block->msg_type() == ACE_Message_Block::MB_STOP;
            int64_t word = 0;
            if (!last)
                std::memcpy(&word, block->rd_ptr(), sizeof word);
            block->release();
            if (last)
                return 0;
            benchmark::DoNotOptimize(word);
            done.fetch_add(1, std::memory_order_release);
        }
    }
    std::atomic<int64_t> done{0};
};

void BM_AceTaskPutqGetq(benchmark::State& state) {
    CountingAceTask task;
    task.activate(THR_NEW_LWP | THR_JOINABLE, 1);
    int64_t sent = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < kRound; ++i) {
            auto* block = new ACE_Message_Block(sizeof sent);
            block->copy(reinterpret_cast<const char*>(&sent), sizeof sent);
            task.putq(block);
            ++sent;
        }
        awaitDone(task.done, sent);
    }
    task.putq(new ACE_Message_Block(0, ACE_Message_Block::MB_STOP));
    task.wait();
    state.SetItemsProcessed(sent);
}
BENCHMARK(BM_AceTaskPutqGetq)->UseRealTime();

// One command with a result: send, wait, read.
template <class R>
void BM_CommandRoundTrip(benchmark::State& state) {
    qel::CCommandQueueTask<R> task(nullptr, "bench-queue", 1);
    task.run();
    int64_t value = 0;
    for (auto _ : state) {
        CExtAsyncResult<int64_t> result(new int64_t(0), nullptr);
        task.sendCommand(CommandPtr(new EchoCommand(result, ++value)));
        result.wait();
        benchmark::DoNotOptimize(**result);
    }
    task.stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_CommandRoundTrip, ACE_Select_Reactor)->UseRealTime();
BENCHMARK_TEMPLATE(BM_CommandRoundTrip, qel::CSTReactor)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
