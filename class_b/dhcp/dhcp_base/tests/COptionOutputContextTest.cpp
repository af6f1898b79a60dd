#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "class_b/dhcp/dhcp_base/tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace qel;

namespace {

int32_t plus(int32_t base, uint32_t offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(base) + offset);
}

TEST(COptionOutputContextExcludeBits, LeavesOutWhatExcludingEachTagLeavesOut) {
    struct Case {
        const char* name;
        std::vector<int32_t> before; // left out first, one by one
        int32_t base;
        uint64_t bits;
    };
    const Case cases[] = {
        {"a message header", {}, -256, 0b11},
        {"a relay header", {}, -256, 0b11101},
        {"no bits", {}, -256, 0},
        {"no bits after others", {7, 9}, -256, 0},
        {"the whole window", {}, 100, ~uint64_t{0}},
        {"its last place alone", {}, 100, uint64_t{1} << 63},
        {"across the wrap", {}, INT32_MAX - 1, 0b1111},
        {"after tags inside the window it makes", {-250}, -256, 0b11101},
        {"after a window elsewhere", {1000, 5000}, -256, 0b11101},
        {"after every bit's tag already", {-256, -254, -253, -252}, -256, 0b11101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionOutputContext bits, each;
        for (int32_t tag : c.before) {
            bits.exclude(tag);
            each.exclude(tag);
        }
        bits.excludeBits(c.base, c.bits);
        std::vector<int32_t> probes = c.before;
        for (uint32_t i = 0; i < 64; ++i) {
            if ((c.bits >> i & 1) != 0)
                each.exclude(plus(c.base, i));
            probes.push_back(plus(c.base, i));
        }
        for (int32_t tag : std::vector<int32_t>(probes)) {
            probes.push_back(plus(tag, 1));
            probes.push_back(plus(tag, ~0u));
        }
        for (int32_t tag : {0, 1, INT32_MIN, INT32_MAX, plus(c.base, 64), plus(c.base, 200)})
            probes.push_back(tag);
        for (int32_t tag : probes)
            ASSERT_EQ(bits.isExcluded(tag), each.isExcluded(tag)) << tag;
        // What is left out later adds to it as it adds to the one made tag by tag.
        for (int32_t tag : {plus(c.base, 70), -1, 3}) {
            bits.exclude(tag);
            each.exclude(tag);
        }
        for (int32_t tag : probes)
            ASSERT_EQ(bits.isExcluded(tag), each.isExcluded(tag)) << tag;
        bits.restart(nullptr);
        for (int32_t tag : probes)
            ASSERT_FALSE(bits.isExcluded(tag)) << tag;
    }
}

TEST(COptionOutputContextWritesAll, HoldsOnlyWhereWritesHoldsForEveryTagOfTheRange) {
    dhcp::test::TestContext six(6), four(4);
    using SetUp = std::function<void(COptionOutputContext&)>;
    // Server control left out, with the context judged (as the first write of its option does).
    auto controlOff = [](const CDHCPContext* judged) {
        return [judged](COptionOutputContext& c) {
            c.setIncludeServerControl(false);
            c.writes(judged, 1);
        };
    };
    const struct {
        const char* name;
        SetUp setUp;
    } setUps[] = {
        {"nothing left out", [](COptionOutputContext&) {}},
        {"a relay header left out", [](COptionOutputContext& c) { c.excludeBits(-256, 0b11101); }},
        {"a tag left out", [](COptionOutputContext& c) { c.exclude(2); }},
        {"tags far apart left out",
         [](COptionOutputContext& c) {
             c.exclude(5);
             c.exclude(100500);
         }},
        {"server control left out", controlOff(&six)},
        {"server control of the other family left out", controlOff(&four)},
        {"server control left out, not judged yet",
         [](COptionOutputContext& c) { c.setIncludeServerControl(false); }},
        {"server control and a header left out",
         [&](COptionOutputContext& c) {
             controlOff(&six)(c);
             c.excludeBits(-256, 0b11);
         }},
    };
    const struct {
        uint32_t low, high;
    } ranges[] = {{1, 4},           {2, 2},           {0, 1},          {3, 8},
                  {6, 65535},       {99999, 100000},  {102999, 103000}, {103000, 200000},
                  {0, INT32_MAX},   {INT32_MAX, 0x80000000u}, {4, 1},
                  // The header tags of a relay layer, and the highest tags.
                  {0xFFFFFF00u, 0xFFFFFF04u}, {0xFFFFFF00u, 0xFFFFFFFFu}};
    // What writesAll says for {1, 4}, the fields of an IA, in each set-up above.
    const bool fieldsWritten[] = {true, true, false, true, true, false, false, true};
    static_assert(std::size(fieldsWritten) == std::size(setUps));
    for (size_t i = 0; i < std::size(setUps); ++i) {
        SCOPED_TRACE(setUps[i].name);
        for (const auto& range : ranges) {
            SCOPED_TRACE(std::to_string(range.low) + " to " + std::to_string(range.high));
            COptionOutputContext context;
            setUps[i].setUp(context);
            const bool all = context.writesAll(&six, range.low, range.high);
            if (range.low == 1 && range.high == 4)
                EXPECT_EQ(all, fieldsWritten[i]);
            if (range.low == 0xFFFFFF00u && range.high == 0xFFFFFF04u && i == 0)
                EXPECT_TRUE(all);
            if (!all)
                continue;
            // Each tag of the range, the ends and those around what is left out, as writes
            // answers it (which judges what it has not yet).
            std::vector<uint32_t> tags;
            for (uint32_t k = 0; k <= 2000 && k <= range.high - range.low; ++k) {
                tags.push_back(range.low + k);
                tags.push_back(range.high - k);
            }
            for (const uint32_t t : {2u, 5u, 99999u, 100000u, 102999u, 103000u, 100500u,
                                     0xFFFFFF00u, 0xFFFFFF02u, 0xFFFFFF04u})
                if (t >= range.low && t <= range.high)
                    tags.push_back(t);
            for (const uint32_t t : tags)
                EXPECT_TRUE(context.writes(&six, t)) << t;
        }
    }
}

} // namespace
