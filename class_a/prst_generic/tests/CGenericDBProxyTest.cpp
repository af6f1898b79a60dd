// class_a/prst_generic/tests/CGenericDBProxyTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CGenericDBProxy.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/tests/support/ObjectTestClasses.h"
#include "class_a/prst_generic/CPrstGenericDBSession.h"
#include "class_a/prst_generic/tests/support/GenericFirebirdTest.h"
#include "class_a/prst_generic/tests/GenericSessionSetUp.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

// Checks how a proxy turns a templated statement into one instance per number of arguments. The
// static _templatedArgs and _expand are tested on plain values first; the fixture tests then run
// selects against a Firebird database. The fixture writes the spec files in SetUp, and a test
// fills the table with insertRows and builds session, proxies and owner with setUpPersistence.
// proxy() and the non-static select() work on what setUpPersistence made, so they must come after
// it, and closeSetUps releases it again.
const char* const kOwnerTable = R"sql(
CREATE TABLE prst_owner (PK INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(64), AMOUNT INTEGER,
  OID INTEGER, MOD_TIME BIGINT, PART_REF INTEGER, PART_REF_CL VARCHAR(128), ACCESS_ID INTEGER,
  DOMAIN_ID INTEGER, SRC_TABLE VARCHAR(64));
CREATE SEQUENCE prst_owner;
COMMIT;
)sql";

// Kept apart from the templates so that a test can write a spec file with other records after the
// same head.
const std::string kHead = "spec_name=s\n\n";
// The expansion adds the number of arguments to cursor_num, so the gaps of 1000 keep the instances
// of different templates from sharing a number. elsewhere.domain names an adapter that does not
// exist, but its group covers only qel_* tables, so it must not disturb the set-up of prst_owner.
const std::string kTemplates =
    "name=owner.access\ngroup=all\narg_names=<<ACCESS_ID>>,NAME\n"
    "arg_types=<<ACCESS_ID>>,[__DB_TYPE_STRING__]\ngeneric_args=ACCESS_ID\nprecompile=true\n"
    "statement=SELECT * FROM <<TABLE>> A WHERE <<ACCESS_ID>> AND NAME = ? ORDER BY PK\n"
    "cursor_num=2000\n\n"
    "name=owner.domain\ngroup=all\narg_names=<<DOMAIN_ID>>\narg_types=<<DOMAIN_ID>>\n"
    "generic_args=DOMAIN_ID\n"
    "statement=SELECT * FROM <<TABLE>> I WHERE <<DOMAIN_ID>> ORDER BY PK\ncursor_num=3000\n\n"
    "name=elsewhere.domain\ngroup=others\narg_names=<<DOMAIN_ID>>\narg_types=<<DOMAIN_ID>>\n"
    "generic_args=NO_SUCH_ADAPTER\nstatement=SELECT 1 FROM RDB$DATABASE\ncursor_num=4000\n\n";

class CGenericDBProxyTest : public GenericFirebirdTest {
protected:
    CGenericDBProxyTest() : GenericFirebirdTest(kOwnerTable) {}
    void SetUp() override {
        _dir.write("sql_statements.spec", kHead + kTemplates);
        _dir.write("sql_table_groups.spec", "spec_name=g\n\ngroup=all\ntables=prst_*\n\n"
                                            "group=others\ntables=qel_*\n\n");
        GenericFirebirdTest::SetUp();
    }
    // The owner goes before the set-up, the reverse of the order in which setUpPersistence makes
    // them. Resetting is harmless in a test that never made them.
    void closeSetUps() override {
        _owners.reset();
        _setUp.reset();
    }
    std::vector<CPrstProxyArgs> proxyArgs() {
        CDBTypeStringMap types = objectTypes(objectOwnerTable());
        // The columns the expanded IN lists compare are set on top of the object's own types: the
        // ids as long, SRC_TABLE as string.
        types["ACCESS_ID"] = CDBFieldType::dbTypeLong();
        types["DOMAIN_ID"] = CDBFieldType::dbTypeLong();
        types["SRC_TABLE"] = CDBFieldType::dbTypeString();
        return {CPrstProxyArgs(_master.databasePath(), objectOwnerTable(), types, nullptr)};
    }
    // Called by the tests rather than by SetUp, so that a test can first insert rows or replace a
    // spec file, and can expect the set-up itself to fail.
    void setUpPersistence() {
        _setUp = std::make_unique<GenericSessionSetUp>(&_master, &_context, proxyArgs(),
                                                       std::deque<std::string>{});
        registerObjectPrototypes(_setUp->root.get());
        _owners = std::make_unique<TestOwner>(&_context);
    }
    /// The instances of templates the proxy has built, by name.
    static std::set<std::string> instances(const CPrstDBProxy& proxy) {
        std::set<std::string> names;
        // Keeps only names that start with "owner.", since rfind from position 0 matches nowhere
        // else. Other statements the proxy has open do not affect the comparisons.
        for (const auto& [name, spec] : proxy.openTags())
            if (name.rfind("owner.", 0) == 0)
                names.insert(name);
        return names;
    }
    CGenericDBProxy& proxy() {
        auto* found = dynamic_cast<CGenericDBProxy*>((*_setUp->root)[objectOwnerTable()]);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Rows 1 and 3 share ACCESS_ID 7 under different names, and rows 1 and 2 share a name under
    // different ids, so a select must apply both conditions to get its rows right. Rows 2 and 3
    // share DOMAIN_ID 1 but differ in SRC_TABLE. Row 4 shares none of these values with the
    // others.
    void insertRows() {
        const std::string out = isql(
            "INSERT INTO prst_owner (PK, NAME, ACCESS_ID, DOMAIN_ID, SRC_TABLE) VALUES "
            "(1, 'a', 7, 0, '0_qel_domains');\n"
            "INSERT INTO prst_owner (PK, NAME, ACCESS_ID, DOMAIN_ID, SRC_TABLE) VALUES "
            "(2, 'a', 8, 1, '1_qel_domains');\n"
            "INSERT INTO prst_owner (PK, NAME, ACCESS_ID, DOMAIN_ID, SRC_TABLE) VALUES "
            "(3, 'b', 7, 1, '1_prst_owner');\n"
            "INSERT INTO prst_owner (PK, NAME, ACCESS_ID, DOMAIN_ID, SRC_TABLE) VALUES "
            "(4, 'plain', 9, 5, '5_qel_domains');\nCOMMIT;");
        ASSERT_EQ(out, "") << out;
    }
    std::vector<int32_t> select(const std::string& tag, const CStringMap& arguments) {
        return keysOf(_owners->fastSelect(tag, arguments, kPrstInstanceMode, kPrstDBMode, 50));
    }
    // Takes the owner as an argument, so that a thread can select through its own one instead of
    // the fixture's.
    static std::vector<int32_t> select(TestOwner& owners, const std::string& tag,
                                       const CStringMap& arguments) {
        return keysOf(owners.fastSelect(tag, arguments, kPrstInstanceMode, kPrstDBMode, 50));
    }
    // Numbers the ids from 1, as _expand names its arguments: {7, 8} gives ACCESS_ID_1 = 7,
    // ACCESS_ID_2 = 8 and ACCESS_ID_COUNT = 2. An empty list gives a count of 0 and no ids.
    static CStringMap accessArgs(std::initializer_list<int32_t> ids, const std::string& name) {
        CStringMap arguments(false);
        int n = 0;
        for (const int32_t id : ids)
            arguments.setLong("ACCESS_ID_" + std::to_string(++n), id);
        arguments.setLong("ACCESS_ID_COUNT", n);
        arguments["NAME"] = name;
        return arguments;
    }
    // An id and its table get the same number, so {5, "5_qel_domains"} gives DOMAIN_ID_1 and
    // SRC_TABLE_1. The count's key is DOM_ID_COUNT, not spelled like the ids.
    static CStringMap domainArgs(std::initializer_list<std::pair<int32_t, const char*>> ids) {
        CStringMap arguments(false);
        int n = 0;
        for (const auto& [id, table] : ids) {
            ++n;
            arguments.setLong("DOMAIN_ID_" + std::to_string(n), id);
            arguments["SRC_TABLE_" + std::to_string(n)] = table;
        }
        arguments.setLong("DOM_ID_COUNT", n);
        return arguments;
    }

    // Declared first and so destroyed last, since the set-up and the owner are both given its
    // address.
    CPrstContext _context{nullptr};
    std::unique_ptr<GenericSessionSetUp> _setUp;
    std::unique_ptr<TestOwner> _owners;
};

// A null pointer leaves the key out of the arguments, which is not the same as a count of "0".
struct CountCase {
    const char* domains;
    const char* accesses;
    int32_t count; // -1: refused
};
// One count may be positive if the other is absent or 0, and a single 0 is a valid count. Refused
// are no count at all, two positive ones, a negative one even beside a positive one, text that is
// no number, and 99999999999, which does not fit 32 bits.
const CountCase kCounts[] = {
    {"3", nullptr, 3},   {nullptr, "2", 2},  {"0", "2", 2},      {"4", "0", 4},
    {"0", nullptr, 0},   {nullptr, "0", 0},  {nullptr, nullptr, -1}, {"1", "1", -1},
    {"-1", nullptr, -1}, {"2", "-3", -1},    {"x", nullptr, -1},
    {"99999999999", nullptr, -1},
};

TEST(CGenericDBProxyCount, TakesTheOnePositiveCountAndRefusesEveryOtherPair) {
    for (const CountCase& c : kCounts) {
        CStringMap arguments(false);
        if (c.domains != nullptr)
            arguments["DOM_ID_COUNT"] = c.domains;
        if (c.accesses != nullptr)
            arguments["ACCESS_ID_COUNT"] = c.accesses;
        const std::string label = std::string(c.domains ? c.domains : "-") + "/" +
                                  (c.accesses ? c.accesses : "-");
        if (c.count >= 0) {
            EXPECT_EQ(CGenericDBProxy::_templatedArgs(arguments), c.count) << label;
            continue;
        }
        // The exception comes back from expectFailure, so the module and method it names can be
        // checked besides its texts.
        const CException e = expectFailure([&] { CGenericDBProxy::_templatedArgs(arguments); },
                                           "Unable to precompile templated statement.",
                                           "Internal error.");
        EXPECT_EQ(e.module(), "prst_generic") << label;
        EXPECT_EQ(e.method(), "CGenericDBProxy::_templatedArgs");
    }
}

// Pairs in the order inserted, in a map that compares keys with or without case.
struct CountPairsCase {
    bool ignoreCase;
    std::vector<std::pair<const char*, const char*>> pairs;
    int32_t count; // -1: refused
};
// Where a key is repeated the first value decides: 2 then x counts as 2, while x then 2 is
// refused. An empty value counts as 0, unlike a missing key. Keys one character longer or shorter
// than DOM_ID_COUNT are not taken for it.
const CountPairsCase kCountPairs[] = {
    {true, {{"dom_id_count", "3"}}, 3},
    {true, {{"Access_Id_Count", "2"}}, 2},
    {false, {{"dom_id_count", "3"}}, -1},
    {false, {{"DOM_ID_COUNT", "2"}, {"DOM_ID_COUNT", "x"}}, 2},
    {false, {{"DOM_ID_COUNT", "x"}, {"DOM_ID_COUNT", "2"}}, -1},
    {true, {{"ACCESS_ID_COUNT", "1"}, {"access_id_count", "5"}}, 1},
    {false, {{"DOM_ID_COUNT", ""}}, 0},
    {false, {{"DOM_ID_COUNT_", "2"}, {"DOM_ID_COUN", "2"}}, -1},
};

TEST(CGenericDBProxyCount, ReadsTheFirstValueOfEachKeyAsTheMapComparesKeys) {
    for (const CountPairsCase& c : kCountPairs) {
        CStringMap arguments(c.ignoreCase);
        std::string label = c.ignoreCase ? "nocase" : "case";
        for (const auto& [key, value] : c.pairs) {
            // Insertion hands a repeated key to the map as a second pair, which the cases with
            // duplicates depend on.
            arguments.insert(key, value);
            label += std::string(" ") + key + "=" + value;
        }
        if (c.count >= 0) {
            EXPECT_EQ(CGenericDBProxy::_templatedArgs(arguments), c.count) << label;
            continue;
        }
        EXPECT_THROW(CGenericDBProxy::_templatedArgs(arguments), CException) << label;
    }
}

TEST(CGenericDBProxyExpand, WritesTheInListsIntoTextNamesAndTypes) {
    CDBTagSpec access;
    access.setTag("s");
    access.setStatement("SELECT * FROM T A WHERE <<ACCESS_ID>> AND NAME = ?");
    access.setArgNames("<<ACCESS_ID>>,NAME");
    access.setArgTypes("<<ACCESS_ID>>,[__DB_TYPE_STRING__]");
    access.setCursorNumber(10);
    // Each placeholder grows to three entries in statement, names and types alike, so marks, names
    // and types still agree in number and order: four of each with NAME. The cursor number becomes
    // 10 + 3 = 13.
    const CDBTagSpec three = CGenericDBProxy::_expand(access, "ACCESS_ID", 3);
    EXPECT_EQ(three.statement(), "SELECT * FROM T A WHERE A.ACCESS_ID IN ( ?,?,? ) AND NAME = ?");
    EXPECT_EQ(three.argNames(), "ACCESS_ID_1,ACCESS_ID_2,ACCESS_ID_3,NAME");
    EXPECT_EQ(three.argTypes(), "[__DB_TYPE_UINT32__],[__DB_TYPE_UINT32__],[__DB_TYPE_UINT32__],"
                                "[__DB_TYPE_STRING__]");
    EXPECT_EQ(three.cursorNumber(), 13);
    // SQL has no empty IN list, so a count of 0 becomes a condition that is false for every row.
    // The placeholder leaves names and types together with its comma, and one name remains for the
    // one mark.
    const CDBTagSpec none = CGenericDBProxy::_expand(access, "ACCESS_ID", 0);
    EXPECT_EQ(none.statement(), "SELECT * FROM T A WHERE (1 = 0) AND NAME = ?");
    EXPECT_EQ(none.argNames(), "NAME");
    EXPECT_EQ(none.argTypes(), "[__DB_TYPE_STRING__]");

    CDBTagSpec domain;
    domain.setTag("d");
    domain.setStatement("SELECT * FROM T I WHERE <<DOMAIN_ID>>");
    domain.setArgNames("<<DOMAIN_ID>>");
    domain.setArgTypes("<<DOMAIN_ID>>");
    // A domain count of 2 gives four marks, as ids and source tables have a list each. Names and
    // types put both ids before both tables, in the order of the marks.
    const CDBTagSpec two = CGenericDBProxy::_expand(domain, "DOMAIN_ID", 2);
    EXPECT_EQ(two.statement(),
              "SELECT * FROM T I WHERE I.DOMAIN_ID IN ( ?,? ) AND I.SRC_TABLE IN ( ?,? )");
    EXPECT_EQ(two.argNames(), "DOMAIN_ID_1,DOMAIN_ID_2,SRC_TABLE_1,SRC_TABLE_2");
    EXPECT_EQ(two.argTypes(), "[__DB_TYPE_UINT32__],[__DB_TYPE_UINT32__],[__DB_TYPE_STRING__],"
                              "[__DB_TYPE_STRING__]");

    // The placeholder is now missing from the types alone. Expanding the rest would leave fewer
    // types than names, so the whole expansion must fail.
    domain.setArgTypes("[__DB_TYPE_UINT32__]");
    expectFailure([&] { CGenericDBProxy::_expand(domain, "DOMAIN_ID", 1); },
                  "Cannot expand templated statement 'd'.",
                  "Placeholder '<<DOMAIN_ID>>' is missing.");
}

TEST_F(CGenericDBProxyTest, RunsEachCountOfATemplateAsAnInstanceOfItsOwn) {
    insertRows();
    setUpPersistence();
    EXPECT_TRUE(proxy().isGenericTag("owner.access"));
    EXPECT_TRUE(proxy().isGenericTag("owner.domain"));
    EXPECT_FALSE(proxy().isGenericTag("elsewhere.domain")) << "its group covers other tables";
    EXPECT_EQ(select("owner.access", accessArgs({7}, "a")), (std::vector<int32_t>{1}));
    // Row 3 also has ACCESS_ID 7 but the name b, so the name condition has to survive beside the
    // expanded list.
    EXPECT_EQ(select("owner.access", accessArgs({7, 8}, "a")), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(select("owner.access", accessArgs({8}, "a")), (std::vector<int32_t>{2}));
    EXPECT_EQ(select("owner.access", accessArgs({}, "a")), (std::vector<int32_t>{}))
        << "no accounts select nothing";
    // Three pairs with id 1 given twice: the repeated id neither fails nor repeats a row, and only
    // row 4 is left out.
    EXPECT_EQ(select("owner.domain", domainArgs({{1, "1_qel_domains"}, {1, "1_prst_owner"},
                                                  {0, "0_qel_domains"}})),
              (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(select("owner.domain", domainArgs({{5, "5_qel_domains"}})),
              (std::vector<int32_t>{4}));
    EXPECT_EQ(select("owner.domain", domainArgs({})), (std::vector<int32_t>{}));
    // A value that would change the statement is only a value.
    EXPECT_EQ(select("owner.access", accessArgs({7}, "a' OR '1'='1")), (std::vector<int32_t>{}));
    // Both counts are now 1, the pair _templatedArgs refuses, and the refusal must reach the
    // caller of an ordinary select.
    CStringMap both = domainArgs({{1, "1_qel_domains"}});
    both.setLong("ACCESS_ID_COUNT", 1);
    expectFailure([&] { select("owner.domain", both); },
                  "Unable to precompile templated statement.", "Internal error.");
}

TEST_F(CGenericDBProxyTest, ATemplateOfAnUnknownAdapterStopsTheSetUp) {
    // Replaces the file SetUp wrote, before setUpPersistence runs. The record's group covers
    // prst_owner, so unlike elsewhere.domain its unknown adapter matters.
    _dir.write("sql_statements.spec",
               kHead + "name=owner.bad\ngroup=all\narg_names=<<ROLE_ID>>\narg_types=<<ROLE_ID>>\n"
                       "generic_args=ROLE_ID\nstatement=SELECT * FROM <<TABLE>> WHERE <<ROLE_ID>>\n"
                       "cursor_num=5000\n\n");
    // The failure is due while the session is being set up, not at the first select of the
    // statement.
    const CException e = expectFailure([&] { setUpPersistence(); },
                                       "Cannot precompile sql statement 'owner.bad'.",
                                       "Cannot find template statement.");
    EXPECT_EQ(e.method(), "CGenericDBProxy::_precompileStatement");
}

// A statement made from a class's rows is no template and none of the catalogue's: the table's
// writer adds it under its name, and a name the table has keeps its statement.
TEST_F(CGenericDBProxyTest, AStatementMadeFromAClasssRowsIsTheWritersToAdd) {
    // The usual templates stay in the file, to show that the added record does not keep them from
    // being read.
    _dir.write("sql_statements.spec",
               kHead + kTemplates +
                   "name=owner.rows\ngroup=all\narg_names=<<CLASS_ROWS>>\n"
                   "arg_types=<<CLASS_ROWS>>\ngeneric_args=CLASS_ROWS\nstatement=<<CLASS_ROWS>>\n"
                   "cursor_num=6000\n\n");
    insertRows();
    setUpPersistence();
    EXPECT_FALSE(proxy().isGenericTag("owner.rows"));
    EXPECT_FALSE(proxy().hasStatement("owner.rows"));
    EXPECT_TRUE(proxy().isGenericTag("owner.access")) << "the other templates stay";
    // Builds specs that differ only in their text, so the two additions below collide by name.
    const auto made = [](const std::string& text) {
        CDBTagSpec spec;
        spec.setTag("owner.rows");
        spec.setStatementKind(2);
        spec.setTextMode(3);
        spec.setAccessKind(4);
        spec.setArgNames("NAME");
        spec.setArgTypes(CDBFieldType::dbTypeString());
        spec.setStatement(text);
        spec.setCursorNumber(6000);
        return spec;
    };
    proxy().addStatement(made("SELECT PK FROM <<TABLE>> WHERE NAME = ? ORDER BY PK"));
    // Must leave the first statement in place. The two can be told apart by their rows: for the
    // name plain the first finds one row, this one would find three.
    proxy().addStatement(made("SELECT PK FROM <<TABLE>> WHERE NAME <> ? ORDER BY PK"));
    ASSERT_TRUE(proxy().hasStatement("owner.rows"));
    const CDBTagSpec& kept = proxy().openTags().at("owner.rows").spec();
    EXPECT_EQ(kept.statement(), "SELECT PK FROM <<TABLE>> WHERE NAME = ? ORDER BY PK");
    // The spec was made without a table number, so the proxy must have filled in its own when
    // adding it.
    EXPECT_EQ(kept.tableSeqNr(), proxy().tableSequenceNumber());
    CStringMap arguments(false);
    arguments.set("NAME", "plain");
    // The stored text still holds <<TABLE>>, so running it also shows that the table name is put
    // in on the way to the database.
    const CDBRecordBatch rows = proxy().selectEvery("owner.rows", arguments, kPrstDBMode);
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(CGenericDBProxyTest, PreparesAnInstanceOnceInItsSessionAndRunsItAgain) {
    insertRows();
    setUpPersistence();
    auto* session = dynamic_cast<CPrstGenericDBSession*>(_setUp->root.get());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->context(), &_context);
    EXPECT_EQ(proxy().context(), &_context) << "the proxy takes its session's context";
    // A session the persistence layer derives for an object is a generic one too.
    const std::unique_ptr<CPrstDBSession> derived = _setUp->meta->deriveSession(session);
    ASSERT_NE(dynamic_cast<CPrstGenericDBSession*>(derived.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CPrstGenericDBSession*>(derived.get())->context(), &_context);
    EXPECT_EQ(derived->databasePath(), session->databasePath());

    EXPECT_TRUE(instances(proxy()).empty()) << "templates are not prepared at set-up";
    // Ids and names change from call to call but the count stays 2, so every select should reuse
    // the same instance. {9, 9} counts as two arguments although the ids are equal, and finds row
    // 4 once.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(select("owner.access", accessArgs({7, 8}, "a")), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(select("owner.access", accessArgs({8, 9}, "b")), (std::vector<int32_t>{}));
        EXPECT_EQ(select("owner.access", accessArgs({9, 9}, "plain")),
                  (std::vector<int32_t>{4}));
    }
    // One instance for the count, prepared on the session's connection and run again.
    EXPECT_EQ(instances(proxy()), (std::set<std::string>{"owner.access_2"}));
    const CDBTagSpecs& instance = proxy().openTags().at("owner.access_2");
    EXPECT_TRUE(instance.isPrepared());
    // Asks the session's own facade, so the instance has to be open on this connection and not
    // merely marked as prepared.
    EXPECT_TRUE(session->facade()->isStatementOpen(proxy().tableName(), instance));
    // The first select with a single id adds an instance for that count; the one for two ids stays
    // beside it.
    EXPECT_EQ(select("owner.access", accessArgs({7}, "b")), (std::vector<int32_t>{3}));
    EXPECT_EQ(instances(proxy()), (std::set<std::string>{"owner.access_1", "owner.access_2"}));
}

TEST_F(CGenericDBProxyTest, TwoSessionsOnTwoThreadsPrepareAndRunTheirOwnStatements) {
    insertRows();
    // Each thread writes only to its own outcome, and the test reads both after the joins, so no
    // lock is needed.
    struct Outcome {
        std::vector<std::string> failures;
        std::set<std::string> instances;
        int rounds = 0;
    };
    // Made before the threads start and only read by them, so both can share it by reference.
    const std::vector<CPrstProxyArgs> arguments = proxyArgs();
    // Each thread has its own context and set-up: a connection, proxies and statements of its
    // own, released with it while the other runs on.
    const auto run = [&](bool accesses, int rounds, Outcome& out) {
        // An exception that leaves a thread's function ends the whole process, so a CException is
        // turned into a failure text for the main thread to report.
        try {
            // Context, set-up and owner are locals in this order, so they are destroyed on this
            // thread in reverse, the context last.
            CPrstContext context(nullptr);
            GenericSessionSetUp setUp(&_master, &context, arguments, {});
            registerObjectPrototypes(setUp.root.get());
            TestOwner owners(&context);
            for (; out.rounds < rounds; ++out.rounds) {
                const std::vector<int32_t> found =
                    accesses ? select(owners, "owner.access", accessArgs({7, 8}, "a"))
                             : select(owners, "owner.domain",
                                      domainArgs({{5, "5_qel_domains"}}));
                // The threads use different templates with different results, so rows that reached
                // the wrong thread would show up here.
                const std::vector<int32_t> expected =
                    accesses ? std::vector<int32_t>{1, 2} : std::vector<int32_t>{4};
                if (found != expected) {
                    out.failures.push_back("wrong rows in round " + std::to_string(out.rounds));
                    // Leaving early also keeps rounds below the number expected at the end.
                    break;
                }
            }
            // Copies the names out while the set-up still exists; proxy and session go at the end
            // of this block.
            out.instances =
                instances(*dynamic_cast<CGenericDBProxy*>((*setUp.root)[objectOwnerTable()]));
        } catch (CException& e) {
            out.failures.push_back(e.text());
        }
    };
    Outcome first;
    Outcome second;
    // std::thread copies its arguments, so std::ref is needed for the lambda to write to these
    // outcomes. With 60 rounds against 20, one thread is likely to release its connection while
    // the other still selects.
    std::thread a(run, true, 60, std::ref(first));
    std::thread b(run, false, 20, std::ref(second));
    a.join();
    b.join();
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(first.failures.empty()) << first.failures.front();
    EXPECT_TRUE(second.failures.empty()) << second.failures.front();
    EXPECT_EQ(first.rounds, 60);
    EXPECT_EQ(second.rounds, 20);
    // Each proxy lists only the instance its own thread asked for: two accounts on one side, one
    // domain on the other.
    EXPECT_EQ(first.instances, (std::set<std::string>{"owner.access_2"}));
    EXPECT_EQ(second.instances, (std::set<std::string>{"owner.domain_1"}));
}

} // namespace
