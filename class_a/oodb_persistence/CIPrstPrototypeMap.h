// class_a/oodb_persistence/CIPrstPrototypeMap.h
#pragma once
#include <cstddef>

namespace qel {

/// Untyped base of the per-class prototype maps, so that a registry owns and deletes the maps
/// of every class alike.
class CIPrstPrototypeMap {
public:
    CIPrstPrototypeMap() = default;
    CIPrstPrototypeMap(const CIPrstPrototypeMap&) = delete;
    CIPrstPrototypeMap& operator=(const CIPrstPrototypeMap&) = delete;
    virtual ~CIPrstPrototypeMap() = default;

    virtual size_t size() const = 0;
};

} // namespace qel
