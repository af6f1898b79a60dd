// class_a/standard/CSTInvasiveOwnerPolicy.h
#pragma once
#include <cstdint>

namespace qel {

/// Owner policy whose count lives in the pointee (addReference / removeReference of its
/// persistent base, or a command's atomic count), taking no lock of its own: whether holders may
/// live on different threads is the pointee's count's to say. Every holder of one object shares
/// that count however it was made, also from a raw pointer; the last one deletes the object.
template <class T>
class CSTInvasiveOwnerPolicy {
public:
    CSTInvasiveOwnerPolicy() = default;
    explicit CSTInvasiveOwnerPolicy(T* pointee) : _pointee(pointee) {}
    CSTInvasiveOwnerPolicy(const CSTInvasiveOwnerPolicy&) = default;
    CSTInvasiveOwnerPolicy& operator=(const CSTInvasiveOwnerPolicy&) = default;
    CSTInvasiveOwnerPolicy& operator=(T* pointee) {
        _pointee = pointee;
        return *this;
    }
    virtual ~CSTInvasiveOwnerPolicy() = default;

    void increment() { _pointee->addReference(); }
    int32_t decrement() { return _pointee->removeReference(); }
    void freeCount() {}
    bool owns() const { return true; }

protected:
    T* _pointee = nullptr;
};

} // namespace qel
