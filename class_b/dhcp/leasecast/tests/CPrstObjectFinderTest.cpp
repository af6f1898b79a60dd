// class_b/dhcp/leasecast/tests/CPrstObjectFinderTest.cpp
// The receiver's object finders on the host's Firebird plug-in.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/leasecast/CPrstObjectFinder.h"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/prst_generic/CPasswordHash.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/CPrstUserAccount.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"
#include "class_b/dhcp/leasecast/CGenericObjectFinder.h"
#include "class_b/dhcp/leasecast/tests/support/GenericRecordsTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using namespace qel::test;

namespace {

// Stores records in a Firebird test database and looks them up again with CPrstObjectFinder, by
// event class and object id. A lookup fills the caller's map with the record's fields and returns
// a query spec; one that fails must throw the expected texts. This fixture serves the tests on
// key/values and accounts, while the second one stores a record for each row of a table and puts
// them all through the same checks. The second fixture's store helpers rely on the session and
// context that its SetUp prepares.
class CPrstObjectFinderTest : public leasecast::test::GenericRecordsTest {};

TEST_F(CPrstObjectFinderTest, FindsEachClassByItsOidWithItsQueryAndWithoutTheOid) {
    const int32_t kv = storedKeyValue("class=c\nsubclass=s\nkey=k\nvalue=v\n");
    const int32_t account = storedAccount("name=cable-7\nclass=device4\n");
    CPrstObjectFinder finder(session());

    CStringMap keys(false);
    // A key from before the call: it must be gone afterwards, which shows that find replaces the
    // map's content instead of adding to it.
    keys.set("left", "over");
    auto spec = finder.find("keyvalue", kv, keys);
    EXPECT_EQ(keys.getOr("class", ""), "c");
    EXPECT_EQ(keys.getOr("value", ""), "v");
    EXPECT_FALSE(keys.exists("oid"));
    EXPECT_FALSE(keys.exists("left"));
    EXPECT_EQ(spec->kind(), 134);

    CStringMap accountKeys(false);
    auto accountSpec = finder.find("account", account, accountKeys);
    EXPECT_EQ(accountKeys.getOr("name", ""), "cable-7");
    EXPECT_FALSE(accountKeys.exists("oid"));
    ASSERT_NE(accountSpec.get(), nullptr);
}

TEST_F(CPrstObjectFinderTest, AMissingObjectFailsInThePointerAndLeavesTheMap) {
    const int32_t kv = storedKeyValue("class=c\nkey=k\nvalue=v\n");
    CPrstObjectFinder finder(session());
    CStringMap keys(false);
    keys.set("kept", "yes");
    // Three ids that name no key/value: one beyond the stored record's, a negative one and zero.
    // All must fail with the same texts.
    for (int32_t oid : {kv + 16, -1, 0}) {
        expectFailure([&] { finder.find("keyvalue", oid, keys); },
                      "Cannot dereference persistent object of type 'CPrstKeyValue'.",
                      "No such object.");
        // The old entry survives the failure, so a caller's map changes only when the object was
        // found.
        EXPECT_EQ(keys.getOr("kept", ""), "yes") << oid;
    }
    // A key/value id is no account.
    expectFailure([&] { finder.find("account", kv, keys); },
                  "Cannot dereference persistent object of type 'CPrstDeviceAccount'.",
                  "No such object.");
    // Device access entries have no record class here.
    expectFailure([&] { finder.find("access_control", kv, keys); },
                  "Failed to locate record type 'access_control' with oid " + std::to_string(kv) +
                      ".",
                  "Invalid event class.");
}

// Every replicated class on a DHCP session as the receiver opens it: each object is found by
// its id with its own query and its fields, and an id of another class is no such object.
class AllClassesFinderTest : public qel::test::DHCPFirebirdTest {
protected:
    // The host's statements the records' own commits run (unique names, key lookups), on
    // every table of the test's catalogue.
    AllClassesFinderTest() : DHCPFirebirdTest(statements()) {}
    // Static because the constructor calls it for the base class's argument, before any member of
    // this object exists.
    static std::string statements() {
        // The records are joined first, then their group lines are rewritten. "\ngroup=" has 7
        // characters, so the value starts at at + 7 and runs to the next newline: "\ngroup=abcd\n"
        // has its 4 characters replaced and becomes "\ngroup=all\n". With no newline after it, the
        // value runs to the end of the text. Each search starts at at + 1, so a line already
        // rewritten is not found again.
        std::string text;
        for (const char* name : {"query.name", "user_account.name", "keyvalue.class_subclass_key",
                                 "device_account.name_class", "domain.name", "domain.group.name",
                                 "accesscontrol.accessid", "dhcp.name"})
            text += qel::test::hostRecords("sql_statements.spec", std::string("name=") + name);
        // Each record's table group becomes the test catalogue's "all".
        for (size_t at = text.find("\ngroup="); at != std::string::npos;
             at = text.find("\ngroup=", at + 1))
            text.replace(at + 7, text.find('\n', at + 1) - (at + 7), "all");
        return text;
    }
    void SetUp() override {
        DHCPFirebirdTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this check the lines below would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The list comes from the finder itself, so a class added there is set up here too; it
        // still needs its own row in the cases below to be tested.
        const auto names = CPrstObjectFinder::classNames();
        setUpPersistence(std::deque<std::string>(names.begin(), names.end()));
        // The generic records make their new objects through the context's controller.
        _context->prstContext().setController(_initializer->controller());
        // A new domain joins the built-in group 0: the fixture stored all six built-ins.
        ASSERT_EQ(_initializer->storeBuiltIns(), 0);
        // The options a new DHCPv4 pool writes.
        _context->define("1", "ipaddress", "subnet-mask");
        _context->define("51", "time", "dhcp-lease-time");
    }
public:
    /// A new record of class T (stored through its list base B) with the text; its object id.
    template <class T, class B = T>
    int32_t stored(const std::string& text) {
        // The table name is not written out: it is taken from the id of the class's prototype
        // object, so the helper works for each T without a list of tables.
        const std::string table = session()
                                      ->abstractFactory()
                                      ->prototypeObject(T::prstClassName())
                                      ->id()
                                      .simpleID()
                                      .prototype();
        // The factory is typed by B, while the class name and the new T select the record itself.
        // A CPrstUserAccount is thus made through the factory of CPrstAccount, its list base.
        std::unique_ptr<B> made(CPrstUserClassFactory<B>(session()).createNew(
            T::prstClassName(), table, 0, new T(_context.get())));
        made->string(text);
        made->commit(kPrstArgument, kPrstDBMode);
        // Read after the commit that stores the record. The object itself ends with this function
        // and only the id leaves it, so the finder has to work from what was stored.
        return made->oid();
    }
    /// A new record of the DHCP class made by its family-free name, whose leaf the family's
    /// registry knows.
    template <class T>
    int32_t storedByName(const std::string& text) {
        std::unique_ptr<CPrstUserBase> made =
            session()->abstractFactory()->create(T::prstClassName(), &_context->prstContext());
        // The registry chooses the concrete class by name, so the cast checks that it really made
        // a T.
        T* record = dynamic_cast<T*>(made.get());
        EXPECT_NE(record, nullptr);
        // A function that returns a value cannot use the ASSERT macros, so the failure is noted
        // above and 0 is returned instead of using a null record.
        if (record == nullptr)
            return 0;
        record->string(text);
        record->commit(kPrstArgument, kPrstDBMode);
        return record->oid();
    }
    using Store = int32_t (AllClassesFinderTest::*)(const std::string&);
};

TEST_F(AllClassesFinderTest, FindsEveryReplicatedClassByItsId) {
    struct FinderCase {
        // The name find is called with, which differs from the C++ class name in the next field.
        const char* eventClass;
        // Needed only for the text of the expected failure.
        const char* className;
        // A pointer to member function, so that one loop can call helpers instantiated for
        // different record types.
        Store store;
        const char* text;
        // One field of the stored text, with its value, that must come back in the map.
        const char* key;
        const char* value;
        uint32_t kind;
    };
    // The first row, traced: its text is stored, find("account", oid) must give name = "cable-7"
    // and a spec of kind 129, and a far higher id must fail naming CPrstDeviceAccount. The rows
    // run in order: "domain" names the group Labs, which the row before it has stored by then. The
    // bindings and the pool go through storedByName, the others through stored.
    const FinderCase cases[] = {
        {"account", "CPrstDeviceAccount",
         &AllClassesFinderTest::stored<CPrstDeviceAccount, CPrstAccount>,
         "class=device4\nname=cable-7\n", "name", "cable-7", 129},
        {"user_account", "CPrstUserAccount",
         &AllClassesFinderTest::stored<CPrstUserAccount, CPrstAccount>, "description=d\nname=dee\n",
         "name", "dee", 130},
        {"domain_group", "CPrstDomainGroup", &AllClassesFinderTest::stored<CPrstDomainGroup>,
         "description=d\nname=Labs\n", "name", "Labs", 130},
        {"domain", "CPrstDomain", &AllClassesFinderTest::stored<CPrstDomain>,
         "description=d\ngroups=Labs\nname=Lab\n", "name", "Lab", 130},
        {"keyvalue", "CPrstKeyValue", &AllClassesFinderTest::stored<CPrstKeyValue>,
         "class=c\nkey=k\nvalue=v\n", "value", "v", 134},
        {"policy", "CPolicyRecord", &AllClassesFinderTest::stored<CPolicyRecord>,
         "description=d\nname=gold\n", "name", "gold", 130},
        {"rule", "CPrstRule", &AllClassesFinderTest::stored<CPrstRule>, "condition=[mac]\npri=3\n",
         "pri", "3", 136},
        {"vendor_class", "CPrstVendorAttributes",
         &AllClassesFinderTest::stored<CPrstVendorAttributes>, "vendor_id=4491/1\n", "vendor_id",
         "4491/1", 133},
        {"address_binding", "CPrstAddressBinding",
         &AllClassesFinderTest::storedByName<CPrstAddressBinding>,
         "client_id=01\nipaddr=10.0.0.9\nlease_duration=60\nrelay=10.0.0.2\n", "ipaddr", "10.0.0.9",
         131},
        {"network_binding", "CPrstNetworkBinding",
         &AllClassesFinderTest::storedByName<CPrstNetworkBinding>,
         "ipaddr=10.0.1.0\nlease_duration=60\nrelay=10.0.0.2\n", "ipaddr", "10.0.1.0", 131},
        // A pool keeps its relays as address records.
        {"address_pool", "CPrstAddressPool", &AllClassesFinderTest::storedByName<CPrstAddressPool>,
         "name=office\nprefix_len=24\nrangestart=10.1.2.10\nrangestop=10.1.2.200\n"
         "relay=10.1.2.1\nvalid_lt=3600\n",
         "rangestop", "10.1.2.200", 130},
        {"snmp_query", "CPrstSNMPQuery", &AllClassesFinderTest::stored<CPrstSNMPQuery>, "name=q1\n",
         "name", "q1", 130},
        {"snmp_query_group", "CPrstSNMPQueryGroup",
         &AllClassesFinderTest::stored<CPrstSNMPQueryGroup>, "name=g1\n", "name", "g1", 130},
    };
    CPrstObjectFinder finder(session());
    // The highest id seen so far over all the rows, not just the current one.
    int32_t other = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eventClass);
        int32_t oid = 0;
        CStringMap keys(false);
        keys.set("left", "over");
        CGeneralPtr<CQuerySpec> spec;
        // A row that throws is reported with its text and place, and the loop goes on, so one
        // broken class does not hide the results of the others. The id and the spec are declared
        // outside because the checks after the block use them.
        try {
            oid = (this->*c.store)(c.text);
            spec = finder.find(c.eventClass, oid, keys);
        } catch (CException& e) {
            ADD_FAILURE() << e.text() << " at " << e.location();
            continue;
        }
        // The default tells a missing key from an empty value in the failure message.
        EXPECT_EQ(keys.getOr(c.key, "<none>"), c.value);
        EXPECT_FALSE(keys.exists("oid"));
        EXPECT_FALSE(keys.exists("left"));
        // Fatal, as the next line dereferences the spec; it ends the whole test, not just this
        // row.
        ASSERT_NE(spec.get(), nullptr);
        EXPECT_EQ(spec->kind(), c.kind);
        // Each class keeps its own ids: one past the highest is no object of this one.
        other = std::max(other, oid);
        // If the rows so far got ids 16 and 48, other is 48 and 1048 is asked for, well above each
        // id this loop has stored.
        expectFailure([&] { finder.find(c.eventClass, other + 1000, keys); },
                      std::string("Cannot dereference persistent object of type '") + c.className +
                          "'.",
                      "No such object.");
    }
    // A user account's replication text carries its stored password form.
    CStringMap keys(false);
    // The record is stored while the arguments are evaluated, so it exists before find runs.
    finder.find("user_account",
                stored<CPrstUserAccount, CPrstAccount>("name=eve\npass=set at origin\n"), keys);
    // The stored form is checked by verifying the original password against it, not by comparing
    // it with a fixed text.
    EXPECT_TRUE(CPasswordHash::verify("set at origin", keys.getOr("pass_hash", "")));
    // The plain password does not come back: its field holds ten asterisks, so only pass_hash can
    // carry the password to a peer.
    EXPECT_EQ(keys.getOr("pass", ""), "**********");
}

} // namespace
