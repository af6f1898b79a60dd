// class_b/dhcp/dhcp_base/CDHCPConfigNames.cpp
#include "class_b/dhcp/dhcp_base/CDHCPConfigNames.h"

namespace qel {

namespace {

struct FamilyKey {
    const char* key;
    const char* help;
};
const FamilyKey kFamilyKeys[] = {
    {CDHCPConfigNames::keyLbalancerLocalHba(),
     "hex - The 32 octets (xx-xx-...) of hash buckets that this server serves."},
    {CDHCPConfigNames::keyLbalancerPairHba(),
     "hex - The 32 octets (xx-xx-...) of hash buckets that the server pair serves."},
    {CDHCPConfigNames::keyLbalancerLocalDs(),
     "int - Seconds a client of the pair's buckets waits before this server serves it too; 0 "
     "for never."},
    {CDHCPConfigNames::keyLqSourcesAllowed(),
     "string - Comma list of the hosts allowed to send lease queries and to receive their "
     "answers (a DHCPv4 answer goes to giaddr); empty for every host."},
    {CDHCPConfigNames::keyLqOptionsAllowed(),
     "string - Comma list of the options a lease-query reply may take from stored packets."},
    {CDHCPConfigNames::keySyncDbSharedConnections(),
     "bool - Whether the replication receiver shares database connections."},
    {CDHCPConfigNames::keyHeartbeatInterval(), "int - Seconds between two heartbeat ticks."},
    {CDHCPConfigNames::keyHeartbeatMaxTimeout(), "int - Ticks a starting heartbeat waits in init."},
    {CDHCPConfigNames::keyOptionsSpecfile(), "string - The option definition file."},
    {CDHCPConfigNames::keyVendorsSpecfile(), "string - The vendor definition file."},
    {CDHCPConfigNames::keyListenAddress(),
     "string - The address the DHCP listener binds; the family's any address when empty."},
    {CDHCPConfigNames::keyListenPort(), "int - The DHCP listener's UDP port; 0 for none."},
};

} // namespace

CDHCPConfigNames::CDHCPConfigNames() {
    for (int32_t family : {4, 6})
        for (const auto& k : kFamilyKeys)
            _set(familyKey(CProtocolFamily(family), k.key), k.help);
    _set(familyKey(CProtocolFamily(6), keyServerDuid()),
         "hex - This server's DUID (xx-xx-...); without it the host makes a DUID-UUID at first "
         "start and keeps it in the storage folder's \"server.duid\".");
    _set(keySyncInterval(), "int - Seconds between two rotations of the replication logs, and "
                            "between a publisher's rounds (default 5).");
    _set(keySyncResyncMaxRecords(),
         "int - Records after which a class of a full copy goes on in a new file, each file one "
         "transaction at the peer (default 100000).");
    _set(keySyncResyncMaxBytes(),
         "int - Bytes after which a class of a full copy goes on in a new file (default "
         "134217728).");
    _set("sync.tombstone.days",
         "int - Days a deletion applied through the console is remembered, so that an older "
         "change of the object is stale and a full copy carries the deletion (1 to 36500, "
         "default 30).");
    _set("rconsole.replication.max_records",
         "int - Records a replicated transaction may hold at the console, and records of a log "
         "file the writer makes for a peer (default 250000).");
    _set("stats.sample_rate",
         "int - The rate, in seconds, at which system counters are sampled and stored. The "
         "default is 60 seconds.");
    _set("rconsole.replication.max_bytes",
         "int - Bytes of record text a replicated transaction may hold at the console, and bytes "
         "of a log file the writer makes for a peer (default 268435456).");
}

CDHCPConfigNames::~CDHCPConfigNames() = default;

std::string CDHCPConfigNames::familyKey(const CProtocolFamily& family, const std::string& key) {
    const std::string number = std::to_string(static_cast<uint32_t>(family.value()));
    return "ipv" + number + ".dhcpv" + number + "." + key;
}

} // namespace qel
