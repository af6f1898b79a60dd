// class_a/prst_generic/tests/CPrstDeviceAccountTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"

#include "class_a/oodb_persistence/COIDTranslator.h"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/prst_generic/tests/support/GenericSessionTest.h"
#include "class_a/security/CSecurityException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Translator = COIDTranslator<CPrstAccount, CPrstDeviceAccount>;

// The fixture brings its own statements and reaches accounts in three ways: fresh() makes an
// unsaved one, stored() commits one from text and returns its key, and load() reads one back by
// that key. Tests that use stored() and then load() therefore compare against the database and not
// against the object that was written.
class CPrstDeviceAccountTest : public GenericSessionTest {
protected:
    // The statements are written in the constructor, which GoogleTest runs before SetUp(), so the
    // file is in place when the session opens. They find a row by oid, by name and class, and by
    // access id; the cursor numbers differ from one another.
    CPrstDeviceAccountTest() {
        _dir.write("sql_statements.spec",
                   "spec_name=s\n\n"
                   "name=generic.oid\ngroup=all\narg_names=OID\narg_types=[__DB_TYPE_LONG__]\n"
                   "statement=SELECT * FROM <<TABLE>> WHERE OID = ?\ncursor_num=1\n\n"
                   "name=device_account.name_class\ngroup=all\narg_names=NAME,ACLASS\n"
                   "arg_types=[__DB_TYPE_STRING__],[__DB_TYPE_STRING__]\n"
                   "statement=SELECT * FROM <<TABLE>> WHERE NAME = ? AND ACLASS = ? ORDER BY PK\n"
                   "cursor_num=2\n\n"
                   "name=accesscontrol.accessid\ngroup=all\narg_names=ACCESS_ID\n"
                   "arg_types=[__DB_TYPE_LONG__]\n"
                   "statement=SELECT * FROM <<TABLE>> WHERE ACCESS_ID = ? ORDER BY PK\n"
                   "cursor_num=3\n\n");
    }
    void SetUp() override {
        GenericSessionTest::SetUp();
        // The base may have skipped or failed the test; returning there does not stop this
        // function.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The domain and access-control classes are registered too, because account texts can
        // carry the "domains" and "acl" keys.
        openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDeviceAccount",
                     "CPrstDeviceAccessControl"});
    }
    std::unique_ptr<CPrstDeviceAccount> fresh() {
        // createNew() gives back the base type. The account has no row until it is committed.
        CPrstAccount* made = CPrstUserClassFactory<CPrstAccount>(session()).createNew(
            "CPrstDeviceAccount", "qel_accounts", 0, new CPrstDeviceAccount(&_context));
        return std::unique_ptr<CPrstDeviceAccount>(dynamic_cast<CPrstDeviceAccount*>(made));
    }
    std::unique_ptr<CPrstDeviceAccount> load(int32_t key) {
        // The id names the class, the table and the primary key. It is handed both to the factory
        // and to the new object, so the two agree on which row is meant.
        const CPrstID id("CPrstDeviceAccount", 0, CPrstSimpleID("qel_accounts", key));
        CPrstAccount* made = CPrstUserClassFactory<CPrstAccount>(session()).create(
            "CPrstDeviceAccount", id, new CPrstDeviceAccount(&_context, id, true));
        return std::unique_ptr<CPrstDeviceAccount>(dynamic_cast<CPrstDeviceAccount*>(made));
    }
    /// A committed account from its text; its key.
    int32_t stored(const std::string& text) {
        // The account is destroyed on return, so the caller is left with the key alone and has to
        // load the record again.
        auto account = fresh();
        account->string(text);
        account->commit(kPrstArgument, kPrstDBMode);
        // The key is read after the commit, which is what gives a new account its row.
        return account->id().simpleID().pk();
    }
};

// The values differ from the defaults so that a field lost on the way is noticed: enabled is false
// where a missing key means true, and the time is 1 minute 40 seconds after the epoch, which is
// CTimeT(100).
const char* const kText = "name=cable-7\nclass=device4\ndescription=front room\n"
                          "subscriber_id=S-1\nsubscription_id=P-2\n"
                          "reconfig_time=Thu Jan 01 00:01:40 1970\nenabled=false";

TEST_F(CPrstDeviceAccountTest, TextFormRoundTripsThroughTheDatabase) {
    const int32_t key = stored(kText);
    auto loaded = load(key);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name(), "cable-7");
    EXPECT_EQ(loaded->accountClass(), "device4");
    EXPECT_FALSE(loaded->enabled());
    EXPECT_EQ(loaded->reconfigTime(), CTimeT(100));
    // The oid is derived from the primary key: key 1 gives (1 + 100) * 16 = 1616. The translator
    // test relies on the same rule.
    EXPECT_EQ(loaded->oid(), (key + 100) * 16);
    const CStringMap text(loaded->string());
    EXPECT_EQ(text.get("name"), "cable-7");
    EXPECT_EQ(text.get("oid"), std::to_string((key + 100) * 16));
    EXPECT_EQ(text.get("enabled"), "false");
    EXPECT_EQ(text.get("description"), "front room");
    EXPECT_EQ(text.get("class"), "device4");
    EXPECT_EQ(text.get("subscriber_id"), "S-1");
    EXPECT_EQ(text.get("subscription_id"), "P-2");
    EXPECT_EQ(text.get("reconfig_time"), "Thu Jan 01 00:01:40 1970");
    // reprov_time was not in the text, so it reads as the epoch.
    EXPECT_EQ(text.get("reprov_time"), "Thu Jan 01 00:00:00 1970");
    EXPECT_TRUE(text.exists("mod_time"));
    EXPECT_EQ(text.get("acl"), "") << "no domain granted";
    // Read back into another account, the text gives the same text.
    auto copy = fresh();
    // The loaded text also contains oid and mod_time. The copy can match it only if these are read
    // back as well and not made anew. The copy is never committed, so two objects with the same
    // oid do not meet in the table.
    std::string without = loaded->string();
    copy->string(without);
    EXPECT_EQ(copy->string(), without);
    // The row itself is checked too: enabled=false is stored as 0.
    EXPECT_EQ(tableRows("SELECT NAME, ACLASS, ENABLED, SUBSCRIBER_ID FROM qel_accounts WHERE PK = " +
                        std::to_string(key)),
              std::vector<std::string>{"cable-7|device4|0|S-1"});
}

// One account takes all the refused texts in turn. The checks follow the order in which a text is
// read, so each text is complete up to the key that must fail.
TEST_F(CPrstDeviceAccountTest, RefusesTextsWithoutTheRequiredKeysOrWithUnsafeValues) {
    auto account = fresh();
    // expectFailure() returns the exception it caught, which lets the test look at the method name
    // as well.
    const CException noName = expectFailure(
        [&] { account->string("class=device\noid=1616"); },
        "Failed to set an account record from text.", "Missing key 'name'.");
    EXPECT_EQ(noName.method(), "CPrstAccount::_set");
    EXPECT_EQ(account->oid(), 1616) << "oid is applied before the name is looked for";
    // With a name present, the next thing missed is the class.
    expectFailure([&] { account->string("name=x"); },
                  "Failed to set an account record from text.", "Missing 'class' key.");
    // The name with a NUL is built with its length, 5. Without it the string would end at the NUL
    // and become the valid name "nul". The last name covers 0x7f, a control character that lies
    // above the printable ones and not below the blank.
    for (const std::string& name : {std::string("a,b"), std::string("a=b"),
                                    std::string("tab\there"), std::string("nul\0x", 5),
                                    std::string("del\x7f")})
        expectFailure([&] { account->setName(name); },
                      "Cannot set the name of an account record.",
                      "A name holds no ',', '=' or control character.");
    // A name that arrives by text passes through the same check as setName().
    expectFailure([&] { account->string("name=a,b\nclass=device"); },
                  "Cannot set the name of an account record.",
                  "A name holds no ',', '=' or control character.");
    // Access lists name stored domains.
    for (const char* key : {"acl", "acl+"})
        expectFailure(
            [&] { account->string(std::string("name=n\nclass=device\n") + key + "=lab"); },
            "Cannot set account record from text.", "Value 'lab' is not a valid domain name.");
    // Domain lists name stored domains.
    for (const char* key : {"domains", "domains+", "domains-"})
        expectFailure(
            [&] { account->string(std::string("name=n\nclass=device\n") + key + "=lab"); },
            "Cannot serialize secured object from text.", "Domain 'lab' does not exist.");
    account->setName("n");
    // The setter accepts the line break; it is the text form that cannot carry it. With one key
    // per line, "lines" would be read as a line of its own, so writing is refused.
    account->setDescription("two\nlines");
    expectFailure([&] { (void)account->string(); }, "Cannot write an account record as text.",
                  "The value of 'description' holds a line break.");
}

// A text describes the whole account. Keys it leaves out are set back to their defaults and do not
// keep the earlier value: after the second text enabled goes from false to true and the
// description from "d" to empty.
TEST_F(CPrstDeviceAccountTest, ATextWithoutEnabledOrDescriptionSetsTheirDefaults) {
    auto account = fresh();
    account->string("name=a\nclass=device\nenabled=false\ndescription=d");
    account->string("name=a\nclass=device");
    EXPECT_TRUE(account->enabled());
    EXPECT_EQ(account->description(), "");
    // "yes" is no error. It counts as false, which differs from leaving the key out, where the
    // account ends up enabled.
    account->string("name=a\nclass=device\nenabled=yes");
    EXPECT_FALSE(account->enabled()) << "only the texts getBool takes as true enable";
    // No text here names any domains, so these are the memberships an account gets by itself.
    EXPECT_EQ(account->securedObject().securedMemberships().domainIds(),
              (std::set<int32_t>{0, 1}))
        << "Administrators, and the built-in read-only role";
}

TEST_F(CPrstDeviceAccountTest, NamesItselfByNameAndClass) {
    auto account = fresh();
    account->string("name=cable-7\nclass=device6");
    const CGeneralPtr<CQuerySpec> spec = account->querySpec();
    EXPECT_EQ(spec.get()->kind(), 129);
    // The key "class" is mapped to the column ACLASS, while "name" is passed on as it stands
    // behind the table alias.
    EXPECT_EQ(account->sqlColumn("class"), "T.ACLASS");
    EXPECT_EQ(account->sqlColumn("name"), "T.name");
    // Families 4 and 6 have account classes of their own; the other values tried here, 0 and 1,
    // fall back to plain "device".
    EXPECT_EQ(CPrstDeviceAccount::familyClass(CProtocolFamily(4)), "device4");
    EXPECT_EQ(CPrstDeviceAccount::familyClass(CProtocolFamily(6)), "device6");
    EXPECT_EQ(CPrstDeviceAccount::familyClass(CProtocolFamily(0)), "device");
    EXPECT_EQ(CPrstDeviceAccount::familyClass(CProtocolFamily(1)), "device");
}

TEST_F(CPrstDeviceAccountTest, ACommitWithoutTheWriteRightIsRefused) {
    const int32_t key = stored("name=locked\nclass=device");
    auto account = load(key);
    // Read remains, so this shows that being allowed to read does not allow a commit. The rights
    // are changed on the loaded object; the stored row stays as it was.
    account->setRights(CAccessRights(CAccessRights::Read));
    // Changing the field is accepted without the right. The refusal comes at the commit, before
    // the change reaches the table.
    account->setDescription("changed");
    expectFailure<CSecurityException>(
        [&] { account->commit(kPrstArgument, kPrstDBMode); },
        "Cannot commit record " + std::to_string(account->oid()) +
            " of class CPrstDeviceAccount.",
        "Access denied.");
}

// The translator is tried in both directions, first with an account that exists and then with
// names and ids that match none.
TEST_F(CPrstDeviceAccountTest, ObjectIdsTranslateToNamesAndBack) {
    const int32_t key = stored("name=cable-7\nclass=device4");
    // Same rule as above: for key 2 the oid would be (2 + 100) * 16 = 1632.
    const int32_t oid = (key + 100) * 16;
    Translator translator(&_context);
    // The class is part of the lookup, which is why the same name fails further down when asked
    // for as device6.
    EXPECT_EQ(translator.toOID("cable-7", "device4"), oid);
    EXPECT_EQ(translator.toName(oid), "cable-7");
    // Names no account has: numbers stand for themselves, the rest fail.
    EXPECT_EQ(translator.toOID("17", "device4"), 17);
    EXPECT_EQ(translator.toOID("-1", "device4"), -1);
    expectFailure([&] { translator.toOID("cable-7", "device6"); },
                  "Cannot find OID of record cable-7 of type account.", "No such record.");
    expectFailure([&] { translator.toOID("nobody", "device4"); },
                  "Cannot find OID of record nobody of type account.", "No such record.");
    // An id without a record is not an error here: it comes back as its own digits, and -1, which
    // stands for no object, as empty text.
    EXPECT_EQ(translator.toName(17), "17");
    EXPECT_EQ(translator.toName(-1), "");
    // With the second argument true the same unknown id is refused, for callers that need a real
    // name.
    expectFailure([&] { translator._toName(17, true); }, "Cannot convert oid 17 to a name.",
                  "No such record of type 'account'.");
    // In the id mode the texts are the ids themselves.
    _context.setFlag(true);
    // With the flag set, the oid of an existing account is no longer turned into "cable-7", and
    // the text of the id is read back as that id.
    EXPECT_EQ(translator.toName(oid), std::to_string(oid));
    EXPECT_EQ(translator.toOID(std::to_string(oid), "device4"), oid);
}

} // namespace

namespace {

// Accounts are found by name and class: a second account of both is refused with its reason,
// by the class and, behind its back, by the database; the same name in another class is not.
TEST_F(CPrstDeviceAccountTest, NamesAreUniquePerAccountClass) {
    // Both commits must succeed: the accounts share the name but not the class.
    const int32_t first = stored("name=dup\nclass=device");
    stored("name=dup\nclass=device4");
    auto twin = fresh();
    twin->string("name=dup\nclass=device");
    // The message says record -1 because the twin was refused before it had an oid.
    expectFailure([&] { twin->commit(kPrstArgument, kPrstDBMode); },
                  "Cannot commit record -1 of class CPrstDeviceAccount.",
                  "A device account named 'dup' of class 'device' exists already.");
    twin.reset();
    // Committing a record again under its own name and class must pass, so the search for
    // duplicates may not count the record itself.
    auto renamed = load(first);
    renamed->string("name=dup\nclass=device\ndescription=same record");
    renamed->commit(kPrstArgument, kPrstDBMode);
    // The account is released before the set-ups it was made from are closed.
    renamed.reset();
    closeSetUps();
    // A direct insert goes round the check in the class, so the database has to refuse it. Its
    // message names the rule it enforces, and the test looks for that name in the output.
    const std::string out = isql("INSERT INTO qel_accounts (PK, NAME, ACLASS) VALUES "
                                 "(NEXT VALUE FOR qel_accounts, 'dup', 'device');\n");
    EXPECT_NE(out.find("QEL_ACCOUNTS_NAME_CLASS"), std::string::npos) << out;
    // Two rows remain, one of class device and one of device4; neither the twin nor the direct
    // insert got in.
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_accounts WHERE NAME = 'dup'"),
              (std::vector<std::string>{"2"}));
}

} // namespace
