// class_a/prst_generic/tests/CPrstQueryGroupsTest.cpp
// Both sides of the link between the stored queries and their groups: the groups a query
// counts and lists before and after its commit, and a group's commit of its members as one
// transaction.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/tests/QueryGroupsTest.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// The typed suite runs each test once per query family. The base class depends on F, so inherited
// members are reached through this->, and member templates need the extra template keyword.
template <class F> class CPrstQueryGroupsTest : public QueryGroupsTest<F> {};
TYPED_TEST_SUITE(CPrstQueryGroupsTest, QueryFamilyTypes, QueryTypeNames);

// What "groups" names ("#a" is the object id of group a), and the groups a query is then in,
// in object id order (a, b, c).
struct GroupsCase {
    const char* groups;
    size_t count;
    const char* listed;
};
// The rows hold two rules. Repeats collapse, so "b,a,b,a" counts 2, and a name and an object id of
// the same group are one membership, so "a,#a" counts 1. The listed text follows object id order
// and not the order written, so "c,a" comes back as "a,c".
const GroupsCase kGroupLists[] = {
    {"", 0, ""},           {"a", 1, "a"},    {"c,a", 2, "a,c"},    {"a,a", 1, "a"},
    {"b,a,b,a", 2, "a,b"}, {"a,#a", 1, "a"}, {"#c,c,b", 2, "b,c"}, {"c,b,a", 3, "a,b,c"},
};

TYPED_TEST(CPrstQueryGroupsTest, AQueryCountsTheGroupsItListsBeforeAndAfterItsCommit) {
    using F = TypeParam;
    using Query = typename F::Query;
    using Group = typename F::Group;
    this->setUpPersistence();
    for (const char* name : {"a", "b", "c"})
        this->group(name);
    // Every listed text above assumes ascending ids for a, b and c, so the test stops here if the
    // creation order did not give them.
    ASSERT_LT(this->_groupIds["a"], this->_groupIds["b"]);
    ASSERT_LT(this->_groupIds["b"], this->_groupIds["c"]);
    const auto check = [](const CPrstUserClassPtr<Query>& q, const GroupsCase& c,
                          const char* when) {
        EXPECT_EQ(q->groupCount(), c.count) << when;
        EXPECT_EQ(CStringMap(q->string()).get("groups"), c.listed) << when;
    };
    int n = 0;
    for (const GroupsCase& c : kGroupLists) {
        SCOPED_TRACE(c.groups);
        const std::string name = "q" + std::to_string(n++);
        // Nothing is stored under this name yet, so the count and the list checked next come from
        // the staged text alone.
        auto fresh = this->staged(name, this->withIds(c.groups));
        check(fresh, c, "staged on a query not stored yet");
        fresh->commit(kPrstArgument, kPrstDBMode);
        check(fresh, c, "after the first commit");
        // A stored query links at once; a field that names no group changes nothing.
        auto stored = this->template stored<Query>(queryText<F>(name + "s", ""));
        stored->string(queryText<F>(name + "s", this->withIds(c.groups)));
        check(stored, c, "linked on a stored query");
        // The first name is valid and only the second is unknown, so a text that linked its groups
        // one by one would leave a linked here. For the row with no groups the count would then be
        // 1 instead of 0 after the reload.
        EXPECT_THROW(stored->string(queryText<F>(name + "s", "a,nowhere")), CException);
        EXPECT_THROW(fresh->string(queryText<F>(name, "nowhere")), CException);
        // This commit comes after the refused text, so anything that text had left in memory would
        // be stored and found by the reload below.
        stored->commit(kPrstArgument, kPrstDBMode);
    }
    auto refused = this->template fresh<Query>();
    refused->string(queryText<F>("refused", "b"));
    EXPECT_THROW(refused->string(queryText<F>("refused", "a,nowhere")), CException);
    EXPECT_EQ(refused->groupCount(), 1u) << "the staged list before the failing text stays";
    // This query was never committed and adds no link row to the total at the end. Its handle is
    // let go before the session is replaced.
    refused = CPrstUserClassPtr<Query>();

    this->reconnect();
    // Restarting the counter rebuilds the same names, because the table is walked in the same
    // order: q0 and q0s for the first row, q7 and q7s for the last.
    n = 0;
    for (const GroupsCase& c : kGroupLists) {
        SCOPED_TRACE(c.groups);
        const std::string name = "q" + std::to_string(n++);
        for (const std::string& reloaded : {name, name + "s"})
            check(this->template named<Query>(reloaded), c, "after a reload");
    }
    // Each row was stored twice, once staged and once linked on a stored query. The counts add up
    // to 12, so 24 link rows are expected, and a repeat such as "a,a" stored twice would push the
    // total above that.
    size_t rows = 0;
    for (const GroupsCase& c : kGroupLists)
        rows += 2 * c.count;
    EXPECT_EQ((this->template linkRows<Query, Group>()).size(), rows) << "one row per membership";
}

TYPED_TEST(CPrstQueryGroupsTest, AGroupCommitThatFailsHalfWayStoresNothingOfIt) {
    using F = TypeParam;
    using Query = typename F::Query;
    using Group = typename F::Group;
    this->setUpPersistence();
    for (const char* name : {"q1", "q2", "q3", "q4"})
        this->template stored<Query>(queryText<F>(name, ""));
    auto g = this->template stored<Group>("name=g\ndescription=before\n");
    g->_members("q1,q2", 1);
    g->commit(kPrstArgument, kPrstDBMode);
    // The trigger compares this key with BI_DEST_REF, the link column that holds the query's end.
    // It is read now, while the session is still open.
    const int32_t refusedKey = this->template named<Query>("q4")->id().simpleID().pk();
    g = CPrstUserClassPtr<Group>();
    // The database takes the first new member row and refuses the second.
    this->closeSetUps();
    // SET TERM moves the statement end to ^ so that the semicolons inside the trigger body do not
    // cut it short. The trigger refuses only rows for q4.
    const std::string out = this->isql(
        "CREATE EXCEPTION no_member 'no such member';\nSET TERM ^ ;\n"
        "CREATE TRIGGER no_q4 FOR " + Group::linkTable() +
        " BEFORE INSERT AS BEGIN IF (NEW.BI_DEST_REF = " + std::to_string(refusedKey) +
        ") THEN EXCEPTION no_member; END^\nSET TERM ; ^\nCOMMIT;\n");
    // A script error shows only in the output text. Without this check a missing trigger would
    // surface later as a commit that unexpectedly succeeds.
    ASSERT_EQ(out.find("Statement failed"), std::string::npos) << out;
    const std::vector<std::string> before{"g|q1", "g|q2"};

    this->setUpPersistence();
    g = this->template named<Group>("g");
    g->setDescription("after");
    // Against the stored q1 and q2 this drops q1, keeps q2 and adds q3 and q4, so the failing
    // commit has a removal, an accepted insertion and a refused one to take back.
    g->_members("q2,q3,q4", 1);
    EXPECT_EQ(g->_membersText(), "q2,q3,q4");
    EXPECT_THROW(g->commit(kPrstArgument, kPrstDBMode), CException);
    g = CPrstUserClassPtr<Group>();
    EXPECT_EQ((this->template linkRows<Query, Group>()), before)
        << "the dropped member's row and the first new one went back with the refused one";
    // The description was changed in the same commit, so it must go back together with the link
    // rows.
    EXPECT_EQ(this->tableRows("SELECT DESCRIPTION FROM " + Group::queryTable()),
              std::vector<std::string>{"before"});

    // Without the refused member the same change is stored whole.
    this->setUpPersistence();
    // The group is loaded again, so the change starts from the stored q1 and q2. The trigger is
    // still in place but lets q3 through, as it compares only with q4's key.
    g = this->template named<Group>("g");
    g->setDescription("after");
    g->_members("q3,q2", 1);
    g->commit(kPrstArgument, kPrstDBMode);
    g = CPrstUserClassPtr<Group>();
    EXPECT_EQ((this->template linkRows<Query, Group>()),
              (std::vector<std::string>{"g|q2", "g|q3"}));
    EXPECT_EQ(this->tableRows("SELECT DESCRIPTION FROM " + Group::queryTable()),
              std::vector<std::string>{"after"});
    this->setUpPersistence();
    // The same change seen from the queries' side: the dropped member counts no group and the
    // added one counts one.
    EXPECT_EQ(this->template named<Query>("q1")->groupCount(), 0u);
    EXPECT_EQ(this->template named<Query>("q3")->groupCount(), 1u);
}

// A database where removals left their link rows behind holds rows that name a removed group
// or query: the other end loads with its remaining links and warns once per such row, naming
// the row and the record; its own removal then takes the row with it.
TYPED_TEST(CPrstQueryGroupsTest, ALinkRowWhoseGroupOrQueryIsGoneIsSkippedWithAWarning) {
    using F = TypeParam;
    using Query = typename F::Query;
    using Group = typename F::Group;
    this->setUpPersistence();
    this->group("gone");
    this->group("keep");
    // Three link rows result: a in gone, a in keep, and lost in keep. Deleting gone and lost below
    // leaves the first and the last without one of their ends.
    this->template stored<Query>(queryText<F>("a", "gone,keep"));
    this->template stored<Query>(queryText<F>("lost", "keep"));
    // "row key|record key" of the link to the named record of the table at the column.
    const auto linkTo = [&](const std::string& table, const char* column, const char* name) {
        const std::vector<std::string> rows =
            this->tableRows("SELECT L.PK, R.PK FROM " + Group::linkTable() + " L JOIN " + table +
                            " R ON R.PK = L." + column + " WHERE R.NAME = '" + name + "'");
        EXPECT_EQ(rows.size(), 1u) << name;
        // EXPECT_EQ does not stop the lambda, and ASSERT_EQ cannot be used where a value is
        // returned. The lone separator makes both keys empty instead of reading a first row that
        // is not there.
        const std::string row = rows.empty() ? "|" : rows[0];
        return std::pair{row.substr(0, row.find('|')), row.substr(row.find('|') + 1)};
    };
    // The keys are fetched before the deletion, since the join would find no record afterwards.
    const auto [goneRow, gone] = linkTo(Group::queryTable(), "BI_SRC_REF", "gone");
    const auto [lostRow, lost] = linkTo(Query::queryTable(), "BI_DEST_REF", "lost");
    // Plain SQL deletes the records without going through the objects' own removal, which is how
    // the link rows stay behind.
    const std::string out =
        this->isql("DELETE FROM " + Group::queryTable() + " WHERE NAME = 'gone';\nDELETE FROM " +
                   Query::queryTable() + " WHERE NAME = 'lost';\nCOMMIT;\n");
    ASSERT_EQ(out.find("Statement failed"), std::string::npos) << out;
    const auto warnings = [&] {
        std::vector<std::string> found;
        // The level is put in front of the text, so the comparison also fails if the message is
        // logged with another severity.
        for (const LogEntry& e : this->_master.recorder.entries)
            if (e.text.find("Skipped link row") != std::string::npos)
                found.push_back(std::to_string(e.level) + " " + e.text);
        return found;
    };
    const auto warning = [&](const std::string& row, const std::string& table,
                             const std::string& key) {
        return std::to_string(CException::Warning) + " Skipped link row " + row + " of table '" +
               Group::linkTable() + "': its record " + key + " of table '" + table +
               "' does not exist.";
    };

    this->setUpPersistence();
    auto a = this->template named<Query>("a");
    EXPECT_EQ(CStringMap(a->string()).get("groups"), "keep");
    EXPECT_EQ(a->groupCount(), 1u);
    EXPECT_EQ(warnings(), std::vector<std::string>{warning(goneRow, Group::queryTable(), gone)});
    auto keep = this->template named<Group>("keep");
    EXPECT_EQ(keep->_membersText(), "a");
    // The list is cumulative: loading keep adds the warning for lost, and the one for gone must
    // not appear a second time.
    EXPECT_EQ(warnings(), (std::vector<std::string>{warning(goneRow, Group::queryTable(), gone),
                                                    warning(lostRow, Query::queryTable(), lost)}));
    a->remove();
    a->commit(kPrstArgument, kPrstDBMode);
    keep->remove();
    keep->commit(kPrstArgument, kPrstDBMode);
    a = CPrstUserClassPtr<Query>();
    keep = CPrstUserClassPtr<Group>();
    // Removing a and keep must clear all three rows between them, including the two whose other
    // end was already gone.
    EXPECT_EQ(this->tableRows("SELECT COUNT(*) FROM " + Group::linkTable()),
              std::vector<std::string>{"0"});
}

} // namespace
