// class_b/dhcp/tallyhook/CTallyhookBlock.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCPCounterArray.h"
#include "class_b/dhcp/dhcp_base/CDHCPMeasurementSpec.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace qel {

/// The live counter block of one handler. Each thread that raises a counter gets a shard of
/// its own, which only that thread writes, so raising a counter neither locks nor contends
/// with other threads; a snapshot adds the shards up. Counter numbers are checked by the
/// caller.
class CTallyhookBlock {
public:
    explicit CTallyhookBlock(const CDHCPMeasurementSpec& spec);
    CTallyhookBlock(const CTallyhookBlock&) = delete;
    CTallyhookBlock& operator=(const CTallyhookBlock&) = delete;
    ~CTallyhookBlock();

    /// The calling thread's shard of the counter plus 1.
    void increment(int32_t counter) {
        CachedShard& cached = _cache[_id % kCacheSize];
        Shard* shard = cached.block == _id ? cached.shard : _slowShard();
        // Only this thread writes its shard: a plain read and write, atomic for the readers.
        std::atomic<uint64_t>& value = shard->values[counter];
        value.store(value.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    /// The counter's total becomes the value; increments that follow count on from it.
    void set(int32_t counter, int64_t value);
    /// The totals over every thread, with the spec.
    CDHCPCounterArray snapshot() const;

    const CDHCPMeasurementSpec& spec() const { return _spec; }
    /// How many threads have raised a counter of this block.
    size_t shardCount() const;

private:
    struct Shard {
        std::atomic<uint64_t> values[CDHCPMeasurementSpec::kCounters] = {};
    };

    // Per thread: the shards of the blocks it raised last, by block number. Block numbers are
    // never used again, so a cached shard of a block that has gone never matches. The
    // initial-exec model reaches the cache without a call into the dynamic loader; its 128
    // bytes fit the static TLS space that the loader keeps for libraries opened later.
    struct CachedShard {
        uint64_t block;
        Shard* shard;
    };
    static constexpr size_t kCacheSize = 8;
    __attribute__((
        tls_model("initial-exec"))) static constinit thread_local CachedShard _cache[kCacheSize];

    Shard* _slowShard();
    uint64_t _sum(size_t counter) const;

    const uint64_t _id;
    const CDHCPMeasurementSpec _spec;
    // What set wrote, less what the shards held then.
    std::atomic<uint64_t> _base[CDHCPMeasurementSpec::kCounters] = {};
    mutable std::mutex _lock;
    std::map<uint32_t, std::unique_ptr<Shard>> _shards;
};

} // namespace qel
