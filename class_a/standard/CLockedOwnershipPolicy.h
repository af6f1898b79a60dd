// class_a/standard/CLockedOwnershipPolicy.h
#pragma once
#include "class_a/standard/CountBlock.h"

#include <cstdint>

namespace qel {

/// Owner policy whose holders share a heap CountBlock; every count change is atomic, so holders
/// on different threads may copy and release at the same time. With Owns the
/// holder that brings the count to 0 deletes the pointee.
template <class T, bool Owns>
class CLockedOwnershipPolicy {
public:
    CLockedOwnershipPolicy() = default;
    /// A non-null pointer gets a new block at count 0; the holder is counted when it attaches.
    explicit CLockedOwnershipPolicy(T* pointee)
        : _pointee(pointee), _block(pointee != nullptr ? new CountBlock : nullptr) {}
    /// Shares the source's block without counting.
    CLockedOwnershipPolicy(const CLockedOwnershipPolicy&) = default;
    /// Drops the block held before unchanged and shares the source's.
    CLockedOwnershipPolicy& operator=(const CLockedOwnershipPolicy&) = default;
    /// The state the constructor from the pointer gives; the block held before is dropped
    /// unchanged.
    CLockedOwnershipPolicy& operator=(T* pointee) {
        CountBlock* block = pointee != nullptr ? new CountBlock : nullptr;
        _pointee = pointee;
        _block = block;
        return *this;
    }
    /// Frees nothing: only freeCount does.
    virtual ~CLockedOwnershipPolicy() = default;

    // A new holder needs no ordering; the release that may end the family must see every
    // other holder's use of the pointee first (acquire-release).
    void increment() { _block->_count.fetch_add(1, std::memory_order_relaxed); }
    /// The count after the change.
    int32_t decrement() { return _block->_count.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    void freeCount() {
        delete _block;
        _block = nullptr;
    }
    bool owns() const { return Owns; }
    /// The shared count; 0 without a block.
    int32_t count() const {
        if (_block == nullptr)
            return 0;
        return _block->_count.load(std::memory_order_acquire);
    }
    /// True for the last holder of an owning family.
    bool unique() const { return owns() && count() == 1; }

protected:
    T* _pointee = nullptr;
    CountBlock* _block = nullptr;
};

} // namespace qel
