// class_a/oodb_persistence/tests/CPtrFlavoursTest.cpp
#include "class_a/oodb_persistence/CPtrFlavours.h"

#include "class_a/exp_eval/CNodeBaseFactory.h"
#include "class_a/exp_eval/CSyntaxTreeProxy.h"
#include "class_a/extended/CISystemBusFactory.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBLargeBlob.h"
#include "class_a/oodb_persistence/CIDBFacade.h"
#include "class_a/oodb_persistence/CIPrstObjectPrototype.h"
#include "class_a/oodb_persistence/CPrstTableSeqNr.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/standard/CMREvent.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

/// A single-level record that counts its deletions.
class CountedSimple : public TestSimple {
public:
    CountedSimple(CPrstContext* context, int* deaths) : TestSimple(context), _deaths(deaths) {}
    ~CountedSimple() override { ++*_deaths; }

private:
    int* _deaths;
};

} // namespace

namespace qel {

/// The least strategy a secured pointer can hold: it counts what the policy asks of it.
template <>
class CSecurityStrategy<CountedSimple> {
public:
    explicit CSecurityStrategy(int* detached) : _detached(detached) {}
    CSecurityStrategy(const CSecurityStrategy&) = default;
    virtual ~CSecurityStrategy() { ++*_detached; }
    void setObject(CountedSimple* object) { _object = object; }
    CountedSimple* object() const { return _object; }
    void detachObject() { *_detached += 10; }
    CountedSimple* _readThrow(CSecuredAccess) { return _object; }

private:
    CountedSimple* _object = nullptr;
    int* _detached;
};

} // namespace qel

namespace {

// Every holder of the framework's shared types is its type's flavour.
static_assert(std::is_same_v<CDBFacadePtr, COwnedPtr<CIDBFacade>>);
static_assert(std::is_same_v<CDBLargeBlobPtr, COwnedPtr<CDBLargeBlob>>);
static_assert(std::is_same_v<CIPrstObjectPrototypePtr, COwnedPtr<CIPrstObjectPrototype>>);
static_assert(std::is_same_v<CNodeBaseFactoryPtr, COwnedPtr<CNodeBaseFactory>>);
static_assert(std::is_same_v<CSyntaxTreeProxyPtr, COwnedPtr<CSyntaxTreeProxy>>);
static_assert(std::is_same_v<CNodeBasePtr, COwnedPtr<CNodeBase>>);
static_assert(std::is_same_v<CISystemBusFactory::BusPtr, COwnedPtr<CISystemBus>>);
static_assert(std::is_same_v<CGeneralPtr<CException>, CSharedPtr<CException>>);
static_assert(std::is_same_v<CGeneralPtr<CAppEvent>, CSharedPtr<CAppEvent>>);
static_assert(std::is_same_v<CGeneralPtr<CMREvent>, CSharedPtr<CMREvent>>);
static_assert(std::is_same_v<CMasterController::TaskRegistryPtr, CLockedSharedPtr<CTaskRegistry>>);
static_assert(std::is_same_v<CMasterController::StringMapPtr, CLockedSharedPtr<CStringMap>>);
static_assert(std::is_same_v<CPrstTableSeqNrPtr, CLockedSharedPtr<CPrstTableSeqNr>>);
static_assert(std::is_same_v<CMasterController::ConfigPtr, CLockedBorrowedPtr<CConfig>>);
static_assert(std::is_same_v<CMasterController::ConfigNamesPtr, CLockedBorrowedPtr<CConfigNames>>);
// One proxy type per pointee and method-lock policy.
static_assert(std::is_same_v<CPrstRecordPtr<CountedSimple>::ProxyType,
                             CPrstRecordRefPtr<CountedSimple>::ProxyType>);
static_assert(std::is_same_v<CBorrowedPtr<CStringMap>::ProxyType,
                             CBorrowedHoldingPtr<CStringMap>::ProxyType>);

/// The holder's policies applied to another pointee.
template <class Holder, class U>
struct Rebind;
template <class T, template <class> class Owner, template <class> class MethodLock,
          template <class> class ObjectLock, template <class> class Copy,
          template <class, class> class Proxy, class U>
struct Rebind<CGeneralPtr<T, Owner, MethodLock, ObjectLock, Copy, Proxy>, U> {
    using type = CGeneralPtr<U, Owner, MethodLock, ObjectLock, Copy, Proxy>;
};

/// A pointee that counts its deletions.
struct Probe {
    explicit Probe(int* deaths) : _deaths(deaths) {}
    ~Probe() { ++*_deaths; }
    int* _deaths;
};

/// How often a probe held by the holder's policies and its copies was deleted once all are gone.
template <class Holder>
int deletionsByTheLastCopy() {
    using Ptr = typename Rebind<Holder, Probe>::type;
    int deaths = 0;
    auto* probe = new Probe(&deaths);
    {
        Ptr first(probe);
        Ptr copy(first);
        first = Ptr();
        const Ptr last(copy);
        EXPECT_EQ(deaths, 0) << "deleted while held";
    }
    const int deleted = deaths;
    if (deleted == 0)
        delete probe;
    return deleted;
}

// The framework's holders delete what they own, and never what they borrow: the host's
// configuration outlives every holder of it.
TEST(CPtrFlavours, TheFrameworksHoldersDeleteWhatTheyOwnOnceAndNothingElse) {
    const struct {
        const char* holder;
        int deleted;
        int expected;
    } cases[] = {
        {"CDBFacadePtr", deletionsByTheLastCopy<CDBFacadePtr>(), 1},
        {"CDBLargeBlobPtr", deletionsByTheLastCopy<CDBLargeBlobPtr>(), 1},
        {"CIPrstObjectPrototypePtr", deletionsByTheLastCopy<CIPrstObjectPrototypePtr>(), 1},
        {"CNodeBaseFactoryPtr", deletionsByTheLastCopy<CNodeBaseFactoryPtr>(), 1},
        {"CSyntaxTreeProxyPtr", deletionsByTheLastCopy<CSyntaxTreeProxyPtr>(), 1},
        {"CNodeBasePtr", deletionsByTheLastCopy<CNodeBasePtr>(), 1},
        {"BusPtr", deletionsByTheLastCopy<CISystemBusFactory::BusPtr>(), 1},
        {"CGeneralPtr<CException>", deletionsByTheLastCopy<CGeneralPtr<CException>>(), 1},
        {"TaskRegistryPtr", deletionsByTheLastCopy<CMasterController::TaskRegistryPtr>(), 1},
        {"StringMapPtr", deletionsByTheLastCopy<CMasterController::StringMapPtr>(), 1},
        {"CPrstTableSeqNrPtr", deletionsByTheLastCopy<CPrstTableSeqNrPtr>(), 1},
        {"ConfigPtr", deletionsByTheLastCopy<CMasterController::ConfigPtr>(), 0},
        {"ConfigNamesPtr", deletionsByTheLastCopy<CMasterController::ConfigNamesPtr>(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.deleted, c.expected) << c.holder;
}

class CPtrFlavoursTest : public PersistenceTest {
protected:
    void SetUp() override {
        addScriptedPlugin();
        setUpPersistence();
    }
};

TEST_F(CPtrFlavoursTest, ARecordCountsItsHoldersItselfAndTheLastOneDeletesIt) {
    int deaths = 0;
    auto* record = new CountedSimple(context.get(), &deaths);
    EXPECT_EQ(record->referenceCount(), 0);
    {
        CPrstRecordPtr<CountedSimple> first(record);
        EXPECT_EQ(record->referenceCount(), 1);
        CPrstRecordPtr<CountedSimple> independent(record);
        EXPECT_EQ(record->referenceCount(), 2) << "two families share the record's count";
        const CPrstRecordPtr<CountedSimple> copy(first);
        EXPECT_EQ(record->referenceCount(), 3);
        first = CPrstRecordPtr<CountedSimple>();
        independent = CPrstRecordPtr<CountedSimple>();
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(copy->userClassName(), "TestSimple");
    }
    EXPECT_EQ(deaths, 1);
}

TEST_F(CPtrFlavoursTest, TheLastReleaseDetachesAndDeletesTheStrategyBeforeTheRecord) {
    int deaths = 0;
    int strategy = 0;
    {
        CPrstRecordPtr<CountedSimple> owner(new CountedSimple(context.get(), &deaths));
        owner._setStrategy(new CSecurityStrategy<CountedSimple>(&strategy));
        const CPrstRecordPtr<CountedSimple> copy(owner);
        owner = CPrstRecordPtr<CountedSimple>();
        EXPECT_EQ(strategy, 0);
    }
    EXPECT_EQ(strategy, 11) << "detached, then deleted";
    EXPECT_EQ(deaths, 1);

    // The reference flavour lets the record live.
    CountedSimple kept(context.get(), &deaths);
    {
        CPrstRecordRefPtr<CountedSimple> reference(&kept);
        reference._setStrategy(new CSecurityStrategy<CountedSimple>(&strategy));
        const CPrstRecordRefPtr<CountedSimple> copy(reference);
    }
    EXPECT_EQ(strategy, 22);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept.referenceCount(), 0);
}

TEST_F(CPtrFlavoursTest, BorrowedFlavoursNeverDeleteAndEmptyOnesFailToDereference) {
    CStringMap map;
    map["k"] = "v";
    {
        const CLockedBorrowedPtr<CStringMap> service(&map);
        const CBorrowedPtr<CStringMap> borrowed(&map);
        const CLockedBorrowedPtr<CStringMap> copy(service);
        EXPECT_EQ(copy->get("k"), "v");
        EXPECT_EQ(borrowed->get("k"), "v");
    }
    EXPECT_EQ(map.get("k"), "v");
    const CLockedSharedPtr<CStringMap> empty;
    expectFailure([&] { empty->get("k"); }, "Cannot dereference pointer.", "Pointee is null.");
    const CLockedOwnedPtr<CStringMap> emptyOwned;
    expectFailure([&] { emptyOwned->get("k"); }, "Cannot dereference pointer.", "Pointee is null.");
}

/// A pointee with a lock of its own, counting what it is asked.
struct Lockable {
    void lock() { ++locks; }
    void unlock() { ++unlocks; }
    int locks = 0;
    int unlocks = 0;
};

TEST_F(CPtrFlavoursTest, HoldingFlavoursTakeThePointeesLockForAsLongAsTheyHoldIt) {
    Lockable proxy;
    {
        CBorrowedHoldingPtr<Lockable> first(&proxy);
        CBorrowedHoldingPtr<Lockable> second(&proxy);
        EXPECT_EQ(proxy.locks, 2);
        EXPECT_EQ(proxy.unlocks, 0);
        first = CBorrowedHoldingPtr<Lockable>();
        EXPECT_EQ(proxy.unlocks, 1);
        const CSharedHoldingPtr<Lockable> counted(&proxy);
        const CSharedHoldingPtr<Lockable> copy(counted);
        EXPECT_EQ(proxy.locks, 4);
    }
    EXPECT_EQ(proxy.unlocks, 4);
}

/// A plug-in interface that counts its deletions.
struct PluginInterface {
    explicit PluginInterface(std::atomic<int>* deaths) : _deaths(deaths) {}
    ~PluginInterface() { ++*_deaths; }
    std::atomic<int>* _deaths;
    int calls = 0;
};

TEST_F(CPtrFlavoursTest, PluginInterfacesThatHostThreadsCopyKeepAnExactCount) {
    std::atomic<int> deaths{0};
    {
        const CPluginInterfacePtr<PluginInterface> handed(new PluginInterface(&deaths));
        const CLockedPluginInterfacePtr<PluginInterface> locked(new PluginInterface(&deaths));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 20000; ++i) {
                    const CPluginInterfacePtr<PluginInterface> copy(handed);
                    CLockedPluginInterfacePtr<PluginInterface> lockedCopy(locked);
                    ++lockedCopy->calls;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(locked->calls, 80000) << "every call held the shared mutex";
    }
    EXPECT_EQ(deaths, 2);
}

} // namespace
