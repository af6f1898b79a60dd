// class_a/oodb_persistence/CIPrstObjectPrototype.h
#pragma once
#include "class_a/oodb_persistence/CPtrFlavours.h"

#include <cstdint>
#include <memory>

namespace qel {

class CIPrstObjectAbstractFactory;
class CPrstContext;
class CPrstUserBase;

/// The prototype of one persistent class: it makes new objects of the class, loads one by its
/// object id, and keeps the class's default object for class-level selects.
class CIPrstObjectPrototype {
public:
    explicit CIPrstObjectPrototype(CIPrstObjectAbstractFactory* registry) : _registry(registry) {}
    CIPrstObjectPrototype(const CIPrstObjectPrototype&) = delete;
    CIPrstObjectPrototype& operator=(const CIPrstObjectPrototype&) = delete;

    /// A new object of the class bound to the context.
    virtual std::unique_ptr<CPrstUserBase> create(CPrstContext* context) = 0;
    /// The object with that id.
    virtual std::unique_ptr<CPrstUserBase> load(int64_t objectId, CPrstContext* context) = 0;
    /// The default object.
    virtual CPrstUserBase* object() = 0;
    virtual const CPrstUserBase* object() const = 0;
    /// Called when the registry is cleared.
    virtual void release() = 0;
    virtual ~CIPrstObjectPrototype();

    /// The registry that made it.
    CIPrstObjectAbstractFactory* registry() const { return _registry; }

private:
    CIPrstObjectAbstractFactory* _registry;
};

/// How the registries hold prototypes: counted on one thread, the last holder deletes.
using CIPrstObjectPrototypePtr = COwnedPtr<CIPrstObjectPrototype>;

} // namespace qel
