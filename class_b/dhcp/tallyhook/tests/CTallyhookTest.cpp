// class_b/dhcp/tallyhook/tests/CTallyhookTest.cpp
// The counters factory, its task and handlers: registration, samples, threads and failures.
#include "class_b/dhcp/tallyhook/CTallyhookFactory.h"

#include "class_a/ace_ext/CExQueueFull.h"
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/extended/CAppEvent.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/CDHCPMetricEnums.h"
#include "class_b/dhcp/tallyhook/CTallyhook.h"
#include "class_b/dhcp/tallyhook/tests/support/TallyhookTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qel;

using qel::CTallyhook;
using qel::CTallyhookBlock;
using qel::CTallyhookFactory;
using qel::CTallyhookTask;
using namespace qel::test;
using tallyhook::test::ContextLog;
using tallyhook::test::FakeBus;
using tallyhook::test::TestContext;

namespace {

using Sample = CITallyhook::Sample;

// Drives the factory, its task and the handlers together, with a fake bus and a context whose log
// counts opens, clones and closes. A typical test gets handlers from the fixture, raises counters
// and compares a sample. Registration and sampling go through one command queue and sample() waits
// for its answer, so the tests need no sleeps between these steps. Specs made here select the five
// counters from v4 discover to v4 ack.
CDHCPMeasurementSpec spec(int32_t family, const std::string& name, int32_t number) {
    CDHCPMeasurementSpec s(name, number, family);
    s.selectRange(CDHCPMetricEnums::PacketsV4Discover, CDHCPMetricEnums::PacketsV4Ack);
    return s;
}

/// The entry's counter, or -1 when the sample has no entry for the key.
int64_t counter(const Sample& sample, int32_t family, const std::string& name, int32_t number,
                int32_t n) {
    // Looking up by name, number and family is enough: the key built here selects no counters. The
    // -1 tells a missing entry from one whose counter is 0.
    const CDHCPCounterArray* block = sample.find(CDHCPMeasurementSpec(name, number, family));
    return block != nullptr ? block->value(static_cast<size_t>(n)) : -1;
}

// Gives each test a factory of its own, so a task started or stopped in one test does not reach
// the next.
class Tallyhook : public ::testing::Test {
protected:
    Tallyhook() : log(std::make_shared<ContextLog>()), context(&controller, &bus, log) {}
    // The task thread uses the controller, the bus and the context log, so it is stopped while all
    // of them still exist.
    ~Tallyhook() override { factory.stop(); }

    CITallyhookPtr handler(const CDHCPMeasurementSpec& s) {
        // A null handler is recorded as a failure but still returned, so a test that goes on to
        // use it will dereference null.
        CITallyhookPtr h = factory.instance(&context, s);
        EXPECT_NE(h.get(), nullptr);
        return h;
    }
    // Copies the sample, so the result stays usable after the returned pointer has gone.
    Sample sampleOf(CITallyhookPtr& h) { return *h->sample().get(); }
    // Keeps the order of the log, so callers can compare whole sequences of messages of one level.
    std::vector<std::string> logged(int level) const {
        std::vector<std::string> out;
        for (const auto& e : controller.log.entries())
            if (e.level == level)
                out.push_back(e.text);
        return out;
    }

    TaskController controller;
    FakeBus bus;
    std::shared_ptr<ContextLog> log;
    TestContext context;
    // Declared last and so destroyed first, before the objects its task refers to.
    CTallyhookFactory factory;
};

TEST_F(Tallyhook, FactoryDescribesThePlugin) {
    // These values come from the identity passed to the base class; changing that constant means
    // changing them here.
    EXPECT_EQ(factory.name(), "Tallyhook");
    EXPECT_EQ(factory.typeCode(), 1);
    EXPECT_EQ(factory.interfaces(), "CITallyhookFactory,CPlugin");
    EXPECT_EQ(factory.requiredInterfaces(), "CIDatabaseInit,CISystemBusFactory");
    EXPECT_TRUE(factory.implements("CITallyhookFactory"));
    EXPECT_TRUE(factory.canLoad({}));
    EXPECT_EQ(factory.initialize(), 0);
    EXPECT_EQ(factory.runOrder(), 0);
    EXPECT_EQ(factory.run(), 0);
    factory.stop(); // no task: nothing to stop
}

TEST_F(Tallyhook, WithoutATaskTheContextFreeRequestFails) {
    // The typed null picks the overload with a context, which must forward to the one without.
    for (CIDHCPContext* none : {static_cast<CIDHCPContext*>(nullptr)}) {
        const auto e =
            expectFailure([&] { factory.instance(none, spec(4, "A", 1)); },
                          "Cannot start the statistics process.", "No DHCP context is available.");
        EXPECT_EQ(e.module(), "tallyhook");
        // The method text names the task although the factory throws; the file below is where the
        // throw really stands.
        EXPECT_EQ(e.method(), "CTallyhookTask::instance");
        EXPECT_EQ(e.file(), "class_b/dhcp/tallyhook/CTallyhookFactory.cpp");
    }
    // Passed as a plain pointer, even a usable context is ignored and starts nothing.
    expectFailure([&] { factory.instance(static_cast<const void*>(&context), spec(4, "A", 1)); },
                  "Cannot start the statistics process.", "No DHCP context is available.");
    EXPECT_FALSE(factory.task());
}

TEST_F(Tallyhook, TheFirstRequestStartsTheTaskOnceAndLaterOnesReuseIt) {
    std::vector<CITallyhookPtr> handlers;
    handlers.push_back(handler(spec(4, "A", 1)));
    // Holding the first task keeps its address from being reused, so the comparison below cannot
    // match a different task by chance.
    const auto task = factory.task();
    ASSERT_TRUE(task);
    for (int i = 0; i < 10; ++i)
        handlers.push_back(handler(spec(4, "A", i)));
    // Succeeds without a context because the task is already running.
    handlers.push_back(factory.instance(static_cast<const void*>(nullptr), spec(6, "B", 0)));
    EXPECT_EQ(factory.task(), task);
    EXPECT_EQ(log->opens.load(), 1);
    EXPECT_EQ(log->clones.load(), 2); // the task's and its thread's
    EXPECT_EQ(bus.subscriptions(), 1u);
    EXPECT_EQ(bus.subscribedClasses(), std::vector<std::string>{"config"});
    // the sample runs in the event loop, after the thread's start messages
    EXPECT_EQ(sampleOf(handlers.front()).size(), 11u + 1 + 3 + 2 + 1);
    EXPECT_EQ(logged(qel::CException::Debug),
              std::vector<std::string>{"The statistics module is running."});
    EXPECT_TRUE(logged(qel::CException::Warning).empty()); // every counter is named

    factory.stop();
    // Read straight after stop(), so this holds only if stop() returns once the thread has dropped
    // its state.
    EXPECT_EQ(bus.unsubscribeCalls.load(), 1);
    EXPECT_EQ(logged(qel::CException::Debug),
              (std::vector<std::string>{"The statistics module is running.",
                                        "The statistics module has shutdown."}));
    // The task's own clone is still open here, because the factory and the local pointer keep the
    // task alive and it closes that clone in its destructor.
    EXPECT_EQ(log->closes.load(), 1); // the thread's clone
}

TEST_F(Tallyhook, ASampleAddsBlocksAtFiveLevels) {
    CITallyhookPtr one = handler(spec(4, "A", 1));
    CITallyhookPtr two = handler(spec(4, "A", 2));
    one->increment(CDHCPMetricEnums::PacketsV4Discover);
    two->increment(CDHCPMetricEnums::PacketsV4Discover);
    // A value of 2^33 does not fit 32 bits, so a narrowing anywhere on the way to the sample would
    // show.
    two->set(CDHCPMetricEnums::PacketsV4Ack, int64_t{1} << 33);
    const Sample sample = sampleOf(one);
    // Two blocks make ten additions but only six entries: each has its own, and the other four are
    // shared.
    ASSERT_EQ(sample.size(), 6u);
    const struct {
        int32_t family;
        const char* name;
        int32_t number;
        int64_t discover;
    } rows[] = {
        {4, "A", 1, 1},      {4, "A", 2, 1},  {4, "A", -1, 2},
        {4, "total", -1, 2}, {1, "A", -1, 2}, {1, "total", -1, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.number));
        EXPECT_EQ(counter(sample, r.family, r.name, r.number, CDHCPMetricEnums::PacketsV4Discover),
                  r.discover);
    }
    EXPECT_EQ(counter(sample, 1, "total", -1, CDHCPMetricEnums::PacketsV4Ack), int64_t{1} << 33);
    // Selected counters are printed even at 0. Family 1, the name "total" and number -1 each come
    // out as [total].
    EXPECT_EQ(sample.find(CDHCPMeasurementSpec("total", -1, 1))->string(),
              "[total].[total].[total].packets.v4_discover=2\n"
              "[total].[total].[total].packets.v4_offer=0\n"
              "[total].[total].[total].packets.v4_request=0\n"
              "[total].[total].[total].packets.v4_decline=0\n"
              "[total].[total].[total].packets.v4_ack=8589934592\n");
}

TEST_F(Tallyhook, EqualSpecsSumAndFamiliesMeetInTheTotals) {
    CITallyhookPtr a = handler(spec(4, "A", 1));
    // The same spec as the first handler, but a separate block: both are kept and meet only in the
    // sample.
    CITallyhookPtr b = handler(spec(4, "A", 1));
    // Same name and number in family 6, so it stays apart from the others until the family 1
    // entries.
    CDHCPMeasurementSpec v6("A", 1, 6);
    v6.select(CDHCPMetricEnums::PacketsV6Solicit);
    CITallyhookPtr c = handler(v6);
    a->increment(CDHCPMetricEnums::PacketsV4Offer);
    b->increment(CDHCPMetricEnums::PacketsV4Offer);
    c->increment(CDHCPMetricEnums::PacketsV6Solicit);
    const Sample sample = sampleOf(a);
    EXPECT_EQ(counter(sample, 4, "A", 1, CDHCPMetricEnums::PacketsV4Offer), 2);
    // Both v4 offers arrive here, 1 + 1, while the v6 block adds nothing to this counter.
    EXPECT_EQ(counter(sample, 1, "A", -1, CDHCPMetricEnums::PacketsV4Offer), 2);
    EXPECT_EQ(counter(sample, 1, "A", -1, CDHCPMetricEnums::PacketsV6Solicit), 1);
    // the family total reports what either family selected
    const CDHCPCounterArray* both = sample.find(CDHCPMeasurementSpec("A", -1, 1));
    ASSERT_NE(both, nullptr);
    EXPECT_TRUE(both->spec().isSelected(CDHCPMetricEnums::PacketsV6Solicit));
    EXPECT_TRUE(both->spec().isSelected(CDHCPMetricEnums::PacketsV4Discover));
    // Neither side selected it: the v4 range ends at ack and the v6 spec has solicit alone.
    EXPECT_FALSE(both->spec().isSelected(CDHCPMetricEnums::PacketsV4Nak));
}

TEST_F(Tallyhook, ADestroyedHandlersBlockLeavesTheNextSample) {
    CITallyhookPtr keep = handler(spec(4, "A", 1));
    CITallyhookPtr gone = handler(spec(6, "B", 7));
    gone->increment(CDHCPMetricEnums::PacketsV4Discover);
    // Two own entries and seven sums, as the blocks differ in both name and family.
    EXPECT_EQ(sampleOf(keep).size(), 9u);
    // Dropping the handler queues the deregistration ahead of the next sample, so that sample no
    // longer sees the block.
    gone = CITallyhookPtr();
    const Sample after = sampleOf(keep);
    EXPECT_EQ(after.size(), 5u);
    EXPECT_EQ(after.find(CDHCPMeasurementSpec("B", 7, 6)), nullptr);
    // The entry is still there, fed by the remaining block, so the answer is 0 and not the -1 of a
    // missing entry.
    EXPECT_EQ(counter(after, 1, "total", -1, CDHCPMetricEnums::PacketsV4Discover), 0);

    keep = CITallyhookPtr();
    // No handler is left to ask, so the task is sampled directly. No blocks means an empty sample,
    // not a failure.
    EXPECT_TRUE(factory.task()->sample()->empty());
}

TEST_F(Tallyhook, RegisteringTwiceKeepsOneBlockAndDeregisteringAStrangerChangesNothing) {
    CITallyhookPtr h = handler(spec(4, "A", 1));
    const auto task = factory.task();
    // Made outside the factory, so the test holds the block itself and can register the same one
    // twice.
    CTallyhookTask::BlockPtr extra(new CTallyhookBlock(spec(6, "X", 2)));
    extra.get()->increment(CDHCPMetricEnums::PacketsV4Discover);
    task->registerCounter(extra);
    task->registerCounter(extra);
    // This stranger has the same spec as the handler's block but another address. Blocks are
    // compared by address, so the handler's must stay.
    task->deregisterCounter(CTallyhookTask::BlockPtr(new CTallyhookBlock(spec(4, "A", 1))));
    Sample sample = *task->sample().get();
    // A block kept twice would be added twice and give 2.
    EXPECT_EQ(counter(sample, 6, "X", 2, CDHCPMetricEnums::PacketsV4Discover), 1);
    EXPECT_EQ(counter(sample, 1, "total", -1, CDHCPMetricEnums::PacketsV4Discover), 1);
    EXPECT_NE(sample.find(CDHCPMeasurementSpec("A", 1, 4)), nullptr);
    task->deregisterCounter(extra);
    sample = *task->sample().get();
    EXPECT_EQ(sample.find(CDHCPMeasurementSpec("X", 2, 6)), nullptr);
    // What remains is the handler's block with its five entries.
    EXPECT_EQ(sample.size(), 5u);
}

TEST_F(Tallyhook, EightThreadsCountEveryIncrement) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200000;
    CITallyhookPtr shared = handler(spec(4, "shared", 0));
    std::vector<CITallyhookPtr> own;
    // Filled before any thread starts, so the vector does not move while the threads index it.
    for (int t = 0; t < kThreads; ++t)
        own.push_back(handler(spec(4, "own", t)));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                shared->increment(CDHCPMetricEnums::PacketsV4Request);
                own[static_cast<size_t>(t)]->increment(CDHCPMetricEnums::PacketsV4Request);
                // True at 0, 50000, 100000 and 150000, so each thread samples four times and 32
                // samples overlap with the counting.
                if (i % 50000 == 0)
                    (void)shared->sample(); // samples while the others count
            }
        });
    // All increments must be finished before the final sample, or the exact totals below would not
    // hold.
    for (auto& t : threads)
        t.join();
    const Sample sample = sampleOf(shared);
    // 8 * 200000 = 1600000, worked out in 64 bits.
    constexpr int64_t kTotal = int64_t{kThreads} * kPerThread;
    EXPECT_EQ(counter(sample, 4, "shared", 0, CDHCPMetricEnums::PacketsV4Request), kTotal);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(counter(sample, 4, "own", t, CDHCPMetricEnums::PacketsV4Request), kPerThread)
            << t;
    EXPECT_EQ(counter(sample, 4, "own", -1, CDHCPMetricEnums::PacketsV4Request), kTotal);
    // The shared block and the eight own blocks each bring 1600000, which makes 3200000.
    EXPECT_EQ(counter(sample, 1, "total", -1, CDHCPMetricEnums::PacketsV4Request), 2 * kTotal);
}

TEST_F(Tallyhook, CounterNumbersOutsideTheBlockAreRefused) {
    CITallyhookPtr h = handler(spec(4, "A", 1));
    // The values just outside both ends of the range, and the lowest 32-bit number, where a
    // careless conversion to an index would show.
    const struct {
        const char* name;
        int32_t counter;
        bool set;
    } cases[] = {{"increment -1", -1, false},
                 {"increment 106", 106, false},
                 {"set 106", 106, true},
                 {"set min", INT32_MIN, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure([&] { c.set ? h->set(c.counter, 5) : h->increment(c.counter); },
                      "Counter number " + std::to_string(c.counter) + " is out of range.",
                      "Counter numbers are 0 to 105.");
    }
    // Both ends of the range are accepted. Neither counter is selected in the spec, yet the sample
    // carries their values: selection governs what is printed, not what is counted.
    h->increment(0);
    h->set(105, -3);
    const Sample sample = sampleOf(h);
    const auto* block = sample.find(CDHCPMeasurementSpec("A", 1, 4));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->value(0), 1);
    EXPECT_EQ(block->value(105), -3);
}

TEST_F(Tallyhook, SamplingAStoppedOrReleasedTaskFailsAtOnce) {
    CITallyhookPtr h = handler(spec(4, "A", 1));
    factory.stop();
    // The time limit below tells an immediate refusal from a wait on a thread that will not
    // answer.
    const auto started = std::chrono::steady_clock::now();
    expectFailure([&] { h->sample(); }, "Cannot sample the counters.",
                  "The statistics process is not running.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    h->increment(3); // raising still works, nobody reads it
    // a stopped task takes no new block: the request fails instead of handing out a dead handler
    expectFailure<qel::CExQueueFull>(
        [&] { factory.instance(&context, spec(4, "C", 1)); },
        "Failed to send command 'stats-register-counter-cmd' to task 'counters'.",
        "Command queue overflow.");
    {
        // a handler that outlives its factory neither fails nor touches the deleted task
        auto other = std::make_unique<CTallyhookFactory>();
        // A factory of its own, because the fixture's already holds a stopped task.
        CITallyhookPtr orphan = other->instance(&context, spec(4, "B", 1));
        ASSERT_NE(orphan.get(), nullptr);
        // The factory was the task's owner, so this ends the task while the handler lives on.
        other.reset();
        expectFailure([&] { orphan->sample(); }, "Cannot sample the counters.",
                      "The statistics process is not running.");
    }                     // the orphan's destructor has nothing to deregister
    h = CITallyhookPtr(); // deregistering from a stopped task is reported, not thrown
}

TEST_F(Tallyhook, AFailedStartGivesNoHandlerAndTheNextRequestTriesAgain) {
    // Makes the first open fail and lets the next one through.
    log->failOpens = 1;
    // A failed start comes back as a null handler, not as an exception.
    EXPECT_EQ(factory.instance(&context, spec(4, "A", 1)).get(), nullptr);
    EXPECT_FALSE(factory.task());
    // Waits for the entry to reach the log before reading it.
    ASSERT_TRUE(controller.log.waitFor(1));
    const auto entries = controller.log.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().text, "Cannot open context. (Test failure.)");
    // Opening the context comes before subscribing, so the bus was not reached.
    EXPECT_EQ(bus.subscriptions(), 0u);
    // The failed task was not kept, so this request builds a new one and gets a working handler.
    CITallyhookPtr h = handler(spec(4, "A", 1));
    EXPECT_EQ(sampleOf(h).size(), 5u);
}

TEST_F(Tallyhook, AConfigEventChangesNothing) {
    CITallyhookPtr h = handler(spec(4, "A", 1));
    h->increment(CDHCPMetricEnums::PacketsV4Ack);
    // The printed text covers all selected counters at once, so a reset of any of them would show.
    const std::string before = sampleOf(h).find(CDHCPMeasurementSpec("A", 1, 4))->string();
    // One event of the subscribed class, then one of a class the task did not ask for; neither may
    // alter the counts.
    bus.publish(qel::CGeneralPtr<qel::CAppEvent>(new qel::CAppEvent(0, "modify", "config", 0)), 1);
    bus.publish(qel::CGeneralPtr<qel::CAppEvent>(new qel::CAppEvent(0, "modify", "pool", 0)), 1);
    // the sample command runs after the delivery
    EXPECT_EQ(sampleOf(h).find(CDHCPMeasurementSpec("A", 1, 4))->string(), before);
    EXPECT_TRUE(logged(qel::CException::Error).empty());
}

TEST_F(Tallyhook, TheSubscriberTakesOnlyConfigEvents) {
    CITallyhookPtr h = handler(spec(4, "A", 1));
    EXPECT_EQ(bus.subscribedClasses(), std::vector<std::string>{"config"});
    // One task thread means one subscriber, whatever the number of handlers.
    EXPECT_EQ(bus.subscribeCalls.load(), 1);
}

} // namespace
