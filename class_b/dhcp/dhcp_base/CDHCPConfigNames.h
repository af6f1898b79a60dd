// class_b/dhcp/dhcp_base/CDHCPConfigNames.h
#pragma once
#include "class_a/extended/CConfigNames.h"
#include "class_a/standard/CProtocolFamily.h"

#include <string>

namespace qel {

/// The framework's key table with the DHCP keys that exist once per protocol family
/// ("ipv4.dhcpv4.lbalancer.local.hba", "ipv6.dhcpv6.lbalancer.local.hba").
class CDHCPConfigNames : public CConfigNames {
public:
    CDHCPConfigNames();
    ~CDHCPConfigNames() override;

    /// "ipv%u.dhcpv%u.%s" with the family number twice.
    static std::string familyKey(const CProtocolFamily& family, const std::string& key);

    static const char* keyLbalancerLocalHba() { return "lbalancer.local.hba"; }
    static const char* keyLbalancerPairHba() { return "lbalancer.pair.hba"; }
    static const char* keyLbalancerLocalDs() { return "lbalancer.local.ds"; }
    static const char* keyLqSourcesAllowed() { return "lq.sources.allowed"; }
    /// DHCPv6 only.
    static const char* keyServerDuid() { return "server.duid"; }
    static const char* keyLqOptionsAllowed() { return "lq.options.allowed"; }
    static const char* keySyncDbSharedConnections() { return "sync.db.shared_connections"; }
    static const char* keyHeartbeatInterval() { return "heartbeat.interval"; }
    static const char* keyHeartbeatMaxTimeout() { return "heartbeat.max_timeout"; }
    /// Not per family: the replication writer and publishers of both read it.
    static const char* keySyncInterval() { return "sync.interval"; }
    /// Not per family: the most records and bytes a closed re-sync log holds.
    static const char* keySyncResyncMaxRecords() { return "sync.resync.max_records"; }
    static const char* keySyncResyncMaxBytes() { return "sync.resync.max_bytes"; }
    /// The host's definition files and datagram listener.
    static const char* keyOptionsSpecfile() { return "options.specfile"; }
    static const char* keyVendorsSpecfile() { return "vendors.specfile"; }
    static const char* keyListenAddress() { return "listen.address"; }
    static const char* keyListenPort() { return "listen.port"; }
};

} // namespace qel
