// class_a/standard/CAtomicLong.h
#pragma once
#include "class_a/standard/CNRMutex.h"

#include <atomic>
#include <cstdint>

namespace qel {

/// A signed 32-bit counter with atomic operations; arithmetic wraps modulo 2^32.
class CAtomicLong {
public:
    explicit CAtomicLong(int32_t value = 0) : _value(value) {}
    virtual ~CAtomicLong();
    CAtomicLong(const CAtomicLong&) = delete;
    CAtomicLong& operator=(const CAtomicLong&) = delete;

    int32_t value() const;
    // Each returns the new value.
    int32_t increment();
    int32_t decrement();
    int32_t add(int32_t n);
    int32_t subtract(int32_t n);
    void setZero();
    void setMinusOne();

private:
    void _set(int32_t value);

    std::atomic<int32_t> _value;
    CNRMutex _mutex;
};

} // namespace qel
