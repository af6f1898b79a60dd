// class_b/dhcp/dhcp_base/OptionFind.h
#pragma once
#include "class_b/dhcp/dhcp_base/COption.h"
#include "class_b/dhcp/dhcp_base/COptionType.h"
#include "class_b/dhcp/dhcp_base/CTagPath.h"
#include "class_b/dhcp/dhcp_base/DHCPPointers.h"

namespace qel {

/// The first option of any type at the path below the store (a packet's options, a
/// container option), or a null pointer when there is none.
inline COptionPtr findOrNull(const COptionPtr& store, const CTagPath& path) {
    COptionPtr found;
    store->find(path, found, COptionType::UNKNOWN, 0);
    return found;
}

} // namespace qel
