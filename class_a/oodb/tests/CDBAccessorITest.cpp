// class_a/oodb/tests/CDBAccessorITest.cpp
#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/oodb/CDBDataPtr.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBPrototypeMgr.h"
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/oodb/CDBTransParam.h"
#include "class_a/oodb/tests/EngineFixture.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_a/standard/tests/support/ThreadAsleep.h"

#include <gtest/gtest.h>

#include "platform/ThreadNumber.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace {

using qel::CDBAccessorI;
using qel::CDBException;
using qel::CDBFieldType;
using qel::CStringMap;
using qel::test::expectFailure;

// Puts CDBAccessorI through field matching, thread registration, key allocation, table opening and
// locking, against the in-memory engine that the fixture supplies. A test prepares the engine's
// state, such as its tables or storedKeyCounter, calls the accessor, and then reads back the
// results, the engine's state or its log of calls. Registration comes before work on a table
// proxy, because the proxy belongs to the registered thread and asking for it without one throws.
// The lock tests run real threads and use promises to fix the order of their steps.
CStringMap fields(std::initializer_list<std::pair<const char*, const std::string&>> pairs) {
    CStringMap map;
    for (const auto& [name, type] : pairs)
        map.set(name, type);
    return map;
}

// The two maps are not interchangeable: required is what a caller asks for, defined is what the
// table has, and match is the expected answer of fieldsMatch with them in that order.
struct MatchCase {
    const char* name;
    CStringMap required;
    CStringMap defined;
    bool match;
};

TEST(CDBAccessorIFieldMatch, FollowsTheCompatibilityRule) {
    const std::string& str = CDBFieldType::dbTypeString();
    const std::string& num = CDBFieldType::dbTypeNumeric();
    // The rule runs one way: a required string accepts a defined varying, but a required varying
    // refuses a defined string. A required numeric accepts long, double, short and float, but not
    // int64. The names have to agree in full, so one extra name on either side is a mismatch,
    // while two empty maps match.
    const MatchCase cases[] = {
        {"same tags", fields({{"A", str}}), fields({{"A", str}}), true},
        {"string for varying", fields({{"A", str}}), fields({{"A", CDBFieldType::dbTypeVarying()}}),
         true},
        {"varying for string", fields({{"A", CDBFieldType::dbTypeVarying()}}), fields({{"A", str}}),
         false},
        {"string for long", fields({{"A", str}}), fields({{"A", CDBFieldType::dbTypeLong()}}),
         false},
        {"numeric for long", fields({{"N", num}}), fields({{"N", CDBFieldType::dbTypeLong()}}),
         true},
        {"numeric for double", fields({{"N", num}}), fields({{"N", CDBFieldType::dbTypeDouble()}}),
         true},
        {"numeric for short", fields({{"N", num}}), fields({{"N", CDBFieldType::dbTypeShort()}}),
         true},
        {"numeric for float", fields({{"N", num}}), fields({{"N", CDBFieldType::dbTypeFloat()}}),
         true},
        {"numeric for int64", fields({{"N", num}}), fields({{"N", CDBFieldType::dbTypeInt64()}}),
         false},
        {"long for numeric", fields({{"N", CDBFieldType::dbTypeLong()}}), fields({{"N", num}}),
         false},
        {"missing name", fields({{"A", str}}), fields({{"B", str}}), false},
        {"more defined", fields({{"A", str}}), fields({{"A", str}, {"B", str}}), false},
        {"more required", fields({{"A", str}, {"B", str}}), fields({{"A", str}}), false},
        {"both empty", CStringMap(), CStringMap(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDBAccessorI::fieldsMatch(c.required, c.defined), c.match) << c.name;
    // The defined map's own key comparison decides: a type map ignores case.
    EXPECT_TRUE(CDBAccessorI::fieldsMatch(fields({{"a", str}}),
                                          qel::CDBTypeStringMap(fields({{"A", str}}))));
}

class AccessorI : public qel::test::EngineFixture {};

TEST_F(AccessorI, RegistersOnceAndCreatesAMissingTable) {
    CDBAccessorI* accessor = registeredTable("T");
    EXPECT_TRUE(engine.called("database.createTable T"));
    qel::CDBTableInterfaceProxy* first = accessor->tableProxy();
    // A repeated registration on the same thread is harmless: it keeps the proxy that callers may
    // already hold, and the thread is still counted once.
    accessor->registerThread(threeColumns(), session());
    EXPECT_EQ(accessor->tableProxy(), first);
    EXPECT_EQ(accessor->threadCount(), 1);
    EXPECT_TRUE(
        controller.threadDatabaseProxy()->hasUserThread(qel::platform::currentThreadNumber()));
}

TEST_F(AccessorI, AMismatchIsRefusedAndLeavesTheThreadUnregistered) {
    // Defining the table beforehand makes registerThread compare fields instead of creating the
    // table. A required string does not accept a defined long, so the comparison fails.
    engine.tables["T"].fields = fields({{"PK", CDBFieldType::dbTypeLong()}});
    CDBAccessorI* accessor = controller.accessor("T");
    const CStringMap required = fields({{"PK", CDBFieldType::dbTypeString()}});
    auto e = expectFailure<CDBException<5>>(
        [&] { accessor->registerThread(required, session()); },
        "Failed to register a thread for table 'T'.",
        "Required fields 'PK=[__DB_TYPE_STRING__]\n' do not match defined fields "
        "'PK=[__DB_TYPE_LONG__]\n'.");
    EXPECT_EQ(e.method(), "CDBAccessorI::registerThread()");
    // The refusal leaves nothing behind: the thread is not registered, holds no table proxy and
    // adds nothing to the count. That is what lets the same thread try again below, where a
    // required numeric accepts the defined long.
    EXPECT_FALSE(accessor->isRegistered(qel::platform::currentThreadNumber()));
    EXPECT_FALSE(accessor->hasTableProxy());
    EXPECT_EQ(accessor->threadCount(), 0);
    // With what the table defines, the same thread registers.
    accessor->registerThread(fields({{"PK", CDBFieldType::dbTypeNumeric()}}), session());
    EXPECT_TRUE(accessor->hasTableProxy());
    accessor->unregisterThread();
}

TEST_F(AccessorI, RegisteringWithAPrototypeGivesItTheColumns) {
    qel::test::MemoryPrototype prototype("T", session());
    CDBAccessorI* accessor = controller.accessor("T");
    // This overload has no field list to create a table from, so a table the engine does not know
    // is an error here, unlike in the overload that takes the required fields.
    expectFailure<CDBException<5>>([&] { accessor->registerThread(0, &prototype, session()); },
                                   "Failed to register a thread for table 'T'.", "No such table.");
    engine.tables["T"].fields =
        fields({{"pk", CDBFieldType::dbTypeLong()}, {"Name", CDBFieldType::dbTypeString()}});
    accessor->registerThread(0, &prototype, session());
    // The prototype receives the table's columns in upper case and sorted by name, so "pk" and
    // "Name" come out as "NAME,PK".
    EXPECT_EQ(prototype.columnList(), "NAME,PK");
    EXPECT_EQ(prototype.get("NAME"), CDBFieldType::dbTypeString());
    EXPECT_EQ(accessor->tableProxy()->table()->secondFieldMap().size(), 2u);
    accessor->unregisterThread();
}

TEST_F(AccessorI, TheLastThreadOutIsReported) {
    CDBAccessorI* accessor = registeredTable("T");
    // The return value is the number of threads still registered. It falls from 1 to 0 here, and
    // only the thread's own slot is gone, so a second unregisterThread and a call to tableProxy
    // both throw.
    EXPECT_EQ(accessor->unregisterThread(), 0);
    EXPECT_EQ(engine.lastThreads, 1);
    expectFailure([&] { accessor->unregisterThread(); },
                  "Failed to remove in a multi-pointer object.", "No Thread Local Storage.");
    expectFailure([&] { accessor->tableProxy(); }, "Failed to find in a multi-pointer object.",
                  "No Thread Local Storage.");
}

TEST_F(AccessorI, ReleasingTheDatabaseClosesItForTheLastUser) {
    CDBAccessorI* accessor = registeredTable("T");
    accessor->unregisterThread();
    // The caller owns the proxy that releaseDatabase returns, so the unique_ptr deletes it after
    // the engine has logged the close.
    std::unique_ptr<qel::CDBDatabaseProxyI> closed(accessor->releaseDatabase());
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(engine.called("database.close"));
}

class AccessorKeys : public qel::test::EngineFixture {
protected:
    /// The table's current statement shows the key field with the value.
    CDBAccessorI* tableWithKeyField(const std::string& value) {
        field = std::make_unique<qel::test::MemoryField>(&engine, "PK", CDBFieldType::dbTypeLong(),
                                                         value);
        return tableShowing("T", {field.get()});
    }
    // The fixture owns the field because tableShowing is given only a raw pointer. Calling
    // tableWithKeyField again replaces it and destroys the earlier field, so a statement that
    // still shows the earlier one must not be used afterwards.
    std::unique_ptr<qel::test::MemoryField> field;
};

TEST_F(AccessorKeys, TheFirstKeyComesFromTheTableOrTheStoredCounter) {
    CDBAccessorI* accessor = tableWithKeyField("41");
    engine.storedKeyCounter = 10;
    // The table's largest key gives 41 + 1 = 42, which is above the stored 10. The higher value is
    // returned and also written back, so that the stored counter catches up with the table.
    EXPECT_EQ(accessor->nextKey("PK"), 42);
    EXPECT_EQ(engine.storedKeyCounter, 42);
    EXPECT_TRUE(engine.called("accessor.writeKeyCounter 42"));
    // Once synchronised, the stored counter answers.
    engine.storedKeyCounter = 60;
    // The 60 comes back as it is stored; the table's 41 is no longer consulted, because the first
    // call has already brought the counter and the table into line.
    EXPECT_EQ(accessor->nextKey("PK"), 60);
}

TEST_F(AccessorKeys, AStoredCounterAboveTheTableWins) {
    CDBAccessorI* accessor = tableWithKeyField("41");
    engine.storedKeyCounter = 50;
    // The table offers 41 + 1 = 42, but the stored 50 is higher and is used unchanged. As the
    // counter is already ahead, nothing is written.
    EXPECT_EQ(accessor->nextKey("PK"), 50);
    EXPECT_FALSE(engine.called("accessor.writeKeyCounter 50"));
}

TEST_F(AccessorKeys, WithoutAKeyCounterThereIsNoKey) {
    CDBAccessorI* accessor = tableWithKeyField("41");
    engine.hasKeyCounter = false;
    // A missing key counter is reported by -1, not by an exception, and the second call gives the
    // same answer, so callers have to check the result before they use it as a key.
    EXPECT_EQ(accessor->nextKey("PK"), -1);
    EXPECT_EQ(accessor->nextKey("PK"), -1);
}

TEST_F(AccessorKeys, AnUpdateThatOpenedATransactionEndsIt) {
    CDBAccessorI* accessor = tableWithKeyField("5");
    // Makes the engine open a transaction as part of the key update. Nobody else knows of that
    // transaction, so nextKey has to finish it itself; otherwise the table proxy would still have
    // one open after the call.
    engine.beginKeyUpdate = true;
    // The table would give 5 + 1 = 6, so the 10 is the engine's stored counter, which this test
    // leaves at its starting value.
    EXPECT_EQ(accessor->nextKey("PK"), 10);
    EXPECT_TRUE(engine.called("table.beforeCommit"));
    EXPECT_TRUE(engine.called("transaction.end"));
    EXPECT_FALSE(accessor->tableProxy()->hasTransaction());
}

TEST_F(AccessorKeys, AKeyRangeWithoutANextKeyIsRefused) {
    // The first value is the largest signed 32-bit number, so it has no successor; the other two
    // lie just outside the range, one above it and one below it.
    for (const char* largest : {"2147483647", "2147483648", "-2147483649"}) {
        SCOPED_TRACE(largest);
        CDBAccessorI* accessor = tableWithKeyField(largest);
        engine.storedKeyCounter = 10;
        expectFailure<CDBException<14>>([&] { accessor->nextKey("PK"); },
                                        "Unable to allocate a key for table 'T'.",
                                        "The key range is exhausted.");
        // 2147483647 + 1 wraps to -2147483648 in 32 bits. Such a key must never reach the stored
        // counter, so the range check has to come before the write.
        EXPECT_FALSE(engine.called("accessor.writeKeyCounter -2147483648"));
        // Registering again on a thread keeps its existing proxy, so the thread leaves the table
        // before the next value is set up.
        accessor->unregisterThread();
    }
}

TEST_F(AccessorKeys, SetKeyStoresWithoutTheKeyLock) {
    CDBAccessorI* accessor = tableWithKeyField("1");
    accessor->setKey(77);
    EXPECT_EQ(engine.storedKeyCounter, 77);
    engine.hasKeyCounter = false;
    // Without a key counter setKey does nothing and raises no error: the stored value stays at 77
    // and does not become 78.
    accessor->setKey(78);
    EXPECT_EQ(engine.storedKeyCounter, 77);
}

TEST_F(AccessorI, OpensAnExistingTableOrCreatesAMissingOneOnce) {
    qel::test::TemporaryFolder folder("qel-oodb");
    // The table's existence is decided by a file with the .dbf ending, while openOrCreate is given
    // the path without it.
    std::ofstream(folder.path("there.dbf")) << "x";
    controller.registerThreadPrototypeMgr(new qel::CDBPrototypeMgr(session()));
    CDBAccessorI* there = controller.accessor(folder.path("there"));
    there->openOrCreate(folder.path("there"), threeColumns(), 0);
    EXPECT_TRUE(engine.called("accessor.openTable"));
    // The engine's log covers both accessors, so the absence of a create call has to be checked
    // before the missing table is opened.
    EXPECT_FALSE(engine.called("accessor.createTable"));
    EXPECT_TRUE(there->isOpen());
    CDBAccessorI* missing = controller.accessor(folder.path("missing"));
    missing->openOrCreate(folder.path("missing"), threeColumns(), 0);
    EXPECT_TRUE(engine.called("accessor.createTable"));
    // Emptying the log makes the check below cover just the two calls that follow. On an accessor
    // that is already open, neither openOrCreate nor reopen reaches the engine.
    engine.calls.clear();
    missing->openOrCreate(folder.path("missing"), threeColumns(), 0);
    missing->reopen();
    EXPECT_TRUE(engine.calls.empty());
    controller.deleteThreadPrototypeMgr();

    CDBAccessorI* described = controller.accessor("D");
    // On an accessor that has not been opened yet, reopen does open the table, and it needs no
    // column list for that.
    described->reopen();
    EXPECT_TRUE(engine.called("accessor.openTable"));
    EXPECT_TRUE(described->isOpen());
}

TEST_F(AccessorI, CountsSwapsAndComparesTables) {
    CDBAccessorI* a = registeredTable("A");
    CDBAccessorI* b = registeredTable("B");
    // The count starts at the largest signed 32-bit number, 2147483647, and the value returned is
    // the one after the decrement.
    EXPECT_EQ(a->countDown(), 2147483646);
    EXPECT_EQ(a->countDown(), 2147483645);
    qel::CDBDataPtr first(a, true, nullptr), second(b, true, nullptr);
    EXPECT_TRUE(first.sameTables(second)); // the same fields
    a->setMark(true);
    EXPECT_FALSE(a->isFree());
    // The swap exchanges the mark along with the name: a is now called "B", and b is the one that
    // is not free. Swapping back puts the mark on a again, so that clearMark frees it.
    a->swap(*b);
    EXPECT_EQ(a->name(), "B");
    EXPECT_TRUE(b->isFree() == false);
    a->swap(*b);
    EXPECT_EQ(a->name(), "A");
    a->clearMark();
    EXPECT_TRUE(a->isFree());
    EXPECT_TRUE(a->isPrecompiled("NONE") == false);
    // A name counts as precompiled once a statement has been created under it on the accessor's
    // table proxy.
    a->tableProxy()->table()->create("ONE", qel::CDBTagSpec());
    EXPECT_TRUE(a->isPrecompiled("ONE"));
}

class AccessorLock : public qel::test::EngineFixture {};

/// A waiter thread's kernel id, and whether it has left its wait.
struct Waiter {
    // A promise can be fulfilled only once and its future fetched only once, so each Waiter serves
    // a single thread that calls introduce once.
    std::promise<uint32_t> number;
    std::promise<pid_t> kernelId;
    // Atomic because the waiter's thread writes it while the test's thread reads it inside asleep.
    std::atomic<bool> ended{false};

    /// On the waiter's thread, before it waits.
    void introduce() {
        kernelId.set_value(qel::test::kernelThreadId());
        number.set_value(qel::platform::currentThreadNumber());
    }
    /// True once the thread sleeps in a futex wait, as a thread blocked on the lock does; false
    /// when it ended first or after the hang guard.
    bool asleep(pid_t tid) const {
        return qel::test::asleepIn("futex", tid, [this] { return ended.load(); });
    }
};

TEST_F(AccessorLock, AWaitThatTimesOutThrowsToTheWaiter) {
    CDBAccessorI* accessor = controller.accessor("T");
    // The second argument is in microseconds, so the wait ends after 100 ms. The elapsed time is
    // checked against 90 ms to leave room for timer inaccuracy.
    accessor->setLockTimeOut(ACE_Time_Value(0, 100000));
    accessor->lock();
    std::promise<void> released;
    std::thread waiter([&] {
        const auto start = std::chrono::steady_clock::now();
        auto e = expectFailure<CDBException<7>>([&] { accessor->lock(); },
                                                "Failed to acquire a lock on database 'T'.",
                                                "Database failure.");
        EXPECT_EQ(e.method(), "CDBAccessorI::_checkForLockTimeOut");
        EXPECT_EQ(e.severity(), qel::CException::Error);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
        // Releasing a lock it does not hold changes nothing.
        accessor->unlock();
        // Tried from the waiter's thread: the lock is still held by the test's thread, so the
        // foreign unlock did not release it.
        EXPECT_FALSE(controller.accessLock().tryLock());
        released.set_value();
    });
    released.get_future().wait();
    waiter.join();
    accessor->unlock();
    // The mark was consumed: the next wait on that accessor is a plain one.
    std::thread next([&] {
        // If a time-out mark were left over, this call would throw, and an exception that escapes
        // the thread function would terminate the whole test program.
        accessor->lock();
        accessor->unlock();
    });
    next.join();
}

TEST_F(AccessorLock, AWaiterGetsTheLockWhenItIsReleasedInTime) {
    CDBAccessorI* accessor = controller.accessor("T");
    // Thirty seconds is far longer than the test needs, so the waiter gets the lock through the
    // release and not through a time-out.
    accessor->setLockTimeOut(ACE_Time_Value(30, 0));
    accessor->lock();
    accessor->lock(); // the holder may take it again
    std::atomic<bool> taken{false};
    Waiter state;
    std::thread waiter([&] {
        state.introduce();
        accessor->lock();
        taken = true;
        accessor->unlock();
        state.ended = true;
    });
    // Only when the waiter is asleep in its wait do the unlocks below prove anything; before that
    // it might not have asked for the lock yet.
    EXPECT_TRUE(state.asleep(state.kernelId.get_future().get()));
    // Two locks need two unlocks. This one takes the holder's count from 2 to 1, so the waiter is
    // still shut out, and the next one lets it in.
    accessor->unlock();
    EXPECT_FALSE(taken.load());
    accessor->unlock();
    waiter.join();
    EXPECT_TRUE(taken.load());
}

TEST_F(AccessorLock, AMarkOnlyStopsTheThreadItNames) {
    CDBAccessorI* accessor = controller.accessor("T");
    accessor->setLockTimeOut(ACE_Time_Value(30, 0));
    accessor->lock();
    Waiter state;
    std::promise<void> marked;
    std::thread waiter([&] {
        state.introduce();
        // Holds the waiter back until the foreign mark is set, so that the mark is already there
        // when lock is called.
        marked.get_future().wait();
        expectFailure<CDBException<7>>([&] { accessor->lock(); },
                                       "Failed to acquire a lock on database 'T'.",
                                       "Database failure.");
        state.ended = true;
    });
    const uint32_t id = state.number.get_future().get();
    // Another thread's mark, there before the waiter first looks at the marks, does not stop it:
    // it goes on to sleep in its wait.
    accessor->onLockTimeOut(id + 1000);
    marked.set_value();
    EXPECT_TRUE(state.asleep(state.kernelId.get_future().get())) << "the waiter gave up";
    // The mark for the waiter's own number ends its wait with the time-out exception, long before
    // the thirty seconds have passed.
    accessor->onLockTimeOut(id);
    // The join comes before the unlock, so the waiter can only have ended through the mark and not
    // by getting the lock.
    waiter.join();
    accessor->unlock();
}

} // namespace
