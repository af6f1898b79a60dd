// class_a/security/tests/CDomainGroupIDTest.cpp
#include "class_a/security/CDomainGroupID.h"

#include "class_a/standard/CNumberConversionException.h"

#include <gtest/gtest.h>

#include <climits>

using qel::CDomainGroupID;
using qel::CNumberConversionException;

namespace {

TEST(CDomainGroupIDWellKnown, HaveTheirIdsAndNames) {
    EXPECT_EQ(CDomainGroupID::all().id(), 0);
    EXPECT_EQ(CDomainGroupID::operators().id(), 1);
    EXPECT_EQ(CDomainGroupID::deviceSpecific().id(), 2);
    EXPECT_EQ(CDomainGroupID::none().id(), -1);
    EXPECT_EQ(CDomainGroupID::allName(), "All");
    EXPECT_EQ(CDomainGroupID::operatorsName(), "Operators");
    EXPECT_EQ(CDomainGroupID::deviceSpecificName(), "Device Specific");
}

TEST(CDomainGroupIDValue, ComparesAndCountsOnItsId) {
    CDomainGroupID g(3);
    EXPECT_TRUE(g == CDomainGroupID(3));
    EXPECT_TRUE(g < CDomainGroupID(4));
    EXPECT_TRUE(g >= CDomainGroupID(3));
    EXPECT_EQ((g + CDomainGroupID(4)).id(), 7);
    EXPECT_EQ((g - CDomainGroupID(4)).id(), -1);
    g += CDomainGroupID(2);
    EXPECT_EQ(g.id(), 5);
    g -= CDomainGroupID(1);
    EXPECT_EQ(g.id(), 4);
    EXPECT_EQ((g++).id(), 4);
    EXPECT_EQ((--g).id(), 4);
    g = 9;
    EXPECT_EQ(g.id(), 9);
    CDomainGroupID other(1);
    g.swap(other);
    EXPECT_EQ(g.id(), 1);
    EXPECT_EQ(other.id(), 9);
    CDomainGroupID low(INT32_MIN);
    low--;
    EXPECT_EQ(low.id(), INT32_MAX);
}

TEST(CDomainGroupIDText, IsCheckedDecimal) {
    CDomainGroupID g(0);
    g.fromString("-12");
    EXPECT_EQ(g.id(), -12);
    EXPECT_EQ(g.toString(), "-12");
    for (const char* bad : {"", "abc", "12x", "2147483648"}) {
        CDomainGroupID kept(5);
        EXPECT_THROW(kept.fromString(bad), CNumberConversionException) << '"' << bad << '"';
        EXPECT_EQ(kept.id(), 5);
    }
}

} // namespace
