// class_b/dhcp/dhcp_base/DHCP4Codes.h
#pragma once
#include <cstdint>

namespace qel {

// DHCPv4 wire numbers (RFC 2131, 2132, 3046, 3203, 3993, 4388, 4702), each named once. Kept
// out of the class headers, so that a file that includes another library's list of these
// names does not meet ours.

/// The fixed header's fields as the option store holds them: tags -32 to -18.
enum DHCP4HeaderTag : int32_t {
    DHCP4_OP = -25, DHCP4_HTYPE = -26, DHCP4_HLEN = -27, DHCP4_HOPS = -28,
    DHCP4_XID = -29, DHCP4_SECS = -24, DHCP4_FLAGS = -23,
    DHCP4_CIADDR = -18, DHCP4_YIADDR = -19, DHCP4_SIADDR = -20, DHCP4_GIADDR = -21,
    DHCP4_CHADDR = -30, DHCP4_SNAME = -22, DHCP4_FILE = -32,
    DHCP4_MAGIC_COOKIE = -31
};

/// The op field.
enum DHCP4Op : uint8_t { BOOTREQUEST = 1, BOOTREPLY = 2 };

/// Option codes.
enum DHCP4Option : uint32_t {
    DHO_PAD = 0, DHO_SUBNET_MASK = 1, DHO_HOST_NAME = 12, DHO_END = 255,
    DHO_DHCP_REQUESTED_ADDRESS = 50, DHO_DHCP_LEASE_TIME = 51, DHO_DHCP_OPTION_OVERLOAD = 52,
    DHO_DHCP_MESSAGE_TYPE = 53,
    DHO_DHCP_SERVER_IDENTIFIER = 54, DHO_DHCP_PARAMETER_REQUEST_LIST = 55,
    DHO_DHCP_MESSAGE = 56, DHO_DHCP_MAX_MESSAGE_SIZE = 57,
    DHO_DHCP_RENEWAL_TIME = 58, DHO_DHCP_REBINDING_TIME = 59,
    DHO_VENDOR_CLASS_IDENTIFIER = 60, DHO_DHCP_CLIENT_IDENTIFIER = 61,
    DHO_TFTP_SERVER_NAME = 66, DHO_BOOT_FILE_NAME = 67,
    DHO_FQDN = 81, DHO_DHCP_AGENT_OPTIONS = 82,
    DHO_CLIENT_LAST_TRANSACTION_TIME = 91, DHO_ASSOCIATED_IP = 92
};

/// The bits of option 52 (RFC 2131 section 4.1): the fields that hold options.
enum DHCP4Overload : uint8_t { OVERLOAD_FILE = 1, OVERLOAD_SNAME = 2 };

/// Sub-options of the relay agent information option (82).
enum DHCP4RelayAgentSubOption : uint32_t {
    RAI_CIRCUIT_ID = 1, RAI_REMOTE_ID = 2, RAI_SUBSCRIBER_ID = 6
};

/// Message types (option 53), lease-query ones included.
enum DHCP4MessageType : uint8_t {
    DHCPDISCOVER = 1, DHCPOFFER = 2, DHCPREQUEST = 3, DHCPDECLINE = 4, DHCPACK = 5,
    DHCPNAK = 6, DHCPRELEASE = 7, DHCPINFORM = 8, DHCPFORCERENEW = 9,
    DHCPLEASEQUERY = 10, DHCPLEASEUNASSIGNED = 11, DHCPLEASEUNKNOWN = 12, DHCPLEASEACTIVE = 13
};

} // namespace qel
