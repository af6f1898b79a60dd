// class_b/dhcp/leasecast/CIReplicatedObjectFinder.h
#pragma once
#include "class_a/extended/CQuerySpec.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <string>

namespace qel {

/// Finds a replicated object by its event class and object id on the receiver's own thread:
/// fills the map with the object's text form (without "oid") and returns its query
/// specification. Throws when there is no such object or the class is unknown.
class CIReplicatedObjectFinder {
public:
    virtual ~CIReplicatedObjectFinder();

    virtual qel::CGeneralPtr<qel::CQuerySpec> find(const std::string& eventClass, int32_t oid,
                                                   qel::CStringMap& object) = 0;
};

} // namespace qel
