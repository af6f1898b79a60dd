// class_a/prst_generic/tests/CPrstSQLQueryPrepareTest.cpp
// Stored SQL queries prepared into WHERE texts and run on Firebird with their values bound.
#include "class_a/prst_generic/CPrstSQLQuery.h"

#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBSelectSpec.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/tests/QueryFirebirdTest.h"
#include "class_a/standard/tests/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using QueryPtr = CPrstUserClassPtr<CPrstSQLQuery>;

class CPrstSQLQueryPrepareTest : public QueryFirebirdTest {
protected:
    /// The tags of the stored queries whose rows the prepared WHERE text selects.
    std::vector<std::string> run(const std::string& where,
                                 const CPrstSQLQuery::Parameters& parameters) {
        CPrstDBProxy* proxy = session()->abstractFactory()->proxy(CPrstSQLQuery::queryTable());
        const std::string tag = "prepared." + std::to_string(++_statements);
        CDBTagSpec spec;
        spec.setTag(tag);
        spec.setStatementKind(2);
        spec.setTextMode(3);
        spec.setAccessKind(4);
        spec.setStatement("SELECT * FROM <<TABLE>> T WHERE " + where + " ORDER BY T.PK");
        std::string names;
        std::string types;
        CStringMap arguments(false);
        for (size_t i = 0; i < parameters.size(); ++i) {
            const std::string name = "P" + std::to_string(i + 1);
            names += (i == 0 ? "" : ",") + name;
            types += (i == 0 ? "" : ",") + parameters[i].typeTag;
            arguments[name] = parameters[i].value;
        }
        spec.setArgNames(names.empty() ? "NO_KEY_DEFINED" : names);
        spec.setArgTypes(types);
        spec.setCursorNumber(9000 + _statements);
        CDBTagSpecs specs(tag, 0);
        specs.insert(tag, spec);
        session()->facade()->openStatement(proxy->tableName(), specs);
        CDBSelectSpec select;
        select.setStatement(tag);
        select.setArguments(arguments);
        select.setFields("*");
        CDBRecordBatch batch;
        EXPECT_TRUE(session()->facade()->fastSelect(select, batch, 6, 0, 100, proxy->tableName(), 2));
        std::vector<std::string> tags;
        for (const CDBClonePtr& record : batch)
            tags.push_back(record->get("TAG"));
        return tags;
    }
    std::vector<std::string> prepared(CPrstSQLQuery& q, const CStringMap& arguments,
                                      const std::string& className = "sql_query") {
        std::string where;
        std::string join;
        CPrstSQLQuery::Parameters parameters;
        q.prepare(true, arguments, className, where, parameters, join);
        for (const auto& [key, value] : arguments)
            if (!value.empty())
                EXPECT_EQ(where.find(value), std::string::npos) << "a value in the text: " << where;
        return run(where, parameters);
    }

    int32_t _statements = 0;
};

CStringMap args(std::initializer_list<std::pair<const char*, std::string>> pairs) {
    CStringMap map(false);
    for (const auto& [key, value] : pairs)
        map[key] = value;
    return map;
}

const char* const kHostile[] = {"x' OR '1'='1", "\\x27", "--", ";", "'", "plain"};

TEST_F(CPrstSQLQueryPrepareTest, HostileValuesSelectExactlyTheRowsThatHoldThem) {
    setUpPersistence();
    int n = 0;
    for (const char* value : kHostile)
        if (std::string(value) != "'")
            stored<CPrstSQLQuery>("name=row" + std::to_string(++n) + "\ntag=" + value + "\n");
    QueryPtr q = stored<CPrstSQLQuery>(
        "name=bytag\ntag=query\nargs=v:string\nwhere_template=T.TAG = [v]\n");
    for (const char* value : kHostile) {
        SCOPED_TRACE(value);
        const std::vector<std::string> expected =
            std::string(value) == "'" ? std::vector<std::string>{}
                                      : std::vector<std::string>{value};
        EXPECT_EQ(prepared(**q, args({{"q.v", value}})), expected);
        EXPECT_EQ(prepared(**q, args({{"query.v", value}})), expected);
    }
    // A template's own escapes are template text; a value's backslash stays a backslash.
    q->string("name=bytag\ntag=query\nargs=v:string\n"
              "where_template=T.TAG = [v] OR T.TAG = '\\x3b'\n");
    EXPECT_EQ(prepared(**q, args({{"q.v", "--"}})), (std::vector<std::string>{"--", ";"}));
    EXPECT_EQ(prepared(**q, args({{"q.v", "\\x27"}})), (std::vector<std::string>{"\\x27", ";"}));
}

TEST_F(CPrstSQLQueryPrepareTest, BindsEachItemOfAListAndChecksNumbers) {
    setUpPersistence();
    const int32_t a = stored<CPrstSQLQuery>("name=a\ntag=ta\n")->oid();
    stored<CPrstSQLQuery>("name=b\ntag=tb\n");
    const int32_t c = stored<CPrstSQLQuery>("name=c\ntag=tc\n")->oid();
    QueryPtr q = stored<CPrstSQLQuery>(
        "name=byoid\ntag=query\nargs=ids:long\nwhere_template=T.OID IN ([ids])\n");
    EXPECT_EQ(prepared(**q, args({{"q.ids", std::to_string(a) + "," + std::to_string(c)}})),
              (std::vector<std::string>{"ta", "tc"}));
    std::string where;
    std::string join;
    CPrstSQLQuery::Parameters parameters;
    q->prepare(true, args({{"q.ids", "1,2,3"}}), "sql_query", where, parameters, join);
    EXPECT_EQ(where, "T.OID IN (?,?,?)");
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[2].value, "3");
    EXPECT_EQ(parameters[2].typeTag, "[__DB_TYPE_LONG__]");
    for (const char* bad : {"1 OR 1=1", "1);DROP TABLE qel_sql_query;--", "0x10", "9999999999"})
        EXPECT_THROW(q->prepare(true, args({{"q.ids", bad}}), "sql_query", where, parameters,
                                join),
                     CException)
            << bad;
}

TEST_F(CPrstSQLQueryPrepareTest, FindsValuesAndTemplatesAsTheQueryNamesThem) {
    setUpPersistence();
    QueryPtr q = stored<CPrstSQLQuery>(
        "name=q\ntag=t\nautojoin=J\nargs=a:string\ntarget_classes=sql_query,keyvalue\n"
        "where_template=T.NAME = [a] AND T.TAG = \\[a] AND [A]\n"
        "where_template_keyvalue=\n");
    std::string where;
    std::string join;
    CPrstSQLQuery::Parameters parameters;
    // q. wins over query., even when empty; without the flag an empty value is used.
    q->prepare(false, args({{"q.a", ""}, {"query.a", "5"}}), "sql_query", where, parameters,
               join);
    EXPECT_EQ(where, "T.NAME = ? AND T.TAG = [a] AND [A]");
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0].value, "");
    EXPECT_EQ(join, "J");
    expectFailure<CPrstException<11>>(
        [&] { q->prepare(true, args({{"q.a", ""}, {"query.a", "5"}}), "sql_query", where,
                         parameters, join); },
        "Failed to execute query.",
        "Parameter 'a' of type 'string', formatted as 'q.a' or 'query.a' cannot be empty.");
    expectFailure<CPrstException<11>>(
        [&] { q->prepare(false, args({{"a", "5"}}), "sql_query", where, parameters, join); },
        "Failed to execute query.",
        "Missing parameter 'a' of type 'string', formatted as 'q.a' or 'query.a'.");
    // The class's own template, even empty, then the default.
    expectFailure<CPrstException<14>>(
        [&] { q->prepare(true, args({{"q.a", "5"}}), "keyvalue", where, parameters, join); },
        "Failed to create SQL where clause.",
        "Unable to resolve parameter '[a]' in 'where_template=T.NAME = [a] AND T.TAG = \\[a] "
        "AND [A]\nwhere_template_keyvalue=\n'.");
    q->validateTarget("keyvalue");
    expectFailure<CPrstException<15>>([&] { q->validateTarget("account"); },
                                      "Invalid target class 'account' for query.",
                                      "Acceptable classes are 'sql_query,keyvalue'.");
    // A modification-time interval: both bounds bound, a third time ignored, one time refused.
    parameters.clear();
    q->prepare(true,
               args({{"q.a", "x"},
                     {"q.mod_time_interval",
                      "Thu Jan 01 00:00:00 1970,Fri Jan 01 00:00:00 2100,Sat Jan 01 00:00:00 2000"}}),
               "sql_query", where, parameters, join);
    EXPECT_EQ(where, "(T.NAME = ? AND T.TAG = [a] AND [A]) and T.mod_time >= ? and T.mod_time <= ?");
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[1].value, "0");
    EXPECT_EQ(parameters[2].value, "4102444800");
    EXPECT_THROW(q->prepare(true, args({{"q.a", "x"}, {"q.mod_time_interval", "1970"}}),
                            "sql_query", where, parameters, join),
                 CException);
    QueryPtr none = stored<CPrstSQLQuery>("name=none\ntag=t\n");
    none->prepare(true,
                  args({{"q.mod_time_interval",
                         "Thu Jan 01 00:00:00 1970,Fri Jan 01 00:00:00 2100"}}),
                  "sql_query", where, parameters, join);
    EXPECT_EQ(where, "T.mod_time >= ? and T.mod_time <= ?");
    EXPECT_EQ(run(where, parameters).size(), 2u) << "both stored queries";
}

// Templates and the column a check refuses in them (null: accepted) for the class sql_query;
// accepted ones that are SQL Firebird takes are run there.
struct IdentifierCase {
    const char* templ;
    const char* refused;
    bool runs;
};
const IdentifierCase kIdentifiers[] = {
    {"T.NAME = [v]", nullptr, true},
    {"t.name = [v] AND T.tag <> ''", nullptr, true},
    {"T.\"DESCRIPTION\" = [v] OR T.TAG = [v]", nullptr, false},
    {"T.PK > 0 AND T.OID > 0 AND T.MOD_TIME >= 0 AND T.WHERE_CLAUSE = [v]", nullptr, true},
    {"T.NAME = 'T.NOPE' OR T.NAME = 'it''s T.NOPE' OR T.NAME = [v]", nullptr, true},
    {"COALESCE(T.DESCRIPTION, '') = [v]", nullptr, true},
    {"T . TAG = [v] AND ST.NOPE = ST.NOPE AND X.T = X.T", nullptr, false},
    {"T.NOPE = [v]", "T.NOPE", false},
    {"T.NAME = [v] OR t . nope = 1", "t . nope", false},
    {"T.\"name\" = [v]", "T.\"name\"", false},
    {"\"T\".NOPE = [v]", "\"T\".NOPE", false},
    {"T./**/NAME = [v]", "T.", false},
    {"T\\x2eNOPE = [v]", "T.NOPE", false},
    {"T.NAME = [v] AND T.", "T.", false},
};

TEST_F(CPrstSQLQueryPrepareTest, RefusesTemplatesThatNameColumnsTheClassLacks) {
    setUpPersistence();
    stored<CPrstSQLQuery>("name=row\ntag=T.NOPE\n");
    QueryPtr q = stored<CPrstSQLQuery>("name=q\ntag=t\nargs=v:string\nwhere_template=T.TAG = [v]\n");
    std::string where;
    std::string join;
    CPrstSQLQuery::Parameters parameters;
    // What the template names is checked, never a value.
    EXPECT_EQ(prepared(**q, args({{"q.v", "T.NOPE"}})), std::vector<std::string>{"T.NOPE"});
    const std::string known = "Known columns are: ";
    for (const IdentifierCase& c : kIdentifiers) {
        SCOPED_TRACE(c.templ);
        q->string(std::string("name=q\ntag=t\nargs=v:string\nwhere_template=") + c.templ + "\n");
        if (c.refused == nullptr) {
            if (c.runs)
                EXPECT_TRUE(prepared(**q, args({{"q.v", "x"}})).empty());
            else
                EXPECT_NO_THROW(
                    q->prepare(true, args({{"q.v", "x"}}), "sql_query", where, parameters, join));
            continue;
        }
        try {
            q->prepare(true, args({{"q.v", "x"}}), "sql_query", where, parameters, join);
            ADD_FAILURE() << "accepted";
        } catch (CPrstException<14>& e) {
            EXPECT_EQ(e.message().text(), "Failed to create SQL where clause.");
            const std::string reason = e.reason().text();
            EXPECT_EQ(reason.rfind(std::string("Unknown column '") + c.refused +
                                       "' of class 'sql_query' in '",
                                   0),
                      0u)
                << reason;
            EXPECT_NE(reason.find(known + "AUTOJOIN, DESCRIPTION, "), std::string::npos) << reason;
        }
        // A class the session has no prototype of is not checked.
        EXPECT_NO_THROW(q->prepare(true, args({{"q.v", "x"}}), "nosuch", where, parameters, join));
    }
    // Attribute names map to columns only when the record has them.
    EXPECT_EQ(q->sqlColumn("name"), "T.name");
    EXPECT_EQ(q->sqlColumn("where_template"), "T.WHERE_CLAUSE");
    expectFailure([&] { q->sqlColumn("nosuch"); },
                  "Cannot translate attribute 'nosuch' of a query record.", "No such attribute.");
}

} // namespace
