// class_a/oodb_persistence/tests/CPrstUserClassPtrTest.cpp
#include "class_a/oodb_persistence/CPrstUserClassPtr.h"

#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/oodb_persistence/CSecurityStrategy.h"
#include "class_a/oodb_persistence/tests/PrstPtrTest.h"
#include "class_a/oodb_persistence/tests/PrstTestRecord.h"
#include "class_a/standard/CSTRefCountNotOwnerPolicy.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

using qel::CAccessRights;
using qel::CPrstID;
using qel::CPrstSimpleID;
using qel::CSecurityStrategy;
using namespace qel::test;

using Ptr = qel::CPrstUserClassPtr<PrstTestRecord, qel::CSTInvasiveOwnerPolicy,
                                   qel::CSecuredNoMethodLockPolicy, qel::CNoObjectLockPolicy,
                                   qel::CConstructorDeepCopyPolicy, qel::CSecuredLockProxy,
                                   qel::CPrstSTRegistrationPolicy, TestSession>;
using NotOwner = qel::CPrstUserClassPtr<PrstTestRecord, qel::CSTRefCountNotOwnerPolicy,
                                        qel::CSecuredNoMethodLockPolicy, qel::CNoObjectLockPolicy,
                                        qel::CConstructorDeepCopyPolicy, qel::CSecuredLockProxy,
                                        qel::CPrstSTRegistrationPolicy, TestSession>;
using List = qel::CPrstUserClassPtrList<PrstTestRecord, PrstTestRecord, Ptr>;

CPrstID idOf(int32_t pk) { return qel::test::prstTestId(pk); }

class PtrTest : public qel::test::PrstPtrTest {
protected:
    CSecurityStrategy<PrstTestRecord>* userStrategy(int32_t bits) {
        return new CSecurityStrategy<PrstTestRecord>(tokenOf({{5, "test_record", bits}}), true,
                                                     "test_record");
    }
};

TEST_F(PtrTest, DefaultPointerIsEmptyAndRefusesAccess) {
    Ptr p(&session);
    EXPECT_EQ(p.get(), nullptr);
    EXPECT_FALSE(p.isLoaded());
    EXPECT_FALSE(p._tryLoad());
    auto e = expectFailure<qel::CPrstException<15>>(
        [&] { p->oid(); }, "Cannot dereference persistent object of type 'undefined'.",
        "No such object.");
    EXPECT_EQ(e.method(), "CPrstUserClassPtr<REF_CLASS,OWNP,MLP,OLP,DLP,LOCK_PROXY,RGP>::_createIf");
    EXPECT_EQ(prototype->creates, 0);
}

TEST_F(PtrTest, CopiesLoadOnceAndShareTheObject) {
    Ptr a(&session, idOf(3), false);
    Ptr b(a);
    Ptr c(b);
    EXPECT_EQ(a.peers().size(), 2u);
    EXPECT_EQ(b->oid(), 30);
    EXPECT_EQ(prototype->creates, 1);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(c.get(), b.get());
    EXPECT_EQ(b.get()->references(), 3);
    // Without a strategy the object has all rights.
    EXPECT_EQ(a.get()->rights().value(), CAccessRights::All);
}

TEST_F(PtrTest, PointerFromObjectAndNewObjectPointersJoinNoGroup) {
    Ptr a(&session, new PrstTestRecord(-1));
    Ptr b(a);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_TRUE(a.peers().empty());
    EXPECT_TRUE(b.peers().empty());
}

TEST_F(PtrTest, TransientObjectNeverLoads) {
    Ptr a(&session, idOf(3), false);
    a.setPersistent(false);
    EXPECT_TRUE(a._tryLoad());
    expectFailure([&] { *a; }, "Cannot dereference pointer.", "Pointee is null.");
    EXPECT_EQ(prototype->creates, 0);
}

TEST_F(PtrTest, PeerRegistration) {
    Ptr a(&session, idOf(3), false);
    Ptr b(&session, idOf(3), false);
    a.registerPeer(&b);
    a.registerPeer(&b);
    EXPECT_EQ(a.peers().size(), 1u);
    a.deRegisterPeer(&a);
    EXPECT_EQ(a.peers().size(), 1u);
    a.deRegisterPeer(&b);
    EXPECT_TRUE(a.peers().empty());
    auto e = expectFailure([&] { a.registerPeer(nullptr); }, "Cannot register peer object.",
                           "Invalid value.");
    EXPECT_EQ(e.method(), "CPrstLink2ManyAttr::registerPeer");
    expectFailure([&] { a.deRegisterPeer(nullptr); }, "Cannot deregister peer object.",
                  "Invalid value.");
}

TEST_F(PtrTest, DestroyedPointerLeavesEveryPeer) {
    Ptr a(&session, idOf(3), false);
    {
        Ptr b(a);
        Ptr c(a);
        EXPECT_EQ(a.peers().size(), 2u);
        EXPECT_EQ(b.peers().size(), 2u);
    }
    EXPECT_TRUE(a.peers().empty());
}

TEST_F(PtrTest, AssignmentLeavesTheOldGroupAndJoinsTheNew) {
    Ptr a(&session, idOf(1), true);
    Ptr a2(a);
    Ptr b(&session, idOf(2), true);
    Ptr b2(b);
    a = b;
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a2.get()->oid(), 10);
    EXPECT_TRUE(a2.peers().empty());
    EXPECT_EQ(b.peers().size(), 2u);
    EXPECT_EQ(b2.peers().size(), 2u);
    EXPECT_EQ(a.id().simpleID().pk(), 2);
    // The same object again keeps the group.
    a = b2;
    EXPECT_EQ(a.peers().size(), 2u);
    // A null object leaves the group, releases and resets the id.
    a = static_cast<PrstTestRecord*>(nullptr);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_TRUE(a.peers().empty());
    EXPECT_EQ(b.peers().size(), 1u);
    expectFailure([&] { *a; }, "Cannot dereference persistent object of type 'undefined'.",
                  "No such object.");
}

TEST_F(PtrTest, ByIdentityCreatesOrLoadsAndPassesFactoryErrors) {
    Ptr fresh(&session, idOf(-1), true);
    EXPECT_EQ(prototype->news, 1);
    EXPECT_TRUE(fresh.isLoaded());
    Ptr stored(&session, idOf(8), true);
    EXPECT_EQ(prototype->creates, 1);
    EXPECT_EQ(stored.get()->oid(), 80);
    expectFailure([&] { Ptr missing(&session, idOf(404), true); }, "Record is missing.",
                  "No such record.");
    EXPECT_EQ(session.facade().stack().size(), 1u);
    CPrstID other("CPrstUnknown", 0, CPrstSimpleID("t", 1));
    expectFailure([&] { Ptr unknown(&session, other, true); },
                  "Unable to find a factory for type 'CPrstUnknown'.", "No such factory.");
}

TEST_F(PtrTest, NonOwningPointerNeverLoadsAnObjectNobodyDeletes) {
    NotOwner p(&session, idOf(3), false);
    expectFailure([&] { *p; }, "Cannot dereference persistent object of type 'test_record'.",
                  "No such object.");
    EXPECT_FALSE(p._tryLoad());
    expectFailure([&] { NotOwner q(&session, idOf(3), true); },
                  "Cannot dereference persistent object of type 'test_record'.",
                  "No such object.");
    EXPECT_EQ(prototype->creates, 0);
    // It may still share an object that an owning pointer holds.
    Ptr owner(&session, idOf(4), true);
    NotOwner view(owner);
    EXPECT_EQ(view.get(), owner.get());
    EXPECT_EQ(owner.peers().size(), 1u);
}

TEST_F(PtrTest, StrategyIsSharedByCopiesAndChecksEveryRead) {
    Ptr a(&session, idOf(3), false, nullptr, userStrategy(2));
    Ptr b(a);
    EXPECT_EQ(a.strategy(), b.strategy());
    ASSERT_NE(a.strategy(), nullptr);
    // The record is a member of the token's domain, so the rights come from the token.
    expectFailure([&] { b->oid(); }, "Unable to read object 30 of type test_record.",
                  "Access denied.");
    EXPECT_TRUE(b.isLoaded());
    EXPECT_EQ(a.get(), b.get());
}

TEST_F(PtrTest, ReadableThroughStrategyAndStrategyGoesWithTheLastRelease) {
    auto* record = new PrstTestRecord(3, 30);
    record->memberships().addMembership(5, qel::CDomainID::Device);
    Ptr a(&session, record, userStrategy(1));
    EXPECT_EQ(a->oid(), 30);
    {
        Ptr b(a);
        EXPECT_EQ(b.strategy(), a.strategy());
    }
    a = static_cast<PrstTestRecord*>(nullptr);
    // The policy deleted the strategy with the object; nothing dangles.
    EXPECT_EQ(a.strategy(), nullptr);
}

TEST_F(PtrTest, PointersMoveSafelyInsideAGrowingContainer) {
    std::vector<Ptr> pointers;
    Ptr first(&session, idOf(3), false);
    for (int i = 0; i < 200; ++i) {
        pointers.push_back(first);
        pointers.emplace_back(&session, idOf(100 + i), true);
    }
    EXPECT_EQ(first.peers().size(), 200u);
    for (const auto& p : pointers)
        for (auto* peer : p.peers())
            EXPECT_TRUE(peer == &first || (peer >= static_cast<const void*>(pointers.data()) &&
                                           peer < static_cast<const void*>(pointers.data() +
                                                                           pointers.size())));
    EXPECT_EQ(first->oid(), 30);
    EXPECT_EQ(prototype->creates, 201);
    for (int i = 0; i < 400; i += 2)
        EXPECT_EQ(pointers[i].get(), first.get());
    pointers.erase(pointers.begin(), pointers.begin() + 100);
    EXPECT_EQ(first.peers().size(), 150u);
    pointers.clear();
    EXPECT_TRUE(first.peers().empty());
}

std::unique_ptr<std::deque<PrstTestRecord*>> selection(std::initializer_list<int32_t> keys,
                                                       int32_t memberOf) {
    auto objects = std::make_unique<std::deque<PrstTestRecord*>>();
    for (int32_t k : keys) {
        auto* r = new PrstTestRecord(k, k * 10);
        if (k % 2 == 0)
            r->memberships().addMembership(memberOf, qel::CDomainID::Device);
        objects->push_back(r);
    }
    return objects;
}

TEST_F(PtrTest, ListTakesASelectionInOrder) {
    List empty(&session, nullptr);
    EXPECT_TRUE(empty.empty());
    List none(&session, std::make_unique<std::deque<PrstTestRecord*>>());
    EXPECT_TRUE(none.empty());
    List list(&session, selection({4, 1, 2}, 5));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->oid(), 40);
    EXPECT_EQ(list[1]->oid(), 10);
    EXPECT_EQ(list.back()->oid(), 20);
    for (const auto& p : list)
        EXPECT_TRUE(p.peers().empty());
}

TEST_F(PtrTest, ListWithStrategyKeepsOnlyReadableObjects) {
    List list(&session, selection({1, 2, 3, 4}, 5), userStrategy(1));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->oid(), 20);
    EXPECT_EQ(list[1]->oid(), 40);
    EXPECT_NE(list[0].strategy(), list[1].strategy());
    EXPECT_NE(list[0].strategy(), list.strategyPtr().get());
    EXPECT_EQ(list.strategyPtr()->object(), nullptr);
}

TEST_F(PtrTest, ListCopiesSharePeersAndOutliveTheSource) {
    auto source = std::make_unique<List>(&session, selection({1, 2}, 5));
    List copy(*source);
    EXPECT_EQ(copy[0].get(), (*source)[0].get());
    EXPECT_EQ(copy[0].peers().size(), 1u);
    source.reset();
    EXPECT_TRUE(copy[0].peers().empty());
    EXPECT_EQ(copy[1]->oid(), 20);
    copy.push_front(copy.back());
    EXPECT_EQ(copy.front().get(), copy.back().get());
}

} // namespace
