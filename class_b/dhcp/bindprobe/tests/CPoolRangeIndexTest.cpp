// class_b/dhcp/bindprobe/tests/CPoolRangeIndexTest.cpp
#include "class_b/dhcp/bindprobe/CPoolRangeIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace qel;

namespace {

// A number in the fixed width of a stored address, so that texts order as numbers do.
std::string stored(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", n);
    return text;
}

bool anyHolds(const std::vector<std::pair<int, int>>& ranges, int n) {
    for (const auto& [first, last] : ranges)
        if ((first <= n && n <= last) || (last <= n && n <= first))
            return true;
    return false;
}

} // namespace

// Ranges that overlap, nest, name the higher end first or hold one number answer as a pass over
// all of them does, at and beside every end.
TEST(CPoolRangeIndex, HoldsWhatSomeRangeHoldsAsAPassOverThemTells) {
    std::mt19937 random(7);
    for (int count : {0, 1, 2, 10, 1000}) {
        SCOPED_TRACE(count);
        std::vector<std::pair<int, int>> ranges;
        CPoolRangeIndex index;
        for (int r = 0; r < count; ++r) {
            const int first = static_cast<int>(random() % 100000);
            const int span = r % 7 == 0 ? static_cast<int>(random() % 20000)
                                        : static_cast<int>(random() % 50);
            const int last = r % 5 == 0 ? std::max(0, first - span) : first + span;
            ranges.emplace_back(first, last);
            index.add(stored(first), stored(last) + (r % 3 == 0 ? "  " : ""));
        }
        index.seal();
        EXPECT_EQ(index.size(), ranges.size());
        std::vector<int> probes = {0, 99999, 100001};
        for (const auto& [first, last] : ranges)
            for (int end : {first, last})
                for (int n : {end - 1, end, end + 1})
                    probes.push_back(n);
        for (int n = 0; n < 2000; ++n)
            probes.push_back(static_cast<int>(random() % 110000));
        for (int n : probes) {
            if (n < 0)
                continue;
            SCOPED_TRACE(n);
            EXPECT_EQ(index.holds(stored(n)), anyHolds(ranges, n));
        }
    }
}
