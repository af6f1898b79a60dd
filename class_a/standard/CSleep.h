// class_a/standard/CSleep.h
#pragma once
#include <cstdint>

namespace qel {

/// Suspends the calling thread; whole milliseconds only, anything shorter is lost.
class CSleep {
public:
    virtual ~CSleep() = default;

    /// seconds * 1000 + nanoseconds / 1000000 milliseconds; a negative total does not sleep.
    static void sleep(int32_t seconds, int32_t nanoseconds);
    static void seconds(int32_t n);
    static void milliseconds(int32_t n);
    static void microseconds(int32_t n);
    static void nanoseconds(int32_t n);
};

} // namespace qel
