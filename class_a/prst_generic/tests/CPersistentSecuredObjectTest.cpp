// class_a/prst_generic/tests/CPersistentSecuredObjectTest.cpp
#include "class_a/prst_generic/CPersistentSecuredObject.inl"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPersistentSecuredObject.h"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/prst_generic/CGenericMetaAbstractFactory.h"
#include "class_a/prst_generic/CPrstSchemas.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_a/security/CSecurityException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

// SECURED_REF is no declared foreign key. It is entered as a row of QEL_FOREIGN_KEYS instead, so
// that table has to exist before this script runs, and the first test counts the referenced rows
// itself.
const char* const kSecuredTable = R"sql(
CREATE TABLE prst_secured (PK INTEGER NOT NULL PRIMARY KEY, OID INTEGER, MOD_TIME BIGINT,
  SECURED_REF INTEGER, SECURED_REF_CL VARCHAR(255), NAME VARCHAR(64));
CREATE SEQUENCE prst_secured;
INSERT INTO QEL_FOREIGN_KEYS VALUES ('prst_secured', 'SECURED_REF', 'qel_secured_object', 'PK', 0);
COMMIT;
)sql";

/// A secured record class of the tests.
class TestSecured : public CPersistentSecuredObject<TestSecured> {
public:
    // Takes a known id, as load() and _newInstance(id, persistent) do. The other constructor takes
    // none and names the class instead, which suits records that are yet to be created.
    TestSecured(CPrstContext* context, const CPrstID& id, bool persistent)
        : CPersistentSecuredObject(context, id, "prst_secured", persistent) {}
    explicit TestSecured(CPrstContext* context, bool persistent = true)
        : CPersistentSecuredObject(context, "TestSecured", false, "prst_secured", "prst_secured",
                                   persistent) {}

    // Text input is ignored. The tests set the record through its name attribute.
    void string(const std::string&) override {}
    std::string string() const override { return describe(); }
    // The new object shares this one's context and takes over its instance mode. The overload
    // without an id leaves the mode as the constructor set it.
    TestSecured* _newInstance(const CPrstID& id, bool persistent) override {
        auto* made = new TestSecured(context(), id, persistent);
        made->setInstanceMode(instanceMode());
        return made;
    }
    TestSecured* _newInstance(bool persistent) override {
        return new TestSecured(context(), persistent);
    }

    // The column name has to agree with the NAME column in kSecuredTable and with the NAME entry
    // of the type map in setUpPersistence().
    CPrstAttr<std::string> name{"NAME", CDBFieldType::dbTypeString(), "prst_secured", this};
};

// Tests call setUpPersistence() themselves, then make records with stored() and read them back
// with load(). Both return owning pointers, and the objects use _context and the session in _root,
// so they must be gone before closeSetUps() takes the session down.
class CPersistentSecuredObjectTest : public GenericFirebirdTest {
protected:
    CPersistentSecuredObjectTest() : GenericFirebirdTest(kSecuredTable) {}
    void closeSetUps() override {
        // A null _meta means that setUpPersistence() has not run or that the teardown is already
        // done, so a repeated call does nothing.
        if (_meta == nullptr)
            return;
        // The order is the reverse of the setup: the abstract factory is released while the
        // session is still open, then the session is closed and destroyed, and last goes the meta
        // factory that created it.
        _meta->releaseAbstractFactory();
        _root->close();
        _root.reset();
        _meta.reset();
    }
    // The session is opened first because the proxy arguments, the context and the factories all
    // take a pointer to it. The prototype is registered last, once the abstract factory exists.
    void setUpPersistence() {
        _meta = std::make_unique<CGenericMetaAbstractFactory>(&_master, &_context);
        _root = _meta->createSession();
        _root->open(30, false);
        std::vector<CPrstProxyArgs> arguments;
        // The secured object's own tables come from the shared schemas. The arguments for
        // prst_secured are appended to the same vector below, so one factory serves both.
        CPrstSchemas::appendProxyArgs("CPrstSecuredObjectImpl", "", _master.databasePath(),
                                      _master.storagePath(), _root.get(), arguments);
        CDBTypeStringMap types;
        types["OID"] = CDBFieldType::dbTypeLong();
        types["MOD_TIME"] = CDBFieldType::dbTypeTimeStamp();
        types["NAME"] = CDBFieldType::dbTypeString();
        arguments.emplace_back(_master.databasePath(), "prst_secured", types, _root.get());
        _context.setController(_meta->controller());
        _context.setSession(_root.get());
        _meta->createAbstractFactory(arguments, {"CPrstSecuredObjectImpl"}, 0, _root.get());
        // The name given here is the one that stored(), load() and id() use to ask for the class,
        // so all four must stay the same.
        CPrstUserClassFactory<TestSecured>(_root.get())
            .registerPrototype<TestSecured>("TestSecured");
    }
    // Creates a record, names it and commits it at once. The caller gets the object that was
    // written, not a fresh copy from the database; load() gives that.
    std::unique_ptr<TestSecured> stored(const std::string& name) {
        std::unique_ptr<TestSecured> made(
            CPrstUserClassFactory<TestSecured>(_root.get())
                .createNew("TestSecured", "prst_secured", 0, new TestSecured(&_context)));
        made->name.value(name);
        made->commit(kPrstArgument, kPrstDBMode);
        return made;
    }
    // The id is needed twice, once for the lookup and once for the object handed to the factory,
    // and both must hold the same key.
    std::unique_ptr<TestSecured> load(int32_t key) {
        return std::unique_ptr<TestSecured>(
            CPrstUserClassFactory<TestSecured>(_root.get())
                .create("TestSecured", id(key), new TestSecured(&_context, id(key), true)));
    }
    static CPrstID id(int32_t key) {
        return CPrstID("TestSecured", 0, CPrstSimpleID("prst_secured", key));
    }
    // Commits and expects the refusal. The message carries the object's own oid, so the check also
    // shows that the right record was named. The object stays usable afterwards, and callers go on
    // to commit it again.
    void expectRefused(TestSecured& object) {
        const CException e = expectFailure<CSecurityException>(
            [&] { object.commit(kPrstArgument, kPrstDBMode); },
            "Cannot commit record " + std::to_string(object.oid()) + " of class TestSecured.",
            "Access denied.");
        EXPECT_EQ(e.method(), "CPersistentSecuredObject::commit");
        EXPECT_EQ(e.module(), "prst_generic");
    }

    CPrstContext _context{nullptr};
    // Members are destroyed in reverse order of declaration, so _root goes before _meta and both
    // go before _context, even without closeSetUps().
    std::unique_ptr<CGenericMetaAbstractFactory> _meta;
    std::unique_ptr<CPrstDBSession> _root;
};

TEST_F(CPersistentSecuredObjectTest, ANewObjectHasEveryRightAndWritesItsSecuredRecordFirst) {
    setUpPersistence();
    // The key outlives the block, while the object is destroyed at its end, before the table is
    // read directly.
    int32_t key = 0;
    {
        auto object = stored("front");
        EXPECT_TRUE(object->isSecured());
        // No rights were set here, so full rights are what a new object starts with.
        EXPECT_EQ(object->rights().value(), CAccessRights::All);
        key = object->id().simpleID().pk();
        EXPECT_GT(object->securedRef().value(), 0);
    }
    // The subquery counts the secured rows that the record refers to. The trailing 1 in the
    // expected "front|CPrstSecuredObjectImpl[simple]|1" thus shows that the reference leads to
    // exactly one stored row.
    const auto rows = tableRows("SELECT S.NAME, S.SECURED_REF_CL, (SELECT COUNT(*) FROM "
                                "qel_secured_object O WHERE O.PK = S.SECURED_REF) FROM "
                                "prst_secured S WHERE S.PK = " + std::to_string(key));
    EXPECT_EQ(rows, std::vector<std::string>{"front|CPrstSecuredObjectImpl[simple]|1"});
}

TEST_F(CPersistentSecuredObjectTest, RefusesAChangeOrRemovalWithoutTheWriteRightAndTakesItWithIt) {
    setUpPersistence();
    // The created object is a temporary that dies with this statement, so the test goes on with a
    // separately loaded one that does not carry the creator's state.
    const int32_t key = stored("door")->id().simpleID().pk();
    auto object = load(key);
    ASSERT_NE(object, nullptr);
    // Rights are set on the object in memory, which lets the test vary them without storing
    // anything.
    object->setRights(CAccessRights(CAccessRights::Read));
    object->commit(kPrstArgument, kPrstDBMode); // unchanged: passes
    object->name.value("window");
    expectRefused(*object);
    // Without any rights the pending change is refused as well, so cleared rights do not mean
    // unrestricted ones.
    object->clearRights();
    expectRefused(*object);
    // The name was set only once, before both refusals. That this commit writes "window" shows
    // that a refused commit keeps the change pending.
    object->setRights(CAccessRights(CAccessRights::Read | CAccessRights::Write));
    object->commit(kPrstArgument, kPrstDBMode);
    object.reset();
    EXPECT_EQ(tableRows("SELECT NAME FROM prst_secured WHERE PK = " + std::to_string(key)),
              std::vector<std::string>{"window"});
}

TEST_F(CPersistentSecuredObjectTest, ARefusedCommitWritesNothing) {
    setUpPersistence();
    const int32_t key = stored("gate")->id().simpleID().pk();
    {
        auto object = load(key);
        object->setRights(CAccessRights(CAccessRights::Read));
        object->name.value("wall");
        expectRefused(*object);
        // Removal itself does not fail. The refusal comes with the commit that would carry it out.
        object->remove();
        expectRefused(*object);
    }
    // Neither the new name nor the removal reached the table: the row is there with its first
    // name.
    EXPECT_EQ(tableRows("SELECT NAME FROM prst_secured WHERE PK = " + std::to_string(key)),
              std::vector<std::string>{"gate"});
}

} // namespace
