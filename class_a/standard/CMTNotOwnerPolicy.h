// class_a/standard/CMTNotOwnerPolicy.h
#pragma once
#include "class_a/standard/CLockedOwnershipPolicy.h"

namespace qel {

/// Locked shared count; the pointee is never deleted.
template <class T>
class CMTNotOwnerPolicy : public CLockedOwnershipPolicy<T, false> {
    using Locked = CLockedOwnershipPolicy<T, false>;

public:
    CMTNotOwnerPolicy() = default;
    explicit CMTNotOwnerPolicy(T* pointee) : Locked(pointee) {}
    CMTNotOwnerPolicy& operator=(T* pointee) {
        Locked::operator=(pointee);
        return *this;
    }
};

} // namespace qel
