// class_a/oodb/tests/CDBFieldTypeTest.cpp
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBTypeStringMap.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;
using qel::test::expectFailure;

namespace {

// Pins down the mapping between numeric field type codes and their bracketed text tags. One table
// pairs each code with its tag and static accessor, and the tests walk it from code to tag, from
// tag to code and from text to the accessor's own string. The failing sides differ: unknown text
// quietly gives code 0 or a null pointer, while a code without a tag throws. The last tests
// compare codes and store tags in a column map that ignores case.
struct TypeCase {
    int32_t code;
    const char* tag;
    const std::string& (*accessor)();
};

// The type table, by code.
const TypeCase kTypes[] = {
    {0, "[__DB_TYPE_UNKNOWN__]", &CDBFieldType::dbTypeUnknown},
    {1, "[__DB_TYPE_ANY__]", &CDBFieldType::dbTypeAny},
    {2, "[__DB_TYPE_ANY_NUMERIC__]", &CDBFieldType::dbTypeAnyNumeric},
    {3, "[__DB_TYPE_BINARY_BLOB__]", &CDBFieldType::dbTypeBinaryBlob},
    {4, "[__DB_TYPE_TIME_STAMP__]", &CDBFieldType::dbTypeTimeStamp},
    {5, "[__DB_TYPE_TIME__]", &CDBFieldType::dbTypeTime},
    {6, "[__DB_TYPE_DATE__]", &CDBFieldType::dbTypeDate},
    {7, "[__DB_TYPE_SHORT__]", &CDBFieldType::dbTypeShort},
    {8, "[__DB_TYPE_LONG__]", &CDBFieldType::dbTypeLong},
    {9, "[__DB_TYPE_VARYING__]", &CDBFieldType::dbTypeVarying},
    {10, "[__DB_TYPE_BINARY__]", &CDBFieldType::dbTypeBinary},
    {11, "[__DB_TYPE_DOUBLE__]", &CDBFieldType::dbTypeDouble},
    {12, "[__DB_TYPE_FLOAT__]", &CDBFieldType::dbTypeFloat},
    {14, "[__DB_TYPE_STRING__]", &CDBFieldType::dbTypeString},
    {15, "[__DB_TYPE_NUMERIC__]", &CDBFieldType::dbTypeNumeric},
    {16, "[__DB_TYPE_BOOL__]", &CDBFieldType::dbTypeBool},
    {17, "[__DB_TYPE_COBJECT__]", &CDBFieldType::dbTypeCObject},
    {18, "[__DB_TYPE_ULONG__]", &CDBFieldType::dbTypeULong},
    {19, "[__DB_TYPE_USHORT__]", &CDBFieldType::dbTypeUShort},
    {20, "[__DB_TYPE_HEX_STORE__]", &CDBFieldType::dbTypeHexStore},
    {21, "[__DB_TYPE_DOMAIN_ID__]", &CDBFieldType::dbTypeDomainId},
    {22, "[__DB_TYPE_ACCESS_RIGHTS__]", &CDBFieldType::dbTypeAccessRights},
    {23, "[__DB_TYPE_ACCESS_ID__]", &CDBFieldType::dbTypeAccessId},
    {24, "[__DB_TYPE_IP_ADDRESS__]", &CDBFieldType::dbTypeIPAddress},
    {25, "[__DB_TYPE_BOOT_PROTO__]", &CDBFieldType::dbTypeBootProto},
    {26, "[__DB_TYPE_EXPR__]", &CDBFieldType::dbTypeExpr},
    {27, "[__DB_TYPE_FIXED_OFFSET__]", &CDBFieldType::dbTypeFixedOffset},
    {28, "[__DB_TYPE_TEXT_BLOB__]", &CDBFieldType::dbTypeTextBlob},
    {29, "[__DB_TYPE_UINT32__]", &CDBFieldType::dbTypeUInt32},
    {30, "[__DB_TYPE_INT32__]", &CDBFieldType::dbTypeInt32},
    {31, "[__DB_TYPE_UINT64__]", &CDBFieldType::dbTypeUInt64},
    {32, "[__DB_TYPE_INT64__]", &CDBFieldType::dbTypeInt64},
    {33, "[__DB_TYPE_DOMAIN_GROUP_ID__]", &CDBFieldType::dbTypeDomainGroupId},
};

} // namespace

TEST(CDBFieldTypeTags, EveryCodeRoundTripsThroughItsTag) {
    // Codes run from 0 to 33 with 13 left out: 0 to 12 give 13 rows and 14 to 33 give 20, so 33 in
    // all. A new type needs a row here and a higher count.
    EXPECT_EQ(std::size(kTypes), 33u);
    for (const auto& c : kTypes) {
        EXPECT_EQ(CDBFieldType(c.code).string(), c.tag) << c.code;
        EXPECT_EQ(c.accessor(), c.tag) << c.code;
        // Equal addresses from two calls show that the accessor hands out one lasting string,
        // which the pointer checks on knownTag() depend on.
        EXPECT_EQ(&c.accessor(), &c.accessor()) << "built once: " << c.code;
        EXPECT_EQ(CDBFieldType(std::string(c.tag)).code(), c.code) << c.tag;
        // Assigning text is a separate path from constructing with it, and both must decode to the
        // same code.
        CDBFieldType assigned;
        assigned = std::string(c.tag);
        EXPECT_EQ(assigned, c.code) << c.tag;
        EXPECT_EQ(CDBFieldType::tagOf(c.code), c.tag);
        EXPECT_TRUE(CDBFieldType::isTypeTag(c.tag)) << c.tag;
    }
}

TEST(CDBFieldTypeTags, UnknownTextsGiveCodeZero) {
    // The tag of the unknown type belongs here because its own code is 0. The last text ends at
    // its embedded null when read as a C string, so what gets tested is the bare prefix.
    const char* const texts[] = {
        "[__DB_TYPE_long__]", "[__db_type_LONG__]", "[__DB_TYPE_LONG__] ", " [__DB_TYPE_LONG__]",
        "[__DB_TYPE_LONG__]x", "[__DB_TYPE___]",    "[__DB_TYPE_",        "",
        "LONG",               "[__DB_TYPE_UNKNOWN__]", "[__DB_TYPE_LONG",  "[__DB_TYPE_\0LONG__]",
    };
    for (const char* text : texts) {
        // Starting from 7 shows that unknown text overwrites the code with 0 instead of leaving
        // the old one in place.
        CDBFieldType type(7);
        type = std::string(text);
        EXPECT_EQ(type.code(), 0) << '"' << text << '"';
    }
    // The explicit length of 19 keeps the embedded null inside the string, so the text differs
    // from the real tag although it looks alike up to the null.
    EXPECT_EQ(CDBFieldType(std::string("[__DB_TYPE_LONG__\0]", 19)).code(), 0);
}

TEST(CDBFieldTypeTags, AKnownTagIsTheFamilysOwnCopyAndAnyOtherTextHasNone) {
    for (const auto& c : kTypes) {
        const std::string copy(c.tag);
        // The argument is a local copy, yet the result must point at the accessor's string, so it
        // does not depend on how long the caller's text lives.
        EXPECT_EQ(CDBFieldType::knownTag(copy), &c.accessor()) << c.tag;
        EXPECT_EQ(CDBFieldType::knownTag(c.accessor()), &c.accessor()) << c.tag;
    }
    // Unknown text and this tag both decode to code 0, but only this one is a known tag.
    // knownTag() tells the two cases apart where code() cannot.
    EXPECT_EQ(CDBFieldType::knownTag(std::string("[__DB_TYPE_UNKNOWN__]")),
              &CDBFieldType::dbTypeUnknown());
    for (const char* text : {"[__DB_TYPE_long__]", "[__DB_TYPE_LONG__] ", "[__DB_TYPE___]", "",
                             "LONG", "[__DB_TYPE_LONG", "[__MY_TYPE__]"})
        EXPECT_EQ(CDBFieldType::knownTag(text), nullptr) << '"' << text << '"';
    EXPECT_EQ(CDBFieldType::knownTag(std::string("[__DB_TYPE_LONG__\0]", 19)), nullptr);
}

TEST(CDBFieldTypeTags, CodesWithoutATagFail) {
    // 13 is the gap inside the table, 34 the first code past its end, and the rest are -1 and both
    // ends of the 32-bit range. The lowest value is written as a subtraction because 2147483648
    // does not fit an int and would give the list a second element type.
    for (int32_t code : {13, 34, -1, -2147483647 - 1, 2147483647}) {
        const auto e = expectFailure<CDBException<14>>(
            [code] { CDBFieldType(code).string(); },
            "Cannot serialize field type '" + std::to_string(code) + "'.", "No such field type.");
        EXPECT_EQ(e.method(), "CDBFieldType::string");
        EXPECT_EQ(e.module(), "oodb");
        EXPECT_EQ(e.file(), "class_a/oodb/CDBFieldType.cpp");
        EXPECT_EQ(e.severity(), CException::Error);
        EXPECT_EQ(e.className(), "qel::CDBFieldType const*");
    }
}

TEST(CDBFieldTypeTags, ConstantsOfTheFamily) {
    EXPECT_EQ(CDBFieldType::dbTypePrefix(), "[__DB_TYPE_");
    EXPECT_EQ(CDBFieldType::tagOpen(), "[__");
    EXPECT_EQ(CDBFieldType::tagClose(), "__]");
    // Compares addresses: the key type is the very string of the long type, not an equal copy.
    EXPECT_EQ(&CDBFieldType::keyType(), &CDBFieldType::dbTypeLong());
    EXPECT_EQ(CDBFieldType().code(), 0);
}

TEST(CDBFieldTypeTags, RecognisesBracketedAndTypeTags) {
    struct Case {
        const char* text;
        bool bracketed;
        bool typeTag;
    };
    // Opening and closing marks take three characters each and may not overlap, so the shortest
    // bracketed tag has six. The type prefix may share an underscore with the closing mark: the 13
    // characters of [__DB_TYPE__] pass, although prefix and mark add up to 14. Only the form
    // counts, so FOO passes without having a code.
    const Case cases[] = {
        {"[__DB_TYPE_", false, false},   {"[____]", true, false},  {"[___]", false, false},
        {"[__]", false, false},          {"[__X__]", true, false}, {"[__DB_TYPE__]", true, true},
        {"[__DB_TYPE___]", true, true},  {"[__DB_TYPE_FOO__]", true, true},
        {"[__DB_TYPE_LONG__] ", false, false}, {"", false, false}, {"x[__DB_TYPE_A__]", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDBFieldType::isBracketedTag(c.text), c.bracketed) << c.text;
        EXPECT_EQ(CDBFieldType::isTypeTag(c.text), c.typeTag) << c.text;
    }
}

TEST(CDBFieldTypeCompare, ComparesCodes) {
    const CDBFieldType a(3), b(8);
    EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b && a == CDBFieldType(3));
    EXPECT_TRUE(a == 3 && a != 8);
    CDBFieldType c;
    // Assigning a number does no table lookup: 99 is kept although it has no tag.
    c = 99;
    EXPECT_EQ(c.code(), 99);
}

TEST(CDBTypeStringMap, FindsColumnsWithoutRegardToCase) {
    CDBTypeStringMap types;
    types["NAME"] = CDBFieldType::dbTypeString();
    EXPECT_TRUE(types.exists("name"));
    EXPECT_EQ(types.get("Name"), "[__DB_TYPE_STRING__]");
    // Passing false makes this map compare exactly, so PK and pk are two entries and Pk matches
    // neither.
    CStringMap sensitive(false);
    sensitive["PK"] = CDBFieldType::keyType();
    sensitive.insert("pk", "x");
    EXPECT_FALSE(sensitive.exists("Pk"));
    // A copy from a case-sensitive map stays case-blind.
    const CDBTypeStringMap copied(sensitive);
    EXPECT_TRUE(copied.exists("Pk"));
    EXPECT_EQ(copied.get("pk"), "[__DB_TYPE_LONG__]");
    // Both PK and pk come across, although they are equal once case is ignored, and a lookup of pk
    // answers with the value stored under PK.
    EXPECT_EQ(copied.size(), 2u);
    CDBTypeStringMap assigned;
    assigned["OLD"] = "x";
    // Assignment replaces the entries but not the way of comparing: OLD is gone, and pK is found
    // although the source would not find it.
    assigned = sensitive;
    EXPECT_FALSE(assigned.exists("OLD"));
    EXPECT_TRUE(assigned.exists("pK"));
}
