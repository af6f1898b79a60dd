// class_a/oodb/tests/CDBStatementTextTest.cpp
#include "class_a/oodb/CDBStatementText.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpec.h"
#include "class_a/oodb/CDBTypeStringMap.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;

namespace {

// Checks how a statement template with placeholders becomes SQL text, a key list and a cursor id,
// through static CDBStatementText calls and without a database engine. Each row holds the outcome
// expected for one standard tag and is matched to CDBTagNames::standardTags() by index. The order
// of the rows also fixes the dynamic cursor ids, because one counter runs through the whole loop.
// The tests after the first take the steps apart: field lists, key lists, suffixes, table names,
// argument types and cursor numbers, with the empty and wrapping cases that the standard tags do
// not reach.
struct Expansion {
    const char* tag;
    const char* text;
    const char* keyList;
    int32_t cursorId;
};

// The standard statements of table "host" (sequence number 7, columns PK, NAME, ADDRESS) in
// creation order, with the statement suffix "CUR".
const Expansion kHost[] = {
    {"FAST_SELECT_FWD_PK_RANGE", "SELECT * FROM host WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC",
     "@PK_LOW,PK_HIGH", 700004},
    {"FAST_SELECT_BWD_PK_RANGE", "SELECT * FROM host WHERE (PK >= ? AND PK <= ?) ORDER BY PK DESC",
     "@PK_LOW,PK_HIGH", 700005},
    {"FAST_SELECT_PK", "SELECT * FROM host WHERE (PK = ?)", "@PK", 700006},
    {"FAST_SELECT_PK_LT", "SELECT * FROM host WHERE (PK < ?) ORDER BY PK DESC", "@PK", 700007},
    {"FAST_SELECT_PK_GT", "SELECT * FROM host WHERE (PK > ?) ORDER BY PK ASC", "@PK", 700008},
    {"SELECT_FOR_CURSOR",
     "SELECT * FROM host WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC FOR UPDATE OF ADDRESS,NAME,PK",
     "@PK_LOW,PK_HIGH", 700003},
    {"SELECT_SINGLE_FOR_CURSOR", "SELECT * FROM host WHERE (PK = ?) FOR UPDATE OF ADDRESS,NAME,PK",
     "@PK", 700002},
    {"SELECT_WITH_PRIMARY_KEY", "SELECT * FROM host WHERE PK = ?", "@PK", 700009},
    {"SELECT_PK_RANGE", "SELECT * FROM host WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC",
     "@PK_LOW,PK_HIGH", 700010},
    {"SELECT_LARGEST_PRIMARY_KEY", "SELECT MAX(ALL PK) FROM host", "", 700001},
    {"UPDATE_SHORT_USING_CURSOR", "UPDATE host SET ADDRESS=?,NAME=?,PK=?  WHERE CURRENT OF CUR",
     "ADDRESS,NAME,PK", 700002},
    {"DELETE_SHORT_USING_CURSOR", "DELETE FROM host WHERE CURRENT OF CUR", "", 700002},
    {"UPDATE_LONG_USING_CURSOR", "UPDATE host SET ADDRESS=?,NAME=?,PK=?  WHERE CURRENT OF CUR",
     "ADDRESS,NAME,PK", 700003},
    {"DELETE_LONG_USING_CURSOR", "DELETE FROM host WHERE CURRENT OF CUR", "", 700003},
    {"INSERT_WITH_PRIMARY_KEY", "INSERT INTO host (PK) VALUES (?)", "@PK", 100700001},
    {"UPDATE_WITHOUT_CURSOR", "UPDATE host SET ADDRESS=?,NAME=?,PK=?  WHERE PK = ?",
     "ADDRESS,NAME,PK@PK", 100700002},
    {"DELETE_WITHOUT_CURSOR", "DELETE FROM host WHERE PK = ?", "@PK", 100700003},
    {"INSERT_ALL_FIELDS", "INSERT INTO host (ADDRESS,NAME,PK ) VALUES (?,?,? )", "ADDRESS,NAME,PK",
     100700004},
    {"SELECT_PK_LOWER_BOUND", "SELECT * FROM host WHERE PK = (SELECT MIN(PK) FROM host)", "", 700011},
    {"SELECT_PK_UPPER_BOUND", "SELECT * FROM host WHERE PK = (SELECT MAX(PK) FROM host)", "", 700012},
    {"NEXT_PK_FROM_GENERATOR", "SELECT GEN_ID(host,1) FROM RDB$DATABASE", "", 700014},
    {"SET_PK_GENERATOR_VALUE", "EXECUTE PROCEDURE SET_GENERATOR('HOST',?)", "@SET_GEN_VALUE",
     100700005},
};

// The columns go in unsorted, while the expected texts list ADDRESS,NAME,PK: the order in a
// statement comes from the map's sorting, not from the order of insertion.
CDBTypeStringMap hostColumns() {
    CDBTypeStringMap columns;
    columns["PK"] = CDBFieldType::keyType();
    columns["NAME"] = CDBFieldType::dbTypeString();
    columns["ADDRESS"] = CDBFieldType::dbTypeIPAddress();
    return columns;
}

} // namespace

TEST(CDBStatementTextStandardTags, ExpandForAThreeColumnTable) {
    const auto& tags = CDBTagNames::standardTags();
    ASSERT_EQ(tags.size(), std::size(kHost));
    const CDBTypeStringMap columns = hostColumns();
    // Both values live outside the loop because cursorNumber() updates them. Tags with a fixed
    // index give 7 * 100000 + index, such as 700004 for index 4. The others draw from the counter,
    // so the five dynamic ids run from 100700001 to 100700005 in tag order; a counter reset per
    // tag would give 100700001 five times.
    int32_t counter = 0, table = -1;
    for (size_t i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(kHost[i].tag);
        // An ASSERT, since a tag out of place would make the remaining rows compare unrelated
        // statements.
        ASSERT_EQ(tags[i].tag, kHost[i].tag);
        const CDBTagSpec spec = CDBTagSpec::standard(tags[i], 7);
        // Starts with junk to prove that expand() overwrites the key list rather than appending to
        // it, also where the result is empty.
        std::string keyList = "junk";
        EXPECT_EQ(CDBStatementText::expand(spec, "host", "CUR", columns, keyList), kHost[i].text);
        EXPECT_EQ(keyList, kHost[i].keyList);
        EXPECT_EQ(CDBStatementText::cursorNumber(spec.cursorNumber(), spec.tableSeqNr(), counter,
                                                 table),
                  kHost[i].cursorId);
    }
}

// The size shows what the arguments add to the three columns: a range adds PK_LOW and PK_HIGH (5),
// the generator value adds one entry (4), and an argument named PK falls on the existing column
// (3). NO_KEY_DEFINED marks a statement without arguments and must not become an entry.
TEST(CDBStatementTextStandardTags, ArgumentTypesOfEveryTag) {
    for (const auto& t : CDBTagNames::standardTags()) {
        SCOPED_TRACE(t.tag);
        CDBTypeStringMap types = hostColumns();
        CDBStatementText::argumentTypes(t.argNames, t.argTypes, types);
        EXPECT_FALSE(types.exists("NO_KEY_DEFINED"));
        if (t.argNames == "PK_LOW,PK_HIGH") {
            EXPECT_EQ(types.get("PK_LOW"), "[__DB_TYPE_LONG__]");
            EXPECT_EQ(types.get("PK_HIGH"), "[__DB_TYPE_LONG__]");
            EXPECT_EQ(types.size(), 5u);
        } else if (t.argNames == "SET_GEN_VALUE") {
            EXPECT_EQ(types.get("SET_GEN_VALUE"), "[__DB_TYPE_LONG__]");
            EXPECT_EQ(types.size(), 4u);
        } else {
            EXPECT_EQ(types.size(), 3u);
            EXPECT_EQ(types.get("PK"), "[__DB_TYPE_LONG__]");
        }
    }
}

// Each expanded list ends in a space, which is why the standard texts read "PK=?  WHERE" with two
// spaces. A second <<FIELDS>> stays in the text as it is, so a template can use each list
// placeholder just once.
TEST(CDBStatementText, FieldListsAreSortedAndOnlyTheFirstIsExpanded) {
    CStringMap types(false);
    types["B"] = "x";
    types["A"] = "y";
    std::string text = "<<FIELDS>>|<<FIELD_NAMES>>|<<FIELD_VALUES>>|<<FIELDS>>";
    CDBStatementText::expandFields(text, types);
    EXPECT_EQ(text, "A=?,B=? |A,B |?,? |<<FIELDS>>");
    std::string none = "(<<FIELDS>>)(<<FIELD_NAMES>>)(<<FIELD_VALUES>>)";
    // With no columns each placeholder shrinks to its trailing space; the result is not an error.
    CDBStatementText::expandFields(none, CStringMap());
    EXPECT_EQ(none, "( )( )( )");
}

// Columns are listed before the "@" when the text holds <<FIELDS>>, or both <<FIELD_NAMES>> and
// <<FIELD_VALUES>>; one of that pair alone lists none. The function therefore needs the text
// before its fields are expanded. NO_KEY_DEFINED drops the "@" part, whereas an empty argument
// string leaves a bare "@".
TEST(CDBStatementText, KeyListsNameBoundColumnsThenArguments) {
    struct Case {
        const char* text;
        const char* args;
        const char* keys;
    };
    const Case cases[] = {
        {"SELECT * FROM T", "NO_KEY_DEFINED", ""},
        {"SELECT * FROM T WHERE PK = ?", "PK", "@PK"},
        {"SET <<FIELDS>>", "NO_KEY_DEFINED", "A,B"},
        {"(<<FIELD_NAMES>>) VALUES (<<FIELD_VALUES>>)", "X,Y", "A,B@X,Y"},
        {"(<<FIELD_NAMES>>)", "NO_KEY_DEFINED", ""},
        {"VALUES (<<FIELD_VALUES>>)", "PK", "@PK"},
        {"SELECT 1", "", "@"},
    };
    CStringMap types(false);
    types["B"] = "x";
    types["A"] = "y";
    for (const auto& c : cases)
        EXPECT_EQ(CDBStatementText::fieldKeyList(c.text, types, c.args), c.keys) << c.text;
}

// Mode 0 appends the sorted column names, as "FOR UPDATE OF" needs, and mode 1 appends the given
// suffix, as "WHERE CURRENT OF" needs. The other values tried, 2 and -1, append nothing. Mode 0
// without columns still adds the separating space.
TEST(CDBStatementText, SuffixModes) {
    CStringMap types(false);
    types["NAME"] = "x";
    types["PK"] = "y";
    EXPECT_EQ(CDBStatementText::buildText("S", 0, "C", types), "S NAME,PK");
    EXPECT_EQ(CDBStatementText::buildText("S", 1, "C", types), "S C");
    EXPECT_EQ(CDBStatementText::buildText("S", 2, "C", types), "S");
    EXPECT_EQ(CDBStatementText::buildText("S", -1, "C", types), "S");
    EXPECT_EQ(CDBStatementText::buildText("S", 0, "C", CStringMap()), "S ");
}

TEST(CDBStatementText, TableNamesReplaceEveryOccurrence) {
    std::string text = "<<TABLE>> <<UPPER_TABLE>> <<TABLE>>";
    CDBStatementText::replaceTableNames(text, "dhcp_Lease9");
    EXPECT_EQ(text, "dhcp_Lease9 DHCP_LEASE9 dhcp_Lease9");
    // A name that holds a placeholder is not expanded again.
    std::string odd = "A <<TABLE>> B <<TABLE>>";
    // The search has to go on behind the inserted text. Starting again at the same place would
    // find the placeholder inside the replacement and never finish.
    CDBStatementText::replaceAll(odd, "<<TABLE>>", "x<<TABLE>>");
    EXPECT_EQ(odd, "A x<<TABLE>> B x<<TABLE>>");
    std::string same = "aaa";
    // An empty pattern matches at every position, so it has to be turned away before the search;
    // the text stays unchanged.
    CDBStatementText::replaceAll(same, "", "b");
    EXPECT_EQ(same, "aaa");
}

// Names and types are paired by position and the surplus of the longer list is dropped: B gets no
// type, and T3 is unused. NO_KEY_DEFINED makes no entry but still uses up its type, so C receives
// T2 and not T1.
TEST(CDBStatementText, ArgumentTypesPairAsFarAsBothListsGo) {
    CStringMap types(true);
    CDBStatementText::argumentTypes("A,B", "[__DB_TYPE_LONG__]", types);
    EXPECT_EQ(types.size(), 1u);
    EXPECT_EQ(types.get("a"), "[__DB_TYPE_LONG__]");
    CDBStatementText::argumentTypes("NO_KEY_DEFINED,C", "T1,T2,T3", types);
    EXPECT_FALSE(types.exists("NO_KEY_DEFINED"));
    EXPECT_EQ(types.get("C"), "T2");
    CDBStatementText::argumentTypes("A", "T9", types);
    EXPECT_EQ(types.get("A"), "T9") << "an argument's type overrides the column's";
}

// A cursor index of -1 asks for a dynamic id: 100000000 + table * 100000 + counter. The first call
// raises the counter from 0 to 1 and stores 7 as the current table, which the third call, with
// table -1, falls back on.
TEST(CDBStatementTextCursor, DynamicNumbersCountPerTableAndWrap) {
    int32_t counter = 0, table = -1;
    EXPECT_EQ(CDBStatementText::cursorNumber(-1, 7, counter, table), 100000 * 7 + 1 + 100000000);
    EXPECT_EQ(CDBStatementText::cursorNumber(-1, 7, counter, table), 100000 * 7 + 2 + 100000000);
    EXPECT_EQ(CDBStatementText::cursorNumber(-1, -1, counter, table), 100000 * 7 + 3 + 100000000)
        << "a spec without a table number uses the last one";
    // Set just below the limit: the next call yields 99999, the one after it wraps to 0. Without
    // the wrap, 100000 would spill into the id range of table 8.
    counter = 99998;
    EXPECT_EQ(CDBStatementText::cursorNumber(-1, 7, counter, table), 100799999);
    EXPECT_EQ(CDBStatementText::cursorNumber(-1, 7, counter, table), 100700000);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(CDBStatementText::cursorNumber(-1, 7, counter, table), 100700001);
}

// With a fixed index the table number is taken as it is, so -1 becomes the current table and gives
// -99996. The dynamic call after it builds on that -1 and gives 99900001.
TEST(CDBStatementTextCursor, FixedNumbersSetTheCurrentTableEvenToMinusOne) {
    int32_t counter = 0, table = 7;
    EXPECT_EQ(CDBStatementText::cursorNumber(4, -1, counter, table), 100000 * -1 + 4);
    EXPECT_EQ(table, -1);
    EXPECT_EQ(CDBStatementText::cursorNumber(-1, -1, counter, table), -100000 + 1 + 100000000);
    EXPECT_EQ(CDBStatementText::cursorNumber(9, 3, counter, table), 300009);
    // Ids are 32-bit: a huge table number wraps instead of overflowing.
    EXPECT_EQ(CDBStatementText::cursorNumber(0, 2147483647, counter, table),
              static_cast<int32_t>(static_cast<uint32_t>(2147483647u * 100000u)));
}
