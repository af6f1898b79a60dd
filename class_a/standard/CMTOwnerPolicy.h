// class_a/standard/CMTOwnerPolicy.h
#pragma once
#include "class_a/standard/CLockedOwnershipPolicy.h"

namespace qel {

/// Locked shared count; the last holder deletes the pointee.
template <class T>
class CMTOwnerPolicy : public CLockedOwnershipPolicy<T, true> {
    using Locked = CLockedOwnershipPolicy<T, true>;

public:
    CMTOwnerPolicy() = default;
    explicit CMTOwnerPolicy(T* pointee) : Locked(pointee) {}
    CMTOwnerPolicy& operator=(T* pointee) {
        Locked::operator=(pointee);
        return *this;
    }
};

} // namespace qel
