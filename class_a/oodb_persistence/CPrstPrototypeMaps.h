// class_a/oodb_persistence/CPrstPrototypeMaps.h
#pragma once
#include "class_a/oodb_persistence/CIPrstPrototypeMap.h"
#include "class_a/oodb_persistence/CPrstPrototypeMap.h"
#include "class_a/standard/CException.h"

#include <map>
#include <memory>
#include <string>
#include <typeinfo>

namespace qel {

/// The prototype maps of a registry, one per level class, keyed by the class's type name. A
/// class's map is made on its first lookup. Owns the maps and deletes them in key order.
/// Filled while the persistence layer is set up and only read afterwards; takes no lock.
class CPrstPrototypeMaps {
public:
    CPrstPrototypeMaps() = default;
    CPrstPrototypeMaps(const CPrstPrototypeMaps&) = delete;
    CPrstPrototypeMaps& operator=(const CPrstPrototypeMaps&) = delete;
    virtual ~CPrstPrototypeMaps() = default;

    /// The map of T, made empty on the first call.
    template <class T> CPrstPrototypeMap<T>& prototypeMap() {
        const std::string key = typeName<T>();
        auto it = _maps.find(key);
        if (it == _maps.end())
            it = _maps.emplace(key, std::make_unique<CPrstPrototypeMap<T>>()).first;
        return static_cast<CPrstPrototypeMap<T>&>(*it->second);
    }
    /// The prototype of the name in T's map, or none; never throws for a missing name.
    template <class T> CIPrstUserClassPrototype<T>* prototype(const std::string& name) {
        return prototypeMap<T>().prototype(name);
    }
    /// Whether T's map exists (it does after any lookup).
    template <class T> bool hasMap() const { return _maps.count(typeName<T>()) != 0; }
    size_t size() const { return _maps.size(); }

private:
    std::map<std::string, std::unique_ptr<CIPrstPrototypeMap>> _maps;
};

} // namespace qel
