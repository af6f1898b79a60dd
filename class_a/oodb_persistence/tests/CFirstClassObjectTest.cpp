// class_a/oodb_persistence/tests/CFirstClassObjectTest.cpp
// The typed object bases on the host's Firebird plug-in: loading, selecting and paging through
// the class's prototype, object ids and modification times, checked with isql.
#include "class_a/oodb_persistence/CFirstClassObject.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstOID.h"
#include "class_a/oodb_persistence/tests/ObjectFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

using CFirstClassObjectTest = ObjectFirebirdTest;

using Keys = std::vector<int32_t>;
using Rows = std::vector<std::string>;

TEST_F(CFirstClassObjectTest, ANewRecordGetsTheIdOfItsKeyAndTheTimeOfItsCommit) {
    Owned owner(owners().createNew(nullptr));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->instanceMode(), 0);
    EXPECT_EQ(owner->oid(), -1) << "no key yet, so no id";
    EXPECT_EQ(owner->modTime().value(), 0);
    EXPECT_EQ(owner->levelClassName(), "TestOwner");
    owner->name.value("first");
    const int64_t before = now();
    owner->commit(kPrstArgument, kPrstDBMode);
    const int64_t after = now();
    const int32_t key = owner->id().simpleID().pk();
    ASSERT_GT(key, 0);
    EXPECT_EQ(owner->oid(), (key + 100) * 16);
    EXPECT_GE(owner->modTime().value(), before);
    EXPECT_LE(owner->modTime().value(), after);
    EXPECT_FALSE(owner->isModified());
    const int32_t oid = owner->oid();
    const int64_t stamped = owner->modTime().value();
    owner.reset();
    EXPECT_EQ(rows("SELECT PK, NAME, OID, MOD_TIME FROM prst_owner"),
              (Rows{"PK=" + std::to_string(key), "NAME=first", "OID=" + std::to_string(oid),
                    "MOD_TIME=" + std::to_string(stamped)}));

    // A commit without a change stamps nothing; one with a change stamps the time.
    EXPECT_EQ(isql("UPDATE prst_owner SET MOD_TIME = 5; COMMIT;"), "");
    owner.reset(owners().load(key));
    EXPECT_EQ(owner->modTime().value(), 5);
    EXPECT_EQ(owner->oid(), oid);
    owner->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(owner->modTime().value(), 5);
    owner->amount.value(3);
    owner->commit(kPrstArgument, kPrstDBMode);
    EXPECT_GE(owner->modTime().value(), after);
    owner.reset();
    EXPECT_NE(rows("SELECT MOD_TIME FROM prst_owner"), (Rows{"MOD_TIME=5"}));
}

TEST_F(CFirstClassObjectTest, LoadsSelectsPagesAndRunsTheStockSelections) {
    Keys keys;
    for (int32_t i = 1; i <= 5; ++i)
        keys.push_back(stored("owner " + std::to_string(i), i));
    closeSetUps();

    Owned loaded(owners().load(keys[1]));
    EXPECT_EQ(loaded->name.value(), "owner 2");
    EXPECT_EQ(loaded->oid(), (keys[1] + 100) * 16);
    Owned byID(owners().loadByID(CPrstID("TestOwner", 0, CPrstSimpleID(objectOwnerTable(), keys[2])),
                                 nullptr));
    EXPECT_EQ(byID->amount.value(), 3);
    expectFailure([&] { owners().load(keys[4] + 100); },
                  "Cannot create persistent object instance.",
                  "Database inconsistency with 0 matches for <prst_owner," +
                      std::to_string(keys[4] + 100) + ">.");

    EXPECT_EQ(owners().selectCount("", "", kPrstDBMode, 0), 5u);
    EXPECT_EQ(owners().selectCount("T.AMOUNT >= 3", "", kPrstDBMode, 0), 3u);
    EXPECT_EQ(keysOf(owners().select("", CPrstSelectArgs(), kPrstDBMode, 0, 2)),
              (Keys{keys[0], keys[1]}));
    EXPECT_EQ(keysOf(owners().selectNext(2)), (Keys{keys[2], keys[3]}));
    EXPECT_EQ(keysOf(owners().selectNext(2)), (Keys{keys[4]}));
    EXPECT_TRUE(keysOf(owners().selectNext(2)).empty());

    CStringMap below(false);
    below.setLong("PK", keys[3]);
    EXPECT_EQ(
        keysOf(owners().fastSelect("FAST_SELECT_PK_LT", below, kPrstInstanceMode, kPrstDBMode, 2)),
        (Keys{keys[2], keys[1]}))
        << "below the key, downwards";
    EXPECT_EQ(keysOf(owners().fastSelectNext(5)), (Keys{keys[0]}));
    EXPECT_EQ(keysOf(owners().selectAllGeneric(3, kPrstInstanceMode, kPrstDBMode)),
              (Keys{keys[0], keys[1], keys[2]}));
    EXPECT_EQ(keysOf(owners().fastSelectNext(5)), (Keys{keys[3], keys[4]}));

    Owned first(owners().selectFirst(kPrstDBMode));
    Owned last(owners().selectLast(kPrstDBMode));
    Owned third(owners().selectByKey(keys[2], kPrstDBMode));
    ASSERT_TRUE(first && last && third);
    EXPECT_EQ(first->id().simpleID().pk(), keys[0]);
    EXPECT_EQ(last->id().simpleID().pk(), keys[4]);
    EXPECT_EQ(third->name.value(), "owner 3");
    EXPECT_EQ(Owned(owners().selectByKey(keys[4] + 1, kPrstDBMode)), nullptr);

    EXPECT_EQ(keysOf(owners().selectByOID((keys[3] + 100) * 16, kPrstDBMode)), (Keys{keys[3]}));
    EXPECT_TRUE(keysOf(owners().selectByOID(1600, kPrstDBMode)).empty());
    EXPECT_EQ(reported(), (Rows{"Cannot create persistent object instance. (Database "
                                "inconsistency with 0 matches for <prst_owner," +
                                std::to_string(keys[4] + 100) + ">.)"}))
        << "the factory reports what the database refused, once";
}

TEST_F(CFirstClassObjectTest, TheStockSelectionsOfAnEmptyTableFindNothing) {
    EXPECT_EQ(Owned(owners().selectFirst(kPrstDBMode)), nullptr);
    EXPECT_EQ(Owned(owners().selectLast(kPrstDBMode)), nullptr);
    EXPECT_TRUE(keysOf(owners().selectAllGeneric(50, kPrstInstanceMode, kPrstDBMode)).empty());
    EXPECT_EQ(owners().selectCount("", "", kPrstDBMode, 0), 0u);
}

TEST_F(CFirstClassObjectTest, AnIdFromOutsideIsCheckedThenMovesTheSequenceOnlyForward) {
    Owned owner(owners().createNew(nullptr));
    owner->setOID(CPrstOID::make(5000));
    EXPECT_EQ(owner->oid(), 81600);
    owner->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(owner->oid(), 81600) << "an id set from outside stays";
    EXPECT_GT(owner->id().simpleID().pk(), 5000) << "the sequence went past the id's key";
    const int32_t first = owner->id().simpleID().pk();

    // An id below the sequence leaves it alone.
    Owned second(owners().createNew(nullptr));
    second->setOID(CPrstOID::make(20));
    second->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(second->oid(), 1920);
    EXPECT_EQ(second->id().simpleID().pk(), first + 2) << "the check took one value";

    struct Refused {
        int64_t oid;
        const char* reason;
    };
    const Refused refused[] = {
        {1617, "The object id is not a multiple of 16."},
        {1600, "The object id is below the first valid id 1616."},
        {-16, "The object id is below the first valid id 1616."},
        {2147483648, "The object id is outside the 32-bit range."},
        {int64_t{4294967296} + 1616, "The object id is outside the 32-bit range."},
    };
    for (const Refused& r : refused) {
        expectFailure<CPrstException<11>>([&] { second->setOID(r.oid); },
                                          "Cannot accept object id " + std::to_string(r.oid) +
                                              ".",
                                          r.reason);
        EXPECT_EQ(second->oid(), 1920) << r.oid;
    }
    EXPECT_FALSE(second->isModified()) << "a refused id changes nothing";
    EXPECT_LT(owner->_nextSequenceNumber(), 5100) << "nor does it move the sequence";
}

TEST_F(CFirstClassObjectTest, KeysAtThe32BitBoundaryGetTheirIdOrAreRefused) {
    // The last key whose id fits 32 bits, set from outside.
    Owned edge(owners().createNew(nullptr));
    edge->setOID(CPrstOID::lastValid);
    EXPECT_EQ(edge->oid(), 2147483632);
    edge->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(edge->oid(), 2147483632);
    EXPECT_EQ(CFirstClassObject<TestOwner>::_sequenceOf(edge->oid()), 134217627);

    EXPECT_EQ(edge->id().simpleID().pk(), 134217628);
    // The next key has none: the commit fails with the persistence error.
    Owned beyond(owners().createNew(nullptr));
    beyond->name.value("beyond");
    const auto e =
        expectFailure<CPrstException<11>>([&] { beyond->commit(kPrstArgument, kPrstDBMode); },
                                          "Cannot make an object id from key 134217629.",
                                          "The object id is outside the 32-bit range.");
    EXPECT_EQ(e.method(), "CPrstOID::make");
    EXPECT_EQ(beyond->oid(), -1);
    EXPECT_FALSE(beyond->isInternal());
    beyond.reset();
    edge.reset();
    // Nothing of it is stored: no row without an id is left behind.
    EXPECT_EQ(rows("SELECT PK, OID FROM prst_owner WHERE NAME = 'beyond'"), Rows{});
    EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM prst_owner WHERE OID = -1"), Rows{"N=0"});
}

TEST_F(CFirstClassObjectTest, QuerySpecNamesTheObjectByItsId) {
    const int32_t key = stored("named", 1);
    Owned owner(owners().load(key));
    const CGeneralPtr<CQuerySpec> spec = owner->querySpec();
    EXPECT_EQ(spec->kind(), 2);
    ASSERT_EQ(spec->names().count(), 1u);
    EXPECT_EQ(spec->names().arg(0), "OID");
    ASSERT_EQ(spec->values().count(), 1u);
    EXPECT_EQ(spec->values().arg(0), std::to_string((key + 100) * 16));
}

TEST_F(CFirstClassObjectTest, InternalFormsRunWithTheInternalFlagAndClearIt) {
    const int32_t key = stored("inner", 1);
    Owned owner(owners().load(key));
    owner->amount.value(7);
    owner->rollbackInternal();
    EXPECT_EQ(owner->amount.value(), 1);
    EXPECT_FALSE(owner->isInternal());
    {
        // Another set-up (another thread's) changes the record.
        ObjectSetUp other(&_master);
        Owned theirs(other.owners->load(key));
        theirs->name.value("outer");
        theirs->setStampsModTime(false);
        theirs->setModTime(CTimeT(5));
        theirs->commit(kPrstArgument, kPrstDBMode);
    }
    owner->refreshInternal();
    EXPECT_EQ(owner->name.value(), "outer");
    EXPECT_EQ(owner->modTime().value(), 5);
    owner->amount.value(8);
    owner->commitInternal();
    EXPECT_FALSE(owner->isInternal());
    EXPECT_GT(owner->modTime().value(), 5) << "stamped as an ordinary commit";
    owner.reset();
    EXPECT_EQ(rows("SELECT AMOUNT FROM prst_owner"), (Rows{"AMOUNT=8"}));
}

TEST_F(CFirstClassObjectTest, AStoredRecordWithoutIdGetsTheIdOfItsKeyWhenLoaded) {
    const int32_t key = stored("old", 1);
    closeSetUps();
    EXPECT_EQ(isql("UPDATE prst_owner SET OID = -1; COMMIT;"), "");
    Owned owner(owners().load(key));
    EXPECT_EQ(owner->oid(), (key + 100) * 16);
    EXPECT_TRUE(owner->isModified()) << "the next commit writes it";
    owner->commit(kPrstArgument, kPrstDBMode);
    owner.reset();
    EXPECT_EQ(rows("SELECT OID FROM prst_owner"),
              (Rows{"OID=" + std::to_string((key + 100) * 16)}));
}

TEST_F(CFirstClassObjectTest, CopiesTakeTheIdTheTimeAndTheStampFlag) {
    const int32_t key = stored("original", 1);
    Owned owner(owners().load(key));
    owner->setStampsModTime(false);
    const TestOwner copy(*owner);
    EXPECT_EQ(copy.oid(), owner->oid());
    EXPECT_EQ(copy.modTime().value(), owner->modTime().value());
    EXPECT_FALSE(copy.stampsModTime());
    EXPECT_EQ(copy.levelClassName(), "TestOwner");
    EXPECT_EQ(copy.attributes().size(), owner->attributes().size()) << "bound to the copy";

    Owned other(owners().load(stored("other", 2)));
    EXPECT_FALSE(other->isModified());
    *other = *owner;
    EXPECT_EQ(other->oid(), owner->oid());
    EXPECT_EQ(other->modTime().value(), owner->modTime().value());
    EXPECT_FALSE(other->stampsModTime());
    EXPECT_TRUE(other->isModified()) << "the values taken are set";
}

TEST_F(CFirstClassObjectTest, AFailedInternalFormClearsTheInternalFlag) {
    const int32_t key = stored("gone", 1);
    Owned owner(owners().load(key));
    {
        ObjectSetUp other(&_master);
        Owned theirs(other.owners->load(key));
        theirs->remove();
        theirs->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_ANY_THROW(owner->refreshInternal());
    EXPECT_FALSE(owner->isInternal());
    EXPECT_ANY_THROW(owner->rollbackInternal());
    EXPECT_FALSE(owner->isInternal());
    owner->amount.value(2);
    EXPECT_ANY_THROW(owner->commitInternal());
    EXPECT_FALSE(owner->isInternal());
}

} // namespace
