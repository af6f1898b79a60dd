// class_a/oodb_persistence/CPrstPrototypeMaps.h
#pragma once
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstPrototypeMap.h"
#include "class_a/standard/CException.h"

#include <memory>
#include <string>

namespace qel {

/// Finds a level class's prototype map among a registry's maps, keyed by the class's type
/// name; the map is made empty on the first lookup and the registry owns it from then on.
class CPrstPrototypeMaps {
public:
    using Maps = CIPrstAbstractFactory::PrototypeMaps;

    template <class T> static CPrstPrototypeMap<T>& prototypeMap(Maps& maps) {
        // The type's name is demangled once per type, not per look-up; the pointer's name
        // serves as well and needs no complete type.
        static const std::string key = typeName<T*>();
        auto it = maps.find(key);
        if (it == maps.end())
            it = maps.emplace(key, std::make_unique<CPrstPrototypeMap<T>>()).first;
        return static_cast<CPrstPrototypeMap<T>&>(*it->second);
    }
    /// The prototype of the name in T's map, or none; never throws for a missing name.
    template <class T>
    static CIPrstUserClassPrototype<T>* prototype(Maps& maps, const std::string& name) {
        return prototypeMap<T>(maps).prototype(name);
    }
    template <class T> static bool hasMap(const Maps& maps) {
        static const std::string key = typeName<T*>();
        return maps.count(key) != 0;
    }
};

} // namespace qel
