// class_a/prst_generic/tests/CPrstSQLQueryTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstSQLQuery.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/tests/QueryFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using QueryPtr = CPrstUserClassPtr<CPrstSQLQuery>;
using GroupPtr = CPrstUserClassPtr<CPrstSQLQueryGroup>;

class CPrstSQLQueryTest : public QueryFirebirdTest {};

// Texts set on a new query and what it then writes (without "oid" and "mod_time").
struct TextCase {
    const char* name;
    const char* text;
    const char* made;
};
const TextCase kTexts[] = {
    {"the required keys", "name=q\ntag=t\n",
     "args=\nautojoin=\ndescription=\ngroups=\nname=q\ntag=t\ntarget_classes=*\n"},
    {"arguments in name order, blanks trimmed",
     "name=q\ntag=t\nargs=b : long, a:string\n"
     "where_template=T.NAME = [a] AND T.N = [B]\n",
     "args=a:string,b:long\nautojoin=\ndescription=\ngroups=\nname=q\ntag=t\ntarget_classes=*\n"
     "where_template=T.NAME = [a] AND T.N = [B]\n"},
    {"class templates, targets and join text",
     "name=q\ntag=t\ndescription=d\nautojoin=J\ntarget_classes= sql_query ,keyvalue\n"
     "where_template_keyvalue=T.KKEY = [k]\n  where_template_sql_query=T.TAG = [k]\n"
     "args=k:string\nxwhere_template=ignored\nwhere=ignored\n",
     "args=k:string\nautojoin=J\ndescription=d\ngroups=\nname=q\ntag=t\n"
     "target_classes=sql_query,keyvalue\nwhere_template_keyvalue=T.KKEY = [k]\n"
     "where_template_sql_query=T.TAG = [k]\n"},
    {"any class template", "name=q\ntag=t\nwhere_template_*=1 = 1\n",
     "args=\nautojoin=\ndescription=\ngroups=\nname=q\ntag=t\ntarget_classes=*\n"
     "where_template_*=1 = 1\n"},
    {"hostile texts stay values", "name=x' OR '1'>'0' --;\ntag=--;\ndescription=\\x27\n",
     "args=\nautojoin=\ndescription=\\x27\ngroups=\nname=x' OR '1'>'0' --;\ntag=--;\n"
     "target_classes=*\n"},
};

TEST_F(CPrstSQLQueryTest, WritesBackTheTextItWasSetFromAlsoAfterAReload) {
    setUpPersistence();
    std::vector<std::string> stored;
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        QueryPtr q = fresh<CPrstSQLQuery>();
        q->string(c.text);
        EXPECT_EQ(withoutOidAndTime(q->string()), c.made);
        EXPECT_EQ(q->securedObject().securedMemberships().domainIds().count(1), 1u);
        q->commit(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(withoutOidAndTime(q->string()), c.made);
        stored.push_back(q->string());
        q->remove();
        q->commit(kPrstArgument, kPrstDBMode);
        // The text of a removed query makes an equal query with the same id and time.
        QueryPtr again = fresh<CPrstSQLQuery>();
        again->string(stored.back());
        EXPECT_EQ(again->string(), stored.back());
        again->commit(kPrstArgument, kPrstDBMode);
        // The commit stamps its own time, which may be a second later.
        stored.back() = again->string();
        // The name is free again once the record is gone.
        if (c.name != kTexts[sizeof kTexts / sizeof kTexts[0] - 1].name) {
            again->remove();
            again->commit(kPrstArgument, kPrstDBMode);
            stored.pop_back();
        }
    }
    reconnect();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(named<CPrstSQLQuery>(CStringMap(stored[0]).get("name"))->string(), stored[0]);
}

struct BadText {
    const char* text;
    const char* method;
    const char* message;
    const char* reason;
};
const BadText kBadTexts[] = {
    {"tag=t\n", "CPrstSQLQuery::string", "Failed to set a query record from text.",
     "Missing key 'name'."},
    {"name=\ntag=t\n", "CPrstSQLQuery::string", "Failed to set a query record from text.",
     "Missing key 'name'."},
    {"name=n\n", "CPrstSQLQuery::string", "Failed to set a query record from text.",
     "Missing 'tag' key."},
    {"name=a,b\ntag=t\n", "CPrstSQLQuery::string", "Failed to set a query record from text.",
     "The name 'a,b' holds ',', '=' or a line break."},
    {"name=n\ntag=t\nwhere_templatex=1\n", "CPrstSQLQuery::_validateWhereTemplName",
     "Failed to set a query record from text.",
     "Illegal override 'where_templatex' should be 'where_template_<class_name>'. Available "
     "class_names are: access_control, account, capability, domain, domain_group, keyvalue, "
     "snmp_query, snmp_query_group, sql_query, sql_query_group, user_access_control, "
     "user_account, user_role."},
    {"name=n\ntag=t\nwhere_template_nosuch=1\n", "CPrstSQLQuery::_validateWhereTemplName",
     "Failed to set a query record from text.",
     "Illegal override 'where_template_nosuch' should be 'where_template_<class_name>'. "
     "Available class_names are: access_control, account, capability, domain, domain_group, "
     "keyvalue, snmp_query, snmp_query_group, sql_query, sql_query_group, user_access_control, "
     "user_account, user_role."},
    {"name=n\ntag=t\nargs=a:string\nwhere_template=T.A = \\[a]\n",
     "CPrstSQLQuery::_validateWhereClause", "Failed to validate SQL where clause.",
     "Unable to resolve parameter '[a]' in 'where_template=T.A = \\[a]\n'."},
    {"name=n\ntag=t\nargs=a:string,b\nwhere_template=[a][b]\n", "CDBFormalFieldType::_set",
     "Cannot deserialize field type ''.", "No such field type."},
    {"name=n\ntag=t\nargs=a:text_blob\nwhere_template=[a]\n", "CPrstFormat::validateType",
     "Illegal type 'text_blob'.", ""},
    {"name=n\ntag=t\nargs=a:nosuch\nwhere_template=[a]\n", "CDBFormalFieldType::_set",
     "Cannot deserialize field type 'nosuch'.", "No such field type."},
    {"name=n\ntag=t\nargs=a:string,a:long\nwhere_template=[a]\n", "CPrstSQLQuery::string",
     "Failed to set a query record from text.", "Illegal argument name 'a'."},
    {"name=n\ntag=t\nargs=a:string,A:string\nwhere_template=T.TAG = [a] OR T.NAME = [A]\n",
     "CPrstSQLQuery::string", "Failed to set a query record from text.",
     "Illegal argument name 'A'."},
    {"name=n\ntag=t\nargs=Tag:string, tAG:long\nwhere_template=T.TAG = [tag] OR T.OID = [TAG]\n",
     "CPrstSQLQuery::string", "Failed to set a query record from text.",
     "Illegal argument name 'tAG'."},
    {"name=n\ntag=t\nargs=a]:string\nwhere_template=[a]]\n", "CPrstSQLQuery::string",
     "Failed to set a query record from text.", "Illegal argument name 'a]'."},
    {"name=n\ntag=t\ntarget_classes=keyvalue, nosuch\nwhere_template=[x]\n", "CPrstSQLQuery::string",
     "Failed to set a query record from text.",
     "Illegal target class name 'nosuch'. Available classes are: 'access_control, account, "
     "capability, domain, domain_group, keyvalue, snmp_query, snmp_query_group, sql_query, "
     "sql_query_group, user_access_control, user_account, user_role'."},
    {"name=n\ntag=t\ngroups=nosuch\nwhere_template=[x]\n", "CPrstSQLQueryGroup::_groups",
     "Cannot find sql query group with id 'nosuch'.", "No such group."},
    {"name=n\ntag=t\ngroups=-17\nwhere_template=[x]\n", "CPrstSQLQueryGroup::_groups",
     "Cannot find sql query group with id '-17'.", "No such group."},
    {"name=n\ntag=t\ngroups=g1,,g2\nwhere_template=[x]\n", "CPrstSQLQueryGroup::_groups",
     "Cannot find sql query group with id ''.", "No such group."},
    {"name=n\ntag=t\ndomains=Observers\nwhere_template=[x]\n", "CPrstSQLQuery::string",
     "Failed to set a query record from text.",
     "Key 'domains' needs the domain records, which are not kept yet."},
};

TEST_F(CPrstSQLQueryTest, RefusesBadTextsAndKeepsListsUnchanged) {
    setUpPersistence();
    stored<CPrstSQLQueryGroup>("name=g1\n");
    stored<CPrstSQLQueryGroup>("name=g2\n");
    QueryPtr q = stored<CPrstSQLQuery>(
        "name=q\ntag=t\nargs=x:long\nwhere_template=T.X = [x]\ntarget_classes=keyvalue\n"
        "groups=g1\n");
    const std::string before = q->string();
    for (const BadText& c : kBadTexts) {
        SCOPED_TRACE(c.text);
        // The reason of a refused type names every type with a format.
        const std::string reason =
            std::string(c.method) == "CPrstFormat::validateType"
                ? "Available types are 'any, time_stamp, time, date, short, long,integer, double, float, "
                  "string, numeric, bool, object, unsigned_long, unsigned_short, hex_store, "
                  "domain_id, access_rights, access_id, ip, boot_proto, expression, "
                  "domain_group_id'."
                : c.reason;
        const CException e = expectFailure([&] { q->string(c.text); }, c.message, reason);
        EXPECT_EQ(e.method(), c.method);
        // Arguments, targets and groups are replaced whole or not at all.
        const CStringMap now(q->string());
        const CStringMap old(before);
        // A text without targets gives the query the target "*".
        for (const char* key : {"args", "target_classes", "groups"}) {
            if (std::string(c.text).find("target_classes") != std::string::npos ||
                std::string(key) != "target_classes") {
                EXPECT_EQ(now.get(key), old.get(key)) << key;
            }
        }
        q->string(before);
    }
    // The keys before a failing one stay applied.
    expectFailure([&] { q->string("name=renamed\ndescription=d\n"); },
                  "Failed to set a query record from text.", "Missing 'tag' key.");
    EXPECT_EQ(q->name(), "renamed");
    EXPECT_EQ(q->description(), "d");
}

TEST_F(CPrstSQLQueryTest, KnowsTheSessionsClassesExactlyOrAnyWhileTheFlagIsSet) {
    setUpPersistence();
    QueryPtr q = fresh<CPrstSQLQuery>();
    for (const char* name : {"*", "keyvalue", "sql_query"})
        EXPECT_TRUE(q->_isKnownClassName(name)) << name;
    for (const char* name : {"KeyValue", " keyvalue", "", "x"})
        EXPECT_FALSE(q->_isKnownClassName(name)) << name;
    q->setAcceptAnyTarget(true);
    q->string("name=q\ntag=t\ntarget_classes=x, y\nwhere_template_x=1 = 1\n");
    EXPECT_EQ(CStringMap(q->string()).get("target_classes"), "x,y");
    q->setAcceptAnyTarget(false);
    EXPECT_FALSE(q->_isKnownClassName("x"));
}

TEST_F(CPrstSQLQueryTest, AListWhoseLastNameHasNoTypeDoesNotInheritThePreviousType) {
    setUpPersistence();
    QueryPtr q = stored<CPrstSQLQuery>("name=q\ntag=t\nargs=a:string\nwhere_template=[a][b]\n");
    expectFailure([&] { q->string("name=q\ntag=t\nargs=a:long,b\nwhere_template=[a][b]\n"); },
                  "Cannot deserialize field type ''.", "No such field type.");
    EXPECT_EQ(CStringMap(q->string()).get("args"), "a:string");
    // "integer" and "long" are one type; an empty list leaves no argument.
    q->string("name=q\ntag=t\nargs=a:integer,b:long\nwhere_template=[a][b]\n");
    q->commit(kPrstArgument, kPrstDBMode);
    q = QueryPtr();
    EXPECT_EQ(tableRows("SELECT A.NAME, A.ARG_TYPE, L.DEST_NAME_KEY FROM qel_sql_arg A JOIN "
                        "qel_sql_arg_links L ON L.DEST_ATTR_REF = A.PK ORDER BY A.NAME"),
              (std::vector<std::string>{"a|integer|a", "b|long|b"}));
    setUpPersistence();
    q = named<CPrstSQLQuery>("q");
    q->string("name=q\ntag=t\nargs=\nwhere_template=1 = 1\n");
    q->commit(kPrstArgument, kPrstDBMode);
    q = QueryPtr();
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_sql_arg"), std::vector<std::string>{"0"})
        << "the old argument records went with their links";
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_sql_arg_links"), std::vector<std::string>{"0"});
}

TEST_F(CPrstSQLQueryTest, GroupsAndMembersAgreeFromBothSidesAfterAReload) {
    setUpPersistence();
    const int32_t g1 = stored<CPrstSQLQueryGroup>("name=g1\ndescription=first\n")->oid();
    const int32_t g2 = stored<CPrstSQLQueryGroup>("name=g2\n")->oid();
    stored<CPrstSQLQueryGroup>("name=" + std::to_string(g1) + "\n");
    ASSERT_LT(g1, g2);
    stored<CPrstSQLQuery>("name=q1\ntag=t\ngroups=g2,g1\n");
    stored<CPrstSQLQuery>("name=q2\ntag=t\ngroups=" + std::to_string(g2) + "\n");
    reconnect();
    EXPECT_EQ(CStringMap(named<CPrstSQLQuery>("q1")->string()).get("groups"), "g1,g2");
    EXPECT_EQ(CStringMap(named<CPrstSQLQuery>("q2")->string()).get("groups"), "g2");
    EXPECT_EQ(named<CPrstSQLQueryGroup>("g1")->_membersText(), "q1");
    EXPECT_EQ(named<CPrstSQLQueryGroup>("g2")->_membersText(), "q1,q2");
    _context.setFlag(true);
    EXPECT_EQ(CStringMap(named<CPrstSQLQuery>("q1")->string()).get("groups"),
              std::to_string(g1) + "," + std::to_string(g2));
    _context.setFlag(false);

    // A name made of digits is a name first.
    QueryPtr q = named<CPrstSQLQuery>("q2");
    q->string("name=q2\ntag=t\ngroups=" + std::to_string(g1) + "\n");
    EXPECT_EQ(CStringMap(q->string()).get("groups"), std::to_string(g1));
    q->string("name=q2\ntag=t\ngroups=\n");
    EXPECT_EQ(CStringMap(q->string()).get("groups"), "");
    q->commit(kPrstArgument, kPrstDBMode);
    q = QueryPtr();

    // Moving between groups, from the query's side.
    QueryPtr q1 = named<CPrstSQLQuery>("q1");
    q1->move(g1, g2, 1);
    expectFailure([&] { q1->move(g1, g2, 1); }, "Cannot find sql query q1 in sql query group g1.",
                  "No such query.");
    expectFailure([&] { q1->move(16, g2, 1); }, "Cannot find sql query group 16.",
                  "No such group.");
    expectFailure([&] { q1->move(g2, 32, 1); }, "Cannot find SQL query group 32.",
                  "No such group.");
    EXPECT_EQ(CStringMap(q1->string()).get("groups"), "g2")
        << "a move to a missing group leaves the query where it was";
    q1->commit(kPrstArgument, kPrstDBMode);
    q1 = QueryPtr();
    reconnect();
    EXPECT_EQ(CStringMap(named<CPrstSQLQuery>("q1")->string()).get("groups"), "g2");
    EXPECT_EQ(named<CPrstSQLQueryGroup>("g1")->_membersText(), "");
    EXPECT_EQ(named<CPrstSQLQueryGroup>("g2")->_membersText(), "q1");
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_query_grp_links"), std::vector<std::string>{"1"});
}

TEST_F(CPrstSQLQueryTest, MakesObjectIdsAtTheQueryOffsetAndRefusesATakenName) {
    setUpPersistence();
    stored<CPrstSQLQuery>("name=a\ntag=t\n");
    stored<CPrstSQLQueryGroup>("name=a\n");
    QueryPtr twin = fresh<CPrstSQLQuery>();
    twin->string("name=a\ntag=t\n");
    const CException e =
        expectFailure([&] { twin->commit(kPrstArgument, kPrstDBMode); },
                      "Cannot commit record " + std::to_string(twin->oid()) +
                          " of class CPrstSQLQuery.",
                      "A record named 'a' exists already.");
    EXPECT_EQ(e.method(), "CPrstSecuredQuery::commit");
    twin = QueryPtr();
    for (const char* table : {"qel_sql_query", "qel_query_groups"})
        EXPECT_EQ(tableRows(std::string("SELECT COUNT(*) FROM ") + table + " WHERE OID <> (PK + 725) * 16"),
                  std::vector<std::string>{"0"})
            << table;
    EXPECT_EQ(tableRows("SELECT OID - (PK + 725) * 16 FROM qel_sql_query"),
              std::vector<std::string>{"0"});
    const std::string out =
        isql("INSERT INTO qel_sql_query (PK, NAME) VALUES (999, 'a');");
    EXPECT_NE(out.find("QEL_SQL_QUERY_NAME"), std::string::npos) << out;
}

} // namespace
