// class_b/dhcp/dhcp_base/DHCP6Codes.h
#pragma once
#include <cstdint>

namespace qel {

// DHCPv6 wire numbers (RFC 8415, 5007), each named once. Kept out of the class headers, so
// that a file that includes another library's list of these names does not meet ours.

/// The message header's fields as the option store holds them: tags -256 to -252.
enum DHCP6HeaderTag : int32_t {
    DHCP6_MSG_TYPE = -256, DHCP6_TRANSACTION_ID = -255,
    DHCP6_HOP_COUNT = -254, DHCP6_LINK_ADDRESS = -253, DHCP6_PEER_ADDRESS = -252
};

/// Option codes.
enum DHCP6Option : uint32_t {
    D6O_CLIENTID = 1, D6O_SERVERID = 2,
    D6O_IA_NA = 3, D6O_IA_TA = 4, D6O_IAADDR = 5, D6O_IA_PD = 25, D6O_IAPREFIX = 26,
    D6O_ORO = 6, D6O_ELAPSED_TIME = 8, D6O_RELAY_MSG = 9, D6O_AUTH = 11,
    D6O_STATUS_CODE = 13, D6O_INTERFACE_ID = 18, D6O_RECONF_MSG = 19, D6O_CLIENT_FQDN = 39,
    D6O_LQ_QUERY = 44, D6O_CLIENT_DATA = 45, D6O_CLT_TIME = 46,
    D6O_LQ_RELAY_DATA = 47, D6O_LQ_CLIENT_LINK = 48
};

/// Message types.
enum DHCP6MessageType : uint8_t {
    DHCPV6_SOLICIT = 1, DHCPV6_ADVERTISE = 2, DHCPV6_REQUEST = 3, DHCPV6_CONFIRM = 4,
    DHCPV6_RENEW = 5, DHCPV6_REBIND = 6, DHCPV6_REPLY = 7, DHCPV6_RELEASE = 8,
    DHCPV6_DECLINE = 9, DHCPV6_RECONFIGURE = 10, DHCPV6_INFORMATION_REQUEST = 11,
    DHCPV6_RELAY_FORW = 12, DHCPV6_RELAY_REPL = 13,
    DHCPV6_LEASEQUERY = 14, DHCPV6_LEASEQUERY_REPLY = 15
};

/// Status codes (option 13), lease-query ones included.
enum DHCP6StatusCode : uint16_t {
    STATUS_Success = 0, STATUS_UnspecFail = 1, STATUS_NoAddrsAvail = 2, STATUS_NoBinding = 3,
    STATUS_NotOnLink = 4, STATUS_UseMulticast = 5, STATUS_NoPrefixAvail = 6,
    STATUS_UnknownQueryType = 7, STATUS_MalformedQuery = 8,
    STATUS_NotConfigured = 9, STATUS_NotAllowed = 10
};

/// Query types of the lease-query option (44).
enum DHCP6LeaseQueryType : uint8_t { LQ6QT_BY_ADDRESS = 1, LQ6QT_BY_CLIENTID = 2 };

} // namespace qel
