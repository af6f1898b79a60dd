// class_b/dhcp/dhcp_database/tests/CPrstRuleTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"

#include "class_a/extended/CQuerySpec.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/tests/support/DHCPFirebirdTest.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using Rule = std::unique_ptr<CPrstRule>;

// Fixture for rule records. Each address family has its own table, so fresh() asks for the table
// through the context and start() has to run before it. Tests set records from text, commit them,
// and start again to read them back in a new session.
class CPrstRuleTest : public DHCPFirebirdTest {
protected:
    void start(int family = 4) { setUpPersistence({"CPrstSecuredObjectImpl", "CPrstRule"}, family); }
    Rule fresh() { return DHCPFirebirdTest::fresh<CPrstRule>(CPrstRule::rulesTable(_context.get())); }
};

// An input text and the text expected back, with its keys in alphabetical order and defaults for
// those not given.
struct TextCase {
    const char* name;
    const char* text;
    const char* made; // without "oid" and "mod_time"
};
// An expression gets a pair of brackets unless it has both already: "a" becomes "[a]", "[x"
// becomes "[[x]", "y]" becomes "[y]]" and an empty one "[]". "persist" is true for "True" but
// false for "1". The largest priority here, 2147483647, is the upper limit of a signed 32-bit
// number.
const TextCase kTexts[] = {
    {"no keys", "",
     "condition=[]\ndescription=\ndomains_result=[]\npersist=false\npri=0\nroles_result=[]\n"},
    {"bare expressions get brackets", "condition=a\ndomains_result=[x\nroles_result=y]\npri=-5\n",
     "condition=[a]\ndescription=\ndomains_result=[[x]\npersist=false\npri=-5\n"
     "roles_result=[y]]\n"},
    {"bracketed ones keep their blanks",
     "condition=[mac == 1]\ndomains_result=[\"Lab\"]\npersist=True\ndescription=lab\npri=7\n",
     "condition=[mac == 1]\ndescription=lab\ndomains_result=[\"Lab\"]\npersist=true\npri=7\n"
     "roles_result=[]\n"},
    {"persist any other word", "persist=1\npri=2147483647\n",
     "condition=[]\ndescription=\ndomains_result=[]\npersist=false\npri=2147483647\n"
     "roles_result=[]\n"},
    {"quotes and SQL", "condition=' OR 1=1 --\ndescription=; DROP TABLE qel_rule4\n",
     "condition=[' OR 1=1 --]\ndescription=; DROP TABLE qel_rule4\ndomains_result=[]\n"
     "persist=false\npri=0\nroles_result=[]\n"},
};

TEST_F(CPrstRuleTest, TextsSurviveACommitAndAReloadInANewSession) {
    // The whole round trip runs once for each family, and the row counts at the end check both
    // tables.
    for (const int family : {4, 6}) {
        start(family);
        std::vector<std::pair<int32_t, const TextCase*>> kept;
        for (const TextCase& c : kTexts) {
            SCOPED_TRACE(c.name);
            Rule r = fresh();
            r->string(c.text);
            EXPECT_EQ(withoutOidAndTime(r->string()), withDomains(c.made, "Administrators,Observers"));
            EXPECT_EQ(r->securedObject().securedMemberships().domainIds().count(1), 1u);
            r->commit(kPrstArgument, kPrstDBMode);
            kept.emplace_back(r->oid(), &c);
        }
        start(family);
        for (const auto& [oid, c] : kept) {
            SCOPED_TRACE(c->name);
            Rule back = byOID<CPrstRule>(oid);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(withoutOidAndTime(back->string()), withDomains(c->made, "Administrators,Observers"));
            Rule again = fresh();
            // Feeding the written text to a new record must not add brackets: "[a]" stays "[a]"
            // and does not become "[[a]]". This record is not committed, so it adds no row.
            again->string(back->string());
            EXPECT_EQ(withoutOidAndTime(again->string()), withDomains(c->made, "Administrators,Observers"));
        }
    }
    // One row for each of the five texts. More in one table and fewer in the other would mean that
    // a family wrote to the wrong one.
    EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM qel_rule4"), std::vector<std::string>{"N=5"});
    EXPECT_EQ(rows("SELECT COUNT(*) AS N FROM qel_rule6"), std::vector<std::string>{"N=5"});
}

TEST_F(CPrstRuleTest, RefusesBadNumbersAndDates) {
    start();
    // Numbers have to be in plain decimal form: a plus sign, a leading zero or an exponent is
    // refused, while "-5" is accepted above. 2147483648 is one past the 32-bit limit and is
    // refused, not wrapped.
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {
        {"pri=high\n", "Invalid value of key 'pri'."},
        {"pri=2147483648\n", "Invalid value of key 'pri'."},
        {"pri=+1\n", "Invalid value of key 'pri'."},
        {"pri=010\n", "Invalid value of key 'pri'."},
        {"oid=1e3\n", "Invalid value of key 'oid'."},
        {"mod_time=0\n", "Invalid date in key 'mod_time'."},
    };
    for (const auto& c : bad) {
        Rule r = fresh();
        const CException e =
            expectFailure([&] { r->string(c.text); }, "Failed to set a rule record from text.",
                          c.reason);
        EXPECT_EQ(e.module(), "dhcp_database") << c.text;
    }
}

TEST_F(CPrstRuleTest, SelectsByPriorityAndIsFoundByItsCondition) {
    start();
    // Committed out of order, with priorities 5, -1 and 3, so the order of insertion cannot pass
    // for the order by priority.
    for (const char* text : {"condition=c\npri=5\n", "condition=a\npri=-1\n", "condition=b\npri=3\n"}) {
        Rule r = fresh();
        r->string(text);
        r->commit(kPrstArgument, kPrstDBMode);
    }
    std::vector<std::string> order;
    const auto list = probe<CPrstRule>().selectByPriority(kPrstDBMode, 50);
    // The list holds plain pointers, and the caller has to delete each record.
    for (CPrstRule* r : *list) {
        order.push_back(r->condition());
        delete r;
    }
    // Ascending and signed: -1 comes first, then 3, then 5.
    EXPECT_EQ(order, (std::vector<std::string>{"[a]", "[b]", "[c]"}));
    Rule r = fresh();
    // Blanks around the brackets do not count when looking for them, so no second pair is added,
    // and they are kept in the value.
    r->setCondition("  [a]\t");
    EXPECT_EQ(r->condition(), "  [a]\t");
    r->setRolesResult("");
    EXPECT_EQ(r->rolesResult(), "[]");
    r->setDomainsResult("a]");
    EXPECT_EQ(r->domainsResult(), "[a]]");
    r->string("condition=x\n");
    const auto spec = r->querySpec();
    EXPECT_EQ(spec->kind(), 136);
    // The query uses the bracketed form, the same form that is stored; a search for the bare "x"
    // would not equal the stored "[x]".
    EXPECT_EQ(spec->names().arg(0), "CONDITION");
    EXPECT_EQ(spec->values().arg(0), "[x]");
}

} // namespace
