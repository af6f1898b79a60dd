// class_a/prst_generic/tests/CPrstUserAccountTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstUserAccount.h"

#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/prst_generic/tests/RoleTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <crypt.h>
#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Account = std::unique_ptr<CPrstUserAccount>;

class CPrstUserAccountTest : public RoleFirebirdTest {
protected:
    void SetUp() override {
        _master.messageStore()->setLocales("de_DE, fr_FR");
        RoleFirebirdTest::SetUp();
    }
    static const std::string& table() { return CPrstUserAccount::userAccountsTable(); }
    Account fresh() { return newAccount(); }
    Account load(int32_t key) {
        const CPrstID id(CPrstUserAccount::prstClassName(), 0, CPrstSimpleID(table(), key));
        CPrstAccount* made = CPrstUserClassFactory<CPrstAccount>(session()).create(
            CPrstUserAccount::prstClassName(), id, new CPrstUserAccount(&_context, id, true));
        return Account(dynamic_cast<CPrstUserAccount*>(made));
    }
    Account stored(const std::string& text) { return storedAccount(text); }
    Account byName(const std::string& name) { return accountNamed(name); }
};

// What libxcrypt itself makes of the password with the stored hash as setting.
std::string libraryHash(const std::string& password, const std::string& setting) {
    void* data = nullptr;
    int size = 0;
    const char* made = crypt_ra(password.c_str(), setting.c_str(), &data, &size);
    const std::string result = made == nullptr ? "" : made;
    free(data);
    return result;
}

struct TextCase {
    const char* name;
    const char* text;
    const char* made; // without "mod_time" and "oid"
};
const TextCase kTexts[] = {
    {"the name alone", "name=ann\n",
     "acl=\ndescription=\ndomains=Administrators\nenabled=true\nlocale=\nmin_create_rights=\n"
     "name=ann\n"
     "pass=**********\n"},
    {"every key",
     "name=bob\npass=s3cret\nlocale=de_DE\ndescription=night shift\n"
     "enabled=false\nmin_create_rights=\n",
     "acl=\ndescription=night shift\ndomains=Administrators\nenabled=false\nlocale=de_DE\n"
     "min_create_rights=\nname=bob\n"
     "pass=**********\n"},
    {"the mask as password", "name=cy\npass=**********\nlocale=\n",
     "acl=\ndescription=\ndomains=Administrators\nenabled=true\nlocale=\nmin_create_rights=\n"
     "name=cy\npass=**********\n"},
    {"quotes and SQL", "name=o'neil\ndescription='; DROP TABLE qel_user_accounts; --\n",
     "acl=\ndescription='; DROP TABLE qel_user_accounts; --\ndomains=Administrators\n"
     "enabled=true\nlocale=\n"
     "min_create_rights=\nname=o'neil\npass=**********\n"},
};

TEST_F(CPrstUserAccountTest, WritesBackTheTextItWasSetFromWithThePasswordMasked) {
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        Account a = fresh();
        a->string(c.text);
        EXPECT_EQ(withoutOidAndTime(a->string()), c.made);
        Account again = fresh();
        again->string(withoutOidAndTime(a->string()));
        EXPECT_EQ(withoutOidAndTime(again->string()), c.made);
    }
}

struct BadCase {
    const char* text;
    const char* message;
    const char* reason;
};
const BadCase kBadTexts[] = {
    {"pass=x\n", "Failed to set an account record from text.", "Missing key 'name'."},
    {"Name=x\n", "Failed to set an account record from text.", "Missing key 'name'."},
    {"name=x\nlocale=en_GB\n", "Failed to set user account locale 'en_GB'.",
     "The available locales are: de_DE,fr_FR."},
    {"name=x\nlocale=DE_de\n", "Failed to set user account locale 'DE_de'.",
     "The available locales are: de_DE,fr_FR."},
    {"name=a,b\n", "Cannot set the name of an account record.",
     "A name holds no ',', '=' or control character."},
    {"name=x\nmin_create_rights=Nowhere\n", "Cannot translate domain 'Nowhere' to an OID.",
     "Domain doesn't exist."},
    {"name=x\nmin_create_rights=Observers\n",
     "Domain 'Observers' cannot be part of attribute 'min_create_rights'.",
     "Domain must be a subset of the existing roles: ''."},
    {"name=x\nmin_create_rights=77\n",
     "Domain '77' cannot be part of attribute "
     "'min_create_rights'.",
     "Domain must be a subset of the existing roles: ''."},
};

TEST_F(CPrstUserAccountTest, RefusesBadTextsWithTheirReason) {
    for (const BadCase& c : kBadTexts) {
        SCOPED_TRACE(c.text);
        Account a = fresh();
        const CException e = expectFailure([&] { a->string(c.text); }, c.message, c.reason);
        EXPECT_EQ(e.module(), "prst_generic");
    }
    // What came before the failing key stays applied.
    Account a = fresh();
    expectFailure([&] { a->string("pass=kept\nlocale=fr_FR\n"); },
                  "Failed to set an account record from text.", "Missing key 'name'.");
    EXPECT_TRUE(a->checkPassword("kept"));
    EXPECT_EQ(a->locale(), "fr_FR");
}

TEST_F(CPrstUserAccountTest, StoresOnlyASaltedHashThatTheLibraryVerifies) {
    const int32_t key = stored("name=dee\npass=correct horse\n")->id().simpleID().pk();
    Account loaded = load(key);
    const std::string hash = loaded->password();
    EXPECT_EQ(hash.rfind("$y$", 0), 0u);
    EXPECT_EQ(libraryHash("correct horse", hash), hash);
    EXPECT_NE(libraryHash("correct horsE", hash), hash);
    EXPECT_TRUE(loaded->checkPassword("correct horse"));
    EXPECT_FALSE(loaded->checkPassword("correct"));
    // The text form and its reload keep the stored hash.
    EXPECT_EQ(loaded->string().find("correct horse"), std::string::npos);
    EXPECT_EQ(loaded->string().find(hash), std::string::npos);
    EXPECT_EQ(loaded->describeAll().find(hash), std::string::npos);
    EXPECT_EQ(loaded->describeAll().find("correct horse"), std::string::npos);
    loaded->string(loaded->string());
    EXPECT_EQ(loaded->password(), hash);
    // An empty password allows no login, whatever is tried.
    loaded->string("name=dee\npass=\n");
    loaded->commit(kPrstArgument, kPrstDBMode);
    loaded = load(key);
    EXPECT_EQ(loaded->password(), "");
    for (const char* attempt : {"", "correct horse", "**********"})
        EXPECT_FALSE(loaded->checkPassword(attempt)) << attempt;
    loaded->setPassword("again");
    loaded->commit(kPrstArgument, kPrstDBMode);
    loaded.reset();
    const auto rows = tableRows("SELECT NAME, PASS FROM qel_user_accounts");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("dee|$y$", 0), 0u) << rows[0];
    EXPECT_EQ(rows[0].find("again"), std::string::npos);
    EXPECT_EQ(libraryHash("again", rows[0].substr(4)), rows[0].substr(4));
}

// Only the replication text carries the stored form, and only its reverse takes it: the text
// form keeps masking it, and an ordinary text with the key cannot set a form.
TEST_F(CPrstUserAccountTest, TheReplicationTextCarriesTheStoredFormAndOnlyItSetsOne) {
    const int32_t key = stored("name=dee\npass=correct horse\n")->id().simpleID().pk();
    Account origin = load(key);
    const std::string hash = origin->password();
    const std::string sent = origin->replicationString();
    EXPECT_NE(sent.find("\npass_hash=" + hash + "\n"), std::string::npos) << sent;
    EXPECT_NE(sent.find("pass=**********\n"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("correct horse"), std::string::npos);
    EXPECT_EQ(origin->string().find(hash), std::string::npos);
    EXPECT_EQ(origin->describeAll().find(hash), std::string::npos);
    origin.reset();

    Account peer = fresh();
    peer->replicationString(sent);
    EXPECT_EQ(peer->password(), hash);
    EXPECT_TRUE(peer->checkPassword("correct horse"));
    EXPECT_EQ(peer->string().find(hash), std::string::npos);
    // Without the key the stored form stays; the empty form allows no login.
    peer->replicationString("name=dee\ndescription=x\n");
    EXPECT_EQ(peer->password(), hash);
    peer->replicationString("name=dee\npass_hash=\n");
    EXPECT_FALSE(peer->checkPassword("correct horse"));
    // The ordinary text form does not read the key.
    Account other = fresh();
    other->string("name=eve\npass_hash=" + hash + "\n");
    EXPECT_EQ(other->password(), "");
    // What is no stored form of this system's hash is refused, the account unchanged.
    for (const std::string& form : {std::string("correct horse"), std::string("$1$abc$def"),
                                    "$y$" + std::string("j9T$abc\rdef")}) {
        SCOPED_TRACE(form);
        expectFailure([&] { other->replicationString("name=eve\npass_hash=" + form + "\n"); },
                      "Failed to set the password of user account 'eve'.",
                      "The replicated form is not a stored password form.");
        EXPECT_EQ(other->password(), "");
    }
}

TEST_F(CPrstUserAccountTest, TheAdministratorHasNoUsablePassword) {
    Account a = fresh();
    a->makeAdministrator();
    EXPECT_EQ(a->name(), "Admin");
    EXPECT_EQ(a->description(), "Administrator");
    EXPECT_EQ(a->password(), "");
    for (const char* attempt : {"", "Admin", "admin", "**********"})
        EXPECT_FALSE(a->checkPassword(attempt)) << attempt;
}

TEST_F(CPrstUserAccountTest, NamesAreUniqueAndFoundByNameAndAccessId) {
    const int32_t oid = stored("name=eve\nlocale=de_DE\n")->oid();
    Account again = fresh();
    again->string("name=eve\n");
    expectFailure([&] { again->commit(kPrstArgument, kPrstDBMode); },
                  "Cannot commit record " + std::to_string(again->oid()) +
                      " of class CPrstUserAccount.",
                  "A user account named 'eve' exists already.");
    Account found = byName("eve");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->oid(), oid);
    EXPECT_EQ(found->locale(), "de_DE");
    EXPECT_EQ(byName("eve' OR 1=1 --"), nullptr);
    {
        CPrstUserAccount probe(&_context, true);
        CPrstBatch<CPrstAccount> byId(probe.selectByAccessID(CAccessID(oid)));
        ASSERT_EQ(byId.size(), 1u);
        EXPECT_EQ(byId.front()->name(), "eve");
    }
    // Changing the stored account is no duplicate of itself.
    found->setDescription("changed");
    found->commit(kPrstArgument, kPrstDBMode);
    const CGeneralPtr<CQuerySpec> spec = found->querySpec();
    EXPECT_EQ(spec->kind(), 130);
    EXPECT_EQ(spec->names().arg(0), "NAME");
    EXPECT_EQ(spec->values().arg(0), "eve");
    found.reset();
    again.reset();
    closeSetUps();
    const std::string out = isql("INSERT INTO qel_user_accounts (PK, NAME) VALUES (999, 'eve');");
    EXPECT_NE(out.find("QEL_USER_ACCOUNTS_NAME"), std::string::npos) << out;
}

TEST_F(CPrstUserAccountTest, TranslatesOnlyItsOwnColumnsAndNeverThePassword) {
    Account a = fresh();
    EXPECT_EQ(a->sqlColumn("name"), "T.NAME");
    EXPECT_EQ(a->sqlColumn("min_create_rights"), "T.MIN_CREATE_RIGHTS");
    for (const char* bad : {"pass", "PASS", "name; DROP TABLE x", ""})
        expectFailure([&] { a->sqlColumn(bad); },
                      "Cannot translate attribute '" + std::string(bad) +
                          "' of a user account record.",
                      "No such attribute.");
}

TEST_F(CPrstUserAccountTest, ReadsCreationRightsAsNumbers) {
    Account a = fresh();
    a->setMinCreateRights({CDomainID(0), CDomainID(-1), CDomainID(2147483647)});
    std::vector<int32_t> got;
    for (const CDomainID& id : a->minCreateRights())
        got.push_back(id.id());
    EXPECT_EQ(got, (std::vector<int32_t>{0, -1, 2147483647}));
    EXPECT_NE(a->string().find("min_create_rights=Administrators,-1,2147483647\n"),
              std::string::npos);
    a->setMinCreateRights({});
    EXPECT_TRUE(a->minCreateRights().empty());
}

} // namespace

namespace {

struct TokenCase {
    const char* name;
    const char* domains; // the account's memberships before
    int32_t tokenRights; // what the token grants in "lab" on the accounts' table
    bool administrator;  // the token also holds Administrators
    const char* after;   // the memberships afterwards (Administrators always stays)
    int32_t rights;      // the account's rights afterwards
};
const TokenCase kTokens[] = {
    {"observers leave, rights from the token", "Observers", CAccessRights::Read, false,
     "Administrators,lab", CAccessRights::Read},
    {"read and write", "Observers", CAccessRights::Read | CAccessRights::Write, false,
     "Administrators,lab", CAccessRights::Read | CAccessRights::Write},
    {"without observers the rights stay", "", CAccessRights::Read, false, "Administrators,lab",
     CAccessRights::All},
    {"an administrator's token gives every right", "Observers", CAccessRights::Read, true,
     "Administrators,lab", CAccessRights::All},
    {"a member already stays once", "lab,Observers", CAccessRights::Read, false,
     "Administrators,lab", CAccessRights::Read},
};

TEST_F(CPrstUserAccountTest, ApplyingATokenJoinsItsDomainsAndLeavesTheReadOnlyRole) {
    storedDomain("name=lab\n");
    int n = 0;
    for (const TokenCase& c : kTokens) {
        SCOPED_TRACE(c.name);
        const std::string name = "tok" + std::to_string(n++);
        open();
        {
            Account a = stored("name=" + name + "\ndomains=" + c.domains + "\n");
            CUserAccessToken token(CDomainID(domainNamed("lab")->oid()), table(),
                                   CAccessRights(c.tokenRights));
            if (c.administrator)
                token.addTableRights(CDomainID::administrators(), "*", CAccessRights::All);
            a->setToken(token);
            a->applyToken(table(), token);
            EXPECT_EQ(a->rights().value(), c.rights);
            a->setRights(CAccessRights(CAccessRights::All));
            a->commit(kPrstArgument, kPrstDBMode);
        }
        open();
        EXPECT_EQ(CStringMap(byName(name)->string()).get("domains"), c.after);
    }
}

} // namespace
