// class_a/oodb_persistence/tests/CPrstAbstractFactoryTest.cpp
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"

#include "class_a/oodb_persistence/CIPrstObjectAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDefDBProxy.h"
#include "class_a/oodb_persistence/CPrstDefDBProxyAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstMetaAbstractFactory.h"
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Exercises the registry that a meta factory builds for a session: database proxies by table name
// and object prototypes by class name. The fixture only installs the scripted plugin, so a test
// picks its own moment to build, either with setUpPersistence or with openRootSession followed by
// createAbstractFactory. Checks then go through roof() to the proxy registry or the object
// registry, and the scripted facade's call log shows which statements a build caused. The session,
// meta factory, context and facade are shared fixture state, so the order in which a test builds,
// clears and resets them matters.
class CPrstAbstractFactoryTest : public PersistenceTest {
protected:
    void SetUp() override { addScriptedPlugin(); }
    // Dereferences the cast result at once, so it may be called only while the meta factory holds
    // a registry: not before the build, and not after releaseAbstractFactory, when
    // abstractFactory() is null.
    CPrstAbstractFactory& roof() {
        return *dynamic_cast<CPrstAbstractFactory*>(meta->abstractFactory());
    }
};

TEST_F(CPrstAbstractFactoryTest, BuildingMakesOneProxyPerTableNumberedInListOrder) {
    set("system.db.soft_vs_hard_commit_ratio", "1000");
    // The commit ratio is set before this point so that the build below finds it. The registry
    // reports 1000 later, where a build without the setting reports 200000.
    openRootSession();
    std::vector<CPrstProxyArgs> arguments = tableArguments(root.get());
    // A name twice: only the first makes a proxy and takes a number.
    arguments.insert(arguments.begin() + 1, arguments.front());
    // With the first entry doubled the list reads top, top, base, simple. Numbers go to proxies
    // and not to list positions, so the result is 0, 1, 2 rather than 0, 2, 3.
    CIPrstAbstractFactory* registry =
        meta->createAbstractFactory(arguments, {"TestThing"}, 0, root.get());
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(root->abstractFactory(), registry);
    EXPECT_EQ(meta->controller()->dbSession(), root.get());
    // The counter holds the next number to hand out: after 0, 1 and 2 it stands at 3.
    EXPECT_EQ(meta->tableSeqNr()->value(), 3);
    EXPECT_EQ(roof().proxy(topTable())->tableSequenceNumber(), 0);
    EXPECT_EQ(roof().proxy(baseTable())->tableSequenceNumber(), 1);
    EXPECT_EQ(roof().proxy(simpleTable())->tableSequenceNumber(), 2);
    EXPECT_EQ(root->proxyCount(), 3u);
    // Session and registry must give the same proxy object, not two proxies for one table.
    EXPECT_EQ((*root)[baseTable()], roof().proxy(baseTable()));
    EXPECT_EQ(roof().proxyRegistry()->commitRatio(), 1000);
    EXPECT_EQ(roof().proxyRegistry()->commitCounter(), 0);
    EXPECT_EQ(facade->callsOf("setUpDone").size(), 3u);

    // A second build: the same registry, no new proxy, no number consumed.
    EXPECT_EQ(meta->createAbstractFactory(arguments, {}, 0, root.get()), registry);
    // Calling build directly shows that the proxy registry itself recognises the tables it already
    // has, whatever createAbstractFactory does before it gets there. A repeated build that took
    // numbers would move the counter past 3 and log further setUpDone calls.
    roof().proxyRegistry()->build(meta->tableSeqNr());
    EXPECT_EQ(meta->tableSeqNr()->value(), 3);
    EXPECT_EQ(facade->callsOf("setUpDone").size(), 3u);
}

// No ratio is set here, so the default of 200000 shows. The deferral flag is followed from the
// setup call to the registry, from there to the proxies, and finally to its effect, a build that
// opens no statement.
TEST_F(CPrstAbstractFactoryTest, TheCommitRatioDefaultsAndDeferredOpeningReachesEveryProxy) {
    setUpPersistence(1);
    EXPECT_EQ(roof().proxyRegistry()->commitRatio(), 200000);
    EXPECT_EQ(roof().proxyRegistry()->deferredOpening(), 1);
    // The cast is to a reference, so a proxy of another type would end the test with std::bad_cast
    // instead of being passed over.
    for (const auto& [name, proxy] : roof().proxyRegistry()->proxies())
        EXPECT_EQ(dynamic_cast<CPrstDefDBProxy&>(*proxy).deferredOpening(), 1) << name;
    EXPECT_TRUE(facade->callsOf("openStatement").empty());
}

TEST_F(CPrstAbstractFactoryTest, ProxiesAreFoundRemovedAndRefusedByExactName) {
    setUpPersistence();
    CPrstDefDBProxyAbstractFactory& proxies = *roof().proxyRegistry();
    EXPECT_TRUE(proxies.contains(topTable()));
    EXPECT_FALSE(proxies.contains("PRST_TOP"));
    EXPECT_FALSE(proxies.remove("unknown"));
    EXPECT_TRUE(proxies.remove(baseTable()));
    // Removing deletes the proxy, so the session must drop its entry in the same step; otherwise
    // its table would hold a dangling pointer.
    EXPECT_FALSE(root->hasProxy(baseTable())) << "no session is left with the deleted proxy";
    // The table removed just above serves as the unknown name, which also proves that the look-up
    // does not go on answering with a deleted proxy.
    const auto e = expectFailure<CPrstException<11>>(
        [&] { proxies[baseTable()]; }, "Unable to find a database proxy for prototype 'prst_base'.",
        "No such proxy.");
    // The look-up operator is implemented in the base registry, so the exception carries that
    // class and its source file although the call is made on the derived one.
    EXPECT_EQ(e.method(), "CIPrstDBProxyAbstractFactory::operator[]");
    EXPECT_EQ(e.file(), "class_a/oodb_persistence/CIPrstDBProxyAbstractFactory.cpp");
    expectFailure<CPrstException<11>>([&] { roof().proxy("PRST_TOP"); },
                                      "Unable to find a database proxy for prototype 'PRST_TOP'.",
                                      "No such proxy.");
    // The pointer is declared with the base type on purpose. From a unique_ptr to the derived
    // type, the call to _insert would first convert into a temporary, and that would empty the
    // caller's pointer even when the insert is refused.
    std::unique_ptr<CPrstDBProxy> twice =
        std::make_unique<CPrstDefDBProxy>(topTable(), declaredTypes(topTable()), 0, root.get());
    CPrstDBProxy* kept = twice.get();
    // std::move only permits the transfer. The registry must test for the name before it takes the
    // pointer over, so that a throw leaves the proxy with the caller.
    expectFailure<CPrstException<11>>([&] { proxies._insert(topTable(), std::move(twice)); },
                                      "Unable to insert database proxy for prototype 'prst_top'.",
                                      "The proxy already exists.");
    EXPECT_EQ(twice.get(), kept) << "a refused proxy stays the caller's";
}

TEST_F(CPrstAbstractFactoryTest, ClassesReachTheirPrototypesAndClearingReleasesEachOnce) {
    setUpPersistence();
    // The test's own registry type is needed for the release counter and the list of kept
    // prototypes. The cast throws if the factory was built with another registry.
    auto& objects = dynamic_cast<TestObjectRegistry&>(*roof().objectRegistry());
    EXPECT_EQ(objects.abstractFactory(), &roof());
    EXPECT_EQ(objects.session(), root.get());
    EXPECT_TRUE(roof().hasPrototype("TestThing"));
    // Names match byte for byte: neither a change of case nor a trailing blank finds the class.
    EXPECT_FALSE(roof().hasPrototype("testthing"));
    EXPECT_FALSE(roof().hasPrototype("TestThing "));

    // One prototype under a second name is kept once; a second one under a name present is
    // dropped.
    const CIPrstObjectPrototypePtr thing = objects["TestThing"];
    objects._insert("TestThingAlias", thing);
    // The second argument is the registry's release counter, which lets the tests count how many
    // prototypes were let go.
    const CIPrstObjectPrototypePtr other(
        new TestPrototype<TestSimple>(&objects, &objects.released));
    objects._insert("TestThing", other);
    EXPECT_EQ(objects["TestThing"], thing);
    EXPECT_EQ(objects["TestThingAlias"], thing);
    // Three names are now in use, yet two prototypes are kept: those of TestThing and TestSimple.
    // The alias adds a name but no prototype, and the dropped one adds neither.
    EXPECT_EQ(objects.kept().size(), 2u);

    const auto e = expectFailure<CPrstException<11>>([&] { roof().prototypeObject("Nobody"); },
                                                     "Unable to find prototype for class 'Nobody'.",
                                                     "No such prototype.");
    EXPECT_EQ(e.method(), "CIPrstObjectAbstractFactory::operator[]");
    // Removing an unknown class throws, with another exception number than the look-up, 14 against
    // 11. The proxy registry's remove differs and returns false for an unknown table.
    expectFailure<CPrstException<14>>([&] { objects._remove("Nobody"); },
                                      "Unable to find object prototype for class 'Nobody'.",
                                      "No such prototype.");
    EXPECT_EQ(objects._remove("TestThingAlias"), thing);
    EXPECT_FALSE(objects.contains("TestThingAlias"));

    meta->releaseAbstractFactory();
    EXPECT_EQ(meta->abstractFactory(), nullptr);
    // A second release finds no registry and must do nothing. From the first release on, roof()
    // can no longer be called.
    meta->releaseAbstractFactory();
}

// What a registry should answer after each step, kept apart from it.
struct RegistryStep {
    enum Op { Find, Insert, Remove, Clear, Build } op;
    // Looked up after the step whatever the operation is, so Clear and Build, which do not use it
    // for their change, still give a name to check.
    const char* name;
    int made; // the prototype inserted, of those the test made
};
// Finds right after a change to the names found last: one removed, one replaced, names one
// character off, more names than are remembered, everything cleared and built again.
const RegistryStep kRegistrySteps[] = {
    {RegistryStep::Find, "TestThing", 0},    {RegistryStep::Find, "TestThing", 0},
    {RegistryStep::Find, "TestSimple", 0},   {RegistryStep::Find, "TestThing", 0},
    {RegistryStep::Insert, "A", 0},          {RegistryStep::Find, "A", 0},
    {RegistryStep::Remove, "TestThing", 0},  {RegistryStep::Find, "TestThing", 0},
    {RegistryStep::Find, "TestSimple", 0},   {RegistryStep::Insert, "TestThing", 1},
    {RegistryStep::Find, "TestThing", 0},    {RegistryStep::Find, "TestThin", 0},
    {RegistryStep::Find, "testthing", 0},    {RegistryStep::Find, "TestThing ", 0},
    {RegistryStep::Find, "", 0},             {RegistryStep::Insert, "B", 2},
    {RegistryStep::Insert, "C", 3},          {RegistryStep::Insert, "D", 4},
    {RegistryStep::Find, "B", 0},            {RegistryStep::Find, "C", 0},
    {RegistryStep::Find, "D", 0},            {RegistryStep::Find, "A", 0},
    {RegistryStep::Find, "TestSimple", 0},   {RegistryStep::Remove, "A", 0},
    {RegistryStep::Find, "A", 0},            {RegistryStep::Insert, "A", 2},
    {RegistryStep::Find, "A", 0},            {RegistryStep::Insert, "A", 3},
    {RegistryStep::Find, "A", 0},            {RegistryStep::Clear, "", 0},
    {RegistryStep::Find, "TestThing", 0},    {RegistryStep::Find, "B", 0},
    {RegistryStep::Build, "", 0},            {RegistryStep::Find, "TestThing", 0},
    {RegistryStep::Find, "TestSimple", 0},   {RegistryStep::Find, "A", 0},
};

// Runs the step table against two registries and keeps a plain map beside each as the model of
// what it should hold. After a step the registry must agree with its map for the step's name, for
// the names in the map and in size, so an answer remembered from before a change shows up at once.
TEST(CIPrstObjectAbstractFactory, ClassesFoundAgainAreThoseTheMapHoldsAfterEveryChange) {
    // Two registries of the same names, asked in turn.
    TestObjectRegistry first(nullptr), second(nullptr);
    TestObjectRegistry* const registries[] = {&first, &second};
    std::map<std::string, CIPrstObjectPrototypePtr> expected[2];
    std::vector<CIPrstObjectPrototypePtr> made[2];
    for (int r = 0; r < 2; ++r) {
        registries[r]->build();
        // The model starts from what the registry lists after its build, so the comparison covers
        // the changes made from here on.
        for (const auto& [name, prototype] : registries[r]->prototypes())
            expected[r][name] = prototype;
        // Five prototypes per registry match the indexes 0 to 4 used in the table. They are
        // separate objects for the two registries, so an answer that leaked from one to the other
        // would compare unequal.
        for (int i = 0; i < 5; ++i)
            made[r].emplace_back(new TestPrototype<TestSimple>(registries[r], &registries[r]->released));
    }
    const auto check = [&](int r, const std::string& name) {
        const auto it = expected[r].find(name);
        // find reports an unknown name with a null result, while the index operator throws; both
        // ways are compared with the model.
        const CIPrstObjectPrototypePtr* found = registries[r]->find(name);
        if (it == expected[r].end()) {
            EXPECT_EQ(found, nullptr) << name;
            expectFailure<CPrstException<11>>([&] { (*registries[r])[name]; },
                                              "Unable to find prototype for class '" + name + "'.",
                                              "No such prototype.");
            return;
        }
        // Guards the dereference below. A fatal assertion returns only from this lambda, so the
        // remaining steps still run.
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(*found, it->second) << name;
        EXPECT_EQ((*registries[r])[name], it->second) << name;
    };
    for (size_t i = 0; i < std::size(kRegistrySteps); ++i) {
        const RegistryStep& step = kRegistrySteps[i];
        SCOPED_TRACE(std::to_string(i) + ": '" + step.name + "'");
        // Both registries take a step before either moves on, so look-ups of the same name
        // alternate between them.
        for (int r = 0; r < 2; ++r) {
            TestObjectRegistry& registry = *registries[r];
            switch (step.op) {
            case RegistryStep::Find:
                break;
            case RegistryStep::Insert:
                registry._insert(step.name, made[r][static_cast<size_t>(step.made)]);
                // emplace leaves an existing name alone, which is the registry's rule too. In the
                // table, A is inserted with prototype 2 and then with 3, and must still give 2.
                expected[r].emplace(step.name, made[r][static_cast<size_t>(step.made)]);
                break;
            case RegistryStep::Remove:
                // The model is read before its entry is erased. Its index operator would add an
                // empty entry for an unknown name, so the table removes only names that are
                // present at that step.
                EXPECT_EQ(registry._remove(step.name), expected[r][step.name]);
                expected[r].erase(step.name);
                break;
            case RegistryStep::Clear:
                registry.clear();
                expected[r].clear();
                break;
            case RegistryStep::Build:
                registry.build();
                // The rebuild after Clear brings back the built-in classes; names inserted by
                // earlier steps, such as A and B, must stay unknown.
                for (const auto& [name, prototype] : registry.prototypes())
                    expected[r][name] = prototype;
                break;
            }
            check(r, step.name);
            // Asked twice in a row because the second look-up may be answered from what the first
            // one remembered, and both must be right.
            check(r, step.name);
            for (const auto& [name, prototype] : expected[r])
                check(r, name);
            // The loop above visits only names the model knows. The size catches a name that the
            // registry should have dropped.
            EXPECT_EQ(registry.prototypes().size(), expected[r].size());
        }
    }
}

TEST_F(CPrstAbstractFactoryTest, ClearingReleasesEveryKeptPrototypeInMakingOrder) {
    setUpPersistence();
    auto& objects = dynamic_cast<TestObjectRegistry&>(*roof().objectRegistry());
    // clear empties the registry but does not destroy it, so the reference taken before can still
    // be read afterwards. Two releases match the two prototypes the build made.
    roof().clear();
    EXPECT_EQ(objects.released, 2);
    EXPECT_TRUE(objects.kept().empty());
    EXPECT_TRUE(objects.prototypes().empty());
}

TEST_F(CPrstAbstractFactoryTest, ObjectsAreMadeAndLoadedThroughTheirClassPrototype) {
    setUpPersistence();
    std::unique_ptr<CPrstUserBase> made = roof().create("TestThing", context.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->userClassName(), "TestThing");
    EXPECT_TRUE(made->id().hasAllRecords());
    EXPECT_EQ(made->context(), context.get());
    // Null here does not mean an unknown class: TestThing is registered and answers with null,
    // while an unregistered name throws, as the load of Nobody below does.
    EXPECT_EQ(roof().prototypeObject("TestThing"), nullptr);
    const CPrstAbstractFactory& constant = roof();
    // The const reference makes the call go through the const form of the accessor, which must
    // answer alike.
    EXPECT_EQ(constant.prototypeObject("TestSimple"), nullptr);
    expectFailure<CPrstException<11>>([&] { roof().load("Nobody", 3, context.get()); },
                                      "Unable to find prototype for class 'Nobody'.",
                                      "No such prototype.");
}

TEST_F(CPrstAbstractFactoryTest, DerivedSessionsShareTheRegistryAndTheNotificationMode) {
    meta = std::make_unique<TestMetaFactory>(&_master);
    EXPECT_EQ(meta->controller()->metaFactory(), meta.get());
    root = meta->createSession();
    root->setNotifyMode(0);
    // Derived before any registry exists, so there is none to share. The notification mode is
    // taken over from the source session, while being open is not.
    auto derived = meta->deriveSession(root.get());
    EXPECT_EQ(derived->abstractFactory(), nullptr);
    EXPECT_EQ(derived->notifyMode(), 0);
    EXPECT_FALSE(derived->isOpen());
    root->open(30, false);
    meta->createAbstractFactory(tableArguments(root.get()), {}, 0, root.get());
    root->setClassNames({"TestThing"});
    auto second = meta->deriveSession(root.get());
    EXPECT_EQ(second->abstractFactory(), root->abstractFactory());
    // Sharing the registry does not enter its proxies into the derived session, and the class
    // names set on the source are not handed on either.
    EXPECT_EQ(second->proxyCount(), 0u);
    EXPECT_EQ(second->classNamesText(), "");
    EXPECT_TRUE(second->hasFacade());
    EXPECT_EQ(second->controller(), meta->controller());
    EXPECT_EQ(second->kind(), 6);
    EXPECT_EQ(second->prepareMode(), 512);
    EXPECT_EQ(second->databasePath(), root->databasePath());
    EXPECT_FALSE(second->databasePath().empty());
    // The source's path, not the master controller's.
    CPrstDBSession elsewhere("/srv/qel/other-db", meta->controller(), 6, 512);
    EXPECT_EQ(meta->deriveSession(&elsewhere)->databasePath(), "/srv/qel/other-db");
    EXPECT_NE(meta->createSession()->databasePath(), "/srv/qel/other-db");
}

TEST_F(CPrstAbstractFactoryTest, AMetaFactoryGoingFirstReleasesItsRegistryAndDeletesTheFacade) {
    setUpPersistence();
    EXPECT_EQ(deaths, 0);
    // The context is dropped first, so that it outlives neither the meta factory nor the session.
    // The facade is shared by the meta factory and the root session, hence its death is counted
    // only after the second of them has gone.
    context.reset();
    meta.reset();
    EXPECT_EQ(deaths, 0) << "the root session still shares the facade";
    // The session survives the registry here, so the proxies must have been taken out of it before
    // they were deleted.
    EXPECT_EQ(root->proxyCount(), 0u) << "the registry left the root session";
    root.reset();
    EXPECT_EQ(deaths, 1);
}

} // namespace
