// class_a/standard/CSTOwnerPolicy.h
#pragma once
#include <cstdint>

namespace qel {

/// Owner policy for holders kept on one thread: an unlocked shared heap count; the last holder
/// deletes the pointee.
template <class T>
class CSTOwnerPolicy {
public:
    CSTOwnerPolicy() = default;
    /// A non-null pointer gets a new count at 0.
    explicit CSTOwnerPolicy(T* pointee)
        : _pointee(pointee), _count(pointee != nullptr ? new int32_t(0) : nullptr) {}
    CSTOwnerPolicy(const CSTOwnerPolicy&) = default;
    CSTOwnerPolicy& operator=(const CSTOwnerPolicy&) = default;
    CSTOwnerPolicy& operator=(T* pointee) {
        int32_t* count = pointee != nullptr ? new int32_t(0) : nullptr;
        _pointee = pointee;
        _count = count;
        return *this;
    }
    virtual ~CSTOwnerPolicy() = default;

    void increment() { ++*_count; }
    int32_t decrement() { return --*_count; }
    void freeCount() {
        delete _count;
        _count = nullptr;
    }
    bool owns() const { return true; }
    /// The number of holders of the pointee; 0 for an empty pointer.
    int32_t count() const { return _count != nullptr ? *_count : 0; }

protected:
    T* _pointee = nullptr;
    int32_t* _count = nullptr;
};

} // namespace qel
