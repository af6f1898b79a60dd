// class_a/oodb_persistence/tests/ObjectFirebirdTest.h
#pragma once
#include "class_a/oodb_persistence/CPrstObjectPrototype.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/oodb_persistence/tests/support/FirebirdTestSupport.h"
#include "class_a/oodb_persistence/tests/ObjectStatements.h"
#include "class_a/oodb_persistence/tests/support/ObjectTestClasses.h"

#include <memory>
#include <string>
#include <vector>

namespace qel::test {

// The typed object bases' tests on the Firebird plug-in: the owner's and the part's tables.
inline const char* const kObjectTables = R"sql(
CREATE TABLE prst_owner (PK INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(64), AMOUNT INTEGER,
  OID INTEGER, MOD_TIME BIGINT, PART_REF INTEGER, PART_REF_CL VARCHAR(128));
CREATE SEQUENCE prst_owner;
CREATE TABLE prst_part (PK INTEGER NOT NULL PRIMARY KEY, LABEL VARCHAR(64));
CREATE SEQUENCE prst_part;
ALTER SEQUENCE prst_part RESTART WITH 500;
INSERT INTO QEL_FOREIGN_KEYS VALUES ('prst_owner', 'PART_REF', 'prst_part', 'PK', 1);
COMMIT;
)sql";

/// A set-up on the database with the owner's and the part's tables, their prototypes and a
/// default object of each class to run the class operations on.
struct ObjectSetUp {
    explicit ObjectSetUp(CMasterController* master)
        : meta(std::make_unique<TestMetaFactory>(master)) {
        root = meta->createSession();
        root->open(30, false);
        std::vector<CPrstProxyArgs> arguments;
        for (const char* table : {objectOwnerTable(), objectPartTable()})
            arguments.emplace_back(master->databasePath(), table, objectTypes(table), root.get());
        meta->createAbstractFactory(arguments, {}, 0, root.get());
        context.setController(meta->controller());
        context.setSession(root.get());
        registerObjectPrototypes(root.get());
        owners = std::make_unique<TestOwner>(&context);
        // The owner's default object in the object registry, for the object-id translator.
        CIPrstObjectAbstractFactory* objects =
            dynamic_cast<CPrstAbstractFactory&>(*meta->abstractFactory()).objectRegistry();
        const CIPrstObjectPrototypePtr prototype(new CPrstObjectPrototype<TestOwner>(
            CPrstUserClassPtr<TestOwner>(root.get(), new TestOwner(&context)), objects));
        objects->_insert("TestOwner", prototype);
        objects->_keep(prototype);
        holders = std::make_unique<TestHolder>(
            &context, CPrstID("TestHolder", 0, CPrstSimpleID(objectOwnerTable(), -1)), true);
    }
    ~ObjectSetUp() {
        holders.reset();
        owners.reset();
        meta->releaseAbstractFactory();
        root->close();
    }

    std::unique_ptr<TestMetaFactory> meta;
    std::unique_ptr<CPrstDBSession> root;
    CPrstContext context{nullptr};
    std::unique_ptr<TestOwner> owners;
    std::unique_ptr<TestHolder> holders;
};

using Owned = std::unique_ptr<TestOwner>;

class ObjectFirebirdTest : public FirebirdTest {
protected:
    ObjectFirebirdTest() : FirebirdTest(kObjectTables) {}
    void SetUp() override {
        _dir.write("sql_statements.spec", objectStatements());
        FirebirdTest::SetUp();
    }
    void closeSetUps() override { _setUp.reset(); }
    ObjectSetUp& setUp() {
        if (_setUp == nullptr)
            _setUp = std::make_unique<ObjectSetUp>(&_master);
        return *_setUp;
    }
    TestOwner& owners() { return *setUp().owners; }
    TestHolder& holders() { return *setUp().holders; }
    /// A committed owner; its key.
    int32_t stored(const std::string& name, int32_t amount) {
        Owned owner(owners().createNew(nullptr));
        owner->name.value(name);
        owner->amount.value(amount);
        owner->commit(kPrstArgument, kPrstDBMode);
        return owner->id().simpleID().pk();
    }
    static int64_t now() {
        CTimeT t;
        return t.setNow();
    }

    std::unique_ptr<ObjectSetUp> _setUp;
};

} // namespace qel::test
