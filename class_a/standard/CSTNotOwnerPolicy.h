// class_a/standard/CSTNotOwnerPolicy.h
#pragma once
#include <cstdint>

namespace qel {

/// Owner policy that counts nothing and never deletes the pointee.
template <class T>
class CSTNotOwnerPolicy {
public:
    CSTNotOwnerPolicy() = default;
    explicit CSTNotOwnerPolicy(T* pointee) : _pointee(pointee) {}
    CSTNotOwnerPolicy(const CSTNotOwnerPolicy&) = default;
    CSTNotOwnerPolicy& operator=(const CSTNotOwnerPolicy&) = default;
    CSTNotOwnerPolicy& operator=(T* pointee) {
        _pointee = pointee;
        return *this;
    }
    virtual ~CSTNotOwnerPolicy() = default;

    void increment() {}
    /// Always 0: every release of a holder runs the whole release path.
    int32_t decrement() { return 0; }
    void freeCount() {}
    bool owns() const { return false; }

protected:
    T* _pointee = nullptr;
};

} // namespace qel
