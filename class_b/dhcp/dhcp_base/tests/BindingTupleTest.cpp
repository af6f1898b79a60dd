#include "class_b/dhcp/dhcp_base/CBinding6Tuple.h"
#include "class_b/dhcp/dhcp_base/CIAType.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::test::expectFailure;

namespace {

TEST(CIATypeText, NamesTextsAndTags) {
    struct Case {
        const char* text;
        int32_t value;
        const char* written;
        uint32_t typeTag, addrTag, fieldTag;
    } const cases[] = {
        {"ia_na", 1, "iana", 3, 5, 1}, {"IANA", 1, "iana", 3, 5, 1},
        {"IaTa", 0, "iata", 4, 5, 1},  {"ia_ta", 0, "iata", 4, 5, 1},
        {"IA_PD", 2, "iapd", 25, 26, 4}, {"iapd", 2, "iapd", 25, 26, 4},
    };
    for (const auto& c : cases) {
        CIAType type(std::string(c.text));
        EXPECT_EQ(type.value(), c.value) << c.text;
        EXPECT_EQ(type.string(), c.written) << c.text;
        EXPECT_EQ(type.iaTypeTag(), c.typeTag) << c.text;
        EXPECT_EQ(type.iaAddrTag(), c.addrTag) << c.text;
        EXPECT_EQ(type.iaAddrAddressTag(), c.fieldTag) << c.text;
    }
    CIAType unset;
    EXPECT_EQ(unset.value(), 255);
    EXPECT_EQ(unset.string(), "unknown");
}

TEST(CIATypeText, RefusesTextsNumbersAndTagsOfAnUnsetType) {
    CIAType type(2);
    for (const char* text : {" ia_na", "unknown", "na", ""})
        expectFailure([&] { type = std::string(text); }, "Cannot set IA type.",
                      std::string("Invalid value '") + text + "'.");
    EXPECT_EQ(type.value(), 2);
    expectFailure([] { CIAType t(3); }, "Cannot set IA type.", "Invalid type value '3'.");
    expectFailure([] { CIAType t(-1); }, "Cannot set IA type.", "Invalid type value '-1'.");
    CIAType unset(255);
    expectFailure([&] { unset.iaTypeTag(); }, "Unknown binding id type.", "Type undefined.");
    expectFailure([&] { unset.iaAddrTag(); }, "Unknown binding id type.", "Type undefined.");
    expectFailure([&] { unset.iaAddrAddressTag(); }, "Unknown binding id type.",
                  "Type undefined.");
    // A refused number stays stored and is written as its number.
    expectFailure([&] { type = 7; }, "Cannot set IA type.", "Invalid type value '7'.");
    EXPECT_EQ(type.string(), "7");
    expectFailure([&] { type.iaTypeTag(); }, "Unknown binding id type.", "Type undefined.");
}

TEST(CBinding6TupleText, ReadsAndWritesTheTextForm) {
    CBinding6Tuple tuple;
    tuple.string("00-01-00-01-2a-3b-4c-5d-00-11-22-33-44-55,ia_na,7");
    EXPECT_EQ(tuple.duid.size(), 14u);
    EXPECT_EQ(tuple.iaType.value(), 1);
    EXPECT_EQ(tuple.iaid, 7u);
    EXPECT_EQ(tuple.string(), "00-01-00-01-2A-3B-4C-5D-00-11-22-33-44-55,iana,7");

    CBinding6Tuple back;
    back.string(tuple.string());
    EXPECT_TRUE(back == tuple);

    struct Case {
        const char* text;
        uint32_t iaid;
    } const numbers[] = {{"01,iapd,0x10", 16}, {"01,iapd,010", 8},
                         {"01,iapd,4294967295", 4294967295u}, {"01,iapd,5,extra,more", 5}};
    for (const auto& c : numbers) {
        CBinding6Tuple t;
        t.string(c.text);
        EXPECT_EQ(t.iaid, c.iaid) << c.text;
        EXPECT_EQ(t.iaType.value(), 2) << c.text;
    }
    CBinding6Tuple t;
    EXPECT_ANY_THROW(t.string("01,iapd,4294967296"));
}

TEST(CBinding6TupleText, RefusesIncompleteTexts) {
    struct Case {
        const char* text;
        const char* reason;
    } const cases[] = {
        {"", "Invalid DUID."},          {"00-01", "Invalid IA type."},
        {"00-01,", "Invalid IA type."}, {"00-01,iana", "Invalid IAID."},
        {"00-01,iana,", "Invalid IAID."},
    };
    for (const auto& c : cases) {
        CBinding6Tuple t;
        expectFailure([&] { t.string(c.text); }, "Cannot set binding tuple from text.", c.reason);
        EXPECT_EQ(t.string(), ",unknown,0") << c.text;
    }
    // A bad IA type fails in its setter; the DUID read before it stays.
    CBinding6Tuple t;
    expectFailure([&] { t.string("0a,ia-na,1"); }, "Cannot set IA type.",
                  "Invalid value 'ia-na'.");
    EXPECT_EQ(t.duid.size(), 1u);
}

TEST(CBinding6TupleOrder, OrdersByDuidThenTypeThenIaid) {
    const qel::CHexStore a("00-01"), b("00-02");
    const CBinding6Tuple na(a, CIAType(1), 5), ta(a, CIAType(0), 5), pd(a, CIAType(2), 1),
        unset(a, CIAType(), 0), na2(a, CIAType(1), 6), other(b, CIAType(0), 0);
    const CBinding6Tuple* ordered[] = {&ta, &na, &na2, &pd, &unset, &other};
    const size_t n = sizeof(ordered) / sizeof(ordered[0]);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            EXPECT_EQ(*ordered[i] < *ordered[j], i < j) << i << " " << j;
            EXPECT_EQ(*ordered[i] == *ordered[j], i == j) << i << " " << j;
            EXPECT_EQ(*ordered[i] > *ordered[j], i > j) << i << " " << j;
        }

    CBinding6Tuple cleared(na);
    EXPECT_TRUE(cleared == na);
    cleared.clear();
    EXPECT_TRUE(cleared == CBinding6Tuple());
    EXPECT_EQ(cleared.string(), ",unknown,0");
    EXPECT_EQ(CBinding6Tuple().string(), ",unknown,0");

    CBinding6Tuple assigned;
    assigned = other;
    EXPECT_TRUE(assigned == other);
    EXPECT_EQ(assigned.string(), "00-02,iata,0");
}

} // namespace
