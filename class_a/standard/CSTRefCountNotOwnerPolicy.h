// class_a/standard/CSTRefCountNotOwnerPolicy.h
#pragma once
#include "platform/ThreadNumber.h"

#include <cstdint>

namespace qel {

/// Owner policy for holders kept on one thread: an unlocked shared heap count; the pointee is
/// never deleted. Each policy object records the thread that constructed it.
template <class T>
class CSTRefCountNotOwnerPolicy {
public:
    CSTRefCountNotOwnerPolicy() = default;
    explicit CSTRefCountNotOwnerPolicy(T* pointee)
        : _pointee(pointee), _count(pointee != nullptr ? new int32_t(0) : nullptr) {}
    /// Records the copying thread, not the source's.
    CSTRefCountNotOwnerPolicy(const CSTRefCountNotOwnerPolicy& other)
        : _pointee(other._pointee), _count(other._count) {}
    /// Keeps the recorded thread.
    CSTRefCountNotOwnerPolicy& operator=(const CSTRefCountNotOwnerPolicy& other) {
        _pointee = other._pointee;
        _count = other._count;
        return *this;
    }
    CSTRefCountNotOwnerPolicy& operator=(T* pointee) {
        int32_t* count = pointee != nullptr ? new int32_t(0) : nullptr;
        _pointee = pointee;
        _count = count;
        return *this;
    }
    virtual ~CSTRefCountNotOwnerPolicy() = default;

    void increment() { ++*_count; }
    int32_t decrement() { return --*_count; }
    void freeCount() {
        delete _count;
        _count = nullptr;
    }
    bool owns() const { return false; }

protected:
    T* _pointee = nullptr;
    int32_t* _count = nullptr;
    uint32_t _threadId = platform::currentThreadNumber();
};

} // namespace qel
