// class_a/standard/CMethodLockPolicy.h
#pragma once
#include "class_a/standard/CLockProxy.h"
#include "class_a/standard/CMutex.h"

#include <cstdint>

namespace qel {

/// Method-lock policy with one CMutex per count family: every access through any pointer of the
/// family holds it for the life of the proxy. The holding thread may enter again without
/// blocking. The family's last release frees the mutex (freeLock); the destructor does not.
template <class T>
class CMethodLockPolicy {
public:
    CMethodLockPolicy() = default;
    /// A non-null pointer gets a new mutex.
    explicit CMethodLockPolicy(T* pointee)
        : _mutex(pointee != nullptr ? new CMutex : nullptr), _pointee(pointee) {}
    /// Shares the source's mutex.
    CMethodLockPolicy(const CMethodLockPolicy&) = default;
    /// Shares the source's mutex; the one held before is not touched.
    CMethodLockPolicy& operator=(const CMethodLockPolicy&) = default;
    /// The state the constructor from the pointer gives; the mutex held before is not touched.
    CMethodLockPolicy& operator=(T* pointee) {
        CMutex* mutex = pointee != nullptr ? new CMutex : nullptr;
        _mutex = mutex;
        _pointee = pointee;
        return *this;
    }
    virtual ~CMethodLockPolicy() = default;

    CLockProxy<T, CMethodLockPolicy> makeProxy() const { return {_pointee, this}; }
    void freeLock() {
        delete _mutex;
        _mutex = nullptr;
    }

    /// The wait's result (CMutex::lock); CMutex::Failed without a mutex.
    uint32_t lock() const { return _mutex != nullptr ? _mutex->lock() : CMutex::Failed; }
    /// CMutex::unlock's result; 0 without a mutex.
    int32_t unlock() const { return _mutex != nullptr ? _mutex->unlock() : 0; }

protected:
    CMutex* _mutex = nullptr;
    T* _pointee = nullptr;
};

} // namespace qel
