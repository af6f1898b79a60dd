// class_b/dhcp/dhcp_database/tests/CPolicyRecordTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"

#include "class_a/extended/CQuerySpec.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Policy = std::unique_ptr<CPolicyRecord>;

class CPolicyRecordTest : public DHCPFirebirdTest {
protected:
    void start(int family = 4) {
        setUpPersistence({"CPrstSecuredObjectImpl", "CPolicyRecord"}, family);
    }
    Policy fresh() {
        Policy p = DHCPFirebirdTest::fresh<CPolicyRecord>(CPolicyRecord::policiesTable(_context.get()));
        return p;
    }
    Policy stored(const std::string& text) {
        Policy p = fresh();
        p->string(text);
        p->commit(kPrstArgument, kPrstDBMode);
        return p;
    }
    std::vector<Policy> named(const std::string& name) {
        std::vector<Policy> found;
        const auto list = probe<CPolicyRecord>().selectByName(name, kPrstDBMode, 50);
        for (CPolicyRecord* p : *list)
            found.emplace_back(p);
        return found;
    }
};

struct TextCase {
    const char* name;
    int family;
    const char* text;
    const char* made; // without "oid" and "mod_time"
};
const TextCase kTexts[] = {
    {"no keys", 4, "", "description=\nenforce=true\nname=\n"},
    {"every key", 4, "name=gold\nenforce=false\ndescription=the best\n",
     "description=the best\nenforce=false\nname=gold\n"},
    {"enforce in capitals", 4, "name=a\nenforce=TRUE\n", "description=\nenforce=true\nname=a\n"},
    {"enforce any other word", 4, "name=b\nenforce=yes\n", "description=\nenforce=false\nname=b\n"},
    {"options", 4, "name=c\noption routers=10.0.0.1\noption host-name=\"node\"\n",
     "description=\nenforce=true\nname=c\noption host-name = \"node\"\noption routers = 10.0.0.1\n"},
    {"a key that only looks like an option line", 4, "name=d\noption-x=1\nopt=2\n",
     "description=\nenforce=true\nname=d\n"},
    {"DHCPv6 options", 6, "name=e\noption dns-servers=2001:db8::1\n",
     "description=\nenforce=true\nname=e\noption dns-servers = 2001:db8::1\n"},
    {"quotes and SQL", 4, "name=p' OR 1=1 --\ndescription=; DROP TABLE dhcp_policies4\n",
     "description=; DROP TABLE dhcp_policies4\nenforce=true\nname=p' OR 1=1 --\n"},
};

TEST_F(CPolicyRecordTest, TextsSurviveACommitAndAReloadInANewSession) {
    for (const int family : {4, 6}) {
        start(family);
        std::vector<std::pair<int32_t, const TextCase*>> kept;
        for (const TextCase& c : kTexts) {
            if (c.family != family)
                continue;
            SCOPED_TRACE(c.name);
            Policy p = fresh();
            p->string(c.text);
            EXPECT_EQ(withoutOidAndTime(p->string()), withDomains(c.made, "Administrators,All devices,Observers"));
            EXPECT_EQ(p->securedObject().securedMemberships().domainIds().count(1), 1u);
            p->commit(kPrstArgument, kPrstDBMode);
            kept.emplace_back(p->oid(), &c);
        }
        start(family);
        for (const auto& [oid, c] : kept) {
            SCOPED_TRACE(c->name);
            Policy back = byOID<CPolicyRecord>(oid);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(withoutOidAndTime(back->string()), withDomains(c->made, "Administrators,All devices,Observers"));
            Policy again = fresh();
            again->string(back->string());
            EXPECT_EQ(withoutOidAndTime(again->string()), withDomains(c->made, "Administrators,All devices,Observers"));
            EXPECT_EQ(again->oid(), oid);
        }
    }
}

TEST_F(CPolicyRecordTest, EverySetEmptiesTheStoreAndTheMissingKeysGetDefaults) {
    start();
    Policy p = fresh();
    p->string("name=x\ndescription=d\nenforce=false\noption routers=10.0.0.1\n");
    p->string("description=\n");
    EXPECT_EQ(withoutOidAndTime(p->string()),
              withDomains("description=\nenforce=true\nname=\n", "Administrators,All devices,Observers"));
}

TEST_F(CPolicyRecordTest, WritesAndReadsJSONUnderThePolicy) {
    start();
    _context->setJsonPolicy(CJSONPolicy(1));
    Policy p = fresh();
    p->string("name=j\noption routers=10.0.0.9\n");
    EXPECT_EQ(p->string().find("routers"), std::string::npos) << "option lines are ignored";
    Policy q = fresh();
    q->string("name=j\n");
    _context->setJsonPolicy(CJSONPolicy(0));
    q->string("name=j\noption routers=10.0.0.9\n");
    _context->setJsonPolicy(CJSONPolicy(2));
    const std::string json = q->string();
    EXPECT_NE(json.find("\noptions="), std::string::npos) << json;
    Policy r = fresh();
    r->string(withoutOidAndTime(json));
    _context->setJsonPolicy(CJSONPolicy(0));
    EXPECT_NE(r->string().find("option routers = 10.0.0.9\n"), std::string::npos) << r->string();
}

TEST_F(CPolicyRecordTest, RefusesBadTextsAndASecondPolicyOfTheSameName) {
    start();
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {
        {"oid=-\nname=a\n", "Invalid value of key 'oid'."},
        {"name=a\nmod_time=yesterday\n", "Invalid date in key 'mod_time'."},
    };
    for (const auto& c : bad) {
        Policy p = fresh();
        const CException e =
            expectFailure([&] { p->string(c.text); }, "Failed to set a policy record from text.",
                          c.reason);
        EXPECT_EQ(e.method(), "CPolicyRecord::_set") << c.text;
    }
    Policy p = fresh();
    p->setDescription("two\nlines");
    expectFailure([&] { p->string(); }, "Cannot write a policy record as text.",
                  "The value of 'description' holds a line break.");

    const int32_t first = stored("name=gold\n")->oid();
    Policy twin = fresh();
    twin->string("name=gold\n");
    expectFailure([&] { twin->commit(kPrstArgument, kPrstDBMode); },
                  "Cannot commit record " + std::to_string(twin->oid()) +
                      " of class CPolicyRecord.",
                  "A policy named 'gold' exists already.");
    // The same record commits again under its name.
    Policy again = byOID<CPolicyRecord>(first);
    again->setDescription("changed");
    again->commit(kPrstArgument, kPrstDBMode);
    ASSERT_EQ(named("gold").size(), 1u);
    EXPECT_EQ(named("gold")[0]->description(), "changed");
    EXPECT_TRUE(named("GOLD").empty());
    const auto spec = again->querySpec();
    EXPECT_EQ(spec->kind(), 130);
    EXPECT_EQ(spec->names().arg(0), "NAME");
    EXPECT_EQ(spec->values().arg(0), "gold");
    again.reset();
    twin.reset();
    p.reset();
    closeSetUps();
    const std::string out =
        isql("INSERT INTO dhcp_policies4 (PK, OID, NAME) VALUES (999, 99999, 'gold');");
    EXPECT_NE(out.find("DHCP_POLICIES4_NAME"), std::string::npos) << out;
}

TEST_F(CPolicyRecordTest, ARealRecordJoinsTheDomainOfAllDevices) {
    start();
    Policy p = fresh();
    EXPECT_EQ(p->securedObject().securedMemberships().domainIds().count(2), 1u);
}

} // namespace
