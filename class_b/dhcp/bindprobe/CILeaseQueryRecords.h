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

        bool infinite() const { return duration < 0; }
        /// Seconds left at now (commit time plus duration minus now); meaningless when infinite.
        int64_t remaining(int64_t now) const { return commitTime + duration - now; }
        bool active(int64_t now) const { return infinite() || remaining(now) > 0; }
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
    /// An all-zero link address selects the bindings of every link.
    virtual std::vector<Binding> bindings6ByDuid(const CHexStore& duid, const CIPAddress& link) = 0;
    /// Whether some pool of the family holds the address.
    virtual bool inPool(const CIPAddress& address) = 0;
    virtual std::vector<Packet> packetsByPrimaryId(const CHexStore& id) = 0;
    virtual std::vector<Packet> packetsBySecondaryId(const CHexStore& id) = 0;
};

} // namespace qel
