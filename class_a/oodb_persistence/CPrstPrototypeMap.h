// class_a/oodb_persistence/CPrstPrototypeMap.h
#pragma once
#include "class_a/oodb_persistence/CIPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CIPrstUserClassPrototype.h"

#include <map>
#include <memory>
#include <string>

namespace qel {

/// The prototypes of level T, one per concrete class of T, by exact (byte-wise) class name.
/// Owns the prototypes; the first one inserted under a name stays.
template <class T> class CPrstPrototypeMap : public CIPrstAbstractFactory::CIPrototypeMap {
public:
    using Prototype = CIPrstUserClassPrototype<T>;
    using Map = std::map<std::string, std::unique_ptr<Prototype>>;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    CPrstPrototypeMap() = default;
    CPrstPrototypeMap(const CPrstPrototypeMap&) = delete;
    CPrstPrototypeMap& operator=(const CPrstPrototypeMap&) = delete;
    ~CPrstPrototypeMap() override = default;

    iterator begin() { return _map.begin(); }
    const_iterator begin() const { return _map.begin(); }
    iterator end() { return _map.end(); }
    const_iterator end() const { return _map.end(); }
    iterator find(const std::string& name) { return _map.find(name); }
    const_iterator find(const std::string& name) const { return _map.find(name); }
    size_t size() const { return _map.size(); }

    /// Stores the prototype unless the name holds one already; returns whether it was stored.
    /// A refused prototype is deleted, so the caller never keeps one the map does not own.
    bool insert(const std::string& name, std::unique_ptr<Prototype> prototype) {
        auto it = _map.find(name);
        if (it != _map.end() && it->second != nullptr)
            return false;
        if (it != _map.end())
            it->second = std::move(prototype);
        else
            _map.emplace(name, std::move(prototype));
        return true;
    }
    /// The prototype of the name; null for an absent name or an empty entry.
    Prototype* prototype(const std::string& name) const {
        auto it = _map.find(name);
        return it == _map.end() ? nullptr : it->second.get();
    }

private:
    Map _map;
};

} // namespace qel
