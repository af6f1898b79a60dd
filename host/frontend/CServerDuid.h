// host/frontend/CServerDuid.h
#pragma once
#include "class_a/standard/CHexStore.h"

#include <string>

namespace qel {
class CMasterController;
} // namespace qel

namespace qel::host {

/// This server's DHCPv6 DUID: the configured "ipv6.dhcpv6.server.duid", else the one kept in
/// the storage folder's "server.duid", else a new DUID-UUID (RFC 8415 section 11.5) made at
/// first start and kept there, so that each host has its own for good.
class CServerDuid {
public:
    static constexpr const char* kFile = "server.duid";

    /// Logs which DUID the server uses; throws when the kept file cannot be read or written.
    static CHexStore load(CMasterController& controller);
    /// What load would refuse, without making or logging anything: the configured DUID, else
    /// the kept file when there is one.
    static void check(CMasterController& controller);
};

} // namespace qel::host
