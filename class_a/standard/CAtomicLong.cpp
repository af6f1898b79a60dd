// class_a/standard/CAtomicLong.cpp
#include "class_a/standard/CAtomicLong.h"

#include "class_a/standard/CGuard.h"

namespace qel {

CAtomicLong::~CAtomicLong() = default;

int32_t CAtomicLong::value() const {
    return _value.load();
}

int32_t CAtomicLong::increment() {
    return add(1);
}

int32_t CAtomicLong::decrement() {
    return add(-1);
}

// Atomic arithmetic on signed integers wraps; the new value is computed unsigned to wrap alike.
int32_t CAtomicLong::add(int32_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(_value.fetch_add(n)) +
                                static_cast<uint32_t>(n));
}

int32_t CAtomicLong::subtract(int32_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(_value.fetch_sub(n)) -
                                static_cast<uint32_t>(n));
}

void CAtomicLong::setZero() {
    _set(0);
}

void CAtomicLong::setMinusOne() {
    _set(-1);
}

void CAtomicLong::_set(int32_t value) {
    _value.exchange(value);
    CGuard<CNRMutex> guard(_mutex);
    _value.store(value);
}

} // namespace qel
