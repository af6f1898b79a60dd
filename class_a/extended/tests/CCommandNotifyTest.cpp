// class_a/extended/tests/CCommandNotifyTest.cpp
#include "class_a/extended/CCommandNotify.h"
#include "class_a/ace_ext/CExNotifyFull.h"
#include "class_a/ace_ext/CICommandQueueTask.h"
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <ace/Select_Reactor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace qel;

namespace {

using namespace qel::test;
using CommandPtr = qel::CCommandNotify::CommandPtr;
using Item = qel::CReactorNotify::Item;

// The task side of a channel: a name, a thread index, and claims when told to.
class FakeTask : public qel::CICommandQueueTask {
public:
    void sendCommand(CommandPtr) override {}
    std::string name() const override { return "fake-task"; }
    bool claimCommand(ACE_Event_Handler* handler, Item item) override {
        ++claimAsked;
        if (claimThrows)
            throw std::runtime_error("claim failed");
        if (!claim)
            return false;
        claimedBy = handler;
        claimed.emplace_back(reinterpret_cast<CommandPtr*>(item));
        return true;
    }
    int threadIndex() override { return 5; }
    bool stopping() const override { return stop; }

    bool claim = false;
    bool claimThrows = false;
    bool stop = false;
    int claimAsked = 0;
    ACE_Event_Handler* claimedBy = nullptr;
    std::vector<std::unique_ptr<CommandPtr>> claimed; // the task owns what it claims
};

// Items are delivered on the test thread: handle_input is called directly, as the reactor
// would call it.
class CCommandNotifyTest : public ::testing::Test {
protected:
    CCommandNotifyTest() : channel(&controller, &task) { channel.open(&reactor); }

    void send(const CommandPtr& command) {
        auto copy = std::make_unique<CommandPtr>(command);
        channel.notify(reinterpret_cast<Item>(copy.get()));
        copy.release(); // the channel frees it
    }
    CommandPtr counting(const std::string& name = "cmd-test-count") {
        return CommandPtr(new FunctionCommand([this](int32_t index) { executed.push_back(index); },
                                              [this] { ++completed; }, name));
    }
    /// Records its name in `ran` when it runs, then does `also`.
    CommandPtr recording(const std::string& name, std::function<void()> also = {},
                         bool immediate = false) {
        return CommandPtr(new FunctionCommand(
            [this, name, also](int32_t) {
                ran.push_back(name);
                if (also)
                    also();
            },
            {}, name, immediate));
    }
    std::vector<std::string> logged() { return controller.log.texts(); }

    TaskController controller;
    FakeTask task;
    ACE_Select_Reactor reactor;
    qel::CCommandNotify channel;
    std::vector<int32_t> executed;
    std::vector<std::string> ran;
    int completed = 0;
};

TEST_F(CCommandNotifyTest, NullItemIsAPlainWakeUp) {
    channel.notify(0);
    EXPECT_EQ(channel.handle_input(), 0);
    EXPECT_EQ(channel.pending(), 0u);
    EXPECT_EQ(channel.handle_input(), 0); // nothing waiting: nothing happens
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(task.claimAsked, 0);
}

TEST_F(CCommandNotifyTest, CommandRunsWithTheTaskThreadIndexAndItsCopyIsFreed) {
    CommandPtr command = counting();
    send(command);
    send(counting());
    EXPECT_FALSE(command.unique());
    EXPECT_EQ(channel.handle_input(), 0);
    EXPECT_EQ(executed, (std::vector<int32_t>{5, 5})); // every waiting item in one call
    EXPECT_EQ(completed, 2);
    EXPECT_TRUE(command.unique()); // the channel's copy is gone
    EXPECT_EQ(channel.pending(), 0u);
    EXPECT_EQ(task.claimAsked, 2);
    EXPECT_TRUE(logged().empty());
}

TEST_F(CCommandNotifyTest, CopiesOfFinishedCommandsAreReusedAndHoldNoCommandMeanwhile) {
    CommandPtr first = counting("cmd-test-first");
    const Item item = channel.itemFor(first);
    EXPECT_FALSE(first.unique());
    channel.notify(item);
    channel.handle_input();
    EXPECT_TRUE(first.unique()); // released as soon as it ran
    CommandPtr second = counting("cmd-test-second");
    const Item reused = channel.itemFor(second);
    EXPECT_EQ(reused, item);
    EXPECT_EQ(reinterpret_cast<CommandPtr*>(reused)->get(), second.get());
    channel.discardItem(reused); // a send that failed
    EXPECT_TRUE(second.unique());
    EXPECT_EQ(channel.itemFor(first), item);
    channel.notify(item);
    channel.close(); // dropped at close: the copy goes back too
    EXPECT_TRUE(first.unique());
    EXPECT_EQ(completed, 2); // run once, completed once as dropped
    EXPECT_EQ(executed.size(), 1u);
}

TEST_F(CCommandNotifyTest, InvalidAndEmptyItemsAreLogged) {
    send(CommandPtr());
    channel.handle_input();
    channel.execute(0);
    const auto entries = controller.log.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Task 'fake-task' is expiring an unexecuted command in transit. "
                               "Please contact technical support.");
    EXPECT_EQ(entries[1].text, "Task 'fake-task' received an invalid command pointer.");
    for (const auto& e : entries) {
        EXPECT_EQ(e.level, qel::CException::Error);
        EXPECT_EQ(e.module, "extended");
        EXPECT_EQ(e.code, 0);
        EXPECT_FALSE(e.fromException);
    }
    EXPECT_EQ(channel.pending(), 0u);
}

TEST_F(CCommandNotifyTest, FailureOfAStepIsReportedTheCommandCompletesAndTheNextRuns) {
    enum Where { ExecuteFramework, ExecuteStandard, CompleteFramework };
    const struct {
        Where where;
        const char* text;
        const char* method;
        int completions;
    } cases[] = {
        {ExecuteFramework, "Step failed. (Test reason.)", "test::failure", 1},
        {ExecuteStandard, "Unexpected exception in task 'fake-task'. (step broke)",
         "CICommandQueueTaskHandler::execute", 1},
        {CompleteFramework, "Step failed. (Test reason.)", "test::failure", 1},
    };
    size_t logs = 0;
    for (const auto& c : cases) {
        int completions = 0;
        send(CommandPtr(new FunctionCommand(
            [&](int32_t) {
                if (c.where == ExecuteFramework)
                    throw qel::test::testFailure("Step failed.");
                if (c.where == ExecuteStandard)
                    throw std::runtime_error("step broke");
            },
            [&] {
                ++completions;
                if (c.where == CompleteFramework)
                    throw qel::test::testFailure("Step failed.");
            })));
        send(counting());
        channel.handle_input();
        channel.handle_input();
        EXPECT_EQ(completions, c.completions) << c.text;
        const auto entries = controller.log.entries();
        ASSERT_EQ(entries.size(), ++logs) << c.text;
        EXPECT_EQ(entries.back().text, c.text);
        EXPECT_EQ(entries.back().method, c.method);
        EXPECT_TRUE(entries.back().fromException) << c.text;
    }
    EXPECT_EQ(completed, 3); // each following command ran
    // The facade was flushed each time: nothing stays on this thread's stack.
    EXPECT_EQ(controller.exceptionFacade()->count(), 0u);
}

TEST_F(CCommandNotifyTest, ClaimedCommandIsNeitherRunNorFreedUnlessItMustRun) {
    task.claim = true;
    CommandPtr ordinary = counting("cmd-test-ordinary");
    send(ordinary);
    channel.handle_input();
    EXPECT_TRUE(executed.empty());
    ASSERT_EQ(task.claimed.size(), 1u);
    EXPECT_EQ(task.claimed[0]->get(), ordinary.get()); // the task holds the channel's copy
    EXPECT_EQ(task.claimedBy, static_cast<ACE_Event_Handler*>(
                                  static_cast<qel::CICommandQueueTaskHandler*>(&channel)));
    EXPECT_EQ(channel.pending(), 0u);

    send(CommandPtr(new FunctionCommand([this](int32_t i) { executed.push_back(i); }, {},
                                        "cmd-test-immediate", true)));
    channel.handle_input();
    EXPECT_EQ(executed, std::vector<int32_t>{5});
    EXPECT_EQ(task.claimAsked, 1); // a command that must run is not offered
}

TEST_F(CCommandNotifyTest, TargetedCommandThatCannotReachItsThreadIsDiscardedAsAFailure) {
    // Another thread's number: this thread never equals it.
    const uint32_t other = qel::platform::currentThreadNumber() + 1000;
    for (int32_t attempts : {1, 2}) {
        CExtAsyncResult<int64_t> result(new int64_t(0), &controller);
        {
            CommandPtr command(new ResultCommand(
                result, [](int32_t) { return int64_t{1}; }, "cmd-test-targeted"));
            command->setTarget(other, attempts);
            send(command);
        }
        channel.handle_input();
        EXPECT_EQ(channel.pending(), 0u) << attempts;
        ASSERT_EQ(result.wait(), 0);
        expectFailure([&] { result.throwIfFailed(nullptr); },
                      "Command 'cmd-test-targeted' was dropped without being executed.",
                      "Command not executed.");
    }
    const std::string discarding =
        "Task 'fake-task' is discarding targeted command 'cmd-test-targeted' because "
        "synchronous execution would cause a deadlock. Please contact technical support.";
    EXPECT_EQ(logged(), (std::vector<std::string>{discarding, discarding}));
}

TEST_F(CCommandNotifyTest, BouncedCommandThatTheTaskClaimsStaysQueued) {
    task.claim = true;
    CommandPtr command = counting("cmd-test-bounced");
    command->setTarget(qel::platform::currentThreadNumber() + 1000, 5);
    send(command);
    channel.handle_input();
    EXPECT_EQ(channel.pending(), 1u);
    EXPECT_EQ(task.claimed.size(), 1u);
    EXPECT_EQ(command->remainingPasses(), 4);
    EXPECT_TRUE(logged().empty());
    task.claimed[0].release(); // still the channel's: it is in the queue
}

TEST_F(CCommandNotifyTest, BatchEndsEarlyAndKeepsTheRestQueuedInOrder) {
    // The second of four commands ends the batch: by stopping the task, by bouncing (claimed,
    // so it stays at the front), or by a claim that throws out of the call. The rest stay
    // queued and run in order on the next call, before what was sent meanwhile.
    enum Ending { Stops, Bounces, Throws };
    const uint32_t here = qel::platform::currentThreadNumber();
    for (Ending how : {Stops, Bounces, Throws}) {
        SCOPED_TRACE(how);
        ran.clear();
        // Only the second one is ever offered to the task.
        auto named = [&](const std::string& name, std::function<void()> also = {}) {
            return recording(name, std::move(also), true);
        };
        send(named("cmd-test-1"));
        CommandPtr second = recording("cmd-test-2", [&] { task.stop = how == Stops; });
        if (how != Stops)
            second->setTarget(here + 1000, 5);
        task.claim = how == Bounces;
        task.claimThrows = how == Throws;
        send(second);
        send(named("cmd-test-3", [&] { send(named("cmd-test-5")); }));
        send(named("cmd-test-4"));
        if (how == Throws)
            EXPECT_THROW(channel.handle_input(), std::runtime_error);
        else
            channel.handle_input();
        const std::vector<std::string> before =
            how == Stops ? std::vector<std::string>{"cmd-test-1", "cmd-test-2"}
                         : std::vector<std::string>{"cmd-test-1"};
        EXPECT_EQ(ran, before);
        EXPECT_EQ(channel.pending(), how == Stops ? 2u : 3u);
        if (how == Bounces) {
            task.claimed[0].release(); // still the channel's: it is in the queue
            task.claimed.clear();
        }
        task.stop = task.claim = task.claimThrows = false;
        second->setTarget(here, 0);
        channel.handle_input();
        EXPECT_EQ(ran, (std::vector<std::string>{"cmd-test-1", "cmd-test-2", "cmd-test-3",
                                                 "cmd-test-4"}));
        channel.handle_input(); // sent during the batch: queued for the next call
        EXPECT_EQ(ran.back(), "cmd-test-5");
        EXPECT_EQ(channel.pending(), 0u);
    }
    EXPECT_TRUE(logged().empty());
}

TEST_F(CCommandNotifyTest, CommandThatRunsANestedLoopDoesNotLetLaterCommandsOvertake) {
    // The first command sends a third one and then dispatches, as a loop inside it would.
    send(recording("cmd-test-1", [&] {
        send(recording("cmd-test-3"));
        channel.handle_input();
    }));
    send(recording("cmd-test-2"));
    channel.handle_input();
    EXPECT_EQ(ran, (std::vector<std::string>{"cmd-test-1", "cmd-test-2"}));
    EXPECT_EQ(channel.pending(), 1u); // the third waits for the next wake-up
    channel.handle_input();
    EXPECT_EQ(ran.back(), "cmd-test-3");
}

TEST_F(CCommandNotifyTest, CommandsTakenInABatchCountAgainstTheCapacityUntilTheyRun) {
    channel.setCapacity(3);
    std::vector<std::string> refusals;
    // While the first of three runs, two wait in the batch: one more fits, the next does not.
    send(CommandPtr(new FunctionCommand([&](int32_t) {
        send(counting("cmd-test-fits"));
        try {
            send(counting("cmd-test-refused"));
        } catch (qel::CExNotifyFull& e) {
            refusals.push_back(e.reason().text());
        }
    })));
    send(counting());
    send(counting());
    channel.handle_input();
    EXPECT_EQ(refusals, std::vector<std::string>{"Notification pipe overflow."});
    EXPECT_EQ(executed.size(), 2u);
    EXPECT_EQ(channel.pending(), 1u);
    channel.handle_input();
    EXPECT_EQ(executed.size(), 3u);
}

TEST_F(CCommandNotifyTest, CloseFailsQueuedCommandsAndRefusesMore) {
    std::vector<CExtAsyncResult<int64_t>> results;
    for (int i = 0; i < 3; ++i) {
        results.emplace_back(new int64_t(0), &controller);
        send(CommandPtr(new ResultCommand(
            results.back(), [](int32_t) { return int64_t{1}; },
            "cmd-test-pending-" + std::to_string(i))));
    }
    CommandPtr held = counting("cmd-test-held"); // still held here: completed instead
    send(held);
    channel.notify(0);
    channel.close();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(results[static_cast<size_t>(i)].wait(), 0);
        expectFailure([&] { results[static_cast<size_t>(i)].throwIfFailed(nullptr); },
                      "Command 'cmd-test-pending-" + std::to_string(i) +
                          "' was dropped without being executed.",
                      "Command not executed.");
    }
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(held.unique());
    expectFailure<qel::CExNotifyFull>([&] { channel.notify(0); },
                                      "Failed to accept reactor notification.",
                                      "The reactor does not exist.");
    EXPECT_TRUE(logged().empty());
}

TEST_F(CCommandNotifyTest, DroppedCommandThatItsSenderStillHoldsFailsItsResultWithTheDrop) {
    // Both ways out unexecuted: discarded as undeliverable, then left queued at close.
    const uint32_t other = qel::platform::currentThreadNumber() + 1000;
    for (bool atClose : {false, true}) {
        CExtAsyncResult<int64_t> result(new int64_t(0), &controller);
        CommandPtr held(
            new ResultCommand(result, [](int32_t) { return int64_t{1}; }, "cmd-test-held"));
        if (!atClose)
            held->setTarget(other, 1);
        send(held);
        if (atClose)
            channel.close();
        else
            channel.handle_input();
        ASSERT_EQ(result.wait(), 0) << atClose;
        EXPECT_FALSE(result.succeeded()) << atClose;
        expectFailure([&] { result.throwIfFailed(nullptr); },
                      "Command 'cmd-test-held' was dropped without being executed.",
                      "Command not executed.");
        EXPECT_TRUE(held.unique()) << atClose;
    }
}

struct Counted {
    static inline std::atomic<int> alive{0};
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

TEST(CCommandNotifyLifetime, DestroyedChannelFreesWhatIsStillQueued) {
    const int before = Counted::alive;
    TaskController controller;
    FakeTask task;
    ACE_Select_Reactor reactor;
    bool ran = false;
    {
        qel::CCommandNotify channel(&controller, &task);
        channel.open(&reactor);
        for (int i = 0; i < 4; ++i) {
            auto counted = std::make_shared<Counted>();
            auto copy = std::make_unique<CommandPtr>(
                new FunctionCommand([counted, &ran](int32_t) { ran = true; }));
            channel.notify(reinterpret_cast<Item>(copy.get()));
            copy.release();
        }
        EXPECT_EQ(Counted::alive, before + 4);
    }
    EXPECT_EQ(Counted::alive, before);
    EXPECT_FALSE(ran);
}

} // namespace
