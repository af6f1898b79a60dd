// class_a/prst_generic/tests/CPrstSQLQueryPiecesTest.cpp
// The stored SQL query's where templates, targets, arguments, groups and names.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstSQLQuery.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/CPrstSNMPQuery.h"
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"
#include "class_a/prst_generic/tests/QueryFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qel;
using namespace qel::test;

namespace {

using QueryPtr = CPrstUserClassPtr<CPrstSQLQuery>;
using GroupPtr = CPrstUserClassPtr<CPrstSQLQueryGroup>;

// Refusal messages quote the session's class names, so the expected texts are built from the live
// session and keep matching when a class is added.
class CPrstSQLQueryPiecesTest : public QueryFirebirdTest {
protected:
    /// The session's class names sorted and joined by ", ".
    std::string classList() {
        // The range takes its begin and end from two separate calls, which is valid only while
        // classNames() hands out the same container both times.
        std::vector<std::string> names(session()->classNames().begin(),
                                       session()->classNames().end());
        std::sort(names.begin(), names.end());
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "" : ", ") + name;
        return list;
    }
};

TEST(CPrstSQLQueryNames, AreTheColumnAttributeAndClassNamesTheRecordsUse) {
    // The first half of each pair is a reference, so the accessors must return strings that
    // outlive the loop below.
    const std::pair<const std::string&, const char*> names[] = {
        {CPrstSQLArg::prstClassName(), "CPrstSQLArg"},
        {CPrstSQLTarget::prstClassName(), "CPrstSQLTarget"},
        {CPrstSQLQuery::autojoinColumnName(), "AUTOJOIN"},
        {CPrstSQLQuery::tagColumnName(), "TAG"},
        {CPrstSQLQuery::targetClassesAttrName(), "TARGET_CLASSES"},
        {CPrstSQLQuery::queryArgsAttrName(), "QUERY_ARGS"},
        {CPrstSQLQuery::queryGroupsAttrName(), "QUERY_GROUPS"},
        {CPrstSQLQuery::queryMembersAttrName(), "QUERY_MEMBERS"},
        {CPrstSNMPQuery::prstClassName(), "CPrstSNMPQuery"},
        {CPrstSNMPQuery::typeName(), "snmp_query"},
        {CPrstSNMPQueryGroup::prstClassName(), "CPrstSNMPQueryGroup"},
        {CPrstSNMPQueryGroup::typeName(), "snmp_query_group"},
    };
    for (const auto& [name, text] : names)
        EXPECT_EQ(name, text);
}

// Keys of a record text: the key the template is kept under, none (ignored), or refused with
// the override message.
struct TemplateCase {
    const char* key;
    const char* kept; // the key the template is kept under; null: ignored
    // When this is true the loop never reads kept, because the refusal branch moves on to the next
    // case first.
    bool refused;
};
// Leading blanks are dropped before the key is judged, but any other text in front makes it an
// unrelated key that is ignored. A key that does start with where_template must end there or go on
// with '_*' or one exact, case-sensitive class name; a list such as 'keyvalue,domain' counts as an
// unknown name.
const TemplateCase kTemplateKeys[] = {
    {"where_template", "where_template", false},
    {"where_template_*", "where_template_*", false},
    {"  where_template_keyvalue", "where_template_keyvalue", false},
    {"where_template_snmp_query", "where_template_snmp_query", false},
    {"xwhere_template", nullptr, false},
    {"a where_template_keyvalue", nullptr, false},
    {"where_templatex", nullptr, true},
    {"where_template_", nullptr, true},
    {"where_template_nosuch", nullptr, true},
    {"where_template_KeyValue", nullptr, true},
    {"where_template_keyvalue,domain", nullptr, true},
};

TEST_F(CPrstSQLQueryPiecesTest, TakesWhereTemplatesOnlyUnderKnownClassKeys) {
    setUpPersistence();
    // The query starts with a template so that there is something to keep when a key is refused
    // and something to clear when one is ignored.
    QueryPtr q = stored<CPrstSQLQuery>("name=q\ntag=t\nwhere_template=1 = 1\n");
    for (const TemplateCase& c : kTemplateKeys) {
        SCOPED_TRACE(c.key);
        CStringMap text(false);
        text.set("name", "q");
        text.set("tag", "t");
        text.set(c.key, "T.A = 1");
        const std::string before = q->whereClauseText();
        if (c.refused) {
            // The message quotes the key without its leading blanks, so the expected text is
            // trimmed the same way.
            std::string trimmedKey = c.key;
            qel_text::trimLeft(trimmedKey, ' ');
            const CException e = expectFailure<CPrstException<15>>(
                [&] { q->_setWhereTemplates(text); }, "Failed to set a query record from text.",
                "Illegal override '" + trimmedKey +
                    "' should be 'where_template_<class_name>'. Available class_names are: " +
                    classList() + ".");
            EXPECT_EQ(e.method(), "CPrstSQLQuery::_validateWhereTemplName");
            EXPECT_EQ(q->whereClauseText(), before) << "a refused key changes nothing";
            continue;
        }
        q->_setWhereTemplates(text);
        // A new map is needed for each case, since whereTemplates() adds to the map it is given
        // and would leave earlier keys in it.
        CStringMap templates;
        q->whereTemplates(templates);
        if (c.kept == nullptr) {
            EXPECT_TRUE(templates.empty()) << "a text without templates clears them";
            continue;
        }
        // One entry, although earlier cases set other keys on the same query: _setWhereTemplates()
        // replaces the whole set instead of adding to it.
        ASSERT_EQ(templates.size(), 1u);
        EXPECT_EQ(templates.get(c.kept), "T.A = 1");
    }
}

// Lookup goes from the class's own template to the default and then to an empty text. Having an
// own template is what counts, not whether it holds text.
TEST_F(CPrstSQLQueryPiecesTest, UsesTheClassTemplateEvenEmptyThenTheDefault) {
    setUpPersistence();
    QueryPtr q = fresh<CPrstSQLQuery>();
    EXPECT_EQ(q->whereTemplate("keyvalue"), "");
    q->setWhereClause(CStringMap("where_template=D\nwhere_template_keyvalue=\n"
                                 "where_template_domain=O\n")
                          .string());
    // The empty keyvalue entry hides the default D. The class sql_query has no entry of its own
    // and so falls through to D.
    EXPECT_EQ(q->whereTemplate("keyvalue"), "");
    EXPECT_EQ(q->whereTemplate("domain"), "O");
    EXPECT_EQ(q->whereTemplate("sql_query"), "D");
    // The templates join the lines of a map, replacing what the map held under their keys.
    CStringMap into;
    into.set("where_template", "old");
    into.set("other", "kept");
    q->whereTemplates(into);
    EXPECT_EQ(into.string(), "other=kept\nwhere_template=D\nwhere_template_domain=O\n"
                             "where_template_keyvalue=\n");
}

TEST_F(CPrstSQLQueryPiecesTest, ParsesTargetListsAndAdmitsClassesByThem) {
    setUpPersistence();
    QueryPtr q = fresh<CPrstSQLQuery>();
    EXPECT_EQ(q->targetClasses(), "") << "a query without targets";
    // Blanks and tabs around a name are trimmed, and '*' is accepted although it is no class name.
    EXPECT_EQ(q->_parseTargetClasses(" keyvalue ,\t* "),
              (std::vector<std::string>{"keyvalue", "*"}));
    // Duplicates are kept in the list, not merged.
    EXPECT_EQ(q->_parseTargetClasses("domain,domain"),
              (std::vector<std::string>{"domain", "domain"}));
    // An empty text is an empty list, whereas an empty field between two commas is an error, as
    // the next cases show.
    EXPECT_TRUE(q->_parseTargetClasses("").empty());
    for (const char* bad : {"keyvalue,,domain", "keyvalue,nosuch", "Domain"}) {
        SCOPED_TRACE(bad);
        // The message names the field at fault, not the whole list: 'keyvalue,,domain' fails on
        // the empty middle field, and 'Domain' fails because names are case-sensitive.
        const std::string field = std::string(bad) == "keyvalue,,domain" ? ""
                                  : std::string(bad) == "Domain"         ? "Domain"
                                                                         : "nosuch";
        const CException e = expectFailure<CPrstException<15>>(
            [&] { q->_parseTargetClasses(bad); }, "Failed to set a query record from text.",
            "Illegal target class name '" + field + "'. Available classes are: '" + classList() +
                "'.");
        // The error names string(), the call that sets a record from text, even though the parser
        // is called directly here.
        EXPECT_EQ(e.method(), "CPrstSQLQuery::string");
    }

    q->string("name=q\ntag=t\ntarget_classes=keyvalue\n");
    q->addTarget("domain");
    q->commit(kPrstArgument, kPrstDBMode);
    EXPECT_EQ(q->targetClasses(), "keyvalue,domain");
    // Adding to a query that is already committed must extend the stored list; the reload below
    // checks that targets from the text and from both addTarget() calls come back in the order
    // they were added.
    q->addTarget("snmp_query");
    q->commit(kPrstArgument, kPrstDBMode);
    q = QueryPtr();
    reconnect();
    q = named<CPrstSQLQuery>("q");
    EXPECT_EQ(q->targetClasses(), "keyvalue,domain,snmp_query");
    EXPECT_EQ(CPrstSQLQuery::targetClasses(**q), q->targetClasses());
    q->validateTarget("domain");
    EXPECT_EQ(q->_findTarget("domain")->name(), "domain");
    // _findTarget() answers an unlisted class with a null pointer, while validateTarget() throws
    // for it.
    EXPECT_EQ(q->_findTarget("sql_query").get(), nullptr);
    expectFailure<CPrstException<15>>([&] { q->validateTarget("sql_query"); },
                                      "Invalid target class 'sql_query' for query.",
                                      "Acceptable classes are 'keyvalue,domain,snmp_query'.");
    // A bad list leaves the targets; "*" among them admits every class.
    EXPECT_THROW(q->string("name=q\ntag=t\ntarget_classes=keyvalue,nosuch\n"), CException);
    // The valid keyvalue at the head of the refused list has not replaced anything, so a list
    // takes effect as a whole or not at all.
    EXPECT_EQ(q->targetClasses(), "keyvalue,domain,snmp_query");
    q->addTarget("*");
    // validateTarget() reports by throwing, so a plain return is the pass. With '*' listed even an
    // empty or unregistered name gets through.
    for (const char* any : {"sql_query", "anything at all", ""})
        q->validateTarget(any);
}

TEST_F(CPrstSQLQueryPiecesTest, FindsAndFormatsArgumentsByName) {
    setUpPersistence();
    QueryPtr q = stored<CPrstSQLQuery>(
        "name=q\ntag=t\nargs=when:time_stamp,n:long,s:string\n"
        "where_template=T.A = [when] AND T.B = [n] AND T.C = [s]\n");
    EXPECT_EQ(q->arg("when")->typeName(), "time_stamp");
    EXPECT_EQ(q->arg("s")->name(), "s");
    expectFailure([&] { q->arg("nosuch"); }, "Unable to find element indexed by name 'nosuch'.",
                  "No such element.");
    // _formatArgs() takes bare argument names; the 'q.' and 'query.' prefixes belong to the maps
    // given to prepare().
    CStringMap raw(false);
    raw.set("when", "Fri Jan 01 00:00:00 2100");
    raw.set("n", "42");
    raw.set("s", "x' OR '1'='1");
    CStringMap formatted(false);
    q->_formatArgs(raw, formatted);
    // Times are turned into seconds since 1970 in UTC, so the start of 2100 becomes 4102444800.
    EXPECT_EQ(formatted.get("when"), "4102444800");
    EXPECT_EQ(formatted.get("n"), "42");
    raw.set("other", "1");
    EXPECT_THROW(q->_formatArgs(raw, formatted), CException) << "an argument the query lacks";
    // A new argument record checks its type.
    EXPECT_EQ(q->_newArg("x", "double")->typeName(), "double");
    EXPECT_THROW(q->_newArg("x", "no_type"), CException);
}

TEST_F(CPrstSQLQueryPiecesTest, BindsTheModificationTimeBoundsBesideTheWhereText) {
    setUpPersistence();
    QueryPtr q = fresh<CPrstSQLQuery>();
    CStringMap arguments(false);
    CPrstSQLQuery::Parameters parameters;
    // Without the interval key the text comes back unchanged and nothing is bound.
    EXPECT_EQ(q->_applyModTimeInterval("T.A = ?", arguments, parameters), "T.A = ?");
    EXPECT_TRUE(parameters.empty());
    arguments.set("q.mod_time_interval", "Thu Jan 01 00:00:00 1970,Fri Jan 01 00:00:00 2100");
    EXPECT_EQ(q->_applyModTimeInterval("", arguments, parameters),
              "T.mod_time >= ? and T.mod_time <= ?");
    // AND binds tighter than OR, so without the brackets a row matching T.A would be selected
    // whatever its modification time.
    EXPECT_EQ(q->_applyModTimeInterval("T.A = ? OR T.B = ?", arguments, parameters),
              "(T.A = ? OR T.B = ?) and (T.mod_time >= ? and T.mod_time <= ?)");
    // Two bounds from each of the two calls: the list is appended to, not cleared. The marks
    // already in the text get no values here, so in a real query their values must be in the list
    // before the bounds.
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_EQ(parameters[3].value, "4102444800");
    // A key that is present but empty is an error, unlike a key that is absent.
    for (const char* bad : {"", "Thu Jan 01 00:00:00 1970"}) {
        arguments.set("q.mod_time_interval", bad);
        expectFailure<CPrstException<11>>(
            [&] { q->_applyModTimeInterval("T.A = ?", arguments, parameters); },
            "Failed to execute query.",
            std::string("The modification time interval '") + bad + "' needs two times.");
    }
}

TEST_F(CPrstSQLQueryPiecesTest, KnowsItsGroupsBeforeAndAfterAReload) {
    setUpPersistence();
    // The groups are stored before the query so that 'groups=g1' names an existing one and both
    // ids are known.
    const int32_t g1 = stored<CPrstSQLQueryGroup>("name=g1\n")->oid();
    const int32_t g2 = stored<CPrstSQLQueryGroup>("name=g2\n")->oid();
    QueryPtr q = fresh<CPrstSQLQuery>();
    q->string("name=q\ntag=t\ngroups=g1\n");
    EXPECT_TRUE(q->isInGroup(CSQLQueryGroupID(g1))) << "a query not stored yet";
    EXPECT_FALSE(q->isInGroup(CSQLQueryGroupID(g2)));
    q->commit(kPrstArgument, kPrstDBMode);
    // The pointer is let go before reconnecting, and the query is then fetched by name, so
    // membership is checked on what was stored.
    q = QueryPtr();
    reconnect();
    q = named<CPrstSQLQuery>("q");
    EXPECT_TRUE(q->isInGroup(CSQLQueryGroupID(g1)));
    // Ids that belong to no group give false, not an exception.
    for (const int32_t other : {g2, -1, 0})
        EXPECT_FALSE(q->isInGroup(CSQLQueryGroupID(other))) << other;
}

TEST_F(CPrstSQLQueryPiecesTest, EmptiesItsListsWithoutTouchingTheGroups) {
    setUpPersistence();
    stored<CPrstSQLQueryGroup>("name=g1\n");
    QueryPtr empty = fresh<CPrstSQLQuery>();
    EXPECT_EQ(empty->groupCount(), 0u);
    EXPECT_EQ(empty->name(), "");
    // Removing from a query that has no arguments must be harmless.
    empty->removeArgs();
    EXPECT_EQ(CStringMap(empty->string()).get("args"), "");
    QueryPtr q = stored<CPrstSQLQuery>(
        "name=q\ntag=t\nargs=a:string,b:long\nwhere_template=[a][b]\n"
        "target_classes=keyvalue,domain\ngroups=g1\n");
    EXPECT_EQ(q->groupCount(), 1u);
    q->removeTargetClasses();
    EXPECT_EQ(q->targetClasses(), "");
    EXPECT_EQ(q->groupCount(), 1u) << "only the targets go";
    q->removeArgs();
    // The template [a][b] names both arguments, so it is emptied along with them; otherwise the
    // stored text would refer to arguments that are gone.
    q->setWhereClause("");
    q->commit(kPrstArgument, kPrstDBMode);
    q = QueryPtr();
    empty = QueryPtr();
    // Committing must delete the rows of the removed arguments and targets, not just detach them
    // from the query. The group link was not removed, so its single row stays.
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_sql_arg"), std::vector<std::string>{"0"});
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_sql_target"), std::vector<std::string>{"0"});
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_query_grp_links"), std::vector<std::string>{"1"});
}

} // namespace
