// class_a/standard/CNoObjectLockPolicy.h
#pragma once

namespace qel {

/// Object-lock policy under which holding a pointee locks nothing.
template <class T>
class CNoObjectLockPolicy {
public:
    CNoObjectLockPolicy() = default;
    explicit CNoObjectLockPolicy(T* pointee) : _pointee(pointee) {}
    CNoObjectLockPolicy(const CNoObjectLockPolicy&) = default;
    CNoObjectLockPolicy& operator=(const CNoObjectLockPolicy&) = default;
    CNoObjectLockPolicy& operator=(T* pointee) {
        // Rebinding has nothing to release on the old pointee, because lock() takes nothing.
        _pointee = pointee;
        return *this;
    }
    virtual ~CNoObjectLockPolicy() = default;

    void lock() {}
    void unlock() {}

protected:
    // Null until one is given; this class never deletes it, and copies of the policy share it.
    T* _pointee = nullptr;
};

} // namespace qel
