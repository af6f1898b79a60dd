// class_a/prst_generic/tests/CPrstRoleTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstRole.h"

#include "class_a/oodb_persistence/COIDTranslator.h"
#include "class_a/prst_generic/tests/RoleTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

class CPrstRoleTest : public RoleFirebirdTest {};

TEST_F(CPrstRoleTest, StoresARoleWithItsDomainAndCapabilities) {
    int32_t oid = -1;
    int32_t domainOid = -1;
    {
        Role r = storedRole("name=operators-east\ndescription=east side\n"
                            "capabilities=sql_query:read,write/user_role:execute\n");
        oid = r->oid();
        domainOid = r->domainID().id();
        EXPECT_NE(oid, domainOid);
        EXPECT_EQ(r->capabilities(), "domain:read/sql_query:read,write/user_role:execute");
    }
    open();
    Role r = roleNamed("operators-east");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->oid(), oid);
    EXPECT_EQ(r->domainID().id(), domainOid);
    EXPECT_EQ(r->domain().domainType(), CDomainID::UserRole);
    EXPECT_TRUE(r->domain().isInGroup(CDomainGroupID(1)));
    EXPECT_EQ(r->capabilities(), "domain:read/sql_query:read,write/user_role:execute");
    const std::string text = r->string();
    EXPECT_EQ(withoutOidAndTime(text),
              "capabilities=domain:read/sql_query:read,write/user_role:execute\n"
              "description=east side\ndomain_oid=" + std::to_string(domainOid) +
                  "\ndomains=Administrators,Observers\nname=operators-east\n");
    EXPECT_NE(text.find("\noid=" + std::to_string(oid) + "\n"), std::string::npos);
    for (const char* gone : {"type=", "mdata=", "priority=", "groups="})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
    r.reset();
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_capability WHERE ROLE_ID = " + std::to_string(oid)),
              3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_role_links"), 3);
}

TEST_F(CPrstRoleTest, KeepsOneCapabilityPerTargetAcrossNewTexts) {
    int32_t oid = storedRole("name=r\ncapabilities=sql_query:read/keyvalue:write\n")->oid();
    const auto capabilityKeys = [&] {
        return tableRows("SELECT PK || ':' || TARGET_CLASS || ':' || RIGHTS FROM qel_capability "
                         "WHERE ROLE_ID = " + std::to_string(oid) + " ORDER BY TARGET_CLASS");
    };
    const auto before = capabilityKeys();
    ASSERT_EQ(before.size(), 3u);
    open();
    {
        Role r = roleNamed("r");
        r->setCapabilities("sql_query:read/keyvalue:write");
        r->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(capabilityKeys(), before) << "the same text changes nothing";
    open();
    {
        Role r = roleNamed("r");
        r->string("name=r\ncapabilities=sql_query:all/domain_group:read\n");
        r->commit(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(r->capabilities(),
                  "domain:read/domain_group:read/sql_query:read,write,execute,create");
    }
    const auto after = capabilityKeys();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]) << "domain kept its record";
    EXPECT_EQ(after[2].substr(0, after[2].find(':')), before[2].substr(0, before[2].find(':')))
        << "sql_query kept its record with new rights";
    EXPECT_NE(after[2], before[2]);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_capability WHERE TARGET_CLASS = 'keyvalue'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_role_links"), 3);
}

struct BadCase {
    const char* text;
    const char* message;
    const char* reason;
};
const BadCase kBadTexts[] = {
    {"description=d\n", "Failed to set a role record from text.", "Missing key 'name'."},
    {"name=\n", "Failed to set a role record from text.", "Missing key 'name'."},
    {"name=r\ncapabilities=Domain:read\n", "Table 'Domain' does not exist.",
     "Available tables are: access_control, account, capability, domain, domain_group, "
     "keyvalue, snmp_query, snmp_query_group, sql_query, sql_query_group, user_access_control, "
     "user_account, user_role"},
    {"name=r\ndomains=Nowhere\n", "Cannot serialize secured object from text.",
     "Domain 'Nowhere' does not exist."},
    {"name=a,b\n", "", ""},
};

TEST_F(CPrstRoleTest, RefusesBadTextsWithTheirReason) {
    for (const BadCase& c : kBadTexts) {
        SCOPED_TRACE(c.text);
        Role r = newRole();
        if (c.message[0] == '\0') {
            EXPECT_THROW(r->string(c.text), CException);
            continue;
        }
        expectFailure([&] { r->string(c.text); }, c.message, c.reason);
    }
    // What came before the missing name stays applied.
    Role r = newRole();
    expectFailure([&] { r->string("mod_time=Thu Jan 01 00:01:40 1970\n"); },
                  "Failed to set a role record from text.", "Missing key 'name'.");
    EXPECT_EQ(r->modTime().value(), 100);
    EXPECT_EQ(r->sqlColumn("name"), "D.NAME");
    EXPECT_EQ(r->sqlColumn("description"), "D.DESCRIPTION");
    expectFailure([&] { r->sqlColumn("name; DROP TABLE qel_roles"); },
                  "Cannot translate attribute 'name; DROP TABLE qel_roles' of a role record.",
                  "No such attribute.");
}

TEST_F(CPrstRoleTest, RoleNamesAreUnique) {
    storedRole("name=unique-role\n");
    Role again = newRole();
    again->string("name=unique-role\n");
    EXPECT_THROW(again->commit(kPrstArgument, kPrstDBMode), CException);
    again.reset();
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domains WHERE NAME = 'unique-role'"), 1);
}

} // namespace

namespace {

using RoleTranslator = COIDTranslator<CPrstRole, CPrstRole>;

TEST_F(CPrstRoleTest, RoleNamesTranslateToTheRolesOwnIdsAndBack) {
    Role r = storedRole("name=night-shift\n");
    const int32_t oid = r->oid();
    const int32_t domain = r->domainID().id();
    ASSERT_NE(oid, domain) << "a role's id is not its domain record's";
    RoleTranslator translator(&_context);
    EXPECT_EQ(translator.toOID("night-shift"), oid);
    EXPECT_EQ(translator.toName(oid), "night-shift");
    // The domain record's id names no role: callers check existence themselves.
    EXPECT_EQ(translator.toName(domain), std::to_string(domain));
    EXPECT_EQ(translator.toOID("4711"), 4711);
    for (const char* name : {"Night-shift", "night-shift' OR ''='", "Observers"})
        expectFailure([&] { translator.toOID(name); },
                      std::string("Cannot convert name '") + name + "' to an oid.",
                      "No such record of type 'user_role'.");
    expectFailure([&] { translator._toName(domain, true); },
                  "Cannot convert oid " + std::to_string(domain) + " to a name.",
                  "No such record of type 'user_role'.");
    _context.setFlag(true);
    EXPECT_EQ(translator.toName(oid), std::to_string(oid));
    EXPECT_EQ(translator.toOID(std::to_string(oid)), oid);
    _context.setFlag(false);
}

} // namespace

namespace {

// A role reaches its domain record, whose group links go both ways: rollback and refresh read
// them again, right after a commit or a reload, changed or not.
TEST_F(CPrstRoleTest, RollbackAndRefreshReadTheRoleItsDomainAndItsCapabilities) {
    {
        Role r = storedRole("name=r\ndescription=d\ncapabilities=sql_query:read\n");
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "unchanged" : "changed");
            if (pass == 1)
                r->domain().setDescription("d2");
            r->rollback(kPrstArgument, kPrstDBMode);
            EXPECT_EQ(r->capabilities(), "domain:read/sql_query:read");
            EXPECT_EQ(r->name(), "r");
            EXPECT_EQ(r->domain().description(), "d");
            r->refresh(kPrstArgument, kPrstDBMode);
            EXPECT_EQ(r->domain().isInGroup(CDomainGroupID(1)), true);
        }
    }
    const long long roles = count("SELECT COUNT(*) FROM qel_roles");
    const long long capabilities = count("SELECT COUNT(*) FROM qel_capability");
    const long long links = count("SELECT COUNT(*) FROM qel_bi_domgrp_links");
    open();
    {
        Role r = roleNamed("r");
        ASSERT_NE(r, nullptr);
        r->rollback(kPrstArgument, kPrstDBMode);
        r->domain().setDescription("d3");
        r->rollback(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(r->domain().description(), "d");
        EXPECT_EQ(r->capabilities(), "domain:read/sql_query:read");
        r->refresh(kPrstArgument, kPrstDBMode);
        r->domain().rollback(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(r->domain().name(), "r");
        r->commit(kPrstArgument, kPrstDBMode);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_roles"), roles);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_capability"), capabilities);
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_bi_domgrp_links"), links);
}

} // namespace
