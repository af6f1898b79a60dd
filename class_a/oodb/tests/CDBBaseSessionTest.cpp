// class_a/oodb/tests/CDBBaseSessionTest.cpp
#include "class_a/oodb/CDBBaseSession.h"
#include "class_a/oodb/CDBAbstractFactoryThreadFacade.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/tests/EngineFixture.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qel::CDBBaseSession;
using qel::CDBException;
using namespace qel::test;

// Exercises a session's prototype registry, visitors, thread facades and settings on the in-memory
// engine. The registry holds plain pointers under exact names and owns none of the prototypes, so
// a test that registers a local one normally takes it out again before it goes away. Prototypes
// also read from their session, which gives them their flush default when they are constructed.
class BaseSession : public qel::test::EngineFixture {};

TEST_F(BaseSession, ASecondRegistrationUnderANameReplacesTheEntryOnly) {
    CDBBaseSession& s = *session();
    MemoryPrototype first("", &s), second("other", &s);
    EXPECT_TRUE(s.registerPrototype("T", &first));
    // Registration gives the unnamed prototype the entry's name. The second one already has a name
    // and keeps it, although the entry "T" now points to it.
    EXPECT_EQ(first.name(), "T");
    // False means that the name was already taken, not that the call failed: the entry is replaced
    // all the same.
    EXPECT_FALSE(s.registerPrototype("T", &second));
    EXPECT_EQ(&s["T"], &second);
    EXPECT_EQ(second.name(), "other");
    EXPECT_EQ(s.unregisterPrototype("T"), &second);
    EXPECT_EQ(s.unregisterPrototype("T"), nullptr);
}

TEST_F(BaseSession, LookupsMatchTheNameExactly) {
    CDBBaseSession& s = *session();
    MemoryPrototype prototype("Hosts", &s);
    s.registerPrototype("Hosts", &prototype);
    auto e = expectFailure<CDBException<14>>(
        [&] { s["hosts"]; }, "Failed to find object prototype 'hosts'.", "No such prototype.");
    EXPECT_EQ(e.method(), "CDBBaseSession::operator[]");
    EXPECT_EQ(&s["Hosts"], &prototype);
    s.unregisterPrototype("Hosts");
}

TEST_F(BaseSession, OneKeptVisitorPerTransactionMakesNewOnes) {
    CDBBaseSession& s = *session();
    auto first = s.visitor(5);
    auto second = s.visitor(5);
    auto other = s.visitor(6);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    // Both visitors for 5 are separate objects, yet the engine is asked to create one only once;
    // the visitor kept for that transaction makes the others.
    int made = 0;
    for (const auto& call : engine.calls)
        made += call == "visitor.create 5";
    EXPECT_EQ(made, 1);
    EXPECT_EQ(dynamic_cast<qel::test::MemoryVisitor&>(*other).transactionId, 6);
}

TEST_F(BaseSession, DestroyingASessionLeavesItsPrototypesAndKeepsOldFacades) {
    int deaths = 0;
    auto s = std::make_unique<CDBBaseSession>(&controller);
    qel::CDBAbstractFactoryThreadFacade* first = s->makeThreadFacade();
    qel::CDBAbstractFactoryThreadFacade* second = s->makeThreadFacade();
    EXPECT_NE(first, second);
    // Each makeThreadFacade call builds a new facade, and threadFacade answers the latest one.
    EXPECT_EQ(s->threadFacade(), second);
    // A facade made earlier still works: tables made with it keep using it.
    qel::CDBErrorCodeMap* codes = nullptr;
    EXPECT_TRUE(first->createErrorCodeMap(codes));
    delete codes;
    auto prototype = std::make_unique<MemoryPrototype>("T", s.get(), &deaths);
    EXPECT_EQ(prototype->skipFlush(), 1);
    s->registerPrototype("T", prototype.get());
    // The prototype is still registered at this point. Its death count stays 0, and the unique_ptr
    // above remains its only owner.
    s.reset();
    EXPECT_EQ(deaths, 0);
}

TEST_F(BaseSession, SettingsMergeAndPrototypesTakeTheFlushDefault) {
    qel::CStringMap initial;
    initial.set("a", "1");
    CDBBaseSession s(initial, &controller);
    qel::CStringMap more;
    more.set("a", "2");
    more.set("b", "3");
    // Incoming values win: "a" goes from 1 to 2, and the new "b" is added.
    s.mergeSettings(more);
    EXPECT_EQ(s.settings().get("a"), "2");
    EXPECT_EQ(s.settings().get("b"), "3");
    // Has to come before the prototype is made, as it takes the default over in its constructor.
    s.setFlushDefault(0);
    MemoryPrototype prototype("T", &s);
    EXPECT_EQ(prototype.skipFlush(), 0);
    controller.setName("main");
    EXPECT_EQ(s.controllerName(), "main");
}

} // namespace
