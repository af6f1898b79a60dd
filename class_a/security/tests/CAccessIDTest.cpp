// class_a/security/tests/CAccessIDTest.cpp
#include "class_a/security/CAccessID.h"

#include "class_a/standard/CNumberConversionException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using qel::CAccessID;
using qel::CNumberConversionException;
using qel::test::expectFailure;

namespace {

// A default id must not be 0, because 0 is the administrator; -1 marks the absence of an account.
TEST(CAccessIDWellKnown, DefaultIsNoAccountAndZeroTheAdministrator) {
    EXPECT_EQ(CAccessID().id(), -1);
    EXPECT_EQ(CAccessID::none().id(), -1);
    EXPECT_EQ(CAccessID::administrator().id(), 0);
    EXPECT_EQ(CAccessID::administratorName(), "Admin");
}

TEST(CAccessIDValue, ComparesAndCountsOnItsId) {
    CAccessID a(10);
    EXPECT_TRUE(a != CAccessID(11));
    EXPECT_TRUE(a > CAccessID());
    EXPECT_TRUE(a <= CAccessID(10));
    EXPECT_EQ((a + CAccessID(5)).id(), 15);
    // The sum above left a at 10, so the prefix form returns the new 11. The postfix form then
    // returns the old 11 and leaves 10 behind.
    EXPECT_EQ((++a).id(), 11);
    EXPECT_EQ((a--).id(), 11);
    EXPECT_EQ(a.id(), 10);
    CAccessID copy(a);
    copy = CAccessID(3);
    EXPECT_EQ(copy.id(), 3);
    EXPECT_EQ(a.id(), 10);
}

TEST(CAccessIDText, NeverTurnsGarbageIntoTheAdministrator) {
    CAccessID a;
    a.fromString("12");
    EXPECT_EQ(a.id(), 12);
    EXPECT_EQ(a.toString(), "12");
    expectFailure<CNumberConversionException>([] { CAccessID().fromString(""); },
                                              "Cannot deserialize number from text.",
                                              "Value '' is not a valid number.");
    // The text has to be a number as a whole, so "12x" is not read as 12. 4294967295 exceeds the
    // largest signed 32-bit value, 2147483647, and is refused instead of wrapping to -1.
    for (const char* bad : {"abc", "12x", "4294967295", " "}) {
        // Starting at 7 makes an untouched id distinguishable from both 0 and the default -1.
        CAccessID kept(7);
        EXPECT_THROW(kept.fromString(bad), CNumberConversionException) << '"' << bad << '"';
        EXPECT_EQ(kept.id(), 7) << '"' << bad << '"';
    }
}

} // namespace
