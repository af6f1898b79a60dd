// class_b/dhcp/tallyhook/CTallyhookBlock.cpp
#include "class_b/dhcp/tallyhook/CTallyhookBlock.h"

#include "platform/ThreadNumber.h"

namespace qel {

namespace {

std::atomic<uint64_t> nextBlockId{1};

} // namespace

constinit thread_local CTallyhookBlock::CachedShard CTallyhookBlock::_cache[kCacheSize] = {};

CTallyhookBlock::CTallyhookBlock(const CDHCPMeasurementSpec& spec)
    : _id(nextBlockId.fetch_add(1, std::memory_order_relaxed)), _spec(spec) {}

CTallyhookBlock::~CTallyhookBlock() = default;

void CTallyhookBlock::set(int32_t counter, int64_t value) {
    std::lock_guard<std::mutex> guard(_lock);
    const size_t i = static_cast<size_t>(counter);
    uint64_t shards = 0;
    for (const auto& [thread, shard] : _shards)
        shards += shard->values[i].load(std::memory_order_relaxed);
    _base[i].store(static_cast<uint64_t>(value) - shards, std::memory_order_relaxed);
}

CDHCPCounterArray CTallyhookBlock::snapshot() const {
    CDHCPCounterArray totals(_spec);
    std::lock_guard<std::mutex> guard(_lock);
    for (size_t i = 0; i < CDHCPCounterArray::kSize; ++i)
        totals.setValue(i, static_cast<int64_t>(_sum(i)));
    return totals;
}

size_t CTallyhookBlock::shardCount() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _shards.size();
}

CTallyhookBlock::Shard* CTallyhookBlock::_slowShard() {
    const uint32_t thread = platform::currentThreadNumber();
    Shard* shard;
    {
        std::lock_guard<std::mutex> guard(_lock);
        std::unique_ptr<Shard>& slot = _shards[thread];
        if (!slot)
            slot = std::make_unique<Shard>();
        shard = slot.get();
    }
    _cache[_id % kCacheSize] = {_id, shard};
    return shard;
}

uint64_t CTallyhookBlock::_sum(size_t counter) const {
    uint64_t sum = _base[counter].load(std::memory_order_relaxed);
    for (const auto& [thread, shard] : _shards)
        sum += shard->values[counter].load(std::memory_order_relaxed);
    return sum;
}

} // namespace qel
