// class_b/dhcp/tallyhook/tests/CTallyhookBlockTest.cpp
// The live block: per-thread shards, their totals, set while others count, and the threads'
// shard caches with many blocks and with blocks that come and go.
#include "class_b/dhcp/tallyhook/CTallyhookBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace qel;

namespace {

using qel::CTallyhookBlock;

// Tests one block at a time, without factory or task: threads raise counters, and snapshot() and
// shardCount() show what was summed and how many shards it took. The blocks share a spec with
// number 1, family 4 and counter 3 selected.
CDHCPMeasurementSpec spec(const char* name = "blk") {
    CDHCPMeasurementSpec s(name, 1, 4);
    s.select(3);
    return s;
}

TEST(CTallyhookBlockTotals, AddsTheShardsOfEveryThread) {
    CTallyhookBlock block(spec());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i)
                block.increment(3);
            block.increment(105);
        });
    for (auto& t : threads)
        t.join();
    // The main thread only reads, so just the four counting threads own a shard.
    EXPECT_EQ(block.shardCount(), 4u);
    const CDHCPCounterArray totals = block.snapshot();
    EXPECT_EQ(totals.value(3), 4000);
    EXPECT_EQ(totals.value(105), 4);
    EXPECT_EQ(totals.value(0), 0);
    // Counter 105 holds 4 but is not selected, so the text has a line for counter 3 alone.
    EXPECT_EQ(totals.string(), "[4].[blk].[1].packets.v4_discover=4000\n");
}

TEST(CTallyhookBlockSet, SetsTheTotalAndLaterIncrementsCountOn) {
    CTallyhookBlock block(spec());
    std::thread other([&] {
        for (int i = 0; i < 10; ++i)
            block.increment(5);
    });
    other.join();
    block.increment(5);
    // The total stands at 10 + 1 = 11 over two shards; set() has to bring the sum to 100, not just
    // this thread's share.
    block.set(5, 100);
    EXPECT_EQ(block.snapshot().value(5), 100);
    block.increment(5);
    std::thread again([&] { block.increment(5); });
    again.join();
    // 100 plus one increment here and one from a new thread gives 102.
    EXPECT_EQ(block.snapshot().value(5), 102);
    // The lowest 64-bit value must survive although the shards already hold counts.
    block.set(5, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(block.snapshot().value(5), std::numeric_limits<int64_t>::min());
    block.set(7, -1);
    EXPECT_EQ(block.snapshot().value(7), -1);
}

TEST(CTallyhookBlockCache, ManyBlocksOnOneThreadKeepTheirOwnCounts) {
    // More blocks than a thread caches: they share cache slots, never shards.
    std::vector<std::unique_ptr<CTallyhookBlock>> blocks;
    for (int b = 0; b < 37; ++b)
        blocks.push_back(std::make_unique<CTallyhookBlock>(spec()));
    // Block b gets b + 1 increments a round, so block 0 ends at 50 and block 36 at 1850. A count
    // that went to the wrong block would show.
    for (int round = 0; round < 50; ++round)
        for (size_t b = 0; b < blocks.size(); ++b)
            for (size_t k = 0; k <= b; ++k)
                blocks[b]->increment(3);
    for (size_t b = 0; b < blocks.size(); ++b) {
        EXPECT_EQ(blocks[b]->snapshot().value(3), static_cast<int64_t>(50 * (b + 1))) << b;
        // Losing its cache slot to another block must not make the thread open a second shard.
        EXPECT_EQ(blocks[b]->shardCount(), 1u) << b;
    }
}

TEST(CTallyhookBlockCache, ANewBlockNeverTakesAGoneBlocksShard) {
    // Each block dies at the end of its round, so the next may get the same address. A cached
    // shard found by address alone would then be stale.
    for (int i = 0; i < 200; ++i) {
        auto block = std::make_unique<CTallyhookBlock>(spec());
        EXPECT_EQ(block->snapshot().value(3), 0) << i;
        block->increment(3);
        block->increment(3);
        ASSERT_EQ(block->snapshot().value(3), 2) << i;
    }
}

} // namespace
