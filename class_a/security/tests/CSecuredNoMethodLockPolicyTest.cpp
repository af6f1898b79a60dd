// class_a/security/tests/CSecuredNoMethodLockPolicyTest.cpp
#include "class_a/security/CSecuredNoMethodLockPolicy.h"

#include "class_a/security/CSecuredLockProxy.h"
#include "class_a/security/tests/support/SecuredRecord.h"
#include "class_a/standard/CConstructorDeepCopyPolicy.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTInvasiveOwnerPolicy.h"
#include "class_a/standard/CSTRefCountNotOwnerPolicy.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

/// A persistent-like record with an object id and a note of its deletion.
class PolicyRecord : public qel::test::SecuredRecord {
public:
    PolicyRecord(int32_t oid, std::initializer_list<int32_t> domains, int* deleted = nullptr)
        : SecuredRecord(domains), _oid(oid), _deleted(deleted) {}
    // Counts destructions for the test. The counter belongs to the caller and must outlive the
    // record.
    ~PolicyRecord() override {
        if (_deleted != nullptr)
            ++*_deleted;
    }
    int32_t oid() const { return _oid; }

private:
    int32_t _oid;
    int* _deleted;
};

} // namespace

namespace qel {

/// A session's strategy as the persistence layer builds it: stamps objects with its token and
/// checks read access in user mode.
template <> class CSecurityStrategy<PolicyRecord> {
public:
    CSecurityStrategy(const CUserAccessToken& token, bool user, const std::string& className)
        : _token(token), _user(user), _className(className) {
        ++live();
    }
    // Shares the object pointer and does not stamp the object again. The separate count of copies
    // lets tests tell a shared strategy from a duplicated one, which live() alone can't do.
    CSecurityStrategy(const CSecurityStrategy& other)
        : _object(other._object), _token(other._token), _user(other._user),
          _className(other._className) {
        ++live();
        ++copies();
    }
    CSecurityStrategy& operator=(const CSecurityStrategy&) = delete;
    virtual ~CSecurityStrategy() { --live(); }

    // Binds the strategy to an object and stamps token, accessor and rights on it. Null only
    // unbinds: the object held before keeps its rights, because clearing them is the job of
    // detachObject().
    void setObject(PolicyRecord* object) {
        if (object != nullptr) {
            object->setToken(_token);
            // In user mode the rights come from the record's domains combined with the token. For
            // example, a record in domain 5 and a token entry {5, "*", 2} give rights 2.
            if (_user) {
                object->setUserAccessor(_className);
                object->setRights(object->effectiveRights(_className));
            } else {
                object->setDeviceAccessor(_className);
                // Device mode grants write alone, and only if the token has create rights for the
                // class. A token holding just read (1) therefore leaves the object with rights 0.
                object->setRights(
                    CAccessRights(_token.createRights(_className) != 0 ? CAccessRights::Write : 0));
            }
        }
        _object = object;
    }
    PolicyRecord* object() const { return _object; }
    // Takes the rights away but keeps the pointer, so object() still returns the same object
    // afterwards.
    void detachObject() {
        if (_object != nullptr)
            _object->clearRights();
    }
    // Needs a bound object, since the rights are read through _object in device mode too; only
    // then does the mode let an object without read right pass.
    PolicyRecord* _readThrow(CSecuredAccess access) {
        // Noted before the decision, so that refused accesses appear in the list as well.
        accesses().push_back(access);
        if (_object->rights().allows(CAccessRights::Read) || !_user)
            return _object;
        QEL_THROW(CException, "CSecurityStrategy::_readThrow",
                  CMessage("Unable to read object %1 of type %2.") << _object->oid() << _className,
                  CMessage("Access denied."));
    }

    // The counters and the list are function-local statics shared by every strategy in the
    // program, which is why the fixture resets them before each test.
    static int& live() {
        static int count = 0;
        return count;
    }
    static int& copies() {
        static int count = 0;
        return count;
    }
    static std::vector<CSecuredAccess>& accesses() {
        static std::vector<CSecuredAccess> list;
        return list;
    }

private:
    PolicyRecord* _object = nullptr;
    CUserAccessToken _token;
    bool _user;
    std::string _className;
};

} // namespace qel

namespace {

using qel::CAccessRights;
using qel::CSecuredAccess;
using qel::CSecuredNoMethodLockPolicy;
using qel::CUserAccessToken;
using namespace qel::test;
using Strategy = qel::CSecurityStrategy<PolicyRecord>;

// Leaves just the ownership open. The tests use the owning form for records made with new and the
// non-owning form for records on the stack, which must not be deleted through a pointer.
template <template <class> class Owner>
using SecuredPtr =
    qel::CGeneralPtr<PolicyRecord, Owner, CSecuredNoMethodLockPolicy, qel::CNoObjectLockPolicy,
                     qel::CConstructorDeepCopyPolicy, qel::CSecuredLockProxy>;
using OwningPtr = SecuredPtr<qel::CSTInvasiveOwnerPolicy>;
using SharingPtr = SecuredPtr<qel::CSTRefCountNotOwnerPolicy>;

/// What a persistent pointer does: hands its strategy to the policy once and asks for checked
/// proxies with it.
template <template <class> class Owner> class CheckedPtr : public SecuredPtr<Owner> {
    using Base = SecuredPtr<Owner>;

public:
    using Proxy = typename Base::ProxyType;

    // The base takes the object first, so the strategy meets an object that is already held and
    // stamps it at once. This class never deletes the strategy; the pointer's policy does that, as
    // the live() checks show.
    CheckedPtr(PolicyRecord* object, Strategy* strategy) : Base(object), _strategy(strategy) {
        this->_setStrategy(strategy);
    }
    // Copies the raw _strategy pointer along with the base, so a copy asks for checked proxies
    // just as its source does.
    CheckedPtr(const CheckedPtr&) = default;
    CheckedPtr& operator=(const CheckedPtr&) = default;
    using Base::operator=;

    // The four operators are overridden alike, so neither constness nor the choice of * or ->
    // leads round the check. The base versions hand out unchecked proxies.
    Proxy operator*() override { return this->makeProxy(_strategy); }
    Proxy operator*() const override { return this->makeProxy(_strategy); }
    Proxy operator->() override { return this->makeProxy(_strategy); }
    Proxy operator->() const override { return this->makeProxy(_strategy); }

private:
    // Passed to makeProxy on each access. Assigning a plain object goes through the base operator
    // and leaves this member as it was, even if the policy then changes to another strategy.
    Strategy* _strategy;
};

class SecuredPolicyTest : public testing::Test {
protected:
    void SetUp() override {
        Strategy::live() = 0;
        Strategy::copies() = 0;
        Strategy::accesses().clear();
    }
    // Runs after the test body's locals are gone, so pointers have released their strategies by
    // now. A test that uses a bare policy calls freeLock() itself.
    void TearDown() override { EXPECT_EQ(Strategy::live(), 0) << "a strategy was leaked"; }

    static Strategy* userStrategy(const CUserAccessToken& token) {
        return new Strategy(token, true, "CPrstThing");
    }
};

// One way of reaching the object, with the access kind the strategy should be told about. Each
// function returns the rights value, so success can be checked as well as refusal.
struct AccessCase {
    const char* name;
    std::function<int32_t(CheckedPtr<qel::CSTInvasiveOwnerPolicy>&)> access;
    CSecuredAccess form;
};
// The form of the operator on the proxy decides the kind: in **p the first * yields the proxy and
// the second one dereferences it, while p-> chains through the proxy's own ->.
const AccessCase kAccesses[] = {
    {"operator->", [](auto& p) { return p->rights().value(); }, CSecuredAccess::MemberAccess},
    {"operator-> const", [](auto& p) { return std::as_const(p)->rights().value(); },
     CSecuredAccess::MemberAccess},
    {"operator*", [](auto& p) { return (**p).rights().value(); }, CSecuredAccess::Dereference},
    {"operator* const", [](auto& p) { return (**std::as_const(p)).rights().value(); },
     CSecuredAccess::Dereference},
};

TEST_F(SecuredPolicyTest, CheckedProxyRefusesEveryAccessWithoutReadRight) {
    auto* record = new PolicyRecord(17, {5});
    CheckedPtr<qel::CSTInvasiveOwnerPolicy> ptr(record, userStrategy(tokenOf({{5, "*", 2}})));
    ASSERT_EQ(record->rights().value(), 2); // stamped: write only
    for (const auto& c : kAccesses) {
        // Emptied for each case, so that a size of 1 proves a single check per access.
        Strategy::accesses().clear();
        const auto e =
            expectFailure([&] { c.access(ptr); }, "Unable to read object 17 of type CPrstThing.",
                          "Access denied.");
        EXPECT_EQ(e.method(), "CSecurityStrategy::_readThrow") << c.name;
        ASSERT_EQ(Strategy::accesses().size(), 1u) << c.name;
        EXPECT_EQ(Strategy::accesses()[0], c.form) << c.name;
        EXPECT_EQ(record->rights().value(), 2) << c.name; // nothing changed
        EXPECT_EQ(ptr.get(), record) << c.name;
    }
}

TEST_F(SecuredPolicyTest, CheckedProxyHandsOutTheObjectWithReadRight) {
    auto* record = new PolicyRecord(3, {5});
    CheckedPtr<qel::CSTInvasiveOwnerPolicy> ptr(record, userStrategy(tokenOf({{5, "*", 3}})));
    // The 3 is the rights value, read (1) plus write (2); that the record's id is also 3 plays no
    // part.
    for (const auto& c : kAccesses)
        EXPECT_EQ(c.access(ptr), 3) << c.name;
    EXPECT_EQ(&**ptr, record);
    EXPECT_EQ(ptr.operator->().operator->(), record);
    // Four accesses from the table, one from &**ptr and one from the explicit operator-> call.
    EXPECT_EQ(Strategy::accesses().size(), 6u);
}

// The token holds all four rights, but for domain 5, while the record is in domain 6. No entry
// applies, so the stamped rights are 0.
TEST_F(SecuredPolicyTest, AnObjectOutsideTheTokensDomainsCannotBeRead) {
    auto* record = new PolicyRecord(4, {6});
    CheckedPtr<qel::CSTInvasiveOwnerPolicy> ptr(record, userStrategy(tokenOf({{5, "*", 15}})));
    EXPECT_EQ(record->rights().value(), 0);
    expectFailure([&] { ptr->oid(); }, "Unable to read object 4 of type CPrstThing.",
                  "Access denied.");
}

TEST_F(SecuredPolicyTest, DeviceModePassesWhateverTheRights) {
    auto* record = new PolicyRecord(8, {5});
    CheckedPtr<qel::CSTInvasiveOwnerPolicy> ptr(
        record, new Strategy(tokenOf({{5, "*", 1}}), false, "CPrstThing"));
    EXPECT_EQ(record->rights().value(), 0); // device rights: write only with create
    EXPECT_FALSE(record->userAccessor());
    // The strategy is still asked, but outside user mode it returns the object in spite of its
    // rights of 0.
    EXPECT_EQ(ptr->oid(), 8);
    EXPECT_EQ((**ptr).oid(), 8);
}

// Setting a strategy stamps the object, but the base operators don't pass that strategy to the
// proxy. The write-only record is therefore readable here, and no access is noted.
TEST_F(SecuredPolicyTest, PlainPointerAccessIsNeverChecked) {
    auto* record = new PolicyRecord(9, {5});
    OwningPtr ptr(record);
    ptr._setStrategy(userStrategy(tokenOf({{5, "*", 2}})));
    EXPECT_EQ(record->rights().value(), 2);
    EXPECT_EQ(ptr->oid(), 9);
    EXPECT_EQ((**ptr).oid(), 9);
    EXPECT_TRUE(Strategy::accesses().empty());
}

TEST_F(SecuredPolicyTest, WithoutStrategyAssignedObjectsGetAllRights) {
    PolicyRecord kept(1, {});
    kept.setRights(CAccessRights(2));
    PolicyRecord assigned(2, {});
    assigned.setRights(CAccessRights(0));

    SharingPtr ptr(&kept);
    EXPECT_EQ(kept.rights().value(), 2); // the constructor stamps nothing
    // Assignment, unlike construction, stamps: without a strategy the object goes from 0 to 15,
    // which is read, write, execute and create together.
    ptr = &assigned;
    EXPECT_EQ(assigned.rights().value(), 15);
    EXPECT_EQ(ptr->oid(), 2);
    ptr = nullptr;
    EXPECT_EQ(ptr.get(), nullptr);

    CSecuredNoMethodLockPolicy<PolicyRecord> policy;
    policy = static_cast<PolicyRecord*>(nullptr); // nothing to stamp
    EXPECT_EQ(policy.makeProxy().operator->(), nullptr);
}

TEST_F(SecuredPolicyTest, NullStrategyChangesNothing) {
    PolicyRecord record(1, {5});
    record.setRights(CAccessRights(4));
    CSecuredNoMethodLockPolicy<PolicyRecord> policy(&record);
    policy._setStrategy(nullptr);
    EXPECT_EQ(policy.strategy(), nullptr);
    EXPECT_EQ(record.rights().value(), 4);

    Strategy* strategy = userStrategy(tokenOf({{5, "*", 1}}));
    policy._setStrategy(strategy);
    EXPECT_EQ(record.rights().value(), 1);
    record.setRights(CAccessRights(4));
    // Null neither removes the strategy in place nor makes it stamp again. The rights were set to
    // 4 by hand just before, because a new stamping would bring them back to 1.
    policy._setStrategy(nullptr);
    EXPECT_EQ(policy.strategy(), strategy);
    EXPECT_EQ(record.rights().value(), 4); // not stamped again
    // No pointer releases an object here, so the strategy is freed by hand before TearDown counts.
    policy.freeLock();
}

// The strategy may arrive before the object. It waits with a null object, and each later
// assignment binds it to the new object and stamps that one.
TEST_F(SecuredPolicyTest, StrategyWithoutObjectStampsTheNextOne) {
    CSecuredNoMethodLockPolicy<PolicyRecord> policy;
    Strategy* strategy = userStrategy(tokenOf({{5, "*", 3}}));
    policy._setStrategy(strategy);
    EXPECT_EQ(strategy->object(), nullptr);
    // A checked access without an object refuses instead of following a null pointer.
    expectFailure([&] { policy.makeProxy(strategy)->oid(); }, "Cannot dereference pointer.",
                  "Pointee is null.");

    PolicyRecord first(1, {5});
    policy = &first;
    EXPECT_EQ(strategy->object(), &first);
    EXPECT_EQ(first.rights().value(), 3);
    EXPECT_EQ(policy.makeProxy(strategy)->oid(), 1);
    PolicyRecord second(2, {});
    policy = &second;
    // The second record has no domains, so the same token that gave the first one 3 gives it
    // nothing.
    EXPECT_EQ(second.rights().value(), 0);
    EXPECT_EQ(strategy->object(), &second);
    EXPECT_EQ(policy.makeProxy(nullptr)->oid(), 2); // unchecked
    expectFailure([&] { policy.makeProxy(strategy)->oid(); },
                  "Unable to read object 2 of type CPrstThing.", "Access denied.");
    policy.freeLock();
}

// Follows one release in steps: the object loses its rights, the strategy is deleted, and what is
// assigned next finds no strategy.
TEST_F(SecuredPolicyTest, FreeLockClearsTheObjectsRightsAndDropsTheStrategy) {
    CSecuredNoMethodLockPolicy<PolicyRecord> plain;
    plain.freeLock(); // nothing to do

    PolicyRecord record(1, {5});
    PolicyRecord later(2, {5});
    {
        SharingPtr ptr(&record);
        ptr._setStrategy(userStrategy(tokenOf({{5, "*", 3}})));
        EXPECT_EQ(record.rights().value(), 3);
        ptr = &later; // the last release of record: its rights go, and the strategy with them
        EXPECT_EQ(record.rights().value(), 0);
        EXPECT_EQ(record.rights().toString(), "none");
        EXPECT_EQ(Strategy::live(), 0);
        EXPECT_EQ(ptr.strategy(), nullptr);
        // With domain 5 this record would have got 3 from the old strategy. The 15 shows that the
        // strategy was already gone when the new object was stamped.
        EXPECT_EQ(later.rights().value(), 15);
    }
    EXPECT_EQ(later.rights().value(), 15); // no strategy: nothing cleared
}

// Copies share one reference count and one strategy. Only the release that brings the count to
// zero may free them, so the inner copies must leave rights and strategy untouched.
TEST_F(SecuredPolicyTest, FreeLockRunsOnceOnTheLastReleaseOfTheObject) {
    int deleted = 0;
    auto* record = new PolicyRecord(1, {5}, &deleted);
    {
        CheckedPtr<qel::CSTInvasiveOwnerPolicy> first(record, userStrategy(tokenOf({{5, "*", 1}})));
        {
            auto second = first;
            auto third = second;
            // The count lives in the record itself: first, second and third make 3.
            EXPECT_EQ(record->references(), 3);
            EXPECT_EQ(Strategy::live(), 1); // shared, not copied
        }
        EXPECT_EQ(record->rights().value(), 1);
        EXPECT_EQ(Strategy::live(), 1);
        EXPECT_EQ(first->oid(), 1);
    }
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(Strategy::copies(), 0);
}

// The last release clears the rights even though the record lives on, so it can't be used later
// with rights from a pointer that is gone. A new pointer without a strategy then grants 15 again.
TEST_F(SecuredPolicyTest, NonOwningFlavourLeavesTheObjectWithoutRights) {
    PolicyRecord record(1, {5});
    {
        CheckedPtr<qel::CSTRefCountNotOwnerPolicy> ptr(&record,
                                                       userStrategy(tokenOf({{5, "*", 1}})));
        EXPECT_EQ(record.rights().value(), 1);
    }
    EXPECT_EQ(record.rights().value(), 0);
    SharingPtr again;
    again = &record;
    EXPECT_EQ(record.rights().value(), 15);
}

TEST_F(SecuredPolicyTest, ACopyTakingAnotherObjectKeepsTheOthersBound) {
    auto* a = new PolicyRecord(1, {5});
    auto* b = new PolicyRecord(2, {6});
    // One token covers both records: domain 5 gives a the rights 1, domain 6 gives b the rights 3.
    Strategy* strategy = userStrategy(tokenOf({{5, "*", 1}, {6, "*", 3}}));
    CheckedPtr<qel::CSTInvasiveOwnerPolicy> first(a, strategy);
    {
        auto second = first;
        // Rebinding the shared strategy to b would take it away from a while first still uses it.
        // The copy made here keeps the two bindings apart.
        second = b; // first still holds a: second continues with its own strategy
        EXPECT_EQ(Strategy::live(), 2);
        EXPECT_EQ(Strategy::copies(), 1);
        EXPECT_EQ(b->rights().value(), 3);
        EXPECT_EQ(a->rights().value(), 1);
        EXPECT_EQ(first->oid(), 1); // first's checked proxy still hands out a
        // The pointer passed to makeProxy is still first's strategy, since plain assignment does
        // not touch that member, yet the proxy must deliver b and not a.
        EXPECT_EQ(second->oid(), 2);
        EXPECT_EQ(first.strategy(), strategy);
        EXPECT_NE(second.strategy(), strategy);
        EXPECT_EQ(second.strategy()->object(), b);
    } // b's last release frees only second's strategy
    EXPECT_EQ(Strategy::live(), 1);
    EXPECT_EQ(a->rights().value(), 1);
    EXPECT_EQ(first->oid(), 1);
}

TEST_F(SecuredPolicyTest, AssigningBetweenPointersSharesAndReleasesStrategies) {
    auto* a = new PolicyRecord(1, {5});
    auto* b = new PolicyRecord(2, {5});
    CheckedPtr<qel::CSTInvasiveOwnerPolicy> first(a, userStrategy(tokenOf({{5, "*", 1}})));
    CheckedPtr<qel::CSTInvasiveOwnerPolicy> second(b, userStrategy(tokenOf({{5, "*", 3}})));
    EXPECT_EQ(Strategy::live(), 2);
    // b is deleted by this assignment as well, so it must not be touched afterwards. Of the two
    // strategies just the one bound to a remains.
    second = first; // b's last release: its strategy goes; second shares first's
    EXPECT_EQ(Strategy::live(), 1);
    EXPECT_EQ(second.get(), a);
    EXPECT_EQ(second->oid(), 1);
    EXPECT_EQ(first.strategy(), second.strategy());
}

// No object means no last release of an object, yet the strategy must still be freed, and just
// once although two pointers share it.
TEST_F(SecuredPolicyTest, AStrategyOfAPointerThatNeverHeldAnObjectIsFreed) {
    {
        CheckedPtr<qel::CSTInvasiveOwnerPolicy> empty(nullptr,
                                                      userStrategy(tokenOf({{5, "*", 1}})));
        auto copy = empty;
        EXPECT_EQ(Strategy::live(), 1);
    }
    EXPECT_EQ(Strategy::live(), 0);
}

} // namespace
