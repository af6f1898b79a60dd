// class_a/standard/tests/CAsyncCommandTest.cpp
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CGeneralPtr.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <thread>
#include <vector>

using namespace qel;

namespace {

// Exercises the thread targeting of asynchronous commands and the holders that share ownership of
// them. A command can be bound to a thread with a limited number of passes: acceptHere() on
// another thread uses up a pass and counts a waiter, waitForTarget() blocks until releaseWaiters()
// and takes one waiter off again. Small subclasses with empty bodies stand in for real commands,
// because only the bookkeeping of the base class is under test. The holder tests count
// destructions to show that a command is deleted exactly once.
class TestCommand : public CAsyncCommand {
public:
    explicit TestCommand(bool immediate = false)
        : CAsyncCommand("cmd-test-run", "for tests"), _immediate(immediate) {}
    bool isImmediate() const override { return _immediate; }
    void execute(int32_t) override {}
    void complete() override {}

private:
    bool _immediate;
};

// Runs f on a thread of its own and returns what it returned.
template <class F>
auto elsewhere(F f) -> decltype(f()) {
    // The launch policy forces a new thread. Without it the call might be deferred and run inside
    // get() on the caller's thread, which would spoil every check of the target thread.
    return std::async(std::launch::async, f).get();
}

uint32_t self() {
    return qel::platform::currentThreadNumber();
}

TEST(CAsyncCommand, KeepsNameAndDescription) {
    TestCommand command;
    EXPECT_EQ(command.name(), "cmd-test-run");
    EXPECT_EQ(command.description(), "for tests");
    EXPECT_FALSE(command.isImmediate());
    EXPECT_TRUE(TestCommand(true).isImmediate());
}

TEST(CAsyncCommand, UntargetedCommandIsAcceptedEverywhereAndCountsNothing) {
    TestCommand command;
    EXPECT_TRUE(command.isTargetThread());
    EXPECT_TRUE(command.acceptHere());
    EXPECT_TRUE(elsewhere([&] { return command.isTargetThread() && command.acceptHere(); }));
    // Accepting a command without a target uses no pass, so the starting value of 255 is unchanged
    // after two calls.
    EXPECT_EQ(command.remainingPasses(), 255);
    EXPECT_EQ(command.waitingCount(), 0);
    EXPECT_FALSE(command.hasWaiters());
    EXPECT_EQ(command.targetThread(), 0u);
}

TEST(CAsyncCommand, OtherThreadsPassATargetedCommandUntilNoPassIsLeft) {
    TestCommand command;
    command.setTarget(self(), 2);
    EXPECT_EQ(command.targetThread(), self());

    EXPECT_FALSE(elsewhere([&] { return command.isTargetThread(); }));
    // The first foreign call lowers the passes from 2 to 1 and refuses. The second lowers them to
    // 0 and accepts, although it also runs on the wrong thread. Both count as waiters. Asking
    // isTargetThread() alone changes nothing.
    EXPECT_FALSE(elsewhere([&] { return command.acceptHere(); }));
    EXPECT_EQ(command.remainingPasses(), 1);
    EXPECT_EQ(command.waitingCount(), 1);
    EXPECT_TRUE(command.hasWaiters());
    EXPECT_TRUE(elsewhere([&] { return command.acceptHere(); }));
    EXPECT_EQ(command.remainingPasses(), 0);
    EXPECT_EQ(command.waitingCount(), 2);

    // On the target thread: accepted, nothing counted.
    EXPECT_TRUE(command.isTargetThread());
    EXPECT_TRUE(command.acceptHere());
    EXPECT_EQ(command.remainingPasses(), 0);
    EXPECT_EQ(command.waitingCount(), 2);
}

TEST(CAsyncCommand, WaitForTargetReturnsOnceTheWaitersAreReleased) {
    TestCommand command;
    command.setTarget(self(), 5);
    // This refusal registers the one waiter that waitForTarget() later takes off the count.
    ASSERT_FALSE(elsewhere([&] { return command.acceptHere(); }));
    auto waiter = std::async(std::launch::async, [&] { command.waitForTarget(); });
    // The release may come before or after the other thread starts to wait. The event stays set,
    // so the test ends in either order.
    command.releaseWaiters();
    waiter.get();
    EXPECT_EQ(command.waitingCount(), 0);
    // The event stays set: a late waiter passes at once.
    elsewhere([&] {
        command.waitForTarget();
        return 0;
    });
    // The late waiter had no refused pass before it, so the count drops from 0 to -1. It is not
    // held at zero.
    EXPECT_EQ(command.waitingCount(), -1);
}

TEST(CAsyncCommand, ConcurrentPassesAreAllCounted) {
    constexpr int kThreads = 8;
    constexpr int kPasses = 200;
    TestCommand command;
    command.setTarget(self(), 255);
    // Lets all threads start together, so that their calls really overlap.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kPasses; ++i)
                command.acceptHere();
        });
    for (auto& t : threads)
        t.join();
    // 1600 calls against 255 passes give -1345. The counter runs on below zero, which lets the
    // test see every single call.
    EXPECT_EQ(command.remainingPasses(), 255 - kThreads * kPasses);
    EXPECT_EQ(command.waitingCount(), kThreads * kPasses);
}

// Counts its destructions.
class CountedCommand : public CAsyncCommand {
public:
    explicit CountedCommand(int* destroyed)
        : CAsyncCommand("cmd-test-counted", ""), _destroyed(destroyed) {}
    ~CountedCommand() override { ++*_destroyed; }
    void execute(int32_t) override {}
    void complete() override {}

private:
    // Points to an integer owned by the test, which must outlive the last holder because the
    // destructor writes to it.
    int* _destroyed;
};

using CommandPtr = qel::CGeneralPtr<CAsyncCommand>;

TEST(CAsyncCommandHolders, EveryHolderSharesTheCountTheCommandCarries) {
    int destroyed = 0;
    {
        CommandPtr first(new CountedCommand(&destroyed));
        EXPECT_TRUE(first.unique());
        CommandPtr copy(first);
        EXPECT_EQ(copy.count(), 2);
        // Made again from the raw pointer: the same count, not a second owner that would
        // delete the command under the first.
        CommandPtr again(first.get());
        EXPECT_EQ(first.count(), 3);
        EXPECT_FALSE(again.unique());
        // A move hands over the hold without changing the count and leaves the source empty.
        CommandPtr moved(std::move(copy));
        EXPECT_EQ(moved.count(), 3);
        EXPECT_FALSE(copy.isValid());
        // The cast gives the null a pointer type. Assigning it drops this holder's share, and the
        // command lives on while another holder remains.
        again = static_cast<CAsyncCommand*>(nullptr);
        moved = static_cast<CAsyncCommand*>(nullptr);
        EXPECT_TRUE(first.unique());
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    CommandPtr empty;
    EXPECT_EQ(empty.count(), 0);
    EXPECT_FALSE(empty.unique());
}

TEST(CAsyncCommandHolders, HoldersOnManyThreadsDeleteTheCommandOnce) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    int destroyed = 0;
    {
        CommandPtr shared(new CountedCommand(&destroyed));
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                start.arrive_and_wait();
                for (int i = 0; i < kRounds; ++i) {
                    // Each round takes two holds and drops them again. A lost change to the count
                    // would delete the command too early or leave the count above one at the end.
                    CommandPtr copy(shared);
                    CommandPtr other = copy;
                }
            });
        for (auto& t : threads)
            t.join();
        EXPECT_TRUE(shared.unique());
        // The last holder may be on any thread.
        CommandPtr last(shared);
        shared = static_cast<CAsyncCommand*>(nullptr);
        // The only remaining hold moves into the thread, so the destructor runs there. The plain
        // integer can be read afterwards because join() orders that write before the read.
        std::thread([moved = std::move(last)]() mutable {
            moved = static_cast<CAsyncCommand*>(nullptr);
        }).join();
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(destroyed, 1);
}

} // namespace
