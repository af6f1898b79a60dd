// class_a/oodb/tests/CDBTagNamesTest.cpp
#include "class_a/oodb/CDBTagNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

using namespace qel;

namespace {

// Checks the texts, tags and standard statements of CDBTagNames against tables written out by
// hand. One row type pairs an accessor with its text, the other pairs a tag accessor with
// everything a standard statement should hold. The tests call the accessors through the function
// pointers in the rows, then index standardTags() by tag and compare it field by field. Two
// further tests cover what a lookup by tag cannot show: the order of the list and how cursor
// numbers are shared. The tables are constant, so the tests can run in any order.
const char* const kLong = "[__DB_TYPE_LONG__]";
const char* const kString = "[__DB_TYPE_STRING__]";
// Names and types run in parallel: a range row has two names here, two types in kLongs and two
// question marks in its statement. Rows with NO_KEY_DEFINED still carry one type, kString,
// although their statements have no question mark.
const char* const kRange = "PK_LOW,PK_HIGH";
const char* const kLongs = "[__DB_TYPE_LONG__],[__DB_TYPE_LONG__]";

// Rows are filled by position, so the member order is the column order of kTags. The name is
// spelled out beside the pointer because a function pointer cannot tell what its function is
// called, and the naming test needs that spelling.
struct TagRow {
    const char* accessorName;
    // A plain function pointer, so it takes static members without arguments. The reference in the
    // return type lets a test compare addresses as well as text.
    const std::string& (*accessor)();
    const char* tag;
    const char* args;
    const char* types;
    const char* statement;
    // Four plain ints in a row: swapping two of them in a table row still compiles and shows up
    // only as a failed comparison. The fastSelectPk row ends in 4, 3, 2, 6, which means access
    // kind 4, text mode 3, statement kind 2 and cursor 6.
    int accessKind, textMode, statementKind, cursorNumber;
};

// The standard statements as the table lists them.
const TagRow kTags[] = {
    {"selectPkLowerBound", &CDBTagNames::selectPkLowerBound, "SELECT_PK_LOWER_BOUND", "NO_KEY_DEFINED", kString,
     "SELECT * FROM <<TABLE>> WHERE PK = (SELECT MIN(PK) FROM <<TABLE>>)", 4, 3, 2, 11},
    {"selectPkUpperBound", &CDBTagNames::selectPkUpperBound, "SELECT_PK_UPPER_BOUND", "NO_KEY_DEFINED", kString,
     "SELECT * FROM <<TABLE>> WHERE PK = (SELECT MAX(PK) FROM <<TABLE>>)", 4, 3, 2, 12},
    {"fastSelectFwdPkRange", &CDBTagNames::fastSelectFwdPkRange, "FAST_SELECT_FWD_PK_RANGE", kRange, kLongs,
     "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC", 4, 3, 2, 4},
    {"fastSelectBwdPkRange", &CDBTagNames::fastSelectBwdPkRange, "FAST_SELECT_BWD_PK_RANGE", kRange, kLongs,
     "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK DESC", 4, 3, 2, 5},
    {"fastSelectPk", &CDBTagNames::fastSelectPk, "FAST_SELECT_PK", "PK", kLong,
     "SELECT * FROM <<TABLE>> WHERE (PK = ?)", 4, 3, 2, 6},
    {"fastSelectPkLt", &CDBTagNames::fastSelectPkLt, "FAST_SELECT_PK_LT", "PK", kLong,
     "SELECT * FROM <<TABLE>> WHERE (PK < ?) ORDER BY PK DESC", 4, 3, 2, 7},
    {"fastSelectPkGt", &CDBTagNames::fastSelectPkGt, "FAST_SELECT_PK_GT", "PK", kLong,
     "SELECT * FROM <<TABLE>> WHERE (PK > ?) ORDER BY PK ASC", 4, 3, 2, 8},
    {"selectWithPrimaryKey", &CDBTagNames::selectWithPrimaryKey, "SELECT_WITH_PRIMARY_KEY", "PK", kLong,
     "SELECT * FROM <<TABLE>> WHERE PK = ?", 4, 3, 2, 9},
    {"selectPkRange", &CDBTagNames::selectPkRange, "SELECT_PK_RANGE", kRange, kLongs,
     "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC", 4, 3, 2, 10},
    {"selectLargestPrimaryKey", &CDBTagNames::selectLargestPrimaryKey, "SELECT_LARGEST_PRIMARY_KEY",
     "NO_KEY_DEFINED", kString, "SELECT MAX(ALL PK) FROM <<TABLE>>", 0, 3, 1, 1},
    {"selectForCursor", &CDBTagNames::selectForCursor, "SELECT_FOR_CURSOR", kRange, kLongs,
     "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC FOR UPDATE OF", 3, 0, 2, 3},
    {"selectSingleForCursor", &CDBTagNames::selectSingleForCursor, "SELECT_SINGLE_FOR_CURSOR", "PK", kLong,
     "SELECT * FROM <<TABLE>> WHERE (PK = ?) FOR UPDATE OF", 3, 0, 2, 2},
    {"updateShortUsingCursor", &CDBTagNames::updateShortUsingCursor, "UPDATE_SHORT_USING_CURSOR",
     "NO_KEY_DEFINED", kString, "UPDATE <<TABLE>> SET <<FIELDS>> WHERE CURRENT OF", 3, 1, 0, 2},
    {"deleteShortUsingCursor", &CDBTagNames::deleteShortUsingCursor, "DELETE_SHORT_USING_CURSOR",
     "NO_KEY_DEFINED", kString, "DELETE FROM <<TABLE>> WHERE CURRENT OF", 3, 1, 3, 2},
    {"updateLongUsingCursor", &CDBTagNames::updateLongUsingCursor, "UPDATE_LONG_USING_CURSOR",
     "NO_KEY_DEFINED", kString, "UPDATE <<TABLE>> SET <<FIELDS>> WHERE CURRENT OF", 3, 1, 0, 3},
    {"deleteLongUsingCursor", &CDBTagNames::deleteLongUsingCursor, "DELETE_LONG_USING_CURSOR",
     "NO_KEY_DEFINED", kString, "DELETE FROM <<TABLE>> WHERE CURRENT OF", 3, 1, 3, 3},
    {"insertWithPrimaryKey", &CDBTagNames::insertWithPrimaryKey, "INSERT_WITH_PRIMARY_KEY", "PK", kLong,
     "INSERT INTO <<TABLE>> (PK) VALUES (?)", 3, 2, 0, -1},
    {"nextPkFromGenerator", &CDBTagNames::nextPkFromGenerator, "NEXT_PK_FROM_GENERATOR", "NO_KEY_DEFINED",
     kString, "SELECT GEN_ID(<<TABLE>>,1) FROM RDB$DATABASE", 3, 3, 2, 14},
    {"setPkGeneratorValue", &CDBTagNames::setPkGeneratorValue, "SET_PK_GENERATOR_VALUE", "SET_GEN_VALUE",
     kLong, "EXECUTE PROCEDURE SET_GENERATOR('<<UPPER_TABLE>>',?)", 3, 2, 0, -1},
    {"updateWithoutCursor", &CDBTagNames::updateWithoutCursor, "UPDATE_WITHOUT_CURSOR", "PK", kLong,
     "UPDATE <<TABLE>> SET <<FIELDS>> WHERE PK = ?", 3, 2, 0, -1},
    {"insertAllFields", &CDBTagNames::insertAllFields, "INSERT_ALL_FIELDS", "NO_KEY_DEFINED", kString,
     "INSERT INTO <<TABLE>> (<<FIELD_NAMES>>) VALUES (<<FIELD_VALUES>>)", 3, 2, 0, -1},
    {"deleteWithoutCursor", &CDBTagNames::deleteWithoutCursor, "DELETE_WITHOUT_CURSOR", "PK", kLong,
     "DELETE FROM <<TABLE>> WHERE PK = ?", 4, 2, 0, -1},
};

// "selectPkLowerBound" -> "SELECT_PK_LOWER_BOUND".
std::string upperSnake(const std::string& camel) {
    // Puts an underscore before each capital and then raises every letter, so "fastSelectPkLt"
    // becomes "FAST_SELECT_PK_LT". A run of capitals would be split letter by letter, and a
    // leading capital would give a leading underscore, so accessor names have to be plain camel
    // case for the naming test to hold.
    std::string out;
    for (char c : camel) {
        // The cast matters because isupper and toupper are undefined for negative values other
        // than EOF, and char may be signed.
        if (std::isupper(static_cast<unsigned char>(c)))
            out += '_';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The plain pairing for accessors that return one fixed text. There is no name column, since these
// texts do not follow from the accessor names.
struct TextRow {
    const std::string& (*accessor)();
    const char* text;
};

// Two accessors may share a text: sqlSelectRangeAsc and sqlSelectRange both give the ascending
// range query. The text therefore cannot serve as a unique key the way a tag can. Letter case
// counts too, as "asc" and "desc" are lower case while "MAX" and "MIN" are not.
const TextRow kTexts[] = {
    {&CDBTagNames::pk, "PK"},
    {&CDBTagNames::pkLow, "PK_LOW"},
    {&CDBTagNames::pkHigh, "PK_HIGH"},
    {&CDBTagNames::pkRangeArgs, "PK_LOW,PK_HIGH"},
    {&CDBTagNames::pkRangeTypes, "[__DB_TYPE_LONG__],[__DB_TYPE_LONG__]"},
    {&CDBTagNames::noKeyDefined, "NO_KEY_DEFINED"},
    {&CDBTagNames::setGenValue, "SET_GEN_VALUE"},
    {&CDBTagNames::tablePlaceholder, "<<TABLE>>"},
    {&CDBTagNames::upperTablePlaceholder, "<<UPPER_TABLE>>"},
    {&CDBTagNames::fieldsPlaceholder, "<<FIELDS>>"},
    {&CDBTagNames::fieldNamesPlaceholder, "<<FIELD_NAMES>>"},
    {&CDBTagNames::fieldValuesPlaceholder, "<<FIELD_VALUES>>"},
    {&CDBTagNames::sqlSelectRangeForUpdate, "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC FOR UPDATE OF"},
    {&CDBTagNames::sqlSelectMinKey, "SELECT * FROM <<TABLE>> WHERE PK = (SELECT MIN(PK) FROM <<TABLE>>)"},
    {&CDBTagNames::sqlSelectMaxKey, "SELECT * FROM <<TABLE>> WHERE PK = (SELECT MAX(PK) FROM <<TABLE>>)"},
    {&CDBTagNames::sqlSelectKeyForUpdate, "SELECT * FROM <<TABLE>> WHERE (PK = ?) FOR UPDATE OF"},
    {&CDBTagNames::sqlUpdateCurrent, "UPDATE <<TABLE>> SET <<FIELDS>> WHERE CURRENT OF"},
    {&CDBTagNames::sqlDeleteCurrent, "DELETE FROM <<TABLE>> WHERE CURRENT OF"},
    {&CDBTagNames::sqlSelectByKey, "SELECT * FROM <<TABLE>> WHERE PK = ?"},
    {&CDBTagNames::sqlInsertKey, "INSERT INTO <<TABLE>> (PK) VALUES (?)"},
    {&CDBTagNames::sqlUpdateByKey, "UPDATE <<TABLE>> SET <<FIELDS>> WHERE PK = ?"},
    {&CDBTagNames::sqlDeleteByKey, "DELETE FROM <<TABLE>> WHERE PK = ?"},
    {&CDBTagNames::sqlSelectLargestKey, "SELECT MAX(ALL PK) FROM <<TABLE>>"},
    {&CDBTagNames::sqlNextGeneratorValue, "SELECT GEN_ID(<<TABLE>>,1) FROM RDB$DATABASE"},
    {&CDBTagNames::sqlSetGenerator, "EXECUTE PROCEDURE SET_GENERATOR('<<UPPER_TABLE>>',?)"},
    {&CDBTagNames::sqlSelectRangeAsc, "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC"},
    {&CDBTagNames::sqlSelectRange, "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK ASC"},
    {&CDBTagNames::sqlSelectRangeDesc, "SELECT * FROM <<TABLE>> WHERE (PK >= ? AND PK <= ?) ORDER BY PK DESC"},
    {&CDBTagNames::sqlSelectKey, "SELECT * FROM <<TABLE>> WHERE (PK = ?)"},
    {&CDBTagNames::sqlSelectBelowKey, "SELECT * FROM <<TABLE>> WHERE (PK < ?) ORDER BY PK DESC"},
    {&CDBTagNames::sqlSelectAboveKey, "SELECT * FROM <<TABLE>> WHERE (PK > ?) ORDER BY PK ASC"},
    {&CDBTagNames::sqlInsertAllFields, "INSERT INTO <<TABLE>> (<<FIELD_NAMES>>) VALUES (<<FIELD_VALUES>>)"},
    {&CDBTagNames::max, "MAX"},
    {&CDBTagNames::min, "MIN"},
    {&CDBTagNames::avg, "AVG"},
    {&CDBTagNames::count, "COUNT"},
    {&CDBTagNames::sum, "SUM"},
    {&CDBTagNames::utcTime, "UTC_TIME"},
    {&CDBTagNames::genId, "GEN_ID"},
    {&CDBTagNames::startValue, "START_VALUE"},
    {&CDBTagNames::ascending, "asc"},
    {&CDBTagNames::descending, "desc"},
    {&CDBTagNames::selectedTagSort, "selected_tag_sort"},
    {&CDBTagNames::primaryTag, "TAG_PRIM"},
    {&CDBTagNames::tableFileExtension, ".dbf"},
    {&CDBTagNames::indexFileExtension, ".mdx"},
};

} // namespace

TEST(CDBTagNamesTexts, EveryAccessorGivesItsTextOnce) {
    for (const auto& row : kTexts) {
        EXPECT_EQ(row.accessor(), row.text);
        // Compares addresses, not contents. Both calls must refer to the same string object, so an
        // accessor that built a new string for each call would fail here even with the right text.
        EXPECT_EQ(&row.accessor(), &row.accessor()) << row.text;
    }
    // The level is a number, so it has no row in the text table and is checked on its own.
    EXPECT_EQ(CDBTagNames::traverseLevel(), 3);
}

TEST(CDBTagNamesTags, TagsAreTheAccessorNamesInUpperCase) {
    std::set<std::string> distinct;
    for (const auto& row : kTags) {
        // Ties the function pointer to the tag, while the next check ties the spelled name to the
        // same tag. Together they catch a row whose name and pointer belong to different
        // accessors.
        EXPECT_EQ(row.accessor(), row.tag);
        EXPECT_EQ(upperSnake(row.accessorName), row.tag);
        distinct.insert(row.tag);
    }
    // The set drops duplicates, so 22 entries from 22 rows prove that no tag occurs twice. A new
    // statement needs a new row and a higher count here and in the next test.
    EXPECT_EQ(distinct.size(), 22u);
}

TEST(CDBTagNamesTags, StandardTagsMatchTheTable) {
    const auto& tags = CDBTagNames::standardTags();
    ASSERT_EQ(tags.size(), 22u);
    // Holds pointers to the elements of the list instead of copies, which works because the list
    // is not changed while the map is in use.
    std::map<std::string, const CDBTagNames::StandardTag*> byTag;
    for (const auto& t : tags)
        byTag[t.tag] = &t;
    // A tag listed twice would overwrite its earlier pointer and leave the map shorter than the
    // list. With both sizes at 22, and each row found below, the list and the table hold the same
    // tags.
    ASSERT_EQ(byTag.size(), 22u);
    for (const auto& row : kTags) {
        // Adds the tag to each failure message in this pass; otherwise a mismatch such as 3
        // against 2 would not say which statement it concerns.
        SCOPED_TRACE(row.tag);
        // Must come before the subscript below: operator[] on a missing tag would insert a null
        // pointer, which the next line would dereference.
        ASSERT_EQ(byTag.count(row.tag), 1u);
        const auto& t = *byTag[row.tag];
        EXPECT_EQ(t.argNames, row.args);
        EXPECT_EQ(t.argTypes, row.types);
        EXPECT_EQ(t.statement, row.statement);
        EXPECT_EQ(t.accessKind, row.accessKind);
        EXPECT_EQ(t.textMode, row.textMode);
        EXPECT_EQ(t.statementKind, row.statementKind);
        EXPECT_EQ(t.cursorNumber, row.cursorNumber);
    }
}

TEST(CDBTagNamesTags, StandardTagsComeInCreationOrder) {
    // The order differs from that of kTags, which groups its rows in another way:
    // SELECT_PK_LOWER_BOUND is the first row there but has index 18 here. The lookup by tag in the
    // test above cannot notice a reordering, so the sequence is written out separately.
    const char* const order[] = {
        "FAST_SELECT_FWD_PK_RANGE", "FAST_SELECT_BWD_PK_RANGE", "FAST_SELECT_PK",
        "FAST_SELECT_PK_LT", "FAST_SELECT_PK_GT", "SELECT_FOR_CURSOR", "SELECT_SINGLE_FOR_CURSOR",
        "SELECT_WITH_PRIMARY_KEY", "SELECT_PK_RANGE", "SELECT_LARGEST_PRIMARY_KEY",
        "UPDATE_SHORT_USING_CURSOR", "DELETE_SHORT_USING_CURSOR", "UPDATE_LONG_USING_CURSOR",
        "DELETE_LONG_USING_CURSOR", "INSERT_WITH_PRIMARY_KEY", "UPDATE_WITHOUT_CURSOR",
        "DELETE_WITHOUT_CURSOR", "INSERT_ALL_FIELDS", "SELECT_PK_LOWER_BOUND",
        "SELECT_PK_UPPER_BOUND", "NEXT_PK_FROM_GENERATOR", "SET_PK_GENERATOR_VALUE",
    };
    const auto& tags = CDBTagNames::standardTags();
    // Stops the test on a length mismatch, because the loop runs to the size of the list and would
    // otherwise read past the end of the array.
    ASSERT_EQ(tags.size(), std::size(order));
    for (size_t i = 0; i < tags.size(); ++i)
        EXPECT_EQ(tags[i].tag, order[i]) << i;
}

// A positioned update or delete carries the number of the select that opened the cursor. Number 2
// joins SELECT_SINGLE_FOR_CURSOR with the two SHORT statements, and number 3 joins
// SELECT_FOR_CURSOR with the two LONG ones.
TEST(CDBTagNamesTags, CursorTwoAndThreeAreSharedByThreeStatements) {
    std::map<int, int> uses;
    // Five statements have -1 and are left out, since they have no cursor number to share.
    for (const auto& t : CDBTagNames::standardTags())
        if (t.cursorNumber != -1)
            ++uses[t.cursorNumber];
    // The uses add up to 17: eleven numbers used once and two used three times. With the five
    // skipped statements that makes 22. Number 13 is absent, so a statement that took it would
    // fail the comparison, as would one that reused a number listed with a single use.
    const std::map<int, int> expected = {{1, 1}, {2, 3}, {3, 3}, {4, 1}, {5, 1},  {6, 1},
                                         {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1},
                                         {14, 1}};
    EXPECT_EQ(uses, expected);
}
