// class_a/prst_generic/tests/CPrstDomainTest.cpp
#include "class_a/prst_generic/CPrstDomain.h"

#include "class_a/prst_generic/tests/DomainTestSupport.h"
#include "class_a/standard/tests/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using DomainTest = DomainFirebirdTest;

TEST_F(DomainTest, BuiltInRecordsHaveTheirFixedIdsAndNames) {
    storeBuiltIns();
    setUpPersistence();
    const struct {
        const char* name;
        int32_t oid;
        int32_t type;
    } domains[] = {{"Administrators", 0, 0}, {"Observers", 1, 0}, {"All devices", 2, 0}};
    for (const auto& d : domains) {
        Domain found = domainNamed(d.name);
        ASSERT_NE(found, nullptr) << d.name;
        EXPECT_EQ(found->oid(), d.oid);
        EXPECT_EQ(found->nameID().name(), d.name);
        EXPECT_EQ(found->nameID().domainID().id(), d.oid);
    }
    const struct {
        const char* name;
        int32_t oid;
    } groups[] = {{"All", 0}, {"Operators", 1}, {"Device Specific", 2}};
    for (const auto& g : groups) {
        Group found = groupNamed(g.name);
        ASSERT_NE(found, nullptr) << g.name;
        EXPECT_EQ(found->groupID().id(), g.oid);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM qel_domain_name_id"), 3);
    EXPECT_EQ(tableRows("SELECT NAME, DESCRIPTION FROM qel_domains ORDER BY OID"),
              (std::vector<std::string>{
                  "Administrators|Administrators",
                  "Observers|Members of this role have read-only access to a resource.",
                  "All devices|All devices on your network"}));
}

// Texts set on a new domain, committed, and the text the domain then writes (after a reload
// in a new set-up), without its id and time.
struct TextCase {
    const char* name;
    const char* text;
    const char* made;
};
const TextCase kTexts[] = {
    {"the name alone", "name=Branch\n",
     "description=\ndomains=Administrators,Observers\ngroups=All\nmdata=\nname=Branch\n"
     "priority=1000\ntype=device\n"},
    {"every key",
     "name=Ops\ndescription=night shift\nmdata=opaque=1\npriority=5\ntype=user_role\n"
     "groups=Operators\ndomains=All devices\n",
     "description=night shift\ndomains=Administrators,All devices\ngroups=Operators\n"
     "mdata=opaque=1\nname=Ops\npriority=5\ntype=user_role\n"},
    {"groups by name and by id, All kept beside them", "name=Both\ngroups=All,2\n",
     "description=\ndomains=Administrators,Observers\ngroups=All,Device Specific\nmdata=\n"
     "name=Both\npriority=1000\ntype=device\n"},
    {"an empty group list puts the domain into All", "name=Empty\ngroups=\n",
     "description=\ndomains=Administrators,Observers\ngroups=All\nmdata=\nname=Empty\n"
     "priority=1000\ntype=device\n"},
    {"domains added and removed by name and id",
     "name=Plus\ndomains=Observers,2\ndomains-=1\ndomains+= Observers\n",
     "description=\ndomains=Administrators,All devices\ngroups=All\nmdata=\nname=Plus\n"
     "priority=1000\ntype=device\n"},
    {"quotes and SQL in values",
     "name=x' OR 'a'<>'b' --\ndescription='; DROP TABLE qel_domains; --\n",
     "description='; DROP TABLE qel_domains; --\ndomains=Administrators,Observers\ngroups=All\n"
     "mdata=\nname=x' OR 'a'<>'b' --\npriority=1000\ntype=device\n"},
};

TEST_F(DomainTest, TextFormsSetAreWrittenBackAfterAReload) {
    storeBuiltIns();
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        setUpPersistence();
        try {
            std::string name;
            {
                Domain d = storedDomain(c.text);
                name = d->name();
                EXPECT_EQ(withoutIdAndTime(d->string()), c.made) << "before the reload";
            }
            setUpPersistence();
            Domain again = domainNamed(name);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(withoutIdAndTime(again->string()), c.made);
            EXPECT_EQ(again->nameID().name(), name);
            EXPECT_EQ(again->nameID().domainID().id(), again->oid());
        } catch (CException& e) {
            ADD_FAILURE() << e.text();
        }
    }
}

} // namespace
