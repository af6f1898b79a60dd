// class_a/standard/tests/CAsyncResultTest.cpp
#include "class_a/standard/CAsyncResult.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

using namespace qel;

using qel::test::expectFailure;

namespace {

// Tests a result object whose copies share one value and one event. A sender keeps one copy and
// gives another to a worker, which writes the value and then signals; the sender waits before it
// reads. The value belongs to all copies together and goes with the last of them, which is what
// the live-instance count of this helper type makes visible.
struct Counted {
    static inline std::atomic<int> alive{0};
    int value = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

TEST(CAsyncResult, SignalledResultReleasesEveryLaterWaitOnEveryCopy) {
    CAsyncResult<int> result(new int(0));
    CAsyncResult<int> copy(result);
    // Signalled before anyone waits: the event stays set, so each later wait returns at once.
    EXPECT_EQ(result.signal(), 0);
    EXPECT_EQ(result.wait(), 0);
    EXPECT_EQ(result.wait(), 0);
    EXPECT_EQ(copy.wait(), 0);
    CAsyncResult<int> late(copy);
    EXPECT_EQ(late.wait(), 0);
}

TEST(CAsyncResult, CopiesShareTheValueAndTheEvent) {
    CAsyncResult<int> sender(new int(0));
    // The thread captures its own copy, and only the shared event connects it with the writer
    // below.
    auto waiter = std::async(std::launch::async, [copy = sender]() mutable {
        copy.wait();
        return **copy; // read only after the wait
    });
    {
        CAsyncResult<int> command(sender);
        **command = 42;
        command.signal();
    }
    EXPECT_EQ(waiter.get(), 42);
    EXPECT_EQ(**sender, 42);
    EXPECT_EQ(sender.get(), CAsyncResult<int>(sender).get());
}

TEST(CAsyncResult, LastCopyDeletesTheValueOnItsThread) {
    const int before = Counted::alive;
    std::optional<CAsyncResult<Counted>> sender(std::in_place, new Counted);
    auto command = std::make_unique<CAsyncResult<Counted>>(*sender);
    sender.reset(); // a sender that does not wait goes first
    EXPECT_EQ(Counted::alive, before + 1);
    std::async(std::launch::async, [held = std::move(command)]() mutable {
        (*held)->value = 7;
        held->signal();
        held.reset();
    }).get();
    // The future's get() has returned, so the deletion on the other thread is already visible
    // here.
    EXPECT_EQ(Counted::alive, before);
}

TEST(CAsyncResult, NullValueCannotBeReached) {
    CAsyncResult<int> result(nullptr);
    expectFailure([&] { **result = 1; }, "Cannot dereference pointer.", "Pointee is null.");
    EXPECT_EQ(result.signal(), 0); // the event is there all the same
    EXPECT_EQ(result.wait(), 0);
}

} // namespace
