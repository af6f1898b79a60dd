// class_a/standard/tests/CTaskRegistryTest.cpp
#include "class_a/standard/CTaskRegistry.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace qel;

using qel::test::expectFailure;

namespace {

// Number of the thread that runs the call, the key taskName() looks up. Inside a thread's lambda
// it gives that thread's number and not the test's.
uint32_t self() {
    return qel::platform::currentThreadNumber();
}

TEST(CTaskRegistry, AnswersTheRegisteredNameUntilDeregistered) {
    CTaskRegistry registry;
    EXPECT_EQ(registry.taskName(self()), "unregistered-task");
    registry.registerTask("sync-writer");
    EXPECT_EQ(registry.taskName(self()), "sync-writer");
    // Lookup goes by thread number: a neighbouring number that never registered here still gets
    // the fallback text, even while this thread has an entry.
    EXPECT_EQ(registry.taskName(self() + 1), "unregistered-task");
    registry.deregisterTask();
    EXPECT_EQ(registry.taskName(self()), "unregistered-task");
    registry.registerTask("counters"); // a thread may register again after leaving
    EXPECT_EQ(registry.taskName(self()), "counters");
}

TEST(CTaskRegistry, SecondRegistrationFailsAndKeepsTheFirstName) {
    CTaskRegistry registry;
    registry.registerTask("first");
    // The expected message carries the thread number, which differs between runs, so it is put
    // together at run time.
    const auto e = expectFailure([&] { registry.registerTask("second"); },
                                 "Failed to register thread " + std::to_string(self()) +
                                     " with name second in the task registry.",
                                 "Task already registered.");
    EXPECT_EQ(e.className(), "qel::CTaskRegistry*");
    EXPECT_EQ(e.method(), "CTaskRegistry::registerTask");
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.severity(), 4);
    EXPECT_EQ(e.errorCode(), 0);
    EXPECT_EQ(e.object(), static_cast<const void*>(&registry));
    // The refused call must leave the entry as it was; overwriting the name before the check would
    // show here.
    EXPECT_EQ(registry.taskName(self()), "first");
}

TEST(CTaskRegistry, DeregisteringAnUnregisteredThreadFails) {
    CTaskRegistry registry;
    const std::string message =
        "Failed to de-register thread " + std::to_string(self()) + " from the task registry.";
    const auto e =
        expectFailure([&] { registry.deregisterTask(); }, message, "Task not registered.");
    EXPECT_EQ(e.method(), "CTaskRegistry::deregisterTask");
    registry.registerTask("t");
    registry.deregisterTask();
    // After one full round the same failure must come back, which shows that leaving removes the
    // entry and does not just blank its name.
    expectFailure([&] { registry.deregisterTask(); }, message, "Task not registered.");
}

TEST(CTaskRegistry, ThreadsWithTheSameTaskNameAreSeparateEntries) {
    CTaskRegistry registry; // the method-locked pointer serialises real callers; join here
    registry.registerTask("sync-publisher");
    uint32_t other = 0;
    // The join comes before `other` is read, so the write to it is finished and the two threads'
    // registry calls cannot overlap.
    std::thread([&] {
        other = self();
        registry.registerTask("sync-publisher");
    }).join();
    // With equal numbers the lookups below could not tell the two entries apart, so the test stops
    // here.
    ASSERT_NE(other, self());
    EXPECT_EQ(registry.taskName(other), "sync-publisher");
    bool thirdFailed = false; // a third thread is not registered
    std::thread([&] {
        // Caught inside the thread, because an exception that leaves a thread's function ends the
        // process through std::terminate.
        try {
            registry.deregisterTask();
        } catch (const qel::CException&) {
            thirdFailed = true;
        }
    }).join();
    EXPECT_TRUE(thirdFailed);
    registry.deregisterTask();
    EXPECT_EQ(registry.taskName(self()), "unregistered-task");
    // The entry outlives its thread: `other` was joined long ago without deregistering, and the
    // name stays until someone on that number removes it.
    EXPECT_EQ(registry.taskName(other), "sync-publisher");
}

} // namespace
