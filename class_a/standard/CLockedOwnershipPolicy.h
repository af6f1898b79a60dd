// class_a/standard/CLockedOwnershipPolicy.h
#pragma once
#include "class_a/standard/CGuard.h"
#include "class_a/standard/CNRMutex.h"
#include "class_a/standard/CountBlock.h"

#include <cstdint>

namespace qel {

/// Owner policy whose holders share a heap CountBlock; every count change holds the block's
/// mutex, so holders on different threads may copy and release at the same time. With Owns the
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

    void increment() {
        CGuard<CNRMutex> guard(_block->_mutex);
        ++_block->_count;
    }
    /// The count after the change.
    int32_t decrement() {
        int32_t remaining;
        {
            CGuard<CNRMutex> guard(_block->_mutex);
            remaining = --_block->_count;
        }
        return remaining;
    }
    void freeCount() {
        delete _block;
        _block = nullptr;
    }
    bool owns() const { return Owns; }
    /// The shared count; 0 without a block.
    int32_t count() const {
        if (_block == nullptr)
            return 0;
        CGuard<CNRMutex> guard(_block->_mutex);
        return _block->_count;
    }
    /// True for the last holder of an owning family.
    bool unique() const { return owns() && count() == 1; }

protected:
    T* _pointee = nullptr;
    CountBlock* _block = nullptr;
};

} // namespace qel
