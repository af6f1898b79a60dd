// class_b/dhcp/dhcp_base/tests/CDHCPCounterArrayTest.cpp
// Counter names, measurement specs, counter blocks and their text forms, samples.
#include "class_b/dhcp/dhcp_base/CDHCPCounterArray.h"

#include "class_a/standard/CParseException.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/CDHCPMetricEnums.h"
#include "class_b/dhcp/dhcp_base/CDHCPSystemInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

using namespace qel;

using qel::test::expectFailure;

namespace {

TEST(CDHCPMetricEnumsNames, NamesEveryCounterWithTheListedSuffixes) {
    const CDHCPMetricEnums names;
    for (int32_t n = 0; n <= 105; ++n)
        EXPECT_TRUE(names.isNamed(n)) << n;
    EXPECT_FALSE(names.isNamed(106));
    const struct {
        int32_t number;
        const char* name;
    } cases[] = {
        {0, "[%s].[%s].[%s].fail"},
        {3, "[%s].[%s].[%s].packets.v4_discover"},
        {17, "[%s].[%s].[%s].packets.v4_bootp_reply"},
        {32, "[%s].[%s].[%s].packets.v6_lease_query_reply"},
        {38, "[%s].[%s].[%s].recalled_offer"},
        {58, "[%s].[%s].[%s].packet.parse_fail"},
        {86, "[%s].[%s].[%s].message.update.update.request_unacked"},
        {87, "[%s].[%s].[%s].message.update.update.request_ack"},
        {105, "[%s].[%s].[%s].peer.disconnect"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names.nameOf(c.number), c.name) << c.number;
        EXPECT_EQ(names.numberOf(c.name), c.number) << c.name;
    }
    EXPECT_EQ(names.nameOf(CDHCPMetricEnums::PacketsV4Ack), "[%s].[%s].[%s].packets.v4_ack");
    EXPECT_EQ(names.nameOf(CDHCPMetricEnums::PacketsV6RelayReply),
              "[%s].[%s].[%s].packets.v6_relay_reply");
    EXPECT_EQ(names.nameOf(CDHCPMetricEnums::StateNormal), "[%s].[%s].[%s].state.normal");
    EXPECT_EQ(CDHCPMetricEnums::Last, 105);
}

TEST(CDHCPMeasurementSpecSelection, SelectsRangesAndChecksCounterNumbers) {
    CDHCPMeasurementSpec spec("N", 2, 4);
    EXPECT_FALSE(spec.anySelected());
    spec.selectRange(3, 17);
    spec.select(105);
    spec.selectRange(9, 8); // empty range
    for (int32_t n = -1; n <= 106; ++n)
        EXPECT_EQ(spec.isSelected(n), (n >= 3 && n <= 17) || n == 105) << n;
    EXPECT_TRUE(spec.anySelected());

    for (int32_t bad : {-1, 106, std::numeric_limits<int32_t>::min()}) {
        const auto e = expectFailure([&] { spec.select(bad); },
                                     "Counter number " + std::to_string(bad) + " is out of range.",
                                     "Counter numbers are 0 to 105.");
        EXPECT_EQ(e.module(), "dhcp_base");
    }
    expectFailure([&] { spec.selectRange(100, 200); }, "Counter number 200 is out of range.",
                  "Counter numbers are 0 to 105.");
    EXPECT_FALSE(spec.isSelected(100)); // nothing of a refused range is selected

    CDHCPMeasurementSpec other("N", 2, 4);
    other.select(0);
    const CDHCPMeasurementSpec both = spec | other;
    EXPECT_TRUE(both.isSelected(0));
    EXPECT_TRUE(both.isSelected(3));
    EXPECT_FALSE(other.isSelected(3));
    other.clearSelection();
    EXPECT_FALSE(other.anySelected());
}

TEST(CDHCPMeasurementSpecOrder, OrdersByNumberThenFamilyThenNameIgnoringTheSelection) {
    const CDHCPMeasurementSpec rows[] = {
        {"b", -1, 6}, {"a", 0, 0}, {"a", 0, 1}, {"z", 0, 4},    {"a", 0, 6},
        {"A", 1, 4},  {"B", 1, 4}, {"a", 1, 4}, {"\xC3", 1, 4},
    };
    for (size_t i = 0; i + 1 < std::size(rows); ++i) {
        EXPECT_TRUE(rows[i] < rows[i + 1]) << i;
        EXPECT_FALSE(rows[i + 1] < rows[i]) << i;
    }
    CDHCPMeasurementSpec selected("a", 1, 4);
    selected.select(7);
    EXPECT_TRUE(selected == rows[7]);
    EXPECT_FALSE(selected < rows[7] || rows[7] < selected);
}

TEST(CNumericArrayText, WritesEveryIndexAndReadsItemsBack) {
    CDHCPCounterArray block(CDHCPMeasurementSpec("N", 1, 4));
    std::string zeros;
    for (int i = 0; i < 106; ++i)
        zeros += (i ? "," : "") + std::to_string(i) + "=0";
    EXPECT_EQ(block.Base::string(), zeros);
    block.Base::string(zeros);
    EXPECT_EQ(block.Base::string(), zeros);

    block.fromString("3=5,200=9,-1=4,105=-9223372036854775808");
    EXPECT_EQ(block.value(3), 5);
    EXPECT_EQ(block.value(105), std::numeric_limits<int64_t>::min());
    block.fromString("");
    EXPECT_EQ(block.value(3), 5);
}

TEST(CNumericArrayText, RefusesAMalformedItemAndChangesNothing) {
    CDHCPCounterArray block(CDHCPMeasurementSpec("N", 1, 4));
    block.setValue(4, 1);
    for (const char* bad : {"4=2,x=1", "4=2,", "4=", "=4", "4", "4=2=3", " 4=2", "4=0x10",
                            "4=99999999999999999999", "4=1.5"}) {
        SCOPED_TRACE(bad);
        expectFailure<qel::CParseException>(
            [&] { block.fromString(bad); },
            std::string("Cannot read counter item '") +
                (std::string(bad).find(',') != std::string::npos
                     ? std::string(bad).substr(std::string(bad).find(',') + 1)
                     : std::string(bad)) +
                "'.",
            "Invalid value.");
        EXPECT_EQ(block.value(4), 1);
    }
}

TEST(CNumericArraySums, AddSubtractAndWrapInSixtyFourBits) {
    CDHCPMeasurementSpec spec("N", 1, 4);
    spec.select(2);
    CDHCPCounterArray a(spec);
    CDHCPMeasurementSpec otherSpec("M", 9, 6);
    otherSpec.select(3);
    CDHCPCounterArray b(otherSpec);
    a.setValue(0, std::numeric_limits<int64_t>::max());
    b.setValue(0, 1);
    a.setValue(1, 7);
    b.setValue(1, 10);
    const CDHCPCounterArray sum = a + b;
    EXPECT_EQ(sum.value(0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(sum.value(1), 17);
    EXPECT_EQ(sum.spec().name(), "N");
    EXPECT_TRUE(sum.spec().isSelected(2) && sum.spec().isSelected(3));
    const CDHCPCounterArray difference = a - b;
    EXPECT_EQ(difference.value(1), -3);
    EXPECT_FALSE(difference.spec().isSelected(3));
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // more than 32 bits hold
    a.setValue(5, int64_t{1} << 40);
    a.increment(5);
    EXPECT_EQ(a.value(5), (int64_t{1} << 40) + 1);
}

struct TextCase {
    const char* name;
    int32_t family;
    const char* specName;
    int32_t number;
    const char* text;
};

TEST(CDHCPCounterArrayText, NamesSelectedCountersAfterTheSpec) {
    const TextCase cases[] = {
        {"v4", 4, "N", 2, "[4].[N].[2].packets.v4_ack=7\n"},
        {"v6", 6, "eth0", 0, "[6].[eth0].[0].packets.v4_ack=7\n"},
        {"total family", 1, "N", 2, "[total].[N].[2].packets.v4_ack=7\n"},
        {"generic family", 0, "N", 2, "[generic].[N].[2].packets.v4_ack=7\n"},
        {"total number", 4, "total", -1, "[4].[total].[total].packets.v4_ack=7\n"},
        {"placeholder in name", 4, "%s", 3, "[4].[%s].[3].packets.v4_ack=7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDHCPMeasurementSpec spec(c.specName, c.number, c.family);
        spec.select(7);
        CDHCPCounterArray block(spec);
        block.setValue(7, 7);
        block.setValue(8, 9); // not selected
        EXPECT_EQ(block.string(), c.text);
        EXPECT_EQ(block.toString(), c.text);
    }
}

TEST(CDHCPCounterArrayText, ARangeGivesItsLinesInCounterOrder) {
    CDHCPMeasurementSpec spec("pool", 12, 4);
    CDHCPCounterArray none(spec);
    EXPECT_EQ(none.string(), "");
    spec.selectRange(3, 17);
    CDHCPCounterArray block(spec);
    block.setValue(3, 1);
    block.setValue(17, -2);
    block.setValue(10, int64_t{5000000000});
    EXPECT_EQ(block.string(), "[4].[pool].[12].packets.v4_discover=1\n"
                              "[4].[pool].[12].packets.v4_offer=0\n"
                              "[4].[pool].[12].packets.v4_request=0\n"
                              "[4].[pool].[12].packets.v4_decline=0\n"
                              "[4].[pool].[12].packets.v4_ack=0\n"
                              "[4].[pool].[12].packets.v4_nak=0\n"
                              "[4].[pool].[12].packets.v4_release=0\n"
                              "[4].[pool].[12].packets.v4_inform=5000000000\n"
                              "[4].[pool].[12].packets.v4_force_renew=0\n"
                              "[4].[pool].[12].packets.v4_lease_query=0\n"
                              "[4].[pool].[12].packets.v4_lease_unassigned=0\n"
                              "[4].[pool].[12].packets.v4_lease_unknown=0\n"
                              "[4].[pool].[12].packets.v4_lease_active=0\n"
                              "[4].[pool].[12].packets.v4_bootp_request=0\n"
                              "[4].[pool].[12].packets.v4_bootp_reply=-2\n");
}

TEST(CDHCPCounterArrayText, CutsALongNameTo1023Characters) {
    CDHCPMeasurementSpec spec(std::string(2000, 'n'), 1, 4);
    spec.select(0);
    CDHCPCounterArray block(spec);
    const std::string text = block.string();
    EXPECT_EQ(text, "[4].[" + std::string(1018, 'n') + "=0\n");
    EXPECT_EQ(CDHCPCounterArray::formatName("%s-%s-%s-%s", "a", "b", "c"), "a-b-c-%s");
}

TEST(CDHCPSystemInfoEntry, StoresOneBlockPerSpecWithTheFirstSelection) {
    CDHCPSystemInfo<CDHCPCounterArray> sample;
    EXPECT_TRUE(sample.empty());
    CDHCPMeasurementSpec spec("A", 1, 4);
    spec.select(3);
    CDHCPCounterArray& first = sample.entry(spec);
    first.increment(3);
    CDHCPMeasurementSpec same("A", 1, 4);
    same.select(4);
    EXPECT_EQ(&sample.entry(same), &first);
    EXPECT_EQ(sample.entry(same).value(3), 1);
    EXPECT_TRUE(first.spec().isSelected(3));
    EXPECT_FALSE(first.spec().isSelected(4));
    sample.entry(CDHCPMeasurementSpec("A", 2, 4));
    EXPECT_EQ(sample.size(), 2u);
    const CDHCPSystemInfo<CDHCPCounterArray> copy(sample);
    ASSERT_NE(copy.find(spec), nullptr);
    EXPECT_EQ(copy.find(spec)->value(3), 1);
    EXPECT_EQ(copy.find(CDHCPMeasurementSpec("B", 1, 4)), nullptr);
}

} // namespace
