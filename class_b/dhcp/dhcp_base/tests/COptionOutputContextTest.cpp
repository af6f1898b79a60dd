#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace
