// class_a/oodb/tests/CDBAbstractFactoryFacadeTest.cpp
#include "class_a/oodb/CDBAbstractFactoryFacade.h"
#include "class_a/oodb/CDBAbstractFactoryContext.h"
#include "class_a/oodb/CDBAbstractFactoryThreadFacade.h"
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/tests/MemoryEngine.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using qel::CDBAbstractFactoryFacade;
using qel::CDBAbstractFactoryThreadFacade;
using qel::CDBController;
using qel::CDBException;
using namespace qel::test;

/// A registry that only counts its deletion and has no entries.
class CountingRegistry : public qel::CDBAbstractFactory {
public:
    explicit CountingRegistry(int* deaths) : _deaths(deaths) {}
    ~CountingRegistry() override { ++*_deaths; }
    qel::CDBFactoryEntry* entry(uint32_t) override { return nullptr; }
    void setEntry(uint32_t, qel::CDBFactoryEntry* entry) override { delete entry; }

private:
    int* _deaths;
};

class AbstractFactoryFacade : public ::testing::Test {
protected:
    CDBController controller{nullptr};
    CDBAbstractFactoryFacade& facade = *controller.abstractFactory();
    MemoryEngine engine;
};

TEST_F(AbstractFactoryFacade, RegisteredFactoriesMakeEveryProductWithTheRequestsArguments) {
    MemoryInstall install(facade, engine);
    int inits = 0;
    for (const auto& call : engine.calls)
        inits += call == "entry.init";
    EXPECT_EQ(inits, 13);

    qel::CDBAccessorI* accessor = nullptr;
    ASSERT_TRUE(facade.createAccessor("HOSTS", accessor));
    std::unique_ptr<qel::CDBAccessorI> ownedAccessor(accessor);
    EXPECT_EQ(accessor->name(), "HOSTS");

    qel::CDBFieldInterface* field = nullptr;
    facade.createField("NAME", qel::CDBFieldType::dbTypeString(), 5, field);
    std::unique_ptr<qel::CDBFieldInterface> first(field);
    facade.createField("SIZE", qel::CDBFieldType::dbTypeLong(), 9, field);
    std::unique_ptr<qel::CDBFieldInterface> second(field);
    // Each request replaces the factory's arguments.
    EXPECT_EQ(first->name(), "NAME");
    EXPECT_EQ(first->type(), qel::CDBFieldType::String);
    EXPECT_EQ(first->columnText(), "5");
    EXPECT_EQ(second->name(), "SIZE");
    EXPECT_EQ(second->type(), qel::CDBFieldType::Long);
    EXPECT_EQ(second->columnText(), "9");

    std::string* name = nullptr;
    facade.createTableName("A", "B", name);
    EXPECT_EQ(*std::unique_ptr<std::string>(name), "A.B");

    qel::CDBTransactionVisitor* visitor = nullptr;
    facade.createVisitor(17, visitor);
    std::unique_ptr<qel::CDBTransactionVisitor> ownedVisitor(visitor);
    EXPECT_EQ(dynamic_cast<qel::test::MemoryVisitor&>(*visitor).transactionId, 17);

    qel::CDBPrecompiledStatement* statement = nullptr;
    facade.createPrecompiledStatement(700004, 2, statement);
    std::unique_ptr<qel::CDBPrecompiledStatement> ownedStatement(statement);
    EXPECT_EQ(statement->clause(), "CUR_700004");

    qel::CDBErrorCodeMap* codes = nullptr;
    qel::CDBRecoverer* recoverer = nullptr;
    qel::CDBExpressionEvaluator* evaluator = nullptr;
    qel::CDBInternalTransaction* internal = nullptr;
    qel::CDBDatabaseProxyI* database = nullptr;
    EXPECT_TRUE(facade.createErrorCodeMap(codes));
    EXPECT_TRUE(facade.createRecoverer(recoverer));
    EXPECT_TRUE(facade.createExpressionEvaluator(3, 4, evaluator));
    EXPECT_TRUE(facade.createInternalTransaction(internal));
    EXPECT_TRUE(facade.createDatabaseProxy(database));
    EXPECT_NE(codes, nullptr);
    EXPECT_NE(recoverer, nullptr);
    EXPECT_NE(internal, nullptr);
    EXPECT_NE(database, nullptr);
    delete codes;
    delete recoverer;
    delete evaluator;
    delete internal;
    delete database;
}

TEST_F(AbstractFactoryFacade, AThreadWithoutRegistrationGetsTheMultiPointerFailure) {
    qel::CDBErrorCodeMap* untouched = reinterpret_cast<qel::CDBErrorCodeMap*>(0x1);
    expectFailure([&] { facade.createErrorCodeMap(untouched); },
                  "Failed to find in a multi-pointer object.", "No Thread Local Storage.");
    EXPECT_EQ(untouched, reinterpret_cast<qel::CDBErrorCodeMap*>(0x1));
    expectFailure([&] { facade.getDatabase<qel::CDBDatabaseProxyI>(); },
                  "Failed to find in a multi-pointer object.", "No Thread Local Storage.");
    expectFailure([&] { facade.registerFactory(0, nullptr); },
                  "Failed to find in a multi-pointer object.", "No Thread Local Storage.");
    expectFailure([&] { delete facade.threadClone(); }, "Failed to find in a multi-pointer object.",
                  "No Thread Local Storage.");
    expectFailure([&] { facade.deRegisterFactory(); },
                  "Failed to remove in a multi-pointer object.", "No Thread Local Storage.");
}

TEST_F(AbstractFactoryFacade, ASecondRegistrationOnAThreadIsRefusedAndKeepsTheFirst) {
    MemoryInstall install(facade, engine);
    int deaths = 0;
    auto second = std::make_unique<CountingRegistry>(&deaths);
    qel::test::MemoryDescriptor descriptor;
    expectFailure([&] { facade.registerAbstractFactory(&descriptor, second.get(), 0); },
                  "Failed to insert in a multi-pointer object for thread id " +
                      std::to_string(qel::platform::currentThreadNumber()) + ".",
                  "Thread Local Storage already exists.");
    EXPECT_EQ(deaths, 0); // the refused registry stays the caller's
    qel::CDBErrorCodeMap* codes = nullptr;
    EXPECT_TRUE(facade.createErrorCodeMap(codes));
    delete codes;
}

TEST_F(AbstractFactoryFacade, DeregistrationDeletesTheRegistryOnce) {
    int deaths = 0;
    qel::test::MemoryDescriptor descriptor;
    EXPECT_EQ(facade.registerAbstractFactory(&descriptor, new CountingRegistry(&deaths), 0), 1u);
    facade.deRegisterFactory();
    EXPECT_EQ(deaths, 1);
    expectFailure([&] { facade.deRegisterFactory(); },
                  "Failed to remove in a multi-pointer object.", "No Thread Local Storage.");
    EXPECT_EQ(deaths, 1);
}

TEST_F(AbstractFactoryFacade, AnUnregisteredProductIsRefused) {
    int deaths = 0;
    qel::test::MemoryDescriptor descriptor;
    facade.registerAbstractFactory(&descriptor, new CountingRegistry(&deaths), 0);
    qel::CDBErrorCodeMap* codes = nullptr;
    expectFailure<CDBException<13>>([&] { facade.createErrorCodeMap(codes); },
                                    "Unable to find a factory for product 6.",
                                    "Factory not registered.");
    facade.deRegisterFactory();
}

TEST_F(AbstractFactoryFacade, AnEngineKindOtherThanFirebirdOrCodeBaseMakesNothing) {
    MemoryInstall install(facade, engine, 2);
    // Products whose factory takes arguments fail in the factory form, before any is stored.
    qel::CDBAccessorI* accessor = nullptr;
    auto e = expectFailure<CDBException<13>>(
        [&] { facade.createAccessor("HOSTS", accessor); },
        "Unable to find a factory using database implementation '2'.",
        "Database implementation not initialized.");
    EXPECT_EQ(e.method(), "CDBAbstractFactoryProxy::create");
    EXPECT_EQ(e.severity(), qel::CException::Error);
    EXPECT_EQ(e.module(), "oodb");

    qel::CDBErrorCodeMap* codes = reinterpret_cast<qel::CDBErrorCodeMap*>(0x1);
    expectFailure<CDBException<13>>([&] { facade.createErrorCodeMap(codes); },
                                    "Unable to find a database implementation for '2'.",
                                    "Database implementation not initialized.");
    EXPECT_EQ(codes, nullptr); // the product form clears the output first
    qel::CDBTransactionVisitor* visitor = nullptr;
    expectFailure<CDBException<13>>([&] { facade.createVisitor(1, visitor); },
                                    "Unable to create a visitor for database '2'.",
                                    "Database implementation not initialized.");
}

TEST_F(AbstractFactoryFacade, GetDatabaseChecksTheEngineKindOfItsForm) {
    for (int32_t kind : {0, 1}) {
        SCOPED_TRACE(kind);
        MemoryInstall install(facade, engine, kind);
        controller.openDatabase(0, nullptr, 0, false);
        qel::CDBDatabaseProxyI* proxy = controller.threadDatabaseProxy();
        EXPECT_EQ(facade.getDatabase<qel::CDBDatabaseProxyI>(), proxy);
        const std::string wrong =
            "Wrong database implementation '" + std::to_string(kind) + "' found.";
        if (kind == 0) {
            EXPECT_EQ(facade.getDatabase<qel::CDBFbDatabase>(), nullptr);
            expectFailure<CDBException<13>>([&] { facade.getDatabase<qel::Code4>(); }, wrong,
                                            "Invalid database.");
        } else {
            EXPECT_EQ(facade.getDatabase<qel::Code4>(), nullptr);
            expectFailure<CDBException<13>>([&] { facade.getDatabase<qel::CDBFbDatabase>(); },
                                            wrong, "Invalid database.");
        }
        delete controller.closeThreadDatabaseProxy();
    }
}

TEST_F(AbstractFactoryFacade, OnlyAThreadFacadeKeepsADatabaseProxy) {
    MemoryInstall install(facade, engine);
    qel::test::MemoryDatabase first(&engine), second(&engine);
    auto e = expectFailure<CDBException<13>>(
        [&] { facade.dbProxy(&first); }, "Cannot assign thread-reference to a database connection.",
        "Object is not thread specific.");
    EXPECT_EQ(e.method(), "CDBAbstractFactoryFacade::dbProxy");

    std::unique_ptr<CDBAbstractFactoryThreadFacade> clone(facade.threadClone());
    EXPECT_EQ(clone->currentDbProxy(), nullptr);
    clone->dbProxy(&first);
    EXPECT_EQ(clone->currentDbProxy(), &first);
    clone->dbProxy(&second);
    EXPECT_EQ(clone->getDatabase<qel::CDBDatabaseProxyI>(), &second);
}

TEST_F(AbstractFactoryFacade, AThreadFacadeWorksFromAnotherThreadAndRefusesRegistrationChanges) {
    MemoryInstall install(facade, engine);
    std::unique_ptr<CDBAbstractFactoryThreadFacade> clone(facade.threadClone());
    qel::CDBAbstractFactoryContext* context = facade.context();
    EXPECT_EQ(clone->context(), context);
    std::thread other([&] {
        EXPECT_EQ(clone->context(), context);
        qel::CDBErrorCodeMap* codes = nullptr;
        EXPECT_TRUE(clone->createErrorCodeMap(codes));
        delete codes;
    });
    other.join();

    struct Refusal {
        std::function<void()> call;
        const char* message;
        const char* reason;
    };
    qel::test::MemoryDescriptor descriptor;
    const Refusal refusals[] = {
        {[&] { delete clone->threadClone(); }, "Unable to create a thread-specific clone.",
         "A child object is not able to create thread specific clones."},
        {[&] { clone->deRegisterFactory(); }, "Unable to deregister a database factory.",
         "Nothing to deregister."},
        {[&] { clone->registerAbstractFactory(&descriptor, nullptr, 0); },
         "Unable to register a database abstract factory.", "Invalid object."},
        {[&] { clone->registerFactory(0, nullptr); }, "Unable to register a database factory.",
         "Invalid object."},
    };
    for (const auto& r : refusals)
        expectFailure<CDBException<13>>(r.call, r.message, r.reason);

    clone.reset();
    // The thread's registration outlives its clone.
    qel::CDBErrorCodeMap* codes = nullptr;
    EXPECT_TRUE(facade.createErrorCodeMap(codes));
    delete codes;
}

} // namespace
