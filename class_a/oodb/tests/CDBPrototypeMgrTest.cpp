// class_a/oodb/tests/CDBPrototypeMgrTest.cpp
#include "class_a/oodb/CDBPrototypeMgr.h"
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBNumericContext.h"
#include "class_a/oodb/tests/EngineFixture.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using qel::CDBClonePtr;
using qel::CDBException;
using qel::CDBPrototypeMgr;
using qel::CDBResultClone;
using namespace qel::test;

// Exercises the prototype manager against an in-memory engine: lookup by name, one-time creation,
// replacement, deletion, existence checks, record walks and key case conversion. The fixture
// builds a manager on the base fixture's session and counts deleted prototypes in one shared
// integer, while the engine logs its calls as text. A test typically hands the manager a
// prototype, runs one operation, then reads that count, the call log or the visitor's own
// counters. The manager owns what is inserted, so tests keep raw pointers and delete nothing
// themselves.
class PrototypeMgr : public qel::test::EngineFixture {
protected:
    PrototypeMgr() : manager(std::make_unique<CDBPrototypeMgr>(session())) {
        // Prototypes that the engine creates on the manager's behalf report to the same counter as
        // those a test builds by hand with &deaths, so the counter covers both.
        thread->install->prototypeDeaths = &deaths;
    }
    // The manager goes first, while the session of the base class and the counter still exist,
    // because deleting the held prototypes touches both. After a test has reset the manager itself
    // this does nothing.
    ~PrototypeMgr() override { manager.reset(); }

    // Passing position 0 to rfind lets it match only at the start of a call, so the comparison
    // with 0 is a prefix test. Matches keep the order in which the calls were logged, which the
    // deletion order test relies on.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& call : engine.calls)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

    int deaths = 0;
    std::unique_ptr<CDBPrototypeMgr> manager;
};

// Names are case-sensitive, and a miss is reported in two ways. Asking for column definitions or a
// clone throws, with different exception numbers (14 and 3), whereas the flag, key context and
// registration calls answer 0, false or a null pointer.
TEST_F(PrototypeMgr, LookupsOfAnUnknownOrDifferentlyCasedNameFail) {
    manager->insert("Hosts", new MemoryPrototype("Hosts", session(), &deaths));
    auto e = expectFailure<CDBException<14>>(
        [&] { manager->columnDefs("hosts"); },
        "Failed to find a prototype for 'hosts' while searching for field definitions.",
        "No such prototype.");
    EXPECT_EQ(e.method(), "DBPrototypeMgr::columnDefs");
    MemoryVisitor visitor(&engine);
    auto c = expectFailure<CDBException<3>>([&] { manager->cloneSimple("hosts", visitor); },
                                            "Failed to find a prototype for 'hosts'.",
                                            "No such prototype.");
    EXPECT_EQ(c.method(), "CDBPrototypeMgr::cloneSimple");
    expectFailure<CDBException<3>>([&] { manager->cloneSimpleBatch("x", visitor); },
                                   "Failed to find a prototype for 'x'.", "No such prototype.");
    EXPECT_EQ(manager->flag("hosts"), 0);
    EXPECT_FALSE(manager->setFlag("hosts", 3));
    // Only the exact name reaches the prototype, and the value 3 read back next shows that the
    // refused call before it was not merely misreported.
    EXPECT_TRUE(manager->setFlag("Hosts", 3));
    EXPECT_EQ(manager->flag("Hosts"), 3);
    EXPECT_FALSE(manager->setKeyContext("hosts", qel::CDBNumericContext()));
    EXPECT_TRUE(manager->setKeyContext("Hosts", qel::CDBNumericContext("TAG", "ID", 3)));
    EXPECT_EQ(manager->visitAndRegister("hosts"), nullptr);
}

// Each request runs the session's current visitor, even when the prototype is already held: two
// calls for "T" give one create but two prepares, and recreate brings the prepares to three.
TEST_F(PrototypeMgr, PrototypesAreMadeOnceAndWalkTheCurrentVisitor) {
    MemoryVisitor current(&engine);
    session()->setCurrentVisitor(&current);
    qel::CDBEnginePrototype* made = manager->prototype("T");
    EXPECT_EQ(manager->prototype("T"), made);
    EXPECT_EQ(callsStartingWith("prototype.create").size(), 1u);
    EXPECT_EQ(current.prepared, 2);
    EXPECT_EQ(made->name(), "T");
    // recreate always makes a new one and frees the one it drops.
    qel::CDBEnginePrototype* again = manager->recreate("T");
    EXPECT_NE(again, made);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(current.prepared, 3);
    // The visitor is a local while the session belongs to the fixture and lives longer, so the
    // session's pointer to it is cleared before it goes out of scope.
    session()->setCurrentVisitor(nullptr);
}

TEST_F(PrototypeMgr, ReplacedAndRemovedPrototypesAreDeleted) {
    // A counter of its own separates the prototypes inserted here from whatever else reports to
    // the fixture's counter.
    int mine = 0;
    auto* first = new MemoryPrototype("T", session(), &mine);
    // The answer tells whether the name was new: true here, false both for the same pointer again
    // and for a replacement.
    EXPECT_TRUE(manager->insert("T", first));
    // Registering with the session gives the later replacement an entry that has to be dropped
    // along with the prototype.
    session()->registerPrototype("T", first);
    EXPECT_FALSE(manager->insert("T", first)); // the same prototype again: kept
    EXPECT_EQ(mine, 0);
    // Replacing deletes the first prototype, so the count becomes 1; removing the second one makes
    // it 2.
    EXPECT_FALSE(manager->insert("T", new MemoryPrototype("T", session(), &mine)));
    EXPECT_EQ(mine, 1);
    // The session forgot the dropped prototype instead of naming a deleted one.
    EXPECT_EQ(session()->prototypes().count("T"), 0u);
    EXPECT_TRUE(manager->remove("T"));
    EXPECT_EQ(mine, 2);
    EXPECT_FALSE(manager->remove("T"));
    EXPECT_TRUE(manager->isEmpty());
}

// With true as second argument a held prototype may answer and nothing is created. With false a
// prototype is created for the question and deleted afterwards: one create, one death, and the
// held one stays.
TEST_F(PrototypeMgr, TableExistsAsksATemporaryPrototypeUnlessTheHeldOneWillDo) {
    qel::test::TemporaryFolder folder("qel-oodb");
    const std::string present = folder.path("present");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the first existence check.
    std::ofstream(present + ".dbf") << "x";
    manager->insert(present, new MemoryPrototype(present, session(), &deaths));
    EXPECT_TRUE(manager->tableExists(present, true));
    EXPECT_EQ(callsStartingWith("prototype.create").size(), 0u);
    EXPECT_TRUE(manager->tableExists(present, false));
    EXPECT_EQ(callsStartingWith("prototype.create").size(), 1u);
    EXPECT_EQ(deaths, 1); // the temporary one
    EXPECT_FALSE(manager->tableExists(folder.path("absent"), false));
    EXPECT_FALSE(manager->tableExists(folder.path("absent"), true));
}

// Insertion runs b, c, a but deletion is expected as a, b, c, so the order comes from the names
// and not from the time of insertion. Passing &engine makes each prototype log its deletion.
TEST_F(PrototypeMgr, DestructionDeletesInNameOrderAfterTheSessionForgetsEach) {
    for (const char* name : {"b", "c", "a"}) {
        auto* prototype = new MemoryPrototype(name, session(), &deaths, &engine);
        manager->insert(name, prototype);
        session()->registerPrototype(name, prototype);
    }
    manager.reset();
    EXPECT_EQ(callsStartingWith("prototype.delete"),
              (std::vector<std::string>{"prototype.delete a", "prototype.delete b",
                                        "prototype.delete c"}));
    EXPECT_TRUE(session()->prototypes().empty());
}

TEST_F(PrototypeMgr, CloneSimpleAnswersTheFirstVisitedRecord) {
    auto* prototype = new MemoryPrototype("T", session(), &deaths);
    manager->insert("T", prototype);
    // The holders are locals of the test body, so they let go of their records before the
    // fixture's destructor deletes the manager and its prototypes.
    CDBClonePtr a(new CDBResultClone(prototype, true, nullptr));
    CDBClonePtr b(new CDBResultClone(prototype, true, nullptr));
    // Key 9 is cached before key 4, yet the record under 4 is the one expected back: the walk
    // follows the keys, not the order of caching.
    prototype->cacheIfAbsent(9, b);
    prototype->cacheIfAbsent(4, a);
    MemoryVisitor visitor(&engine);
    std::unique_ptr<CDBClonePtr> first = manager->cloneSimple("T", visitor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get(), a.get());
    MemoryVisitor refusing(&engine);
    // A visitor whose result is false turns the answer into a null outer pointer, for the single
    // record and for the batch alike, although the table has two records.
    refusing.setResult(false);
    EXPECT_EQ(manager->cloneSimple("T", refusing), nullptr);
    EXPECT_EQ(manager->cloneSimpleBatch("T", refusing), nullptr);
    MemoryVisitor batch(&engine);
    ASSERT_NE(manager->cloneSimpleBatch("T", batch), nullptr);
    EXPECT_EQ(batch.batch().size(), 2u);
    // A walk that selects nothing has no first record.
    auto* empty = new MemoryPrototype("E", session(), &deaths);
    manager->insert("E", empty);
    MemoryVisitor nothing(&engine);
    EXPECT_EQ(manager->cloneSimple("E", nothing), nullptr);
}

TEST_F(PrototypeMgr, RefreshCachedAndAcceptRecordWorkOnTheRecordsTable) {
    auto* prototype = new MemoryPrototype("T", session(), &deaths);
    manager->insert("T", prototype);
    CDBClonePtr cached(new CDBResultClone(prototype, true, nullptr));
    prototype->cacheIfAbsent(4, cached);
    // This record lives on the stack and must never be given to a CDBClonePtr, since the last
    // holder deletes its record.
    CDBResultClone fresh(prototype, true, nullptr);
    fresh.setPrimaryKey(4);
    fresh.set("NAME", "new");
    fresh.setLoaded(true);
    // The primary key of the passed record, 4, selects the cached one, which is then updated in
    // place. Existing holders therefore see "new" without fetching the record again.
    std::unique_ptr<CDBClonePtr> refreshed = manager->refreshCached("T", fresh);
    ASSERT_NE(refreshed, nullptr);
    EXPECT_EQ(refreshed->get(), cached.get());
    EXPECT_EQ(cached->get("NAME"), "new");
    EXPECT_TRUE(cached->isModified());
    fresh.setPrimaryKey(5);
    // No record is cached under 5, and the next call names a table without a prototype; both give
    // null instead of an exception.
    EXPECT_EQ(manager->refreshCached("T", fresh), nullptr);
    EXPECT_EQ(manager->refreshCached("U", fresh), nullptr);

    MemoryVisitor visitor(&engine);
    EXPECT_TRUE(manager->acceptRecord(cached, visitor));
    EXPECT_EQ(visitor.prepared, 1);
    EXPECT_EQ(visitor.finished, 1);
    // With prepare failing, the record is not handed to the visitor, so its batch still has the
    // single entry from the first call.
    engine.visitorPrepares = false;
    EXPECT_FALSE(manager->acceptRecord(cached, visitor));
    EXPECT_EQ(visitor.finished, 2); // finish runs whatever prepare answered
    EXPECT_EQ(visitor.batch().size(), 1u);
}

TEST(CDBPrototypeMgrKeys, ConvertTheCaseOfKeysUpToTheFirstZero) {
    qel::CStringMap map;
    map.set("Name", "v1");
    // The explicit length 5 keeps the zero byte and what follows in the key; a plain literal would
    // already end at the zero. Conversion cuts there, so the key comes out as "AB" or "ab".
    map.set(std::string("ab\0cd", 5), "v2");
    map.set("x-1", "v3");
    const qel::CDBTypeStringMap upper = CDBPrototypeMgr::upperKeys(map);
    EXPECT_EQ(upper.join(";", false, ""), "AB=v2;NAME=v1;X-1=v3");
    const qel::CDBTypeStringMap lower = CDBPrototypeMgr::lowerKeys(map);
    EXPECT_EQ(lower.join(";", false, ""), "ab=v2;name=v1;x-1=v3");
    qel::CStringMap inPlace;
    inPlace.set("KEY", "Value");
    // Only keys change; "Value" keeps its capital. That "KEY" is no longer found also shows that
    // the map still compares keys by case.
    CDBPrototypeMgr::lowerKeysInPlace(inPlace);
    EXPECT_TRUE(inPlace.exists("key"));
    EXPECT_FALSE(inPlace.exists("KEY"));
    EXPECT_EQ(inPlace.get("key"), "Value");
}

} // namespace
