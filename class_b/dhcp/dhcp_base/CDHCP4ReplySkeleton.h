// class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.h
#pragma once
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"

#include <cstdint>

namespace qel {

class COptionFactory;
class COptionLookup;

/// What a server's answer to a DHCPv4 lease query starts from, before the handler fills it:
/// the query's xid, flags, giaddr and magic cookie, its hardware fields only when it names a
/// hardware address (the handler puts the client's own into an active answer), and op 2.
class CDHCP4ReplySkeleton {
public:
    /// Appends the fields to the reply, each a copy of the query's first top-level one.
    static void fill(const CDHCP4Packet& query, CDHCP4Packet& reply);

private:
    /// Appends a copy of the query's field `member` (of the header tag) as the general steps
    /// make it, for a field that the reply's kept one cannot take in place; `plain` is whether
    /// the source has no parent and shares its definition.
    [[gnu::cold]] static void _appendCopy(CDHCP4Packet& reply, int32_t tag,
                                          const COptionPtr& member, bool plain,
                                          const CDHCP4Packet::HeaderDefinitions& known,
                                          const COptionLookup& lookup, COptionFactory& factory,
                                          COption& to, bool toStore);
};

} // namespace qel
