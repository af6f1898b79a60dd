// class_a/oodb_persistence/tests/CPrstOIDTest.cpp
#include "class_a/oodb_persistence/CPrstOID.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace qel;
using namespace qel::test;

namespace {

// Shared by both refusing functions: make() gives it for a key whose id does not fit, checked()
// for an id above the last valid one.
const char* const kOutOfRange = "The object id is outside the 32-bit range.";

TEST(CPrstOIDTest, KeysMapToIdsAndBackUpToThe32BitBoundary) {
    struct Case {
        int64_t key;
        int64_t oid;
    };
    // An id is (key + 100) * 16, so key 1 gives 101 * 16 = 1616 and key -100 gives 0. At the upper
    // end (134217627 + 100) * 16 = 2147483632, and the next key would give 2147483648, one above
    // INT32_MAX.
    const Case cases[] = {
        {1, 1616},
        {0, 1600},
        {-100, 0},
        {-101, -16},
        {123456, (123456 + 100) * 16},
        {134217627, 2147483632}, // the last key whose id fits
        {-134217828, INT32_MIN},
    };
    // make() refuses only by range, so it also turns keys below 1 into ids such as 0 or -16, which
    // checked() would refuse.
    for (const Case& c : cases) {
        EXPECT_EQ(CPrstOID::make(c.key), c.oid) << c.key;
        EXPECT_EQ(CPrstOID::sequenceOf(c.oid), c.key) << c.oid;
    }
    EXPECT_EQ(CPrstOID::lastValid, 2147483632);
    EXPECT_EQ(CPrstOID::firstValid, 1616);
}

TEST(CPrstOIDTest, KeysWhoseIdLeaves32BitsAreRefused) {
    // The last value is the smallest key for which adding 100 overflows 64 bits, so the range has
    // to be tested on the key before the sum is formed.
    for (const int64_t key : {int64_t{134217628}, int64_t{-134217829}, int64_t{INT32_MAX},
                              int64_t{INT32_MIN}, INT64_MAX, INT64_MIN, INT64_MAX - 99}) {
        const auto e = expectFailure<CPrstException<11>>(
            [&] { CPrstOID::make(key); },
            "Cannot make an object id from key " + std::to_string(key) + ".", kOutOfRange);
        EXPECT_EQ(e.method(), "CPrstOID::make");
    }
}

TEST(CPrstOIDTest, IdsFromOutsideMustBeValid) {
    struct Case {
        int64_t oid;
        const char* reason; // null: accepted
    };
    // The order of the tests shows in the reasons. INT32_MAX is no multiple of 16, yet it is
    // reported as out of range, because the upper limit is 2147483632; -1 is reported as too low
    // for the same kind of reason. Alignment decides only between the two limits.
    const Case cases[] = {
        {1616, nullptr},
        {2147483632, nullptr},
        {1632, nullptr},
        {1600, "The object id is below the first valid id 1616."},
        {0, "The object id is below the first valid id 1616."},
        {-1, "The object id is below the first valid id 1616."},
        {INT32_MIN, "The object id is below the first valid id 1616."},
        {INT64_MIN, "The object id is below the first valid id 1616."},
        {1617, "The object id is not a multiple of 16."},
        {INT32_MAX, kOutOfRange},
        {2147483648, kOutOfRange},
        {4294967296 + 1616, kOutOfRange}, // would wrap to a valid 32-bit id
        {INT64_MAX, kOutOfRange},
    };
    for (const Case& c : cases) {
        if (c.reason == nullptr) {
            EXPECT_EQ(CPrstOID::checked(c.oid), c.oid);
            continue;
        }
        const auto e = expectFailure<CPrstException<11>>(
            [&] { CPrstOID::checked(c.oid); },
            "Cannot accept object id " + std::to_string(c.oid) + ".", c.reason);
        EXPECT_EQ(e.method(), "CPrstOID::checked");
    }
}

} // namespace
