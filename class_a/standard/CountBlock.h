// class_a/standard/CountBlock.h
#pragma once
#include <atomic>
#include <cstdint>

namespace qel {

/// The shared holder count of the locked owner policies. Holders on different threads change
/// it at the same time, so every change is one atomic operation.
struct CountBlock {
    std::atomic<int32_t> _count{0};
};

} // namespace qel
