// class_a/prst_generic/tests/CRoleHelperTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CRoleHelper.h"

#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/prst_generic/tests/SecurityRecordsTest.h"
#include "class_a/standard/CNumberConversionException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

class CRoleHelperTest : public SecurityRecordsTest {
protected:
    void SetUp() override {
        if (!setUpWith({"CPrstCapability", "CPrstDomainNameID"}))
            return;
        nameDomain(0, "Administrators");
        nameDomain(1, "Observers");
        nameDomain(2, "All devices");
        nameDomain(44, "7");
        nameDomain(45, "+8");
    }
    std::string parsed(const std::string& text) {
        CTableRightsEntry entry;
        CRoleHelper(&_context)._tableRights(text, entry);
        return CRoleHelper(&_context).tableRightsText(entry);
    }
};

struct RightsCase {
    const char* text;
    const char* written;
};
const RightsCase kRights[] = {
    {"", "domain:read"},
    {"domain:write", "domain:read,write"},
    {"*:read", "*:read"},
    {"*:write", "*:write/domain:read"},
    {"sql_query", "domain:read/sql_query:none"},
    {"domain:read/sql_query:read,write", "domain:read/sql_query:read,write"},
    {"domain:read/domain:write", "domain:read,write"},
    {"sql_query:all//user_role:execute/", "domain:read/sql_query:read,write,execute,create/"
                                          "user_role:execute"},
    {"user_role:execute/domain:create", "domain:read,create/user_role:execute"},
    {"domain:READ, Bogus ,write", "domain:read,write"},
    {"keyvalue:none,write", "domain:read/keyvalue:none"},
    {"domain:a:b", "domain:read"},
};

TEST_F(CRoleHelperTest, ParsesTableRightsAndWritesThemInTypeNameOrder) {
    for (const RightsCase& c : kRights)
        EXPECT_EQ(parsed(c.text), c.written) << '"' << c.text << '"';
}

TEST_F(CRoleHelperTest, RefusesATypeNameTheSessionDoesNotListAndKeepsTheItemsBefore) {
    const std::string available =
        "Available tables are: access_control, account, capability, domain, domain_group, "
        "keyvalue, snmp_query, snmp_query_group, sql_query, sql_query_group, "
        "user_access_control, user_account, user_role";
    for (const char* bad : {"Domain", " domain", "CPrstDomain", "qel_domains", "domain ", "**"}) {
        CTableRightsEntry entry;
        const CException e = expectFailure(
            [&] { CRoleHelper(&_context)._tableRights(std::string("sql_query:read/") + bad + ":read/user_role:all", entry); },
            "Table '" + std::string(bad) + "' does not exist.", available);
        EXPECT_EQ(e.method(), "CPrstAccountHelper::_tableRights");
        EXPECT_EQ(e.module(), "prst_generic");
        EXPECT_EQ(CRoleHelper(&_context).tableRightsText(entry), "sql_query:read") << bad;
    }
}

TEST_F(CRoleHelperTest, TranslatesDomainNamesBeforeNumbers) {
    const std::pair<const char*, int32_t> cases[] = {
        {"Administrators", 0}, {"Observers", 1}, {"All devices", 2}, {"7", 44},
        {"+8", 45},            {"12", 12},       {"4294967295", -1}, {" 13", 13},
    };
    CRoleHelper helper(&_context);
    for (const auto& [text, id] : cases)
        EXPECT_EQ(helper._translateFromString(text).id(), id) << text;
    for (const char* bad : {"administrators", "Administrators ", "-3", "+3", "", "x' OR 1=1 --", "4294967296",
                            "0x10", "1 2"}) {
        const CException e =
            expectFailure([&] { helper._translateFromString(bad); },
                          "Cannot translate domain '" + std::string(bad) + "' to an OID.",
                          "Domain doesn't exist.");
        EXPECT_EQ(e.method(), "CPrstAccountHelper::_translateFromString");
    }
}

TEST_F(CRoleHelperTest, WithTheContextFlagReadsAndWritesNumbersOnly) {
    _context.setFlag(true);
    CRoleHelper helper(&_context);
    EXPECT_EQ(helper._translateFromString("7").id(), 7);
    EXPECT_EQ(helper._translateFromString("-7").id(), 7);
    EXPECT_EQ(helper.domainName(CDomainID(0)), "0");
    for (const char* bad : {"Administrators", "", "7x"})
        EXPECT_THROW(helper._translateFromString(bad), CNumberConversionException) << bad;
}

TEST_F(CRoleHelperTest, ParsesDomainListsTrimmedAndStopsAtAFailingItem) {
    CRoleHelper helper(&_context);
    CRoleHelper::DomainList ids;
    helper.parseDomains(" Administrators ,All devices,  12", ids);
    std::vector<int32_t> got;
    for (const CDomainID& id : ids)
        got.push_back(id.id());
    EXPECT_EQ(got, (std::vector<int32_t>{0, 2, 12}));
    EXPECT_EQ(helper.domainNames(ids), "Administrators,All devices,12");
    EXPECT_EQ(helper.domainNames({}), "");
    ids.clear();
    expectFailure([&] { helper.parseDomains("Observers,,Administrators", ids); },
                  "Cannot translate domain '' to an OID.", "Domain doesn't exist.");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids.front().id(), 1);
    CTableRights rights;
    rights.add(CDomainID(2), "domain", CAccessRights(CAccessRights::Read));
    rights.add(CDomainID(99), "*", CAccessRights(CAccessRights::All));
    EXPECT_EQ(helper.domainTableRightsText(rights),
              "All devices::domain:read//99::*:read,write,execute,create");
}

TEST_F(CRoleHelperTest, CreatesOneCommittedCapabilityPerTypeNameOfItsRole) {
    CRoleHelper helper(CDomainID(300), &_context);
    CTableRightsEntry entry;
    helper._tableRights("sql_query:read,write/user_role:execute", entry);
    CRoleHelper::CapabilityMap made;
    helper.createCapabilities(entry, made);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made.at("sql_query").get()->grantedRights().value(), 3);
    EXPECT_EQ(made.at("domain").get()->roleID().id(), 300);
    {
        CPrstCapability probe(&_context, true);
        CPrstBatch<CPrstCapability> stored(
            CPrstCapability::selectByRole(probe, CDomainID(300), kPrstDBMode, 50));
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored[0].targetClass(), "domain");
        EXPECT_EQ(stored[2].targetClass(), "user_role");
    }
    CRoleHelper::CapabilityList gone{made.at("domain"), made.at("user_role")};
    made.clear();
    helper.removeCapabilities(gone);
    gone.clear();
    EXPECT_EQ(tableRows("SELECT TARGET_CLASS, RIGHTS, ROLE_ID FROM qel_capability"),
              std::vector<std::string>{"sql_query|3|300"});
}

} // namespace
