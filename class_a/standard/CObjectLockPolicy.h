// class_a/standard/CObjectLockPolicy.h
#pragma once

namespace qel {

/// Object-lock policy under which a pointer holds its pointee's own lock (T::lock / T::unlock)
/// from attaching the pointee to releasing it: such a pointer is a scoped lock on the object.
template <class T>
class CObjectLockPolicy {
public:
    CObjectLockPolicy() = default;
    explicit CObjectLockPolicy(T* pointee) : _pointee(pointee) {}
    CObjectLockPolicy(const CObjectLockPolicy&) = default;
    CObjectLockPolicy& operator=(const CObjectLockPolicy&) = default;
    CObjectLockPolicy& operator=(T* pointee) {
        _pointee = pointee;
        return *this;
    }
    virtual ~CObjectLockPolicy() = default;

    /// The pointee's results are not used.
    void lock() { _pointee->lock(); }
    void unlock() { _pointee->unlock(); }

protected:
    T* _pointee = nullptr;
};

} // namespace qel
