// class_a/oodb/tests/CDBTableInterfaceTest.cpp
#include "class_a/oodb/CDBTableInterface.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBPrecompiledStatement.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/oodb/tests/EngineFixture.h"
#include "class_a/oodb/tests/support/FirebirdProbe.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using qel::CDBException;
using qel::CDBFieldType;
using qel::CDBTableInterface;
using qel::CDBTagNames;
using qel::CDBTagSpec;
using qel::CException;
using qel::test::expectFailure;
using Prepared = qel::test::MemoryEngine::Prepared;

// Exercises the statement store of one table: create() expands a spec, numbers its cursor and has
// the engine prepare the result, after which the statement can be found, queried and deleted by
// name. The fixture's engine records what it was asked to prepare, and the tests read the newest
// record through last(). The first test also hands each text to a real Firebird database. Cursor
// numbers depend on what the table created before, so the order of calls within a test matters.
// Table number 7 puts fixed cursor ids at 700000 plus the index and dynamic ones at 100700000 plus
// a counter.
constexpr int32_t kTableNumber = 7;

// The defaults describe the plainest statement: no arguments, no suffix on the text (mode 3), a
// dynamic cursor (-1) and the table number used last (-1). Where an exact cursor id is expected,
// the table number must be passed or have been set by an earlier call.
CDBTagSpec spec(const std::string& statement, const std::string& argNames = "NO_KEY_DEFINED",
                const std::string& argTypes = "", int32_t textMode = 3, int32_t statementKind = 2,
                int32_t cursor = -1, int32_t table = -1) {
    CDBTagSpec s;
    s.setStatement(statement);
    s.setArgNames(argNames);
    s.setArgTypes(argTypes);
    s.setTextMode(textMode);
    s.setStatementKind(statementKind);
    s.setCursorNumber(cursor);
    s.setTableSeqNr(table);
    s.setAccessKind(3);
    return s;
}

// The cursor id also appears inside the positioned statements, as in "CURRENT OF CUR_700002". Such
// a row shares its id with the select that opens the cursor, 700002 with SELECT_SINGLE_FOR_CURSOR
// and 700003 with SELECT_FOR_CURSOR, and has to come after it.
struct Expansion {
    const char* tag;
    const char* text;
    const char* keyList;
    int32_t cursor;
};

// The 22 standard statements on table "item" (columns PK, NAME, AMOUNT; table number 7),
// created in the default proxy's order, so that the dynamic cursors count 1 to 5.
// clang-format off
const Expansion kExpansions[] = {
    {"FAST_SELECT_FWD_PK_RANGE", "SELECT * FROM item WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC", "@PK_LOW,PK_HIGH", 700004},
    {"FAST_SELECT_BWD_PK_RANGE", "SELECT * FROM item WHERE (PK >= ? AND PK <= ?) ORDER BY PK DESC", "@PK_LOW,PK_HIGH", 700005},
    {"FAST_SELECT_PK", "SELECT * FROM item WHERE (PK = ?)", "@PK", 700006},
    {"FAST_SELECT_PK_LT", "SELECT * FROM item WHERE (PK < ?) ORDER BY PK DESC", "@PK", 700007},
    {"FAST_SELECT_PK_GT", "SELECT * FROM item WHERE (PK > ?) ORDER BY PK ASC", "@PK", 700008},
    {"SELECT_FOR_CURSOR", "SELECT * FROM item WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC FOR UPDATE OF AMOUNT,NAME,PK", "@PK_LOW,PK_HIGH", 700003},
    {"SELECT_SINGLE_FOR_CURSOR", "SELECT * FROM item WHERE (PK = ?) FOR UPDATE OF AMOUNT,NAME,PK", "@PK", 700002},
    {"SELECT_WITH_PRIMARY_KEY", "SELECT * FROM item WHERE PK = ?", "@PK", 700009},
    {"SELECT_PK_RANGE", "SELECT * FROM item WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC", "@PK_LOW,PK_HIGH", 700010},
    {"SELECT_LARGEST_PRIMARY_KEY", "SELECT MAX(ALL PK) FROM item", "", 700001},
    {"UPDATE_SHORT_USING_CURSOR", "UPDATE item SET AMOUNT=?,NAME=?,PK=?  WHERE CURRENT OF CUR_700002", "AMOUNT,NAME,PK", 700002},
    {"DELETE_SHORT_USING_CURSOR", "DELETE FROM item WHERE CURRENT OF CUR_700002", "", 700002},
    {"UPDATE_LONG_USING_CURSOR", "UPDATE item SET AMOUNT=?,NAME=?,PK=?  WHERE CURRENT OF CUR_700003", "AMOUNT,NAME,PK", 700003},
    {"DELETE_LONG_USING_CURSOR", "DELETE FROM item WHERE CURRENT OF CUR_700003", "", 700003},
    {"INSERT_WITH_PRIMARY_KEY", "INSERT INTO item (PK) VALUES (?)", "@PK", 100700001},
    {"UPDATE_WITHOUT_CURSOR", "UPDATE item SET AMOUNT=?,NAME=?,PK=?  WHERE PK = ?", "AMOUNT,NAME,PK@PK", 100700002},
    {"DELETE_WITHOUT_CURSOR", "DELETE FROM item WHERE PK = ?", "@PK", 100700003},
    {"INSERT_ALL_FIELDS", "INSERT INTO item (AMOUNT,NAME,PK ) VALUES (?,?,? )", "AMOUNT,NAME,PK", 100700004},
    {"SELECT_PK_LOWER_BOUND", "SELECT * FROM item WHERE PK = (SELECT MIN(PK) FROM item)", "", 700011},
    {"SELECT_PK_UPPER_BOUND", "SELECT * FROM item WHERE PK = (SELECT MAX(PK) FROM item)", "", 700012},
    {"NEXT_PK_FROM_GENERATOR", "SELECT GEN_ID(item,1) FROM RDB$DATABASE", "", 700014},
    {"SET_PK_GENERATOR_VALUE", "EXECUTE PROCEDURE SET_GENERATOR('ITEM',?)", "@SET_GEN_VALUE", 100700005},
};
// clang-format on

class TableInterface : public qel::test::EngineFixture {
protected:
    CDBTableInterface& table(const std::string& name = "item") {
        return *registeredTable(name)->tableProxy()->table();
    }
    // Valid only once something has been prepared, since back() on an empty container is
    // undefined. Call it again after each create(), as the newest record is then another one.
    const Prepared& last() const { return engine.prepared.back(); }
};

// Text that equals the expected string could still be bad SQL, so each statement is compared first
// and then prepared by Firebird as well.
TEST_F(TableInterface, ExpandsTheStandardStatementsThatFirebirdPrepares) {
    qel::test::TemporaryFolder folder("qel-oodb");
    qel::test::FirebirdProbe firebird(folder.path() + "/expand.fdb");
    // Without a usable Firebird the test fails here; it is not skipped.
    ASSERT_TRUE(firebird.available()) << firebird.error();
    // Firebird resolves names while preparing, so the table, the generator for GEN_ID and the
    // procedure must exist, though the procedure can be empty. Unquoted names are folded to upper
    // case, which is why "item" in the statements finds ITEM.
    for (const char* ddl : {"CREATE TABLE ITEM (PK INTEGER NOT NULL PRIMARY KEY, "
                            "NAME VARCHAR(80), AMOUNT INTEGER)",
                            "CREATE GENERATOR ITEM",
                            "CREATE PROCEDURE SET_GENERATOR (NAME VARCHAR(63), VAL BIGINT) AS "
                            "BEGIN END"})
        ASSERT_EQ(firebird.execute(ddl), "") << ddl;

    CDBTableInterface& t = table();
    const auto& tags = CDBTagNames::standardTags();
    ASSERT_EQ(tags.size(), std::size(kExpansions));
    // Keeps the text of each FOR UPDATE select under its cursor id, for the positioned updates and
    // deletes that come later in the loop.
    std::map<int32_t, std::string> cursorSelects;
    for (size_t i = 0; i < tags.size(); ++i) {
        const Expansion& want = kExpansions[i];
        SCOPED_TRACE(want.tag);
        ASSERT_EQ(tags[i].tag, want.tag);
        ASSERT_TRUE(t.create(tags[i].tag, CDBTagSpec::standard(tags[i], kTableNumber)));
        const Prepared& got = last();
        EXPECT_EQ(got.name, want.tag);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.keyList, want.keyList);
        EXPECT_EQ(got.cursor, want.cursor);
        EXPECT_EQ(got.handle, 1000 + tags[i].accessKind);
        EXPECT_EQ(got.suffixMode, tags[i].textMode);
        // The suffix is handed over for every statement, but it shows up only in the texts that
        // end in "WHERE CURRENT OF".
        EXPECT_EQ(got.suffix, "CUR_" + std::to_string(want.cursor));
        EXPECT_EQ(t.cursorOf(tags[i].tag), want.cursor);
        // Argument types join the columns and the SQL functions in the type map.
        EXPECT_EQ(got.types.get("COUNT"), CDBFieldType::dbTypeNumeric());
        EXPECT_EQ(got.types.get("NAME"), CDBFieldType::dbTypeString());
        if (std::string(want.keyList).find("PK_LOW") != std::string::npos) {
            EXPECT_EQ(got.types.get("PK_HIGH"), CDBFieldType::dbTypeLong());
        }
        EXPECT_FALSE(got.types.exists("NO_KEY_DEFINED"));

        // Firebird itself accepts the text; a positioned statement needs its cursor open.
        const std::string text = got.text;
        // Tells the positioned statements apart. They cannot be prepared alone, since Firebird has
        // to know the cursor they name.
        const size_t current = text.find("WHERE CURRENT OF ");
        // Text mode 0 marks the two selects that end in "FOR UPDATE OF" and the column names.
        if (tags[i].textMode == 0)
            cursorSelects[got.cursor] = text;
        if (current == std::string::npos) {
            EXPECT_EQ(firebird.prepare(text), "") << text;
        } else {
            // Guards the lookup below: operator[] would quietly insert an empty select for an
            // unknown cursor, and the failure would then seem to come from Firebird.
            ASSERT_EQ(cursorSelects.count(got.cursor), 1u);
            EXPECT_EQ(firebird.prepareOnCursor(cursorSelects[got.cursor], got.suffix, text), "")
                << text;
        }
    }
    EXPECT_TRUE(t.hasStmnt("SET_PK_GENERATOR_VALUE"));
}

// The fields are given as "pk" and "Name" but come back as NAME and PK, so statements list columns
// in upper case whatever spelling the table was registered with. The function types are a map of
// their own that joins the columns when a statement is created.
TEST_F(TableInterface, TheCopiesOfTheFieldMapsHaveUpperCaseKeysAndFunctionTypes) {
    qel::CStringMap fields;
    fields.set("pk", CDBFieldType::dbTypeLong());
    fields.set("Name", CDBFieldType::dbTypeString());
    CDBTableInterface& t = *registeredTable("lower", fields)->tableProxy()->table();
    std::string keys;
    for (const auto& pair : t.secondFieldMap())
        keys += pair.first + ";";
    EXPECT_EQ(keys, "NAME;PK;");
    EXPECT_EQ(t.functionTypes().get("GEN_ID"), CDBFieldType::dbTypeInt64());
    EXPECT_EQ(t.functionTypes().get("SUM"), CDBFieldType::dbTypeAny());
    EXPECT_EQ(t.functionTypes().get("START_VALUE"), CDBFieldType::dbTypeLong());
    // Pins the whole map, so adding or removing a function type has to be matched here.
    EXPECT_EQ(t.functionTypes().size(), 8u);
}

// The third argument of create() takes the place of the table's own columns, which is why the
// lists name A and B and not AMOUNT, NAME and PK.
TEST_F(TableInterface, FieldListsKeyListsAndArgumentsOfOneStatement) {
    CDBTableInterface& t = table();
    qel::CStringMap ba;
    ba.set("B", CDBFieldType::dbTypeLong());
    ba.set("A", CDBFieldType::dbTypeString());
    // The three list placeholders stand side by side, and the spaces between them in the result
    // are the ones each list ends with. The second <<TABLE>> is replaced, the second <<FIELDS>> is
    // not.
    t.create("lists",
             spec("X <<TABLE>> <<FIELDS>><<FIELD_NAMES>><<FIELD_VALUES>><<TABLE>> "
                  "<<FIELDS>>"),
             ba);
    EXPECT_EQ(last().text, "X item A=?,B=? A,B ?,? item <<FIELDS>>");
    EXPECT_EQ(last().keyList, "A,B");

    t.create("none", spec("SELECT 1 FROM <<TABLE>>"));
    EXPECT_EQ(last().keyList, "");
    t.create("pk", spec("SELECT * FROM <<TABLE>> WHERE PK = ?", "PK", CDBFieldType::dbTypeLong()));
    EXPECT_EQ(last().keyList, "@PK");

    // Names are paired with types while both last.
    t.create("pairs", spec("SELECT 1", "A2,B2", CDBFieldType::dbTypeShort()));
    EXPECT_EQ(last().types.get("A2"), CDBFieldType::dbTypeShort());
    EXPECT_FALSE(last().types.exists("B2"));
}

// Calling _cursorNumber() uses up a counter value without storing a statement, so a full cycle can
// be run while only "first" holds an id.
TEST_F(TableInterface, DynamicCursorNumbersWrapWithoutTakingAnIdInUse) {
    CDBTableInterface& t = table();
    const CDBTagSpec dynamic = spec("SELECT 1 FROM <<TABLE>>", "NO_KEY_DEFINED", "", 3, 2, -1, 7);
    ASSERT_TRUE(t.create("first", dynamic));
    EXPECT_EQ(t.cursorOf("first"), 100000000 + 700000 + 1);
    EXPECT_EQ(t._cursorNumber(dynamic), 100000000 + 700000 + 2);
    // A spec without a table number takes the last one used.
    EXPECT_EQ(t._cursorNumber(spec("X")), 100000000 + 700000 + 3);
    // An ASSERT, so that one wrong number ends the test instead of producing up to 99996 failures.
    for (int32_t counter = 4; counter <= 99999; ++counter)
        ASSERT_EQ(t._cursorNumber(dynamic), 100000000 + 700000 + counter);
    EXPECT_EQ(t._cursorNumber(dynamic), 100000000 + 700000 + 0);
    // Counter 1 belongs to "first": it is skipped.
    EXPECT_EQ(t._cursorNumber(dynamic), 100000000 + 700000 + 2);
    // Deleting the statement frees its id. The loop and the single call after it run the counter
    // through 99999 to 0, and the next number is 1 again, no longer skipped.
    t.deleteStmnt("first");
    for (int32_t counter = 3; counter <= 99999; ++counter)
        t._cursorNumber(dynamic);
    t._cursorNumber(dynamic);
    EXPECT_EQ(t._cursorNumber(dynamic), 100000000 + 700000 + 1);

    // A fixed cursor index makes its table number (also -1) the current one.
    EXPECT_EQ(t._cursorNumber(spec("X", "NO_KEY_DEFINED", "", 3, 2, 4, -1)), -100000 + 4);
    // The counter goes on from 1 to 2, as the fixed number before it did not advance it, and the
    // current table is now -1: 100000000 - 100000 + 2 = 99900002.
    EXPECT_EQ(t._cursorNumber(spec("X")), 100000000 - 100000 + 2);
}

// A second create() under the same name returns true as well, so the return value does not tell
// whether the new text was taken; only the logged error does. The pointer comparison shows that
// the first statement was not replaced, and pointers handed out earlier stay usable.
TEST_F(TableInterface, ADuplicateNameIsLoggedAndKeepsTheStoredStatement) {
    CDBTableInterface& t = table();
    ASSERT_TRUE(t.create("S", spec("SELECT 1")));
    qel::CDBPrecompiledStatement* stored = t.findStmnt("S");
    const size_t logged = owner.log.entries().size();
    EXPECT_TRUE(t.create("S", spec("SELECT 2")));
    EXPECT_EQ(t.findStmnt("S"), stored);
    const auto after = logSince(logged);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].text, "Attempt to insert statement 'S' twice.");
    EXPECT_EQ(after[0].level, CException::Error);
}

TEST_F(TableInterface, AFailedPrecompileIsAnErrorAndStoresNothing) {
    CDBTableInterface& t = table();
    // Failures are chosen by statement name and must be set before create() runs. The message
    // quotes the expanded text, "SELECT item", not the template.
    engine.failingStatements.insert("bad");
    auto e = expectFailure<CDBException<5>>([&] { t.create("bad", spec("SELECT <<TABLE>>")); },
                                            "Unable to precompile statement 'SELECT item'.",
                                            "Illegal arguments.");
    EXPECT_EQ(e.severity(), CException::Error);
    EXPECT_EQ(e.method(), "CDBTableInterface::create");
    EXPECT_FALSE(t.hasStmnt("bad"));
    EXPECT_TRUE(engine.called("internal.failed 3"));
}

// An unknown name is an error, not a silent no-op, so callers that are unsure should ask
// hasStmnt() first. The failed call leaves the other statements in place.
TEST_F(TableInterface, DeletingAnUnknownStatementThrows) {
    CDBTableInterface& t = table();
    t.create("S", spec("SELECT 1"));
    auto e = expectFailure<CDBException<7>>([&] { t.deleteStmnt("T"); },
                                            "Unable to find precompiled statement 'T'.",
                                            "No such statement.");
    EXPECT_EQ(e.severity(), CException::Error);
    EXPECT_TRUE(t.hasStmnt("S"));
    t.deleteStmnt("S");
    EXPECT_FALSE(t.hasStmnt("S"));
}

// Equality looks at the columns and their types, not at the table name: "a" and "b" are equal,
// while one changed type or one extra column makes a difference. Comparing the accessors gives the
// same answer as comparing the tables.
TEST_F(TableInterface, TablesAreEqualWhenTheirSecondMapsAre) {
    qel::CStringMap same = threeColumns(), otherType = threeColumns(), bigger = threeColumns();
    otherType.set("NAME", CDBFieldType::dbTypeVarying());
    bigger.set("EXTRA", CDBFieldType::dbTypeLong());
    CDBTableInterface& a = table("a");
    CDBTableInterface& b = *registeredTable("b", same)->tableProxy()->table();
    CDBTableInterface& c = *registeredTable("c", otherType)->tableProxy()->table();
    CDBTableInterface& d = *registeredTable("d", bigger)->tableProxy()->table();
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == d);
    EXPECT_TRUE(*controller.accessor("a") == *controller.accessor("b"));
}

// A numeric key reaches the engine as text with six decimals, so 5.0 becomes "5.000000"; the sign
// is kept.
TEST_F(TableInterface, NumericSeeksFormatTheKey) {
    CDBTableInterface& t = table();
    t.seekKey(5.0);
    t.seekKeyFrom(-3.0);
    EXPECT_TRUE(engine.called("table.seekKey 5.000000"));
    EXPECT_TRUE(engine.called("table.seekKeyFrom -3.000000"));
}

} // namespace
