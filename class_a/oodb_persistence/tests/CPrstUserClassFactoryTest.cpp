// class_a/oodb_persistence/tests/CPrstUserClassFactoryTest.cpp
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"

#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/tests/PrstTestRecord.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qel::CPrstID;
using qel::CPrstSimpleID;
using namespace qel::test;
using Factory = qel::CPrstUserClassFactory<PrstTestRecord, TestSession>;

/// A concrete class registered through the factory's own registration.
class Derived : public PrstTestRecord {};
template <class U, class D> class MadePrototype : public CountingPrototype<U> {
public:
    MadePrototype(TestSession*, const std::string& name) { ++made(); lastName() = name; }
    static int& made() { static int n = 0; return n; }
    static std::string& lastName() { static std::string n; return n; }
};

TEST(CPrstUserClassFactoryLookup, UnknownClassThrowsAndLeavesAnEmptyMap) {
    TestSession session;
    Factory factory(&session);
    auto& maps = session.abstractFactory()->prototypeMaps();
    EXPECT_FALSE(qel::CPrstPrototypeMaps::hasMap<PrstTestRecord>(maps));
    auto e = expectFailure<qel::CPrstException<14>>(
        [&] { factory.create("CPrstNothing", CPrstID(), nullptr); },
        "Unable to find a factory for type 'CPrstNothing'.", "No such factory.");
    EXPECT_EQ(e.method(), "CPrstUserClassFactory<USER_CLASS>::_prototype");
    EXPECT_TRUE(qel::CPrstPrototypeMaps::hasMap<PrstTestRecord>(maps));
    EXPECT_EQ(qel::CPrstPrototypeMaps::prototypeMap<PrstTestRecord>(maps).size(), 0u);
    // The lookup failure is no database failure: nothing is reported.
    EXPECT_TRUE(session.facade().stack().empty());
}

TEST(CPrstUserClassFactoryLookup, NamesAreExactAndPerClass) {
    TestSession session;
    auto& map = qel::CPrstPrototypeMaps::prototypeMap<PrstTestRecord>(session.abstractFactory()->prototypeMaps());
    auto* first = new CountingPrototype<>();
    auto* second = new CountingPrototype<>();
    map.insert("CPrstA", std::unique_ptr<CountingPrototype<>>(first));
    map.insert("CPrstB", std::unique_ptr<CountingPrototype<>>(second));
    map.insert("CPrstNull", nullptr);
    Factory factory(&session);
    EXPECT_EQ(&factory._prototype("CPrstA"), first);
    EXPECT_EQ(&factory._prototype("CPrstB"), second);
    for (const char* missing : {"cprsta", "CPrstA ", "CPrstNull", ""})
        expectFailure([&] { factory._prototype(missing); },
                      std::string("Unable to find a factory for type '") + missing + "'.",
                      "No such factory.");
    // Another level class has a map of its own.
    qel::CPrstUserClassFactory<Derived, TestSession> other(&session);
    expectFailure([&] { other._prototype("CPrstA"); },
                  "Unable to find a factory for type 'CPrstA'.", "No such factory.");
}

TEST(CPrstUserClassFactoryRegistration, FirstRegistrationWins) {
    TestSession session;
    Factory factory(&session);
    MadePrototype<PrstTestRecord, Derived>::made() = 0;
    factory.registerPrototype<Derived, MadePrototype>("CPrstDerived");
    auto* first = &factory._prototype("CPrstDerived");
    factory.registerPrototype<Derived, MadePrototype>("CPrstDerived");
    EXPECT_EQ((MadePrototype<PrstTestRecord, Derived>::made()), 1);
    EXPECT_EQ((MadePrototype<PrstTestRecord, Derived>::lastName()), "CPrstDerived");
    EXPECT_EQ(&factory._prototype("CPrstDerived"), first);
    // insert itself refuses a second prototype and deletes it.
    int destroyed = 0;
    auto& map = qel::CPrstPrototypeMaps::prototypeMap<PrstTestRecord>(session.abstractFactory()->prototypeMaps());
    EXPECT_FALSE(map.insert("CPrstDerived", std::make_unique<CountingPrototype<>>(&destroyed)));
    EXPECT_EQ(destroyed, 1);
}

TEST(CPrstUserClassFactoryRegistration, MapsDeleteEachPrototypeOnce) {
    int destroyed = 0;
    {
        TestSession session;
        auto& map = qel::CPrstPrototypeMaps::prototypeMap<PrstTestRecord>(session.abstractFactory()->prototypeMaps());
        map.insert("A", std::make_unique<CountingPrototype<>>(&destroyed));
        map.insert("B", std::make_unique<CountingPrototype<>>(&destroyed));
        map.insert("C", nullptr);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(CPrstUserClassFactoryForwarding, PassesArgumentsAndResultsThrough) {
    TestSession session;
    auto* proto = new CountingPrototype<>();
    qel::CPrstPrototypeMaps::prototypeMap<PrstTestRecord>(session.abstractFactory()->prototypeMaps()).insert(
        "PrstTestRecord", std::unique_ptr<CountingPrototype<>>(proto));
    Factory factory(&session);
    std::unique_ptr<PrstTestRecord> made(
        factory.create("PrstTestRecord", CPrstID("x", 0, CPrstSimpleID("t", 4)), nullptr));
    EXPECT_EQ(made->id().simpleID().pk(), 4);
    EXPECT_EQ((factory.selectCount("PrstTestRecord", CPrstSimpleID(), "", "", 0, nullptr, 0)), 7u);
}

TEST(CPrstUserClassFactoryForwarding, DatabaseFailureIsReportedOnceThroughNestedFactories) {
    TestSession session;
    qel::CPrstPrototypeMaps::prototypeMap<PrstTestRecord>(session.abstractFactory()->prototypeMaps()).insert(
        "PrstTestRecord", std::make_unique<CountingPrototype<>>());
    Factory factory(&session);
    const void* thrown = nullptr;
    const void* caught = nullptr;
    try {
        try {
            factory.create("PrstTestRecord", CPrstID("x", 0, CPrstSimpleID("t", 404)), nullptr);
        } catch (qel::CDBBaseException& e) {
            thrown = &e;
            // A second factory on the way out reports nothing more.
            factory._prototype("PrstTestRecord");
            throw;
        }
    } catch (qel::CDBException<1>& e) {
        caught = &e;
        EXPECT_EQ(e.message().text(), "Record is missing.");
        EXPECT_TRUE(e.reported());
    }
    EXPECT_EQ(thrown, caught);
    EXPECT_EQ(session.facade().stack().size(), 1u);
}

} // namespace
