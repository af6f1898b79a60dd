// class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.h
#pragma once

namespace qel {

class CDHCP4Packet;

/// What a server's answer to a DHCPv4 lease query starts from, before the handler fills it:
/// the query's xid, flags, giaddr and magic cookie, its hardware fields only when it names a
/// hardware address (the handler puts the client's own into an active answer), and op 2.
class CDHCP4ReplySkeleton {
public:
    /// Appends the fields to the reply, each a copy of the query's first top-level one.
    static void fill(const CDHCP4Packet& query, CDHCP4Packet& reply);
};

} // namespace qel
