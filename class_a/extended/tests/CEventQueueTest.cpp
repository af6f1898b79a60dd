// class_a/extended/tests/CEventQueueTest.cpp
#include "class_a/extended/CEventQueue.h"

#include <gtest/gtest.h>

#include <vector>

using qel::CAppEvent;
using qel::CEventQueue;
using qel::CGeneralPtr;

namespace {

/// Counts its destruction.
class CountedEvent : public CAppEvent {
public:
    // The counter belongs to the test and is held by pointer, so it must be declared before the
    // queue that keeps the events and thus outlive it.
    CountedEvent(int* destroyed, int32_t instance)
        : CAppEvent(0, "add", "lease", instance), _destroyed(destroyed) {}
    ~CountedEvent() override { ++*_destroyed; }

private:
    int* _destroyed;
};

// The clock is read on both sides of the construction, so the stamp is checked as a range and not
// against one exact value.
TEST(CEventQueue, StartsEmptyStampedNow) {
    const int64_t before = qel::CTimeT::now().value();
    CEventQueue queue;
    const int64_t after = qel::CTimeT::now().value();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.begin(), queue.end());
    EXPECT_GE(queue.time().value(), before);
    EXPECT_LE(queue.time().value(), after);
}

TEST(CEventQueue, KeepsEventsInOrderUntilCleared) {
    int destroyed = 0;
    CEventQueue queue;
    std::vector<CAppEvent*> pushed;
    for (int i = 0; i < 4; ++i) {
        CGeneralPtr<CAppEvent> event(new CountedEvent(&destroyed, i));
        // The raw pointers serve to compare identity and order. They are valid only until clear()
        // destroys the events, so the comparison comes before it.
        pushed.push_back(event.get());
        queue.push(event);
    }
    // The queue's copies keep the events alive.
    EXPECT_EQ(destroyed, 0);
    ASSERT_EQ(queue.size(), 4u);
    std::vector<CAppEvent*> seen;
    for (const auto& event : queue)
        seen.push_back(event.get());
    EXPECT_EQ(seen, pushed);

    const int64_t before = qel::CTimeT::now().value();
    // Clearing drops the last owners: the local handles ended with their loop turns, so all four
    // destructors run here. The queue is also stamped anew.
    queue.clear();
    EXPECT_GE(queue.time().value(), before);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(destroyed, 4);
}

TEST(CEventQueue, SameEventTwiceIsTwoEntries) {
    CEventQueue queue;
    CGeneralPtr<CAppEvent> event(new CAppEvent(0, "add", "lease", 1));
    queue.push(event);
    queue.push(event);
    EXPECT_EQ(queue.size(), 2u);
    const int64_t before = qel::CTimeT::now().value();
    // A push stamps the queue too, so its time is no earlier than the reading just taken.
    queue.push(event);
    EXPECT_GE(queue.time().value(), before);
}

} // namespace
