// class_a/prst_generic/tests/CPrstSQLQueryPrepareTest.cpp
// Stored SQL queries prepared into WHERE texts and run on Firebird with their values bound.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstSQLQuery.h"

#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBSelectSpec.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/prst_generic/CSQLWhereTemplate.h"
#include "class_a/prst_generic/tests/QueryFirebirdTest.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

using QueryPtr = CPrstUserClassPtr<CPrstSQLQuery>;

// Tests go through two steps: prepare() turns a stored query and its values into a WHERE text with
// question marks plus a parameter list, and run() executes that pair on the database. Comparing
// the selected tags shows whether text and parameters fit together.
class CPrstSQLQueryPrepareTest : public QueryFirebirdTest {
protected:
    /// The tags of the stored queries whose rows the prepared WHERE text selects.
    std::vector<std::string> run(const std::string& where,
                                 const CPrstSQLQuery::Parameters& parameters) {
        CPrstDBProxy* proxy = session()->abstractFactory()->proxy(CPrstSQLQuery::queryTable());
        // Each run gets its own tag, and its cursor number comes from the same counter, so
        // statements opened earlier in the test are not reused.
        const std::string tag = "prepared." + std::to_string(++_statements);
        CDBTagSpec spec;
        spec.setTag(tag);
        spec.setStatementKind(2);
        spec.setTextMode(3);
        spec.setAccessKind(4);
        // The alias T has to match the one the templates write in front of their columns. Ordering
        // by PK fixes the row order, which lets the tests compare whole vectors of tags.
        spec.setStatement("SELECT * FROM <<TABLE>> T WHERE " + where + " ORDER BY T.PK");
        std::string names;
        std::string types;
        CStringMap arguments(false);
        // Names, types and values are built in step, because the mark at position i takes the i-th
        // name. Two parameters give the names 'P1,P2', their type tags in the same order, and a
        // value under each name.
        for (size_t i = 0; i < parameters.size(); ++i) {
            const std::string name = "P" + std::to_string(i + 1);
            names += (i == 0 ? "" : ",") + name;
            types += (i == 0 ? "" : ",") + parameters[i].typeTag;
            arguments[name] = parameters[i].value;
        }
        // A statement without parameters passes this word in place of an empty name list.
        spec.setArgNames(names.empty() ? "NO_KEY_DEFINED" : names);
        spec.setArgTypes(types);
        spec.setCursorNumber(9000 + _statements);
        CDBTagSpecs specs(tag, 0);
        specs.insert(tag, spec);
        // The statement has to be opened under its tag first, since the select below refers to it
        // by that tag alone.
        session()->facade()->openStatement(proxy->tableName(), specs);
        CDBSelectSpec select;
        select.setStatement(tag);
        select.setArguments(arguments);
        select.setFields("*");
        CDBRecordBatch batch;
        // EXPECT and not ASSERT, because the ASSERT macros can only be used in functions returning
        // void. After a failure the tags of whatever is in the batch are still returned.
        EXPECT_TRUE(session()->facade()->fastSelect(select, batch, kPrstDBMode, 0, 100,
                                                    proxy->tableName(), 2));
        std::vector<std::string> tags;
        for (const CDBClonePtr& record : batch)
            tags.push_back(record->get("TAG"));
        return tags;
    }
    // Prepares with the flag that refuses empty values, checks that no value has leaked into the
    // text, and runs the result. The join text is not used.
    std::vector<std::string> prepared(CPrstSQLQuery& q, const CStringMap& arguments,
                                      const std::string& className = "sql_query") {
        std::string where;
        std::string join;
        CPrstSQLQuery::Parameters parameters;
        q.prepare(true, arguments, className, where, parameters, join);
        // This is a plain substring search, so callers must choose values that do not also occur
        // in the template. Value ';' with a template containing ';' would fail here although it
        // was bound correctly. Empty values are skipped because an empty string is found in every
        // text.
        for (const auto& [key, value] : arguments)
            if (!value.empty())
                EXPECT_EQ(where.find(value), std::string::npos) << "a value in the text: " << where;
        return run(where, parameters);
    }

    // GoogleTest builds a new fixture object for each test, so the count starts again from zero
    // every time.
    int32_t _statements = 0;
};

// If a key is given twice, the later pair wins.
CStringMap args(std::initializer_list<std::pair<const char*, std::string>> pairs) {
    CStringMap map(false);
    for (const auto& [key, value] : pairs)
        map[key] = value;
    return map;
}

// Texts that would change a statement if they were pasted into it: quotes, a comment, a separator
// and an escape. The second is four characters, a backslash followed by x27, not a quote. The last
// is an ordinary value for comparison.
const char* const kHostile[] = {"x' OR '1'='1", "\\x27", "--", ";", "'", "plain"};

TEST_F(CPrstSQLQueryPrepareTest, HostileValuesSelectExactlyTheRowsThatHoldThem) {
    setUpPersistence();
    int n = 0;
    // The lone quote gets no row, so searching for it must find nothing; the other five become
    // row1 to row5.
    for (const char* value : kHostile)
        if (std::string(value) != "'")
            stored<CPrstSQLQuery>("name=row" + std::to_string(++n) + "\ntag=" + value + "\n");
    // The query is stored in the table it searches, so its own tag 'query' must differ from the
    // values looked up.
    QueryPtr q = stored<CPrstSQLQuery>(
        "name=bytag\ntag=query\nargs=v:string\nwhere_template=T.TAG = [v]\n");
    for (const char* value : kHostile) {
        SCOPED_TRACE(value);
        const std::vector<std::string> expected =
            std::string(value) == "'" ? std::vector<std::string>{}
                                      : std::vector<std::string>{value};
        // The prefixes 'q.' and 'query.' are two spellings of the same argument and must select
        // the same rows.
        EXPECT_EQ(prepared(**q, args({{"q.v", value}})), expected);
        EXPECT_EQ(prepared(**q, args({{"query.v", value}})), expected);
    }
    // A template's own escapes are template text; a value's backslash stays a backslash.
    q->string("name=bytag\ntag=query\nargs=v:string\n"
              "where_template=T.TAG = [v] OR T.TAG = '\\x3b'\n");
    // The escape in the template becomes ';', so that row is always selected beside the one for
    // the value. The value with the backslash still finds only the row holding those four
    // characters, which shows that values are not unescaped.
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
    // The comma-separated value becomes two bound numbers, so a and c are selected and b, stored
    // between them, is not.
    EXPECT_EQ(prepared(**q, args({{"q.ids", std::to_string(a) + "," + std::to_string(c)}})),
              (std::vector<std::string>{"ta", "tc"}));
    std::string where;
    std::string join;
    CPrstSQLQuery::Parameters parameters;
    q->prepare(true, args({{"q.ids", "1,2,3"}}), "sql_query", where, parameters, join);
    // One placeholder grows into as many marks as the list has items, each with its own parameter
    // and type tag.
    EXPECT_EQ(where, "T.OID IN (?,?,?)");
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[2].value, "3");
    EXPECT_EQ(parameters[2].typeTag, "[__DB_TYPE_LONG__]");
    // Each item must be a plain decimal number in range. Text after the digits and the hexadecimal
    // form are refused, and so is 9999999999, which is above 4294967295 and fits no 32-bit
    // integer.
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
        "where_template=T.NAME = [a] AND T.TAG = '\\[a]' AND T.DESCRIPTION <> '[A]'\n"
        "where_template_keyvalue=\n");
    std::string where;
    std::string join;
    CPrstSQLQuery::Parameters parameters;
    // q. wins over query., even when empty; without the flag an empty value is used.
    q->prepare(false, args({{"q.a", ""}, {"query.a", "5"}}), "sql_query", where, parameters,
               join);
    // Of the three bracketed names only the first is a parameter. The backslash in the template
    // keeps the second as literal text and is itself dropped, and [A] does not match the argument
    // a because names are case-sensitive.
    EXPECT_EQ(where, "T.NAME = ? AND T.TAG = '[a]' AND T.DESCRIPTION <> '[A]'");
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0].value, "");
    // The autojoin text of the record is handed back through the last argument unchanged.
    EXPECT_EQ(join, "J");
    // With the flag set, the empty 'q.a' is an error; the usable value under 'query.a' does not
    // step in for it.
    expectFailure<CPrstException<11>>(
        [&] { q->prepare(true, args({{"q.a", ""}, {"query.a", "5"}}), "sql_query", where,
                         parameters, join); },
        "Failed to execute query.",
        "Parameter 'a' of type 'string', formatted as 'q.a' or 'query.a' cannot be empty.");
    // A bare name is not recognised: the value must be given as 'q.a' or 'query.a', even when
    // empty values are allowed.
    expectFailure<CPrstException<11>>(
        [&] { q->prepare(false, args({{"a", "5"}}), "sql_query", where, parameters, join); },
        "Failed to execute query.",
        "Missing parameter 'a' of type 'string', formatted as 'q.a' or 'query.a'.");
    // The class's own template, even empty, then the default.
    expectFailure<CPrstException<14>>(
        [&] { q->prepare(true, args({{"q.a", "5"}}), "keyvalue", where, parameters, join); },
        "Failed to create SQL where clause.",
        "Unable to resolve parameter '[a]' in 'where_template=T.NAME = [a] AND T.TAG = '\\[a]' "
        "AND T.DESCRIPTION <> '[A]'\nwhere_template_keyvalue=\n'.");
    q->validateTarget("keyvalue");
    expectFailure<CPrstException<15>>([&] { q->validateTarget("account"); },
                                      "Invalid target class 'account' for query.",
                                      "Acceptable classes are 'sql_query,keyvalue'.");
    // A modification-time interval: both bounds bound, a third time ignored, one time refused.
    parameters.clear();
    // An empty list goes in, so the size check below counts just what this call binds: the value
    // of a first, then the two bounds, matching the marks from left to right.
    q->prepare(true,
               args({{"q.a", "x"},
                     {"q.mod_time_interval",
                      "Thu Jan 01 00:00:00 1970,Fri Jan 01 00:00:00 2100,Sat Jan 01 00:00:00 2000"}}),
               "sql_query", where, parameters, join);
    EXPECT_EQ(where, "(T.NAME = ? AND T.TAG = '[a]' AND T.DESCRIPTION <> '[A]') and "
                     "(T.mod_time >= ? and T.mod_time <= ?)");
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[1].value, "0");
    EXPECT_EQ(parameters[2].value, "4102444800");
    EXPECT_THROW(q->prepare(true, args({{"q.a", "x"}, {"q.mod_time_interval", "1970"}}),
                            "sql_query", where, parameters, join),
                 CException);
    // With no template the bounds are the whole condition. They run from 1970 to 2100, so both q
    // and none itself are selected.
    QueryPtr none = stored<CPrstSQLQuery>("name=none\ntag=t\n");
    none->prepare(true,
                  args({{"q.mod_time_interval",
                         "Thu Jan 01 00:00:00 1970,Fri Jan 01 00:00:00 2100"}}),
                  "sql_query", where, parameters, join);
    EXPECT_EQ(where, "T.mod_time >= ? and T.mod_time <= ?");
    EXPECT_EQ(run(where, parameters).size(), 2u) << "both stored queries";
}

// Templates and the start of the reason a check refuses them with (null: accepted) for the
// class sql_query; accepted ones that are SQL Firebird takes are run there.
struct IdentifierCase {
    const char* templ;
    // Holds just the beginning of the reason, because the full text goes on with the template and,
    // for unknown columns, a list of the known ones.
    const char* refused;
};
// Unquoted names match in any case, while quoted ones must match exactly: T."DESCRIPTION" passes
// and T."name" does not. Blanks around the dot are allowed, and text inside string literals is not
// checked. Escapes are decoded first, so T\x2eNOPE is judged as T.NOPE. A placeholder can be used
// once, and its second use is refused as unexpected.
const IdentifierCase kIdentifiers[] = {
    {"T.NAME = [v]", nullptr},
    {"t.name = [v] AND T.tag <> ''", nullptr},
    {"T.\"DESCRIPTION\" = [v] OR T.TAG = 'other'", nullptr},
    {"T.PK > 0 AND T.OID > 0 AND T.MOD_TIME >= 0 AND T.WHERE_CLAUSE = [v]", nullptr},
    {"T.NAME = 'T.NOPE' OR T.NAME = 'it''s T.NOPE' OR T.NAME = [v]", nullptr},
    {"COALESCE(T.DESCRIPTION, '') = [v]", nullptr},
    {"T . TAG = [v]", nullptr},
    {"T . TAG = [v] AND ST.NOPE = ST.NOPE AND X.T = X.T", "Unexpected 'ST.NOPE' in '"},
    {"T.\"DESCRIPTION\" = [v] OR T.TAG = [v]", "Unexpected '[v]' in '"},
    {"T.NOPE = [v]", "Unknown column 'T.NOPE' of class 'sql_query' in '"},
    {"T.NAME = [v] OR t . nope = 1", "Unknown column 't . nope' of class 'sql_query' in '"},
    {"T.\"name\" = [v]", "Unknown column 'T.\"name\"' of class 'sql_query' in '"},
    {"\"T\".NOPE = [v]", "Unknown column '\"T\".NOPE' of class 'sql_query' in '"},
    {"T./**/NAME = [v]", "Unknown column 'T.' of class 'sql_query' in '"},
    {"T\\x2eNOPE = [v]", "Unknown column 'T.NOPE' of class 'sql_query' in '"},
    {"T.NAME = [v] AND T.", "Unknown column 'T.' of class 'sql_query' in '"},
};

TEST_F(CPrstSQLQueryPrepareTest, RefusesTemplatesThatNameColumnsTheClassLacks) {
    setUpPersistence();
    // The row's tag looks like an unknown column, so selecting it shows that such a text is
    // accepted as a value.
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
            // No record holds 'x', so an empty result is expected. The point is that the database
            // accepts and runs the text.
            EXPECT_TRUE(prepared(**q, args({{"q.v", "x"}})).empty());
            // A class the session has no prototype of is refused, never waved through.
            expectFailure<CPrstException<14>>(
                [&] { q->prepare(true, args({{"q.v", "x"}}), "nosuch", where, parameters, join); },
                "Failed to create SQL where clause.",
                std::string("Class 'nosuch' has no columns to check '") + c.templ + "' against.");
            continue;
        }
        // Caught by hand so that the start of the reason can be compared. An exception of another
        // type would escape and fail the test.
        try {
            q->prepare(true, args({{"q.v", "x"}}), "sql_query", where, parameters, join);
            ADD_FAILURE() << "accepted";
        } catch (CPrstException<14>& e) {
            EXPECT_EQ(e.message().text(), "Failed to create SQL where clause.");
            const std::string reason = e.reason().text();
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(reason.rfind(c.refused, 0), 0u) << reason;
            // Only refusals of unknown columns list the known ones, so the other reasons are not
            // checked for that list.
            if (reason.rfind("Unknown column", 0) == 0) {
                EXPECT_NE(reason.find(known + "AUTOJOIN, DESCRIPTION, "), std::string::npos)
                    << reason;
            }
        }
    }
    // Attribute names map to columns only when the record has them.
    EXPECT_EQ(q->sqlColumn("name"), "T.name");
    // An attribute can have a column of a different name: where_template is kept in WHERE_CLAUSE,
    // whereas name is passed on as written.
    EXPECT_EQ(q->sqlColumn("where_template"), "T.WHERE_CLAUSE");
    expectFailure([&] { q->sqlColumn("nosuch"); },
                  "Cannot translate attribute 'nosuch' of a query record.", "No such attribute.");
}

// Templates that reach, or try to reach, beyond the query's own class, and the reason that
// refuses each where the query is prepared.
struct HostileTemplate {
    const char* args;
    const char* templ;
    // The complete reason, compared in full, unlike the prefixes in the table above.
    const char* reason;
};
// The check stops at the first piece it does not accept and quotes the template after decoding, so
// \x3b shows up as ';'. In the \x27 case the decoded text is ''' OR 1 = 1 and so on: the first
// quote opens a literal, the next two stand for one quote inside it, and no closing quote follows,
// so the rest is reported as one piece. A question mark in the template is refused, since it would
// take a bound value meant for a placeholder.
const HostileTemplate kHostileTemplates[] = {
    {"v:string", "T.TAG = [v] OR EXISTS (SELECT 1 FROM qel_sql_arg)",
     "Unexpected 'EXISTS' in 'T.TAG = [v] OR EXISTS (SELECT 1 FROM qel_sql_arg)'."},
    {"v:string", "T.TAG = [v] OR EXISTS (SELECT 1 FROM RDB$DATABASE)",
     "Unexpected 'EXISTS' in 'T.TAG = [v] OR EXISTS (SELECT 1 FROM RDB$DATABASE)'."},
    {"v:string", "T.PK IN (SELECT L.PK FROM qel_query_grp_links L) OR T.TAG = [v]",
     "Unexpected 'SELECT' in 'T.PK IN (SELECT L.PK FROM qel_query_grp_links L) OR T.TAG = [v]'."},
    {"v:string", "T.TAG = [v] OR 1 = (SELECT COUNT(*) FROM qel_sql_arg)",
     "Unexpected '(' in 'T.TAG = [v] OR 1 = (SELECT COUNT(*) FROM qel_sql_arg)'."},
    {"v:string", "T.TAG = [v] UNION SELECT * FROM qel_sql_arg",
     "Unexpected 'UNION' in 'T.TAG = [v] UNION SELECT * FROM qel_sql_arg'."},
    {"v:string", "T.TAG = [v] OR GEN_ID(qel_domains, 1) > 0",
     "Unexpected 'GEN_ID' in 'T.TAG = [v] OR GEN_ID(qel_domains, 1) > 0'."},
    {"v:string", "NOPE = [v]", "Unexpected 'NOPE' in 'NOPE = [v]'."},
    {"v:string", "X.NOPE = 1 OR T.TAG = [v]", "Unexpected 'X.NOPE' in 'X.NOPE = 1 OR T.TAG = [v]'."},
    {"v:string", "T.TAG = [v] OR \"X\".TAG = 1",
     "Unexpected '\"X\".TAG' in 'T.TAG = [v] OR \"X\".TAG = 1'."},
    {"v:string", "T.TAG = [v] OR T.NOPE = 1",
     "Unknown column 'T.NOPE' of class 'sql_query' in 'T.TAG = [v] OR T.NOPE = 1'. Known "
     "columns are: AUTOJOIN, DESCRIPTION, MOD_TIME, NAME, OID, PK, QUERY_ARGS, QUERY_GROUPS, "
     "SECURED_REF, TAG, TARGET_CLASSES, WHERE_CLAUSE."},
    {"v:string", "T.TAG = [v]; DELETE FROM qel_sql_query",
     "Unexpected ';' in 'T.TAG = [v]; DELETE FROM qel_sql_query'."},
    {"v:string", "T.TAG = [v]\\x3b DELETE FROM qel_sql_query",
     "Unexpected ';' in 'T.TAG = [v]; DELETE FROM qel_sql_query'."},
    {"v:string", "T.TAG = [v]) OR (1=1", "Unexpected ')' in 'T.TAG = [v]) OR (1=1'."},
    {"v:string", "(T.TAG = [v]", "Unexpected end of '(T.TAG = [v]'."},
    {"v:string", "T.TAG = [v] AND", "Unexpected end of 'T.TAG = [v] AND'."},
    {"v:string", "T.TAG = [v] --", "Unexpected '--' in 'T.TAG = [v] --'."},
    {"v:string", "T.TAG = [v] /* T.NOPE */", "Unexpected '/*' in 'T.TAG = [v] /* T.NOPE */'."},
    {"v:string", "T.TAG = q'{it's}' OR T.NOPE = [v]",
     "Unexpected 'q'' in 'T.TAG = q'{it's}' OR T.NOPE = [v]'."},
    {"v:string", "T.TAG = x'41' OR T.TAG = [v]",
     "Unexpected 'x'' in 'T.TAG = x'41' OR T.TAG = [v]'."},
    {"v:string", "T.TAG = N'a' OR T.TAG = _UTF8 'b' OR T.TAG = [v]",
     "Unexpected 'N'' in 'T.TAG = N'a' OR T.TAG = _UTF8 'b' OR T.TAG = [v]'."},
    {"v:string", "T.TAG = _UTF8 'b' OR T.TAG = [v]",
     "Unexpected '_UTF8' in 'T.TAG = _UTF8 'b' OR T.TAG = [v]'."},
    {"v:string", "T.TAG = [v] OR T.TAG = 1e5 OR T.OID = 0x10",
     "Unexpected '1e5' in 'T.TAG = [v] OR T.TAG = 1e5 OR T.OID = 0x10'."},
    {"v:string", "T.TAG = [v] OR T.OID = - - 1",
     "Unexpected '-' in 'T.TAG = [v] OR T.OID = - - 1'."},
    {"v:string", "T.TAG IN () OR T.TAG = [v]", "Unexpected ')' in 'T.TAG IN () OR T.TAG = [v]'."},
    {"v:string", "T.TAG IS [v]", "Unexpected '[v]' in 'T.TAG IS [v]'."},
    {"v:string", "T.TAG = [v] OR T", "Unexpected 'T' in 'T.TAG = [v] OR T'."},
    {"v:string", "T.TAG = [v] AND T.NAME = 'x",
     "Unexpected ''x' in 'T.TAG = [v] AND T.NAME = 'x'."},
    {"v:string", "T.TAG = '\\x27' OR 1 = 1 OR T.TAG = [v]",
     "Unexpected '''' OR 1 = 1 OR T.TAG = [v]' in 'T.TAG = ''' OR 1 = 1 OR T.TAG = [v]'."},
    {"v:string", "T.TAG = ? OR T.DESCRIPTION = [v]",
     "Unexpected '?' in 'T.TAG = ? OR T.DESCRIPTION = [v]'."},
    {"v:string", "T.TAG = \\x3f OR T.DESCRIPTION = [v]",
     "Unexpected '?' in 'T.TAG = ? OR T.DESCRIPTION = [v]'."},
    {"v:string", "T.TAG = [v] OR T.NAME = [V]",
     "Unexpected '[V]' in 'T.TAG = [v] OR T.NAME = [V]'."},
    {"v:string", "T.TAG = [v] OR T.NAME = [w]",
     "Unexpected '[w]' in 'T.TAG = [v] OR T.NAME = [w]'."},
    {"v:string", "T.TAG = [v] OR T.NAME = \\[v]",
     "Unexpected '[' in 'T.TAG = [v] OR T.NAME = [v]'."},
    {"d:string,t:string", "T.DESCRIPTION = '[d]' OR T.TAG = [t]",
     "Unable to resolve parameter '[d]' in 'where_template=T.DESCRIPTION = '[d]' OR T.TAG = "
     "[t]\n'."},
    {"v:string", "T.TAG = [v] OR T.TAG || 'x' = 'ax'",
     "Unexpected '|' in 'T.TAG = [v] OR T.TAG || 'x' = 'ax''."},
};

TEST_F(CPrstSQLQueryPrepareTest, RefusesTemplatesBeyondTheClassNamingTheirTextAndChangesNothing) {
    setUpPersistence();
    // One stored query has an argument, so the snapshot of the argument table is not empty and a
    // deletion there would show.
    stored<CPrstSQLQuery>("name=ra\ntag=ta\nargs=x:string\nwhere_template=T.TAG = [x]\n");
    stored<CPrstSQLQuery>("name=rb\ntag=tb\n");
    // Reads the query, argument and link tables, so that a refused template with any effect on
    // them makes the two snapshots differ.
    const auto rows = [this] {
        return std::vector<std::vector<std::string>>{
            tableRows("SELECT NAME, TAG, WHERE_CLAUSE FROM qel_sql_query ORDER BY NAME"),
            tableRows("SELECT NAME FROM qel_sql_arg ORDER BY NAME"),
            tableRows("SELECT COUNT(*) FROM qel_query_grp_links")};
    };
    const auto before = rows();
    reconnect();
    QueryPtr q = fresh<CPrstSQLQuery>();
    std::string where;
    std::string join;
    CPrstSQLQuery::Parameters parameters;
    // One map serves all cases. It holds values for arguments that some of the queries do not
    // have, and the refusals below are still about the template.
    const CStringMap values = args({{"q.v", "ta"}, {"q.d", "ta"}, {"q.t", "tb"}});
    for (const HostileTemplate& c : kHostileTemplates) {
        SCOPED_TRACE(c.templ);
        // The record's own text is kept as written; it is refused where it is used.
        q->string(std::string("name=hostile\ntag=h\nargs=") + c.args + "\nwhere_template=" +
                  c.templ + "\n");
        // Setting the text succeeds and preparing fails, so a query can carry a template that is
        // found unusable only when it is prepared.
        expectFailure<CPrstException<14>>(
            [&] { q->prepare(true, values, "sql_query", where, parameters, join); },
            "Failed to create SQL where clause.", c.reason);
    }
    // A class without a schema is refused, whatever its name holds.
    q->string("name=hostile\ntag=h\nargs=v:string\nwhere_template=T.NOPE = [v]\n");
    // The class name is used to look up columns. Neither '*', which admits every class in a target
    // list, nor an empty name is accepted here.
    for (const char* className : {"nosuch", "sql_query' OR '1'='1", "*", ""})
        expectFailure<CPrstException<14>>(
            [&] { q->prepare(true, values, className, where, parameters, join); },
            "Failed to create SQL where clause.",
            std::string("Class '") + className +
                "' has no columns to check 'T.NOPE = [v]' against.");
    // Deep nesting is refused before it can exhaust the stack.
    const std::string deep = std::string(100000, '(') + "T.TAG = [v]" + std::string(100000, ')');
    q->string("name=hostile\ntag=h\nargs=v:string\nwhere_template=" + deep + "\n");
    EXPECT_THROW(q->prepare(true, values, "sql_query", where, parameters, join),
                 CPrstException<14>);
    q = QueryPtr();
    // The query was never committed, so neither setting its text nor the failed calls may have
    // written anything.
    EXPECT_EQ(rows(), before);
}

// Templates over the class's own columns, the values they are prepared with and the tags of
// the rows they select; every value is a bound parameter and every mark has one.
struct LegitimateTemplate {
    const char* args;
    const char* templ;
    // Keys carry the 'q.' prefix that prepare() looks for.
    std::vector<std::pair<const char*, std::string>> values;
    // Listed in the order the rows were stored, which is the order expected from sorting by PK in
    // run().
    std::vector<std::string> tags;
};

TEST_F(CPrstSQLQueryPrepareTest, SelectsExactlyTheRowsOfLegitimateTemplatesWithOneMarkEach) {
    setUpPersistence();
    // The rows are chosen for the templates below: ra's description is the literal text [v], rb's
    // contains a quote, rc's tag contains both LIKE wildcards, and rd has no description at all,
    // which is what COALESCE needs.
    const int32_t a = stored<CPrstSQLQuery>("name=ra\ntag=ta\ndescription=[v]\n")->oid();
    stored<CPrstSQLQuery>("name=rb\ntag=tb\ndescription=it's\n");
    const int32_t c = stored<CPrstSQLQuery>("name=rc\ntag=a_b%\ndescription=tb\n")->oid();
    stored<CPrstSQLQuery>("name=rd\ntag=;\n");
    const std::string ids = std::to_string(a) + "," + std::to_string(c);
    // Where two columns take two values, the result depends on the binding order: description 'tb'
    // or tag 'ta' selects rc and ra, while swapped values would select rb. With ESCAPE '!' the
    // value a!_b!% matches exactly a_b%. In the last case AND binds before OR, giving ta from the
    // left side and ';' from the right.
    const LegitimateTemplate cases[] = {
        {"v:string", "T.TAG = [v]", {{"q.v", "tb"}}, {"tb"}},
        {"v:string", "t.tag = [v] AND T.name <> ''", {{"q.v", "tb"}}, {"tb"}},
        {"v:string", "T . TAG <> [v] AND T.\"NAME\" <> 'query'", {{"q.v", "ta"}},
         {"tb", "a_b%", ";"}},
        {"v:string,w:string", "T.\"DESCRIPTION\" = [v] OR T.TAG = [w]",
         {{"q.v", "tb"}, {"q.w", "ta"}}, {"ta", "a_b%"}},
        {"v:string", "T.TAG LIKE [v]", {{"q.v", "t%"}}, {"ta", "tb"}},
        {"v:string", "T.TAG NOT LIKE [v] ESCAPE '!' AND T.TAG LIKE 'a!_%' ESCAPE '!'",
         {{"q.v", "a!_b!%"}}, {}},
        {"v:string", "T.TAG LIKE [v] ESCAPE '!'", {{"q.v", "a!_b!%"}}, {"a_b%"}},
        {"ids:long", "T.OID IN ([ids])", {{"q.ids", ids}}, {"ta", "a_b%"}},
        {"v:string", "T.TAG IN ('tb', [v], ';')", {{"q.v", "ta"}}, {"ta", "tb", ";"}},
        {"v:string", "T.TAG = [v] AND T.NAME IS NOT NULL", {{"q.v", "ta"}}, {"ta"}},
        {"v:string", "T.TAG = [v] OR T.NAME IS NULL", {{"q.v", "tb"}}, {"tb"}},
        {"v:string", "COALESCE(T.DESCRIPTION, '') = [v] OR UPPER(T.TAG) = 'TA'",
         {{"q.v", "it's"}}, {"ta", "tb"}},
        {"v:string", "LOWER(T.NAME) = [v]", {{"q.v", "rc"}}, {"a_b%"}},
        {"v:string,w:string", "(T.TAG = [v] OR T.TAG = [w]) AND NOT T.NAME = 'rb'",
         {{"q.v", "tb"}, {"q.w", "ta"}}, {"ta"}},
        {"v:string", "T.PK > -1 AND T.OID >= 0 AND T.TAG <> [v] AND NOT (T.TAG = 'query')",
         {{"q.v", "ta"}}, {"tb", "a_b%", ";"}},
        {"v:string", "T.TAG = [v] OR T.DESCRIPTION = '[v]'", {{"q.v", "tb"}}, {"ta", "tb"}},
        {"v:string", "T.DESCRIPTION = 'it''s' OR T.TAG = [v]", {{"q.v", "zz"}}, {"tb"}},
        {"v:string", "T.TAG = [v] OR T.TAG = '\\x3b'", {{"q.v", "ta"}}, {"ta", ";"}},
        {"v:string", "T.TAG = [v] OR T.TAG = ';' OR T.TAG = '--'", {{"q.v", "x' OR '1'='1"}},
         {";"}},
        {"b:string,a:string", "T.TAG = [b] OR T.TAG = [a]", {{"q.a", "tb"}, {"q.b", ";"}},
         {"tb", ";"}},
        {"v:string", "1 = 1 AND T.TAG = [v]", {{"q.v", "a_b%"}}, {"a_b%"}},
        {"v:string", "T.TAG LIKE't%' AND NOT'tb' = T.TAG OR T.TAG IN(';')AND T.TAG <> [v]",
         {{"q.v", "zz"}}, {"ta", ";"}},
    };
    for (const LegitimateTemplate& l : cases) {
        SCOPED_TRACE(l.templ);
        // The query joins the table it searches, so templates that select by exclusion also have
        // to rule out its own row, as those naming 'query' do.
        QueryPtr q = stored<CPrstSQLQuery>(std::string("name=query\ntag=query\nargs=") + l.args +
                                           "\nwhere_template=" + l.templ + "\n");
        CStringMap values(false);
        for (const auto& [key, value] : l.values)
            values[key] = value;
        std::string where;
        std::string join;
        CPrstSQLQuery::Parameters parameters;
        q->prepare(true, values, "sql_query", where, parameters, join);
        // A mark without a value, or a value without a mark, would shift or break the binding, so
        // the counts are compared before the text is run.
        EXPECT_EQ(CSQLWhereTemplate::marks(where), parameters.size()) << where;
        EXPECT_EQ(prepared(**q, values), l.tags) << where;
        // Removing the query leaves just the four data rows, so the next case can store its query
        // under the same name and is not affected by this one.
        q->remove();
        q->commit(kPrstArgument, kPrstDBMode);
    }
}

TEST_F(CPrstSQLQueryPrepareTest, TheTimeBoundsHoldWhateverTheTemplateSays) {
    setUpPersistence();
    stored<CPrstSQLQuery>("name=ra\ntag=ta\n");
    stored<CPrstSQLQuery>("name=rb\ntag=tb\n");
    // The rows are stored during the test, so their modification times lie far outside these two
    // days of 1970 but inside the second interval.
    const std::string old = "Thu Jan 01 00:00:00 1970,Fri Jan 02 00:00:00 1970";
    const std::string all = "Thu Jan 01 00:00:00 1970,Fri Jan 01 00:00:00 2100";
    // With both values set to 'ta', each template is true for every row. The first contains 1 = 1,
    // the second accepts 'ta' and everything else, and the third does the same with NOT. What
    // limits the result is therefore the time interval alone.
    for (const char* templ : {"T.TAG = [v] OR 1 = 1 OR T.TAG = [w]", "T.TAG = [v] OR T.TAG <> [w]",
                              "NOT T.TAG = [v] OR T.TAG = [w] OR T.MOD_TIME > 0"}) {
        SCOPED_TRACE(templ);
        // This query is never committed, so ra and rb are the only rows there are to select.
        QueryPtr q = fresh<CPrstSQLQuery>();
        q->string(std::string("name=q\ntag=query\nargs=v:string,w:string\nwhere_template=") +
                  templ + "\n");
        EXPECT_TRUE(
            prepared(**q, args({{"q.v", "ta"}, {"q.w", "ta"}, {"q.mod_time_interval", old}}))
                .empty());
        EXPECT_EQ(
            prepared(**q, args({{"q.v", "ta"}, {"q.w", "ta"}, {"q.mod_time_interval", all}})),
            (std::vector<std::string>{"ta", "tb"}));
    }
    QueryPtr q = fresh<CPrstSQLQuery>();
    // Put between the brackets that guard the interval, this text would read (T.TAG = ?) OR (1=1)
    // and the bounds would apply to the second half alone. The template therefore has to be
    // balanced on its own.
    q->string("name=q\ntag=query\nargs=v:string\nwhere_template=T.TAG = [v]) OR (1=1\n");
    std::string where;
    std::string join;
    CPrstSQLQuery::Parameters parameters;
    // The reason quotes the template without the time bounds, so it was checked before they were
    // added to it.
    expectFailure<CPrstException<14>>(
        [&] {
            q->prepare(true, args({{"q.v", "ta"}, {"q.mod_time_interval", old}}), "sql_query",
                       where, parameters, join);
        },
        "Failed to create SQL where clause.", "Unexpected ')' in 'T.TAG = [v]) OR (1=1'.");
}

// The plain select of the database plug-in binds the prepared parameters to their marks.
TEST_F(CPrstSQLQueryPrepareTest, RunsThroughThePlainSelectWithItsValuesBound) {
    setUpPersistence();
    const int32_t a = stored<CPrstSQLQuery>("name=ra\ntag=x' OR '1'='1\n")->oid();
    stored<CPrstSQLQuery>("name=rb\ntag=tb\n");
    const int32_t c = stored<CPrstSQLQuery>("name=rc\ntag=tc\n")->oid();
    QueryPtr q = stored<CPrstSQLQuery>("name=query\ntag=query\nargs=v:string,ids:long\n"
                                       "where_template=T.TAG = [v] OR T.OID IN ([ids])\n");
    std::string where;
    std::string join;
    CPrstSQLQuery::Parameters parameters;
    // The first mark gets the text with the quotes and the second the id of rc, giving T.TAG = ?
    // OR T.OID IN (?).
    q->prepare(true, args({{"q.v", "x' OR '1'='1"}, {"q.ids", std::to_string(c)}}), "sql_query",
               where, parameters, join);
    CPrstDBProxy* proxy = session()->abstractFactory()->proxy(CPrstSQLQuery::queryTable());
    // Unlike run(), which opens a tagged statement, this path passes the table name as the
    // statement and the prepared text as the selection.
    CDBSelectSpec spec;
    spec.setStatement(proxy->tableName());
    spec.setSelection(where);
    spec.setFields("*");
    // Arguments are keyed by the position of their mark, counted from 1: the tag goes under '1'
    // and the id under '2'.
    for (size_t i = 0; i < parameters.size(); ++i)
        spec.setArgument(std::to_string(i + 1), parameters[i].value);
    CDBRecordBatch batch;
    // The rows come back by descending tag, so the one starting with x precedes 'tc' and the ids
    // are expected as a, then c.
    ASSERT_TRUE(session()->facade()->select(spec, batch, kPrstDBMode, 0, "desc", "TAG", 10,
                                            proxy->tableName()));
    std::vector<int32_t> oids;
    for (const CDBClonePtr& record : batch)
        oids.push_back(std::stoi(record->get("OID")));
    EXPECT_EQ(oids, (std::vector<int32_t>{a, c}));
    CDBRecordBatch counted;
    // Counting reuses the same spec, so the bound values must work there too. The answer is a
    // single record, and its size is asserted before the record is read.
    ASSERT_TRUE(session()->facade()->selectCount(spec, counted, kPrstDBMode, proxy->tableName()));
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0]->get("COUNT"), "2");
}

} // namespace
