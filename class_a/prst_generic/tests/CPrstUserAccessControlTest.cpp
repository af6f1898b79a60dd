// class_a/prst_generic/tests/CPrstUserAccessControlTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstUserAccessControl.h"

#include "class_a/prst_generic/tests/RoleTestSupport.h"
#include "class_a/security/CSecurityException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Entry = std::unique_ptr<CPrstUserAccessControl::Base>;

class CPrstUserAccessControlTest : public RoleFirebirdTest {
protected:
    void SetUp() override {
        RoleFirebirdTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        _reader = storedRole("name=reader\ncapabilities=sql_query:read\n")->oid();
        _writer = storedRole("name=writer\ncapabilities=sql_query:read,write\n")->oid();
    }
    Entry newEntry() {
        return Entry(CPrstUserClassFactory<CPrstUserAccessControl::Base>(session()).createNew(
            CPrstUserAccessControl::prstClassName(),
            CPrstUserAccessControl::userAccessControlTable(), 0,
            new CPrstUserAccessControl(&_context)));
    }
    int32_t entries(const std::string& where = "") {
        return count("SELECT COUNT(*) FROM qel_user_access_control" +
                     (where.empty() ? "" : " WHERE " + where));
    }
    std::string aclOf(const std::string& name) {
        open();
        Account a = accountNamed(name);
        return a == nullptr ? "<none>" : a->acl();
    }

    int32_t _reader = -1;
    int32_t _writer = -1;
};

TEST_F(CPrstUserAccessControlTest, AccountTextsStageTheirAccessListUntilTheCommit) {
    Account a = newAccount();
    a->string("name=ann\nacl=reader, writer\n");
    EXPECT_EQ(a->acl(), "reader,writer");
    EXPECT_NE(a->string().find("\nacl=reader,writer\n") == std::string::npos
                  ? a->string().find("acl=reader,writer\n")
                  : 0,
              std::string::npos);
    a->commit(kPrstArgument, kPrstDBMode);
    const int32_t access = a->accessID().id();
    a.reset();
    EXPECT_EQ(entries("ACCESS_ID = " + std::to_string(access)), 2);
    EXPECT_EQ(aclOf("ann"), "reader,writer");
    EXPECT_EQ(tableRows("SELECT DOMAIN_ID FROM qel_user_access_control ORDER BY PK"),
              (std::vector<std::string>{std::to_string(_reader), std::to_string(_writer)}));
}

struct AclCase {
    const char* name;
    const char* text;
    const char* acl; // what the stored list reads afterwards
};
const AclCase kAclChanges[] = {
    {"replaced", "acl=writer\n", "writer"},
    {"emptied", "acl=\n", ""},
    {"added in byte order", "acl+=reader\n", "reader,writer"},
    {"added twice stays once", "acl+=writer,writer\n", "writer"},
    {"removed", "acl-=writer\n", ""},
    {"a number is a role id", "acl=", nullptr},
    {"the same role twice", "acl=writer,writer\n", "writer,writer"},
};

TEST_F(CPrstUserAccessControlTest, ChangesTheListByTextKeys) {
    for (const AclCase& c : kAclChanges) {
        SCOPED_TRACE(c.name);
        open();
        Account a = storedAccount("name=bob\nacl=writer\n");
        std::string text = c.text;
        std::string expected = c.acl != nullptr ? c.acl : "reader";
        if (c.acl == nullptr)
            text += std::to_string(_reader) + "\n";
        a->string("name=bob\n" + text);
        a->commit(kPrstArgument, kPrstDBMode);
        a.reset();
        EXPECT_EQ(aclOf("bob"), expected);
        // Back to a fresh account for the next case.
        open();
        Account gone = accountNamed("bob");
        gone->remove();
        gone->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(entries(), 0);
}

struct BadAcl {
    const char* value;
    const char* reason;
};
const BadAcl kBadAcls[] = {
    {"reader,nobody", "Value 'nobody' is not a valid domain name."},
    {"reader,,writer", "Value '' is not a valid domain name."},
    {"999999", "Value '999999' is not a valid domain ID."},
    {"+7", "Value '+7' is not a valid domain name."},
    {"Reader", "Value 'Reader' is not a valid domain name."},
    {"reader' OR 1=1 --", "Value 'reader' OR 1=1 --' is not a valid domain name."},
};

TEST_F(CPrstUserAccessControlTest, ABadItemChangesNothing) {
    storedAccount("name=cy\nacl=writer,reader\n");
    for (const BadAcl& c : kBadAcls) {
        SCOPED_TRACE(c.value);
        open();
        Account a = accountNamed("cy");
        const CException e =
            expectFailure([&] { a->string(std::string("name=cy\nacl=") + c.value + "\n"); },
                          "Cannot set account record from text.", c.reason);
        EXPECT_EQ(e.method(), "CPrstAccount::_setACLs");
        a.reset();
        EXPECT_EQ(aclOf("cy"), "writer,reader");
    }
    EXPECT_EQ(entries(), 2);
}

TEST_F(CPrstUserAccessControlTest, ListsOfMoreThanOneBatchAreReadAndReplacedWhole) {
    std::string many;
    for (int i = 0; i < 120; ++i)
        many += (i == 0 ? "" : ",") + std::string(i % 2 == 0 ? "reader" : "writer");
    storedAccount("name=dee\nacl=" + many + "\n");
    EXPECT_EQ(entries(), 120);
    EXPECT_EQ(aclOf("dee"), many);
    {
        open();
        Account a = accountNamed("dee");
        a->setACL("writer");
    }
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(aclOf("dee"), "writer");
    {
        open();
        Account a = accountNamed("dee");
        a->addACL("reader");
        a->removeACL("writer");
    }
    EXPECT_EQ(aclOf("dee"), "reader");
    // Removing the account removes every entry, however many.
    {
        open();
        Account a = accountNamed("dee");
        a->setACL(many);
        a->remove();
        a->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_user_accounts WHERE NAME = 'dee'"), 0);
}

TEST_F(CPrstUserAccessControlTest, CreationRightsLieWithinTheRolesDomains) {
    Account a = newAccount();
    a->string("name=eve\nacl=reader\n");
    // Without a value the creation rights are the roles' domains.
    open();
    const int32_t readerDomain = roleNamed("reader")->domainID().id();
    const int32_t writerDomain = roleNamed("writer")->domainID().id();
    a = newAccount();
    a->string("name=eve\nacl=reader\n");
    ASSERT_EQ(a->minCreateRights().size(), 1u);
    EXPECT_EQ(a->minCreateRights().front().id(), readerDomain);
    EXPECT_NE(a->string().find("min_create_rights=reader\n"), std::string::npos);
    expectFailure([&] { a->string("name=eve\nacl=reader\nmin_create_rights=writer\n"); },
                  "Domain 'writer' cannot be part of attribute 'min_create_rights'.",
                  "Domain must be a subset of the existing roles: 'reader'.");
    a->string("name=eve\nacl=reader,writer\nmin_create_rights=writer\n");
    ASSERT_EQ(a->minCreateRights().size(), 1u);
    EXPECT_EQ(a->minCreateRights().front().id(), writerDomain);
}

TEST_F(CPrstUserAccessControlTest, EntriesReadAndWriteTheirTextByName) {
    const int32_t account = storedAccount("name=fay\n")->oid();
    Entry e = newEntry();
    e->string("access_id=fay\nrole_id=writer\n");
    EXPECT_EQ(e->accessID().id(), account);
    EXPECT_EQ(e->domainID().id(), _writer);
    e->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(withoutOidAndTime(e->string()), "access_id=fay\nrole_id=writer\n");
    // Numbers stand for ids when no record has that name.
    Entry byNumber = newEntry();
    byNumber->string("access_id=" + std::to_string(account) + "\nrole_id=" +
                     std::to_string(_reader) + "\n");
    EXPECT_EQ(withoutOidAndTime(byNumber->string()), "access_id=fay\nrole_id=reader\n");
    _context.setFlag(true);
    EXPECT_EQ(withoutOidAndTime(byNumber->string()),
              "access_id=" + std::to_string(account) + "\nrole_id=" + std::to_string(_reader) +
                  "\n");
    _context.setFlag(false);
}

struct BadEntry {
    const char* text;
    const char* message;
    const char* reason;
};
const BadEntry kBadEntries[] = {
    {"role_id=writer\n", "Failed to set an access control record from text.",
     "Missing 'access_id' key."},
    {"access_id=fay\n", "Failed to set an access control record from text.",
     "Missing 'domain_id' key."},
    {"access_id=nobody\nrole_id=writer\n", "Cannot find account 'nobody'.",
     "Account doesn't exist."},
    {"access_id=+5\nrole_id=writer\n", "Cannot find account '+5'.", "Account doesn't exist."},
    {"access_id=999984\nrole_id=writer\n", "Cannot find account with id '999984'.",
     "No such account."},
    {"access_id=fay\nrole_id=nobody\n", "Cannot convert name 'nobody' to an oid.",
     "No such record of type 'user_role'."},
    {"access_id=fay\nrole_id=999984\n", "Cannot set access control domain id attribute.",
     "Database inconsistency with 0 matches for domain id 999984."},
};

TEST_F(CPrstUserAccessControlTest, RefusesBadEntryTexts) {
    storedAccount("name=fay\n");
    for (const BadEntry& c : kBadEntries) {
        SCOPED_TRACE(c.text);
        Entry e = newEntry();
        const CException x = expectFailure([&] { e->string(c.text); }, c.message, c.reason);
        EXPECT_EQ(x.module(), "prst_generic");
    }
}

TEST_F(CPrstUserAccessControlTest, EntriesNeedTheWriteRightOnTheirAccount) {
    Account a = storedAccount("name=gus\n");
    a->clearRights();
    expectFailure<CSecurityException>([&] { a->setACL("reader"); },
                                      "Cannot commit record " + std::to_string(a->oid()) +
                                          " of class CPrstUserAccount.",
                                      "Access denied.");
    a.reset();
    EXPECT_EQ(entries(), 0);
    open();
    Entry e = newEntry();
    e->string("access_id=gus\nrole_id=reader\n");
    e->account().get()->clearRights();
    expectFailure<CSecurityException>([&] { e->commit(kPrstArgument, kPrstDBMode); },
                                      "Cannot commit record " + std::to_string(e->oid()) +
                                          " of class CPrstUserAccessControl.",
                                      "Access denied.");
    e.reset();
    EXPECT_EQ(entries(), 0);
}

TEST_F(CPrstUserAccessControlTest, RemovingARoleRemovesOnlyTheEntriesOfItsOwnId) {
    storedAccount("name=hal\nacl=reader,writer,reader\n");
    open();
    const int32_t readerDomain = roleNamed("reader")->domainID().id();
    // An entry whose number is the reader's domain id, not a role's id: it must stay.
    {
        Entry colliding = newEntry();
        colliding->string("access_id=hal\nrole_id=writer\n");
        colliding->commit(kPrstArgument, kPrstDBMode);
    }
    closeSetUps();
    isql("UPDATE qel_user_access_control SET DOMAIN_ID = " + std::to_string(readerDomain) +
         " WHERE PK = (SELECT MAX(PK) FROM qel_user_access_control); COMMIT;");
    EXPECT_EQ(entries("DOMAIN_ID = " + std::to_string(_reader)), 2);
    EXPECT_EQ(entries("DOMAIN_ID = " + std::to_string(readerDomain)), 1);
    const int32_t before = entries();
    // Without the write right nothing goes.
    open();
    {
        Role r = roleNamed("reader");
        r->remove();
        r->clearRights();
        EXPECT_THROW(r->commit(kPrstArgument, kPrstDBMode), CSecurityException);
    }
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_roles"), 2);
    open();
    {
        Role r = roleNamed("reader");
        r->remove();
        r->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(entries("DOMAIN_ID = " + std::to_string(_reader)), 0);
    EXPECT_EQ(entries("DOMAIN_ID = " + std::to_string(readerDomain)), 1);
    EXPECT_EQ(entries("DOMAIN_ID = " + std::to_string(_writer)), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_roles"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains WHERE NAME = 'reader'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_capability WHERE ROLE_ID = " +
                    std::to_string(_reader)),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_capability"), 2) << "the writer's stay";
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_role_links"), 2);
}

} // namespace

namespace {

TEST_F(CPrstUserAccessControlTest, StoredEntriesLoadTheirRoleThroughTheReference) {
    const int32_t access = storedAccount("name=ida\nacl=writer,reader\n")->accessID().id();
    open();
    CPrstUserAccessControl probe(&_context);
    CPrstBatch<CPrstUserAccessControl::Base> found(probe.selectByAccessID(CAccessID(access), 0, 50));
    ASSERT_EQ(found.size(), 2u);
    std::vector<std::string> names;
    for (const auto& entry : found) {
        CPrstUserClassPtr<CPrstRole> role = entry->domain();
        role._createIf();
        ASSERT_NE(role.get(), nullptr);
        names.push_back(role.get()->name());
        EXPECT_EQ(role.get()->domain().groups().size(), 1u) << "linked to Operators only";
        EXPECT_EQ(role.get()->oid(), entry->domainID().id());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"writer", "reader"}));
}

} // namespace
