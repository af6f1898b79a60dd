// class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h
#pragma once
#include "class_b/dhcp/bindprobe/CILeaseQueryRecords.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace qel {

class CDHCPContext;
class CPoolRangeIndex;
class CIPrstBinding;
class CIPrstPool;
class CPrstAbstractFactory;
class CPrstDHCPContext;

class CDBRecordBatch;
class CStringMap;

/// The lease-query records of a DHCP context as the persistent DHCP classes hold them, read
/// on the calling thread's persistence session. A context that keeps no DHCP records (a host
/// without a database) has no bindings; a persistence context without a session on the
/// calling thread fails the selection.
class CPrstLeaseQueryRecords : public CILeaseQueryRecords {
public:
    explicit CPrstLeaseQueryRecords(CDHCPContext* context);

    /// DHCPv6 looks for a delegated prefix of the address when no address binding holds it.
    /// DHCPv4 bindings tell whether packets are stored under their client id as primary id.
    std::vector<Binding> bindingsByAddress(const CIPAddress& address) override;
    std::vector<Binding> bindings4ByClientId(const CHexStore& clientId) override;
    std::vector<Binding> bindings4ByClientIdOfEitherId(const CHexStore& clientId) override;
    std::vector<Binding> bindings6ByDuid(const CHexStore& duid, const CIPAddress& link) override;
    /// One statement reads the address bindings of the address and of its DUIDs, where the
    /// session keeps DHCPv6 address pools and the address is bound; the delegated prefixes of
    /// each DUID are read on their own.
    bool bindings6ByAddressWithClients(const CIPAddress& address, std::vector<Binding>& atAddress,
                                       std::vector<Binding>& ofClients) override;
    /// Whether the range of an address pool of the family holds the address; true when the
    /// session keeps no pool records (nothing tells the address is not this server's).
    bool inPool(const CIPAddress& address) override;
    /// The same, or a pool that lists the address as a relay.
    bool servesLink(const CIPAddress& link) override;
    int64_t preferredLifetime(int32_t poolOid, bool network = false) override;
    /// Stored packets of the client, in the order of their statement; none when the session
    /// keeps no packet records.
    std::vector<Packet> packetsByPrimaryId(const CHexStore& id) override;
    std::vector<Packet> packetsBySecondaryId(const CHexStore& id) override;
    /// One statement reads the packets of either id, in key order as each look-up returns
    /// them; each list keeps the first kBatch of its own.
    void packetsBySecondaryAndPrimaryId(const CHexStore& id, std::vector<Packet>& bySecondary,
                                        std::vector<Packet>& byPrimary) override;

protected:
    /// The rows of one batch of the joint packet look-up: the first with its arguments, the
    /// next without.
    virtual void _packetBatch(CPrstPkt& prototype, const CStringMap* first, CDBRecordBatch& rows);

private:
    /// The default address binding of the family on this thread's session; null without
    /// DHCP records. With `factory`, the session's factory of prototypes goes there, which the
    /// look-ups below then take instead of finding the session again.
    CIPrstBinding* _prototype(CPrstAbstractFactory** factory = nullptr);
    /// The default DHCPv6 network binding (delegated prefixes); null for DHCPv4, without DHCP
    /// records or without network bindings.
    CIPrstBinding* _prefixes(CPrstAbstractFactory* factory = nullptr);
    /// The prototype of the family's address pools, or of its network pools; null without DHCP
    /// or pool records.
    CIPrstPool* _pools(bool network = false, CPrstAbstractFactory* factory = nullptr);
    /// Whether some address pool of the family holds the address in its range (by the index
    /// of the ranges), or, with `asRelay`, lists it as a relay (a look-up of one row); true
    /// when the session keeps no pool records.
    bool _anyPool(const CIPAddress& address, bool asRelay);
    /// The ranges of the family's address pools, read again on this thread's session when a
    /// pool commit began or ended since they were read, or when they were read a while ago
    /// (changes made outside this process: a second, longer where one read takes long).
    std::shared_ptr<const CPoolRangeIndex> _ranges(CIPrstPool& pools);
    /// The default stored packet, null without DHCP records or without packet records.
    CPrstPkt* _packets(CPrstAbstractFactory* factory = nullptr);
    /// The DHCPv6 delegated prefixes that hold the address; none for DHCPv4.
    std::vector<Binding> _prefixesHolding(const CIPAddress& address,
                                          CPrstAbstractFactory* factory = nullptr);
    /// Marks the bindings as having no stored packets, as a session without packet records
    /// has none.
    static void _noPackets(std::vector<Binding>& bindings);
    /// The DHCPv4 bindings of the client id, telling of the packets stored under it as the
    /// look-up asks (as primary id, or none under either id).
    std::vector<Binding> _bindings4ByClientId(const CHexStore& clientId, int32_t tells);
    /// Whether a binding look-up asks of the packets stored under its client ids: not for a
    /// while after one found some, since answers then look for them anyway.
    bool _asksOfPackets();
    /// Notes whether a look-up that asked found packets stored.
    void _told(bool some);

    CPrstDHCPContext* _dhcp;
    int32_t _family;
    std::atomic<int32_t> _untold{0}; // binding look-ups left that do not ask of packets
    std::mutex _rangesLock; // guards the four below
    std::shared_ptr<const CPoolRangeIndex> _rangeIndex;
    uint64_t _rangesChanges = 0; // the pool commits counted when the ranges were read
    std::chrono::steady_clock::time_point _rangesRead;
    std::chrono::steady_clock::duration _rangesServe{}; // how long the index serves unread
};

} // namespace qel
