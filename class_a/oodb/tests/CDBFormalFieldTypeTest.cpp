// class_a/oodb/tests/CDBFormalFieldTypeTest.cpp
#include "class_a/oodb/CDBFormalFieldType.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qel::CDBException;
using qel::CDBFieldType;
using qel::CDBFormalFieldType;
using qel::test::expectFailure;

// Checks the plain names of field types, such as ip or time_stamp, against the bracketed tags of
// CDBFieldType. A table pairs each name with a tag; the test builds a type from the name, compares
// the two codes and turns the type back into its name. Unknown names throw here, whereas
// CDBFieldType turns unknown text into code 0.
struct FormalCase {
    const char* name;
    const std::string& tag;
};

TEST(CDBFormalFieldType, NamesTheFieldTypesPeopleWrite) {
    const FormalCase cases[] = {
        {"any", CDBFieldType::dbTypeAny()},
        {"time_stamp", CDBFieldType::dbTypeTimeStamp()},
        {"time", CDBFieldType::dbTypeTime()},
        {"date", CDBFieldType::dbTypeDate()},
        {"short", CDBFieldType::dbTypeShort()},
        {"double", CDBFieldType::dbTypeDouble()},
        {"float", CDBFieldType::dbTypeFloat()},
        {"string", CDBFieldType::dbTypeString()},
        {"numeric", CDBFieldType::dbTypeNumeric()},
        {"bool", CDBFieldType::dbTypeBool()},
        {"object", CDBFieldType::dbTypeCObject()},
        {"unsigned_long", CDBFieldType::dbTypeULong()},
        {"unsigned_short", CDBFieldType::dbTypeUShort()},
        {"hex_store", CDBFieldType::dbTypeHexStore()},
        {"domain_id", CDBFieldType::dbTypeDomainId()},
        {"access_rights", CDBFieldType::dbTypeAccessRights()},
        {"access_id", CDBFieldType::dbTypeAccessId()},
        {"ip", CDBFieldType::dbTypeIPAddress()},
        {"boot_proto", CDBFieldType::dbTypeBootProto()},
        {"expression", CDBFieldType::dbTypeExpr()},
        {"text_blob", CDBFieldType::dbTypeTextBlob()},
        {"domain_group_id", CDBFieldType::dbTypeDomainGroupId()},
    };
    for (const auto& c : cases) {
        const CDBFormalFieldType type(c.name);
        // The expected code is decoded from the tag, so the table needs no numbers of its own.
        EXPECT_EQ(type.code(), CDBFieldType(c.tag).code()) << c.name;
        EXPECT_EQ(type.string(), c.name);
    }
    // long and integer are one type, written with both names, which do not read back.
    EXPECT_EQ(CDBFormalFieldType("integer").code(), CDBFieldType::Long);
    EXPECT_EQ(CDBFormalFieldType("long").string(), "long,integer");
    expectFailure<CDBException<14>>([] { CDBFormalFieldType("long,integer"); },
                                    "Cannot deserialize field type 'long,integer'.",
                                    "No such field type.");
}

TEST(CDBFormalFieldType, UnknownNamesAndCodesFail) {
    // Names compare exactly, so a capital letter or a trailing blank is enough to fail. The
    // unknown type has a tag but no plain name.
    for (const char* name : {"Long", "long ", "", "LONG", "unknown"}) {
        auto e = expectFailure<CDBException<14>>(
            [&] { CDBFormalFieldType type(name); },
            std::string("Cannot deserialize field type '") + name + "'.", "No such field type.");
        EXPECT_EQ(e.method(), "CDBFormalFieldType::_set");
        EXPECT_EQ(e.module(), "oodb");
    }
    CDBFormalFieldType type("ip");
    // _set() must look the name up before it changes anything, so that a failure leaves the old
    // type in place.
    EXPECT_THROW(type._set("nope"), CDBException<14>);
    EXPECT_EQ(type.code(), CDBFieldType::IPAddress); // the code stays
    // 13, 34 and -1 have no tag either; the others are valid codes with a tag but no plain name.
    for (int32_t code : {0, 2, 3, 9, 10, 13, 27, 29, 32, 34, -1}) {
        auto e = expectFailure<CDBException<14>>(
            [&] { CDBFormalFieldType(CDBFieldType(code)).string(); },
            "Cannot serialize field type '" + std::to_string(code) + "'.", "No such field type.");
        EXPECT_EQ(e.method(), "CDBFormalFieldType::string");
    }
}

} // namespace
