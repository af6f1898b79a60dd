// class_a/oodb/tests/CDBControllerTest.cpp
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBPrototypeMgr.h"
#include "class_a/oodb/tests/MemoryEngine.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>

namespace {

using qel::CDBController;
using qel::CDBDatabaseProxyI;
using namespace qel::test;

// Checks which threads hold what in a CDBController: database proxies of their own or shared ones,
// prototype managers, table accessors and the access lock. A test installs the in-memory engine on
// the controller's factory, opens a database, and then counts exact entries in the engine's call
// log to see what was opened, closed or deleted. A proxy handed back by closeThreadDatabaseProxy
// belongs to the caller, while one still held when its thread ends is cleaned up by the
// controller.
int count(const MemoryEngine& engine, const std::string& call) {
    int n = 0;
    for (const auto& c : engine.calls)
        n += c == call;
    return n;
}

class Controller : public ::testing::Test {
protected:
    CDBController controller{nullptr};
    MemoryEngine engine;
};

TEST_F(Controller, ASecondOpenOnAThreadKeepsTheFirstProxy) {
    // Has to be in place before openDatabase, so that the proxies come from the in-memory engine
    // and their calls are logged. Threads that open a database or create an accessor themselves
    // make an install of their own.
    MemoryInstall install(*controller.abstractFactory(), engine);
    EXPECT_EQ(controller.openDatabase(5, nullptr, 6, false), 0);
    CDBDatabaseProxyI* first = controller.threadDatabaseProxy();
    expectFailure([&] { controller.openDatabase(5, nullptr, 6, false); },
                  "Failed to insert in a multi-pointer object for thread id " +
                      std::to_string(qel::platform::currentThreadNumber()) + ".",
                  "Thread Local Storage already exists.");
    EXPECT_EQ(controller.threadDatabaseProxy(), first);
    EXPECT_EQ(count(engine, "database.delete"), 1); // the refused one
    // The refusal comes before the second proxy is opened, so one open is logged for two calls,
    // and the refused proxy needs a delete but no close.
    EXPECT_EQ(count(engine, "database.open 5 6"), 1);
    std::unique_ptr<CDBDatabaseProxyI> closed(controller.closeThreadDatabaseProxy());
    EXPECT_EQ(closed.get(), first);
    EXPECT_EQ(count(engine, "database.close"), 1);
    expectFailure([&] { controller.threadDatabaseProxy(); },
                  "Failed to find in a multi-pointer object.", "No Thread Local Storage.");
}

TEST_F(Controller, ASharedProxyIsClosedByItsLastHolder) {
    MemoryInstall install(*controller.abstractFactory(), engine);
    // Sharing needs a proxy that was opened with true as the last argument; before that there is
    // nothing to join.
    expectFailure<qel::CDBException<13>>([&] { controller.registerSharedProxyForThread(); },
                                         "Unable to share a database connection.",
                                         "No shared database connection is open.");
    controller.openDatabase(0, nullptr, 0, true);
    CDBDatabaseProxyI* shared = controller.threadDatabaseProxy();
    EXPECT_TRUE(controller.hasSharedProxy());
    std::thread other([&] {
        controller.registerSharedProxyForThread();
        EXPECT_EQ(controller.threadDatabaseProxy(), shared);
        // Another thread still holds it: nothing is closed or handed out.
        EXPECT_EQ(controller.closeThreadDatabaseProxy(), nullptr);
    });
    other.join();
    EXPECT_EQ(count(engine, "database.close"), 0);
    EXPECT_TRUE(controller.hasSharedProxy());
    // This thread is now the last holder, so the close really happens and the pointer comes back.
    // Null, as in the other thread, means that somebody still uses the proxy.
    std::unique_ptr<CDBDatabaseProxyI> closed(controller.closeThreadDatabaseProxy());
    EXPECT_EQ(closed.get(), shared);
    EXPECT_EQ(count(engine, "database.close"), 1);
    EXPECT_FALSE(controller.hasSharedProxy());
}

TEST_F(Controller, AThreadThatEndsHoldingASharedProxyGivesItUp) {
    MemoryInstall install(*controller.abstractFactory(), engine);
    controller.openDatabase(0, nullptr, 0, true);
    // The thread joins the shared proxy and ends without closing it, so its hold has to be dropped
    // by the thread's exit.
    std::thread other([&] { controller.registerSharedProxyForThread(); });
    other.join();
    EXPECT_EQ(count(engine, "database.delete"), 0);
    // A non-null result proves that the ended thread no longer counts as a holder; otherwise this
    // close would have returned null.
    std::unique_ptr<CDBDatabaseProxyI> closed(controller.closeThreadDatabaseProxy());
    EXPECT_NE(closed, nullptr);

    // The last holder ending closes and deletes the proxy.
    std::thread owner([&] {
        MemoryInstall threadInstall(*controller.abstractFactory(), engine);
        controller.openDatabase(0, nullptr, 0, false);
    });
    owner.join();
    // One close comes from the call above and one from the owner thread's exit. There is only one
    // delete, because the first proxy is still alive in closed.
    EXPECT_EQ(count(engine, "database.close"), 2);
    EXPECT_EQ(count(engine, "database.delete"), 1);
}

TEST_F(Controller, TwoThreadsAskingForANewTableShareOneAccessor) {
    constexpr int kThreads = 4;
    // Releases all four threads together, so that they ask for the new table at nearly the same
    // moment and race to create its accessor.
    std::latch ready(kThreads);
    // Sized in advance, so each thread writes an element of its own and the vector needs no lock.
    std::vector<qel::CDBAccessorI*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            MemoryInstall install(*controller.abstractFactory(), engine);
            ready.arrive_and_wait();
            seen[i] = controller.accessor("T");
        });
    for (auto& t : threads)
        t.join();
    for (int i = 1; i < kThreads; ++i)
        EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(seen[0]->name(), "T");
    EXPECT_EQ(seen[0]->controller(), &controller);
    EXPECT_EQ(seen[0]->factory(), controller.abstractFactory());
}

TEST_F(Controller, EachThreadHasItsOwnPrototypeManager) {
    expectFailure([&] { controller.deleteThreadPrototypeMgr(); },
                  "Failed to remove in a multi-pointer object.", "No Thread Local Storage.");
    auto* manager = new qel::CDBPrototypeMgr();
    // From here on the controller keeps the manager for this thread, and deleteThreadPrototypeMgr
    // frees it, so the test has no delete of its own.
    controller.registerThreadPrototypeMgr(manager);
    EXPECT_EQ(controller.threadPrototypeMgr(), manager);
    std::thread other([&] {
        expectFailure([&] { controller.threadPrototypeMgr(); },
                      "Failed to find in a multi-pointer object.", "No Thread Local Storage.");
    });
    other.join();
    controller.deleteThreadPrototypeMgr();
    expectFailure([&] { controller.threadPrototypeMgr(); },
                  "Failed to find in a multi-pointer object.", "No Thread Local Storage.");
}

TEST_F(Controller, TheAccessLockIsReleasedOnlyByItsHolder) {
    controller.lockAccess();
    std::thread other([&] {
        // A thread that does not hold the lock gets false and changes nothing, which the failing
        // tryLock on the same thread confirms.
        EXPECT_FALSE(controller.unlockAccess());
        EXPECT_FALSE(controller.accessLock().tryLock());
    });
    other.join();
    EXPECT_TRUE(controller.unlockAccess());
    // The first unlock has already given up the lock, so a second one is refused even on the
    // former holder's thread. A holder of 0 means that the lock is free.
    EXPECT_FALSE(controller.unlockAccess());
    EXPECT_EQ(controller.accessLock().holder(), 0u);
}

} // namespace
