// class_a/prst_generic/tests/CPrstSNMPQueryTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/tests/QueryFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using QueryPtr = CPrstUserClassPtr<CPrstSNMPQuery>;
using GroupPtr = CPrstUserClassPtr<CPrstSNMPQueryGroup>;

class CPrstSNMPQueryTest : public QueryFirebirdTest {};

const char* const kEmpty = "alarm_high=0\nalarm_low=0\ndescription=\ngroups=\nmax_samples=0\n"
                           "multiplier=0\nname=q\nobject_name=\nprefix_name=\nsample_interval=0\n"
                           "unit=\nwarn_high=0\nwarn_low=0\n";

// Texts applied in turn to one query and what it then writes (without "oid" and "mod_time").
struct TextCase {
    const char* name;
    const char* text;
    const char* made;
};
const TextCase kTexts[] = {
    {"the name alone", "name=q\n", kEmpty},
    {"every value",
     "name=q\ndescription=d\nprefix_name=ifTable\nobject_name=ifInOctets\nmultiplier=1234567\n"
     "max_samples=12\nsample_interval=-5\nalarm_low=-5\nalarm_high=2147483647\nwarn_low=7\n"
     "warn_high=-2147483648\nunit=bytes\n",
     "alarm_high=2147483647\nalarm_low=-5\ndescription=d\ngroups=\nmax_samples=12\n"
     "multiplier=1.23457e+06\nname=q\nobject_name=ifInOctets\nprefix_name=ifTable\n"
     "sample_interval=-5\nunit=bytes\nwarn_high=-2147483648\nwarn_low=7\n"},
    {"absent and empty keys keep the values", "name=q\ndescription=\nmultiplier=\nunit=\n",
     "alarm_high=2147483647\nalarm_low=-5\ndescription=d\ngroups=\nmax_samples=12\n"
     "multiplier=1.23457e+06\nname=q\nobject_name=ifInOctets\nprefix_name=ifTable\n"
     "sample_interval=-5\nunit=bytes\nwarn_high=-2147483648\nwarn_low=7\n"},
    {"a multiplier read as far as it is a number", "name=q\nmultiplier=2.5x\n",
     "alarm_high=2147483647\nalarm_low=-5\ndescription=d\ngroups=\nmax_samples=12\n"
     "multiplier=2.5\nname=q\nobject_name=ifInOctets\nprefix_name=ifTable\n"
     "sample_interval=-5\nunit=bytes\nwarn_high=-2147483648\nwarn_low=7\n"},
    {"a multiplier without a number", "name=q\nmultiplier=abc\nprefix_name=x' OR '1'='1\n",
     "alarm_high=2147483647\nalarm_low=-5\ndescription=d\ngroups=\nmax_samples=12\n"
     "multiplier=0\nname=q\nobject_name=ifInOctets\nprefix_name=x' OR '1'='1\n"
     "sample_interval=-5\nunit=bytes\nwarn_high=-2147483648\nwarn_low=7\n"},
};

TEST_F(CPrstSNMPQueryTest, WritesTheTextItWasSetFromAndKeepsItOverAReload) {
    setUpPersistence();
    QueryPtr q = fresh<CPrstSNMPQuery>();
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        q->string(c.text);
        EXPECT_EQ(withoutOidAndTime(q->string()), c.made);
    }
    const auto& domains = q->securedObject().securedMemberships().domainIds();
    EXPECT_EQ(domains.count(1), 1u) << "Observers";
    EXPECT_EQ(domains.count(2), 1u) << "All devices, for a new query";
    q->string("name=q\nmultiplier=0.1\n");
    q->commit(kPrstArgument, kPrstDBMode);
    const std::string text = q->string();
    EXPECT_NE(text.find("multiplier=0.1\n"), std::string::npos);
    q = QueryPtr();
    reconnect();
    EXPECT_EQ(named<CPrstSNMPQuery>("q")->string(), text);
    EXPECT_EQ(tableRows("SELECT PREFIX_NAME, ALARM_HIGH, WARN_HIGH FROM qel_snmp_query"),
              std::vector<std::string>{"x' OR '1'='1|2147483647|-2147483648"});
}

struct BadCase {
    const char* text;
    const char* message;
    const char* reason;
};
const BadCase kBadTexts[] = {
    {"oid=11600\ndescription=d\n", "Failed to set an SMP query record from text.",
     "Missing key 'name'."},
    {"oid=11600\nname=\n", "Failed to set an SMP query record from text.", "Missing key 'name'."},
    {"name=a=b\n", "Failed to set an SMP query record from text.",
     "The name 'a=b' holds ',', '=' or a line break."},
    {"name=q\nmax_samples=12a\n", "Cannot deserialize number '12a' from text.", ""},
    {"name=q\nwarn_high=2147483648\n", "Cannot deserialize number from text.", ""},
    {"name=q\ngroups=nosuch\n", "Cannot find snmp query group with id 'nosuch'.",
     "No such group."},
    {"name=q\ngroups=net,+11600\n", "Cannot find snmp query group with id '+11600'.",
     "No such group."},
    {"name=q\ngroups=net,,net\n", "Cannot find snmp query group with id ''.", "No such group."},
    {"name=q\ndomains+=Observers\n", "Failed to set an SMP query record from text.",
     "Key 'domains+' needs the domain records, which are not kept yet."},
};

TEST_F(CPrstSNMPQueryTest, RefusesBadTextsWithTheKeysBeforeTheFailureApplied) {
    setUpPersistence();
    stored<CPrstSNMPQueryGroup>("name=net\n");
    QueryPtr q = stored<CPrstSNMPQuery>("name=q\ngroups=net\nmax_samples=3\n");
    for (const BadCase& c : kBadTexts) {
        SCOPED_TRACE(c.text);
        try {
            q->string(c.text);
            ADD_FAILURE() << "no exception";
        } catch (CException& e) {
            EXPECT_EQ(e.message().text(), c.message);
            if (*c.reason != '\0')
                EXPECT_EQ(e.reason().text(), c.reason);
        }
        EXPECT_EQ(CStringMap(q->string()).get("groups"), "net") << "the groups stay whole";
    }
    EXPECT_EQ(q->oid(), 11600) << "an object id before a failure stays applied";
    EXPECT_THROW(q->string("name=q\nmax_samples=5\nsample_interval=oops\n"), CException);
    EXPECT_EQ(q->maxSamples(), 5);
}

TEST_F(CPrstSNMPQueryTest, AQueryInTwoGroupsIsListedFromBothSidesAfterAReload) {
    setUpPersistence();
    const int32_t a = stored<CPrstSNMPQueryGroup>("name=a\ndescription=first\n")->oid();
    const int32_t b = stored<CPrstSNMPQueryGroup>("name=b\n")->oid();
    ASSERT_LT(a, b);
    // Set on a new query, committed from the query's side.
    QueryPtr q = fresh<CPrstSNMPQuery>();
    q->string("name=cpu\nprefix_name=host\nobject_name=load\ngroups=b,a\n");
    EXPECT_EQ(CStringMap(q->string()).get("groups"), "a,b");
    q->commit(kPrstArgument, kPrstDBMode);
    stored<CPrstSNMPQuery>("name=mem\ngroups=" + std::to_string(b) + "\n");
    q = QueryPtr();
    reconnect();
    EXPECT_EQ(CStringMap(named<CPrstSNMPQuery>("cpu")->string()).get("groups"), "a,b");
    EXPECT_EQ(named<CPrstSNMPQuery>("cpu")->groupCount(), 2u);
    EXPECT_EQ(named<CPrstSNMPQueryGroup>("a")->_membersText(), "cpu");
    EXPECT_EQ(named<CPrstSNMPQueryGroup>("b")->_membersText(), "cpu,mem");
    EXPECT_EQ(named<CPrstSNMPQueryGroup>("b")->memberCount(), 2u);
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_snmp_grp_links"), std::vector<std::string>{"3"});

    // A move from a group that does not hold the query changes nothing.
    setUpPersistence();
    q = named<CPrstSNMPQuery>("mem");
    expectFailure([&] { q->move(a, b, 1); },
                  "Cannot find SNMP query : in SNMP query group a.", "No such query.");
    expectFailure([&] { q->move(16, b, 1); }, "Cannot find SNMP query group 16.",
                  "No such SNMP query group.");
    q->move(b, a, 1);
    q->commit(kPrstArgument, kPrstDBMode);
    q = QueryPtr();
    reconnect();
    EXPECT_EQ(named<CPrstSNMPQueryGroup>("a")->_membersText(), "cpu,mem");
    EXPECT_EQ(named<CPrstSNMPQueryGroup>("b")->_membersText(), "cpu");
    // Removing a query takes its link rows, never the groups.
    QueryPtr cpu = named<CPrstSNMPQuery>("cpu");
    cpu->remove();
    cpu->commit(kPrstArgument, kPrstDBMode);
    cpu = QueryPtr();
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_snmp_grp_links"), std::vector<std::string>{"1"})
        << "mem's link to a stays";
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_snmp_groups"), std::vector<std::string>{"2"});
}

TEST_F(CPrstSNMPQueryTest, GroupsHaveTheirOwnTextFormsAndMemberLists) {
    setUpPersistence();
    auto g = stored<CPrstSNMPQueryGroup>("name=g\ndescription=d\nmembers=x\ngroups=y\n");
    EXPECT_EQ(withoutOidAndTime(g->string()), "description=d\nname=g\n");
    g->string("name=g\n");
    EXPECT_EQ(g->description(), "") << "a text without a description clears it";
    EXPECT_TRUE(g->securedObject().securedMemberships().domainIds().empty() ||
                g->securedObject().securedMemberships().domainIds().count(1) == 0)
        << "an SNMP group gains no Observers membership";
    auto s = fresh<CPrstSQLQueryGroup>();
    s->string("name=s\n");
    EXPECT_EQ(s->securedObject().securedMemberships().domainIds().count(1), 1u);
    for (const char* text : {"description=d\n", "oid=11600\nname=\n"})
        expectFailure([&] { g->string(text); },
                      "Failed to set a SNMP query group record from text.", "Missing key 'name'.");
    EXPECT_EQ(g->oid(), 11600);
    expectFailure([&] { s->string("description=d\n"); },
                  "Failed to set a query group record from text.", "Missing key 'name'.");
    EXPECT_EQ(g->querySpec()->kind(), 130);
    EXPECT_EQ(s->querySpec()->kind(), 2);

    g->string("name=g\n");
    g->commit(kPrstArgument, kPrstDBMode);
    stored<CPrstSNMPQuery>("name=q1\n");
    const int32_t q2 = stored<CPrstSNMPQuery>("name=q2\n")->oid();
    g->_members("q2,q1", 1);
    EXPECT_EQ(g->_membersText(), "q1,q2");
    expectFailure<CPrstException<14>>([&] { g->_members("q1,,q2", 1); },
                                      "Cannot find query '' by name or object id.",
                                      "No such query.");
    EXPECT_EQ(g->_membersText(), "q1,q2") << "a bad field changes nothing";
    g->_members(std::to_string(q2), 1);
    g->commit(kPrstArgument, kPrstDBMode);
    g = GroupPtr();
    s = CPrstUserClassPtr<CPrstSQLQueryGroup>();
    reconnect();
    EXPECT_EQ(named<CPrstSNMPQueryGroup>("g")->_membersText(), "q2");
    EXPECT_EQ(CStringMap(named<CPrstSNMPQuery>("q2")->string()).get("groups"), "g");
    for (const char* table : {"qel_snmp_query", "qel_snmp_groups"})
        EXPECT_EQ(tableRows(std::string("SELECT COUNT(*) FROM ") + table +
                            " WHERE OID <> (PK + 725) * 16 AND OID <> 11600"),
                  std::vector<std::string>{"0"})
            << table;
}

// A qualified name and the prefix and object names it sets.
struct QualifiedCase {
    const char* text;
    const char* prefix;
    const char* object;
};
const QualifiedCase kQualified[] = {
    {"IF-MIB:ifInOctets", "IF-MIB", "ifInOctets"},
    {"  IF-MIB : ifInOctets  ", "IF-MIB ", " ifInOctets"},
    {"a:b:c", "a", "b:c"},
    {"ifInOctets", "ifInOctets", ""},
    {":x", "", "x"},
    {"", "", ""},
    {"    ", "", ""},
};

TEST_F(CPrstSNMPQueryTest, SplitsAQualifiedNameAndLabelsItselfByIt) {
    setUpPersistence();
    QueryPtr q = fresh<CPrstSNMPQuery>();
    EXPECT_EQ(q->fullName(), ":");
    for (const QualifiedCase& c : kQualified) {
        SCOPED_TRACE(c.text);
        q->setQualifiedName(c.text);
        EXPECT_EQ(q->prefixName(), c.prefix);
        EXPECT_EQ(q->objectName(), c.object);
        EXPECT_EQ(q->fullName(), std::string(c.prefix) + ":" + c.object);
    }
}

TEST_F(CPrstSNMPQueryTest, FilesGroupsItIsAddedToUnderTheGroupsKey) {
    setUpPersistence();
    GroupPtr a = stored<CPrstSNMPQueryGroup>("name=a\n");
    GroupPtr b = stored<CPrstSNMPQueryGroup>("name=b\n");
    QueryPtr q = stored<CPrstSNMPQuery>("name=q\n");
    q->addGroup(b, 1);
    q->addGroup(a, 1);
    EXPECT_EQ(q->groupKey(a->oid()), CPrstBiLinkKey(static_cast<uint32_t>(a->oid()),
                                                    static_cast<uint32_t>(q->oid())));
    EXPECT_TRUE(q->hasGroupLink(static_cast<uint32_t>(a->oid())));
    EXPECT_FALSE(q->hasGroupLink(static_cast<uint32_t>(b->oid()) + 16));
    q->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(CStringMap(q->string()).get("groups"), "a,b") << "in object id order";
    const int32_t query = q->oid();
    q = QueryPtr();
    a = GroupPtr();
    b = GroupPtr();
    reconnect();
    GroupPtr reloaded = named<CPrstSNMPQueryGroup>("a");
    EXPECT_TRUE(reloaded->_hasMember(query));
    EXPECT_EQ(reloaded->memberKey(query), CPrstBiLinkKey(static_cast<uint32_t>(reloaded->oid()),
                                                         static_cast<uint32_t>(query)));
}

} // namespace
