// class_a/standard/tests/CVariantTypeTest.cpp
#include "class_a/standard/CVariantType.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace qel;

namespace {

using qel::test::expectFailure;

struct NameCase {
    int code;
    const char* name;
};
const NameCase kNames[] = {
    {0, "unknown"},       {1, "ip address"}, {2, "boolean"},     {3, "time"},     {4, "string"},
    {5, "byte sequence"}, {6, "integer"},    {7, "ip endpoint"}, {8, "uinteger"},
};

} // namespace

TEST(CVariantTypeCodes, EveryValidCodeHasItsName) {
    for (const auto& c : kNames) {
        const CVariantType fromInt(c.code);
        const CVariantType fromByte(static_cast<unsigned char>(c.code));
        EXPECT_EQ(fromInt.value(), c.code) << c.code;
        EXPECT_EQ(fromByte.value(), c.code) << c.code;
        EXPECT_EQ(fromInt.string(), c.name) << c.code;
        CVariantType assigned;
        assigned = static_cast<unsigned char>(c.code);
        EXPECT_EQ(assigned.value(), c.code) << c.code;
    }
}

TEST(CVariantTypeCodes, DefaultIsUnknown) {
    EXPECT_EQ(CVariantType().value(), 0);
    EXPECT_EQ(CVariantType().string(), "unknown");
}

TEST(CVariantTypeCodes, RefusesCodesOutsideZeroToEightPrintedUnsigned) {
    struct Bad {
        int code;
        const char* printed;
    };
    const Bad kBad[] = {{9, "9"},
                        {-1, "4294967295"},
                        {255, "255"},
                        {INT32_MIN, "2147483648"},
                        {INT32_MAX, "2147483647"}};
    for (const auto& c : kBad) {
        const std::string message =
            std::string("Cannot set variant data type from value ") + c.printed + ".";
        const auto e = expectFailure([&] { CVariantType t(c.code); }, message, "Illegal value.");
        EXPECT_EQ(e.method(), "CVariantType::_checkValidity") << c.code;
        EXPECT_EQ(e.className(), "qel::CVariantType const*") << c.code;
        EXPECT_EQ(e.module(), "standard") << c.code;
        EXPECT_EQ(e.severity(), 4) << c.code;
        EXPECT_EQ(e.errorCode(), 0) << c.code;
        EXPECT_NE(e.object(), nullptr) << c.code;
    }
    expectFailure([] { CVariantType t(static_cast<unsigned char>(9)); },
                  "Cannot set variant data type from value 9.", "Illegal value.");
}

TEST(CVariantTypeCodes, RefusedAssignmentKeepsTheCodeAndReportsTheObject) {
    CVariantType type(6);
    const auto e = expectFailure([&] { type = static_cast<unsigned char>(200); },
                                 "Cannot set variant data type from value 200.", "Illegal value.");
    EXPECT_EQ(e.object(), &type);
    EXPECT_EQ(type.value(), 6);
    EXPECT_EQ(type.string(), "integer");
}

TEST(CVariantTypeCodes, CopiesAreIndependentValues) {
    CVariantType a(4);
    const CVariantType b = a;
    a = static_cast<unsigned char>(5);
    EXPECT_EQ(b.value(), 4);
    EXPECT_EQ(a.value(), 5);
}
