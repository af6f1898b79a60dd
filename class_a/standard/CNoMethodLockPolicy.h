// class_a/standard/CNoMethodLockPolicy.h
#pragma once
#include "class_a/standard/CLockProxy.h"

namespace qel {

/// Method-lock policy that locks nothing: its proxies only hand out the pointee.
template <class T>
class CNoMethodLockPolicy {
public:
    CNoMethodLockPolicy() = default;
    explicit CNoMethodLockPolicy(T* pointee) : _pointee(pointee) {}
    CNoMethodLockPolicy(const CNoMethodLockPolicy&) = default;
    CNoMethodLockPolicy& operator=(const CNoMethodLockPolicy&) = default;
    CNoMethodLockPolicy& operator=(T* pointee) {
        _pointee = pointee;
        return *this;
    }
    virtual ~CNoMethodLockPolicy() = default;

    CLockProxy<T, CNoMethodLockPolicy> makeProxy() const { return {_pointee, this}; }
    void freeLock() {}

protected:
    T* _pointee = nullptr;
};

} // namespace qel
