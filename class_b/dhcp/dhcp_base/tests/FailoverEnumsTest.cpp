/*
 * Checks how failover roles, acknowledgement types, binding states and callback types turn names
 * into numbers and back, and how session ids are written as text. Known names must survive the
 * trip in both directions. Unknown numbers fall back to an undefined name, whereas unknown names
 * throw, and expectFailure compares the texts of that failure. The lookups do not depend on the
 * value an object holds, so most cases use a temporary object built with some valid number.
 */
#include "class_b/dhcp/dhcp_base/CFAckedType.h"
#include "class_b/dhcp/dhcp_base/CFBindingStateType.h"
#include "class_b/dhcp/dhcp_base/CFCallbackType.h"
#include "class_b/dhcp/dhcp_base/CFFailoverRole.h"
#include "class_b/dhcp/dhcp_base/CFSessionID.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::test::expectFailure;

namespace {

TEST(CFFailoverRoleNames, CaseRulesAndTotalReverse) {
    CFFailoverRole role;
    struct Case {
        const char* text;
        int32_t value;
    } const cases[] = {
        {"primary", 0},
        {"PRIMARY", 0},
        {"Secondary", 1},
        {"UNDEFINED_ROLE", 2},
    };
    // Despite its name, fromInt takes the text and returns the number; toString goes the other
    // way.
    for (const auto& c : cases)
        EXPECT_EQ(role.fromInt(c.text), c.value) << c.text;
    // The two real roles are read in any case, but UNDEFINED_ROLE only in capitals. Shortened,
    // lengthened and empty names are refused too.
    for (const char* bad : {"undefined_role", "UNDEFINED_ROLE ", "", "PRIMARYX", "prim"}) {
        SCOPED_TRACE(bad);
        auto e = expectFailure([&] { role.fromInt(bad); },
                               std::string("Cannot locate role '") + bad + "'.", "No such role.");
        EXPECT_EQ(e.module(), "dhcp_base");
    }
    EXPECT_EQ(role.toString(0), "PRIMARY");
    EXPECT_EQ(role.toString(1), "SECONDARY");
    // Number 2 is the undefined role itself, and every other number tried here shares its name, so
    // toString does not throw for them.
    for (int32_t n : {2, 7, -1, INT32_MIN, INT32_MAX})
        EXPECT_EQ(role.toString(n), "UNDEFINED_ROLE");
}

// Every name converts to its number and back; outside the table the name is "UNDEFINED".
template <class T>
void expectRoundTrip(const T& names, int32_t count) {
    for (int32_t v = 0; v < count; ++v)
        EXPECT_EQ(names.fromString(names.toString(v)), v) << v;
    // The count is the first number past the table, which catches a limit that is off by one.
    for (int32_t v : {-1, count, INT32_MIN, INT32_MAX})
        EXPECT_EQ(names.toString(v), "UNDEFINED");
}

TEST(CFailoverEnumNames, RoundTripEveryEntry) {
    expectRoundTrip(CFAckedType(5), 6);
    expectRoundTrip(CFBindingStateType(11), 12);
    expectRoundTrip(CFCallbackType(), 27);
}

TEST(CFailoverEnumNames, ReadsWholeNamesInAnyCase) {
    EXPECT_EQ(CFAckedType(5).fromString("unacked_and_compacted"), 2);
    EXPECT_EQ(CFAckedType(5).fromString("acked"), 0);
    EXPECT_EQ(CFAckedType(5).fromString("UNACKED"), 1);
    EXPECT_EQ(CFBindingStateType(11).fromString("Final"), 10);
    EXPECT_EQ(CFCallbackType().fromString("set_peer_oid"), 19);
    // Entry 26 is itself named undefined. Number 27 therefore also prints as UNDEFINED but would
    // read back as 26, so the round trip holds only inside the table.
    EXPECT_EQ(CFCallbackType().fromString("undefined"), 26);
}

TEST(CFailoverEnumNames, UnknownNamesFailWithTheirTexts) {
    expectFailure([] { CFAckedType(5).fromString("ACK"); },
                  "Unable to find translation for callback type 'ACK'", "Type is not defined.");
    expectFailure([] { CFBindingStateType(11).fromString("ANY"); },
                  "Unable to find translation for binding state 'ANY'.", "State is not defined.");
    // The leading blank is not trimmed, and the failure text repeats it.
    expectFailure([] { CFCallbackType().fromString(" ANY_FUNC"); },
                  "Unable to find translation for callback type ' ANY_FUNC'",
                  "Type is not defined.");
}

TEST(CFailoverEnumValues, CompareAndAssignBySignedValue) {
    CFBindingStateType a(-1), b(3);
    // Compared as unsigned, -1 would be 4294967295 and the order would turn round.
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a != b);
    a = b;
    EXPECT_TRUE(a == b);
    // The reference makes the next line a self-assignment, which must leave the value 3 in place.
    const CFBindingStateType& same = a;
    a = same;
    EXPECT_EQ(a.value(), 3);
    CFAckedType acked(0);
    acked.setValue(4);
    EXPECT_EQ(acked.value(), 4);
    EXPECT_TRUE(CFAckedType(1) < CFAckedType(2));
}

TEST(CFSessionIDText, PrefixUnderscoreNumber) {
    // The default prefix is "QEL_", and toString adds one more underscore before the number, hence
    // two in a row.
    EXPECT_EQ(CFSessionID(7).toString(), "QEL__7");
    EXPECT_EQ(CFSessionID(-3).toString(), "QEL__-3");
    // The lowest 32-bit number has no positive counterpart, so writing it by negating first would
    // overflow.
    CFSessionID id(INT32_MIN);
    id.setPrefix("east");
    EXPECT_EQ(id.toString(), "east_-2147483648");
    EXPECT_EQ(CFSessionID(id).toString(), "east_-2147483648");
    EXPECT_EQ(id.number(), INT32_MIN);
}

} // namespace
