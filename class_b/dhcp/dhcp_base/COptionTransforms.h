// class_b/dhcp/dhcp_base/COptionTransforms.h
#pragma once
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

namespace qel {

/// Merges of whole option stores within the options' instance limits, and set operations that
/// compare the top-level options of two stores by tag.
class COptionTransforms {
public:
    virtual ~COptionTransforms();

    /// The source's options replace every destination option of their tags.
    static void destructive_merge(COptionPtr source, COptionPtr destination);
    /// Single-instance options replace, multi-instance ones are added up to their maximum
    /// instance count.
    static void nondestructive_merge(COptionPtr source, COptionPtr destination);
    /// The first store's options the second does not match by tag, ahead of the result's own.
    static void set_difference(COptionPtr first, COptionPtr second, COptionPtr result);
    /// The first store's options the second matches by tag.
    static void set_intersect(COptionPtr first, COptionPtr second, COptionPtr result);
    /// The options of both stores, one per match.
    static void set_union(COptionPtr first, COptionPtr second, COptionPtr result);
};

} // namespace qel
