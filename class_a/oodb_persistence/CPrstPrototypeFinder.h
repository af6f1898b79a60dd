// class_a/oodb_persistence/CPrstPrototypeFinder.h
#pragma once
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstUserBase.h"

namespace qel {

/// Finds the default object of class T in a session's registry by T's static class name
/// (T::prstClassName()); looks it up again on every call and owns nothing. A class the registry
/// does not hold fails in the registry on the first call, not at construction.
template <class T, class R = CIPrstAbstractFactory> class CPrstPrototypeFinder {
public:
    explicit CPrstPrototypeFinder(R* registry) : _registry(registry) {}
    virtual ~CPrstPrototypeFinder() = default;

    T* prototype() const { return dynamic_cast<T*>(_registry->prototypeObject(T::prstClassName())); }

private:
    R* _registry;
};

} // namespace qel
