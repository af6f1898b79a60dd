// class_b/dhcp/bindprobe/CILeaseQueryRecords.h
#pragma once
#include "class_a/standard/CHexStore.h"
#include "class_a/standard/CIPAddress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

/// What the lease-query handlers read of the DHCP records, on the calling thread's session:
/// lease bindings, pools and stored packets, each selection in the order its statement returns.
class CILeaseQueryRecords {
public:
    /// One lease binding as a reply reports it.
    struct Binding {
        CIPAddress address{static_cast<int32_t>(CIPAddress::UNKNOWN)};
        CIPAddress relay{static_cast<int32_t>(CIPAddress::UNKNOWN)};
        int64_t commitTime = 0; // seconds since 1970
        int64_t duration = 0;   // seconds; -1 infinite
        CHexStore clientId;     // DHCPv4 client identifier or DHCPv6 DUID
        int32_t iaType = 255;   // DHCPv6: 0 ia_ta, 1 ia_na, 2 ia_pd, 255 not set
        uint32_t iaid = 0;
        int32_t prefixLen = -1; // a delegated prefix's length; -1 for an address
        int32_t poolOid = 0;    // the pool it was granted from; 0 for none
        /// The preferred lifetime that pool grants, as preferredLifetime tells it, where the
        /// look-up read it with the binding; kUnread where it did not.
        static constexpr int64_t kUnread = -2;
        int64_t poolPreferred = kUnread;
        /// What the look-up told of the packets stored under the client id, as their primary
        /// and as their secondary id; Unknown where it did not tell, so that they are looked for.
        enum class Stored { Unknown, None, Some };
        Stored asPrimary = Stored::Unknown;
        Stored asSecondary = Stored::Unknown;

        bool infinite() const { return duration < 0; }
        /// Seconds left at now (commit time plus duration minus now); meaningless when infinite.
        int64_t remaining(int64_t now) const { return commitTime + duration - now; }
        bool active(int64_t now) const { return infinite() || remaining(now) > 0; }
        /// A delegated prefix (a network binding or an ia_pd binding), reported as IAPREFIX.
        bool prefix() const { return prefixLen >= 0 || iaType == 2; }
    };
    /// One stored packet: its type name ("request/ack" and the like) and its raw bytes.
    struct Packet {
        std::string type;
        CHexStore raw;
        CHexStore primaryId;
    };

    virtual ~CILeaseQueryRecords();

    virtual std::vector<Binding> bindingsByAddress(const CIPAddress& address) = 0;
    virtual std::vector<Binding> bindings4ByClientId(const CHexStore& clientId) = 0;
    /// The same bindings, telling (both flags None) where no packet is stored under the client
    /// id as primary or as secondary id, else nothing. By default those of bindings4ByClientId.
    virtual std::vector<Binding> bindings4ByClientIdOfEitherId(const CHexStore& clientId);
    /// The DHCPv6 bindings of the DUID over every IA type and IAID, addresses and delegated
    /// prefixes; an all-zero link address selects the bindings of every link.
    virtual std::vector<Binding> bindings6ByDuid(const CHexStore& duid, const CIPAddress& link) = 0;
    /// In `atAddress` what bindingsByAddress gives; where the records read them in the same
    /// look-up, in `ofClients` what bindings6ByDuid gives on every link for each DUID among
    /// them, in turn, and true. By default bindingsByAddress alone, and false.
    virtual bool bindings6ByAddressWithClients(const CIPAddress& address,
                                               std::vector<Binding>& atAddress,
                                               std::vector<Binding>& ofClients);
    /// Whether some pool of the family holds the address.
    virtual bool inPool(const CIPAddress& address) = 0;
    /// Whether the server serves the link of the address: a pool holds it or lists it as a
    /// relay. By default whether some pool holds it.
    virtual bool servesLink(const CIPAddress& link);
    /// The preferred lifetime (seconds, 0xFFFFFFFF infinite) the pool of the object id grants,
    /// a network pool's for a delegated prefix, else an address pool's; -1 when there is no
    /// such pool. By default -1.
    virtual int64_t preferredLifetime(int32_t poolOid, bool network = false);
    virtual std::vector<Packet> packetsByPrimaryId(const CHexStore& id) = 0;
    virtual std::vector<Packet> packetsBySecondaryId(const CHexStore& id) = 0;
    /// What packetsBySecondaryId and packetsByPrimaryId give for the same id, in one go.
    virtual void packetsBySecondaryAndPrimaryId(const CHexStore& id,
                                                std::vector<Packet>& bySecondary,
                                                std::vector<Packet>& byPrimary);
};

} // namespace qel
