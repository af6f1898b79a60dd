// class_a/oodb_persistence/CIPrstObjectAbstractFactory.h
#pragma once
#include "class_a/oodb_persistence/CIPrstObjectPrototype.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace qel {

class CPrstAbstractFactory;
class CPrstDBSession;

/// The object-prototype registry of a set-up: persistent class name to the class's prototype.
/// The derived registries make one prototype per class, insert it under its class names and
/// keep it. No lock: one thread.
class CIPrstObjectAbstractFactory {
public:
    using Prototypes = std::map<std::string, CIPrstObjectPrototypePtr>;
    using Kept = std::vector<CIPrstObjectPrototypePtr>;

    explicit CIPrstObjectAbstractFactory(CPrstAbstractFactory* roof) : _roof(roof) {}
    CIPrstObjectAbstractFactory(const CIPrstObjectAbstractFactory&) = delete;
    CIPrstObjectAbstractFactory& operator=(const CIPrstObjectAbstractFactory&) = delete;

    /// Makes and registers the prototypes.
    virtual bool build() = 0;
    virtual ~CIPrstObjectAbstractFactory();
    /// Releases the kept prototypes and empties the registry.
    virtual void clear() = 0;

    /// A holder of the class's prototype; an unknown class throws.
    CIPrstObjectPrototypePtr operator[](const std::string& className) const;
    /// The class's prototype as held here, null for an unknown class. The last few classes
    /// found are tried first, by exact name: callers ask for a few classes over and over.
    const CIPrstObjectPrototypePtr* find(const std::string& className) const;
    bool contains(const std::string& className) const { return _prototypes.count(className) != 0; }
    /// A class name already present keeps its first prototype.
    void _insert(const std::string& className, const CIPrstObjectPrototypePtr& prototype);
    void _keep(const CIPrstObjectPrototypePtr& prototype) { _kept.push_back(prototype); }
    /// Takes the class's prototype out; an unknown class throws.
    CIPrstObjectPrototypePtr _remove(const std::string& className);

    CPrstAbstractFactory* abstractFactory() const { return _roof; }
    /// The roof's root session.
    CPrstDBSession* session() const;
    const Prototypes& prototypes() const { return _prototypes; }
    const Kept& kept() const { return _kept; }

protected:
    /// What clear does in the plain registries: release every kept prototype in making
    /// order, then forget them and the map.
    void _releaseAll();

private:
    using Entry = Prototypes::value_type;
    static constexpr size_t kFound = 4;

    /// Forgets the entries found, before any entry leaves the map.
    void _forgetFound();

    Prototypes _prototypes;
    Kept _kept;
    CPrstAbstractFactory* _roof;
    // Entries of the map found last, null where none; sessions derived from one another share
    // the registry across threads, hence atomic.
    mutable std::array<std::atomic<const Entry*>, kFound> _found{};
    mutable std::atomic<size_t> _nextFound{0};
};

} // namespace qel
