// class_a/standard/tests/CVariantSubTypeTest.cpp
#include "class_a/standard/CVariantSubType.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using qel::CVariantSubType;
using qel::test::expectFailure;

struct NameCase {
    int code;
    const char* name;
};
const NameCase kNames[] = {
    {0, "general"}, {1, "function name"}, {2, "reserved word"}, {3, "ipv4"}, {4, "ipv6"}, {5, "5"},
    {7, "7"},       {255, "255"},         {-1, "4294967295"},
};

} // namespace

TEST(CVariantSubTypeCodes, NamesKnownCodesAndPrintsOthersUnsigned) {
    for (const auto& c : kNames) {
        const CVariantSubType s(c.code);
        EXPECT_EQ(s.value(), c.code) << c.code;
        EXPECT_EQ(s.string(), c.name) << c.code;
    }
}

TEST(CVariantSubTypeCodes, AcceptsAnyCodeAndComparesCodes) {
    CVariantSubType s;
    EXPECT_EQ(s.value(), 0);
    s = static_cast<unsigned char>(200);
    EXPECT_EQ(s.value(), 200);
    EXPECT_EQ(CVariantSubType(static_cast<unsigned char>(3)), CVariantSubType(3));
    EXPECT_NE(CVariantSubType(3), CVariantSubType(4));
    EXPECT_FALSE(CVariantSubType(3) != CVariantSubType(3));
}

TEST(CVariantSubTypeFamilies, MapsFamiliesToSubtypesAndBack) {
    struct Case {
        int32_t family;
        int32_t subtype;
    };
    const Case kCases[] = {{4, 3}, {6, 4}};
    for (const auto& c : kCases) {
        EXPECT_EQ(CVariantSubType::type(c.family), c.subtype) << c.family;
        EXPECT_EQ(CVariantSubType::addressType(c.subtype), c.family) << c.family;
        EXPECT_EQ(CVariantSubType::addressType(CVariantSubType::type(c.family)), c.family);
    }
    EXPECT_EQ(CVariantSubType::type(255), 0);
}

TEST(CVariantSubTypeFamilies, RefusesFamiliesWithoutSubtype) {
    for (int32_t family : {0, 2, 5, 10, 254, 256, -1}) {
        const auto e = expectFailure([family] { CVariantSubType::type(family); },
                                     "Cannot determine variant subtype from ip address type.",
                                     "Unknown ip address type.");
        EXPECT_EQ(e.method(), "CVariantSubType::type") << family;
        EXPECT_EQ(e.className(), "static") << family;
        EXPECT_EQ(e.object(), nullptr) << family;
        EXPECT_EQ(e.severity(), 4) << family;
    }
}

TEST(CVariantSubTypeFamilies, RefusesSubtypesWithoutFamilyGeneralIncluded) {
    for (int32_t subtype : {0, 1, 2, 5, 6, -1}) {
        const auto e = expectFailure([subtype] { CVariantSubType::addressType(subtype); },
                                     "Cannot determine ip address type from variant subtype.",
                                     "Variant subtype does not map to an ip address type.");
        EXPECT_EQ(e.method(), "CVariantSubType::addressType") << subtype;
        EXPECT_EQ(e.className(), "static") << subtype;
    }
}
