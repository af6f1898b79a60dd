#!/usr/bin/python3
# Prints the lease queries of the front end's lease-query tests, one "name<TAB>hex" line each.
# scapy builds the DHCPv4 queries (RFC 4388) and the DHCPv6 messages; the DHCPv6 lease-query
# option (RFC 5007, 44 with its query options) is built raw here.
import ipaddress
import struct

from scapy.all import conf
from scapy.layers.dhcp import BOOTP, DHCP
from scapy.layers.dhcp6 import DHCP6, DUID_LL, DHCP6OptClientId, DHCP6OptServerId

conf.verb = 0

CLIENT_ID = bytes.fromhex("01001122334455")
MAC = bytes.fromhex("001122334455")
REQUESTOR = DUID_LL(lladdr="00:00:5e:00:53:01")
QUERIED = bytes.fromhex("0001000100000001001122334477")
OTHER_SERVER = DUID_LL(lladdr="00:00:00:00:00:02")


def out(name, packet):
    print("%s\t%s" % (name, bytes(packet).hex().upper()))


def v4(name, ciaddr="0.0.0.0", giaddr="127.0.0.1", chaddr=b"", options=(), hlen=None, op=1):
    boot = BOOTP(op=op, xid=0x4C510000 + len(name), ciaddr=ciaddr, giaddr=giaddr, chaddr=chaddr,
                 hlen=len(chaddr) if hlen is None else hlen)
    out(name, boot / DHCP(options=[("message-type", "lease_query")] + list(options) + ["end"]))


def option6(code, data):
    return struct.pack("!HH", code, len(data)) + data


def lq_query(qtype, link="::", address=None, duid=None, query_options=True, oro=()):
    data = struct.pack("!B", qtype) + ipaddress.IPv6Address(link).packed
    if query_options:
        if address is not None:
            data += option6(5, ipaddress.IPv6Address(address).packed + struct.pack("!II", 0, 0))
        if duid is not None:
            data += option6(1, duid)
        if oro:
            data += option6(6, b"".join(struct.pack("!H", code) for code in oro))
    return option6(44, data)


def v6(name, lq=b"", requestor=True, server=None):
    message = DHCP6(msgtype=14, trid=0x6C0000 + len(name))
    if requestor:
        message = message / DHCP6OptClientId(duid=REQUESTOR)
    if server is not None:
        message = message / DHCP6OptServerId(duid=server)
    out(name, bytes(message) + lq)


v4("v4 by address", ciaddr="10.0.0.5")
v4("v4 by address with a request list", ciaddr="10.0.0.5",
   options=[("param_req_list", [1, 3, 6, 51, 58, 59])])
v4("v4 by expired address", ciaddr="10.0.0.7")
v4("v4 by free address of a pool", ciaddr="10.0.0.9")
v4("v4 by address of no pool", ciaddr="172.16.0.9")
v4("v4 by client id", options=[("client_id", CLIENT_ID), ("param_req_list", [1, 3])])
v4("v4 by client id asking for its identifier",
   options=[("client_id", CLIENT_ID), ("param_req_list", [61, 12])])
v4("v4 by unknown client id", options=[("client_id", bytes.fromhex("01009999999999"))])
v4("v4 by hardware address", chaddr=MAC)
v4("v4 by unknown hardware address", chaddr=bytes.fromhex("009999999999"))
v4("v4 without giaddr", ciaddr="10.0.0.5", giaddr="0.0.0.0")
v4("v4 without any key", hlen=0)
v4("v4 relayed through another agent", ciaddr="10.0.0.5", giaddr="127.0.0.2")

v6("v6 by address", lq_query(1, address="2001:db8::5"))
v6("v6 by address asking for options", lq_query(1, address="2001:db8::5", oro=[23, 24]))
v6("v6 by address naming this server", lq_query(1, address="2001:db8::5"),
   server=DUID_LL(lladdr="02:00:00:00:00:01"))
v6("v6 by address for another server", lq_query(1, address="2001:db8::5"), server=OTHER_SERVER)
v6("v6 by unknown address", lq_query(1, address="2001:db8::77"))
v6("v6 by client id", lq_query(2, duid=QUERIED))
v6("v6 by client id on its link", lq_query(2, link="2001:db8:1::1", duid=QUERIED))
v6("v6 by client id on another link", lq_query(2, link="2001:db8:2::1", duid=QUERIED))
v6("v6 by client id without the queried id", lq_query(2))
v6("v6 of query type 3", lq_query(3, address="2001:db8::5"))
v6("v6 without a client id", lq_query(1, address="2001:db8::5"), requestor=False)
v6("v6 without a lease-query option")
v6("v6 without query options", lq_query(1, query_options=False))
v6("v6 without an ia address", lq_query(1, duid=QUERIED))

# Hostile shapes: a lease-query option cut short inside its link address, one whose query
# options claim more bytes than they hold, a request list of every code twice, a query type
# byte only.
v6("v6 with a lease-query option cut inside its link", option6(44, b"\x01" + b"\x20\x01\x0d"))
v6("v6 with query options longer than the option",
   option6(44, b"\x01" + bytes(16) + struct.pack("!HH", 5, 200) + bytes(24)))
v6("v6 with a query type only", option6(44, b"\x02"))
v4("v4 with a request list of every code twice", ciaddr="10.0.0.5",
   options=[("param_req_list", list(range(1, 128)) * 2)])
# A lease query that is no request (op 2), and one whose hlen passes chaddr's 16 bytes.
v4("v4 as a boot reply", ciaddr="10.0.0.5", op=2)
v4("v4 with hlen 17", chaddr=bytes(range(1, 17)), hlen=17)

# Packets of the client's history as the server stored them: its discover and the
# acknowledgement of its request.
out("stored discover", BOOTP(op=1, xid=0x1001, chaddr=MAC) /
    DHCP(options=[("message-type", "discover"), ("client_id", CLIENT_ID), ("hostname", b"host-a"),
                  "end"]))
out("stored request/ack", BOOTP(op=2, xid=0x1002, yiaddr="10.0.0.5", chaddr=MAC) /
    DHCP(options=[("message-type", "ack"), ("server_id", "10.0.0.1"),
                  ("subnet_mask", "255.255.255.0"), ("router", "10.0.0.1"),
                  ("name_server", "10.0.0.53"), ("lease_time", 3600), ("renewal_time", 1800),
                  ("rebinding_time", 3150), ("hostname", b"host-a"), "end"]))
# The acknowledgement as a server that returns the client identifier (RFC 6842) stores it.
out("stored request/ack naming the client", BOOTP(op=2, xid=0x1003, yiaddr="10.0.0.5", chaddr=MAC) /
    DHCP(options=[("message-type", "ack"), ("server_id", "10.0.0.1"), ("client_id", CLIENT_ID),
                  ("subnet_mask", "255.255.255.0"), ("lease_time", 3600), ("hostname", b"host-a"),
                  "end"]))

# Clients as a server binds them: DHCPv4 with a type 1 identifier, with the DUID form of
# RFC 4361 (255, IAID, DUID) and with nothing stored; DHCPv6 with ia_na, ia_ta and ia_pd
# bindings on one link, on two links and without an IA type.
DUID_FORM = bytes.fromhex("FF" "00000001" "000100012A3B4C5D00AABBCCDDEE")
DUID_FORM_MAC = bytes.fromhex("00AABBCCDDEE")
BARE_MAC = bytes.fromhex("002222222222")
LLT = bytes.fromhex("000100012A3B4C5D001122334477")
LL = bytes.fromhex("0003000100AABBCCDDEE")
EN = bytes.fromhex("0002000000090CC084D303000912")

v4("v4 real: by address asking for timers", ciaddr="10.0.0.5",
   options=[("param_req_list", [1, 3, 51, 58, 59])])
v4("v4 real: by address, nothing stored, asking for the lease time", ciaddr="10.0.0.7",
   options=[("param_req_list", [1, 51])])
v4("v4 real: by DUID-form client id", options=[("client_id", DUID_FORM),
                                               ("param_req_list", [12, 51])])
v4("v4 real: by MAC, nothing stored", chaddr=BARE_MAC)
v4("v4 real: by MAC of a DUID-form client", chaddr=DUID_FORM_MAC)
out("stored request/ack of a DUID-form client",
    BOOTP(op=2, xid=0x1004, yiaddr="10.0.0.6", chaddr=DUID_FORM_MAC) /
    DHCP(options=[("message-type", "ack"), ("server_id", "10.0.0.1"), ("client_id", DUID_FORM),
                  ("subnet_mask", "255.255.255.0"), ("lease_time", 3600), ("hostname", b"host-b"),
                  "end"]))

v6("v6 real: by client id on one link", lq_query(2, duid=LLT))
v6("v6 real: by client id on its link", lq_query(2, link="2001:db8:1::1", duid=LLT))
v6("v6 real: by address of a delegated prefix", lq_query(1, address="2001:db8:100::"))
v6("v6 real: by address of a temporary address", lq_query(1, address="2001:db8:1::6"))
v6("v6 real: by client id on two links", lq_query(2, duid=LL))
v6("v6 real: by client id on two links, one named", lq_query(2, link="2001:db8:2::1", duid=LL))
v6("v6 real: by client id without IA type", lq_query(2, duid=EN))

# Packets of the field as a server stores them, and the lease queries a relay or an access
# concentrator sends about them.
# A PXE client: its DISCOVER, and the OFFER and ACK that name "PXEClient" with the PXE
# sub-options of 43 (RFC 4578; a class this host defines no sub-options for) and no router.
PXE_MAC = bytes.fromhex("000C29AABB01")
PXE_VENDOR = bytes([6, 1, 8,                                  # discovery control
                    8, 7, 0x80, 0x00, 1, 10, 0, 0, 1,         # boot servers
                    9, 12, 0x80, 0x00, 9] + list(b"Boot PXE") +  # boot menu
                   [10, 6, 5] + list(b"Boot:") +              # menu prompt
                   [71, 4, 0x80, 0x00, 0x00, 0x00,            # boot item
                    1, 4, 10, 0, 0, 1,                        # multicast address
                    255])
PXE_UUID = bytes([0]) + bytes(range(0x10, 0x20))
out("field pxe discover", BOOTP(op=1, xid=0x2001, chaddr=PXE_MAC) /
    DHCP(options=[("message-type", "discover"), ("max_dhcp_size", 1260),
                  ("param_req_list", [1, 2, 3, 5, 6, 11, 12, 13, 15, 16, 17, 18, 43, 54, 60, 67,
                                      128, 129, 130, 131, 132, 133, 134, 135]),
                  ("pxe_client_architecture", b"\x00\x00"),
                  ("pxe_client_network_interface", b"\x01\x02\x01"),
                  ("pxe_client_machine_identifier", PXE_UUID),
                  ("vendor_class_id", b"PXEClient:Arch:00000:UNDI:002001"), "end"]))
for kind, xid in (("offer", 0x2002), ("ack", 0x2003)):
    out("field pxe " + kind,
        BOOTP(op=2, xid=xid, yiaddr="10.0.1.5", siaddr="10.0.0.1", chaddr=PXE_MAC,
              file=b"pxelinux.0") /
        DHCP(options=[("message-type", kind), ("server_id", "10.0.0.1"),
                      ("lease_time", 7200), ("subnet_mask", "255.255.255.0"),
                      (3, b""), ("vendor_class_id", b"PXEClient"),
                      ("vendor_specific", PXE_VENDOR), "end"]))

# A cable modem's request through its CMTS (60, 43 of CableLabs' class, 125, the relay's 82)
# and the acknowledgement it got (125 with the TFTP server, 66 and 67).
DOCSIS_MAC = bytes.fromhex("001122AABB02")
DOCSIS_CLASS = b"docsis3.0:053701010102010203010104010105010106010107010f0801"
DOCSIS_43 = bytes([2, 3]) + b"ECM" + bytes([4, 6]) + b"SN1234" + bytes([5, 3]) + b"1.0"
DOCSIS_125 = struct.pack("!IB", 4491, 10) + bytes([1, 2, 1, 2, 2, 4, 10, 0, 0, 69])
CMTS_82 = bytes([1, 4]) + b"cm-1" + bytes([2, 6]) + DOCSIS_MAC + bytes([9, 3, 0, 0, 7])
out("field docsis request",
    BOOTP(op=1, xid=0x3001, giaddr="10.0.2.1", chaddr=DOCSIS_MAC) /
    DHCP(options=[("message-type", "request"), ("requested_addr", "10.0.2.7"),
                  ("vendor_class_id", DOCSIS_CLASS), ("vendor_specific", DOCSIS_43),
                  (125, DOCSIS_125), ("relay_agent_information", CMTS_82), "end"]))
out("field docsis ack",
    BOOTP(op=2, xid=0x3001, yiaddr="10.0.2.7", siaddr="10.0.0.69", giaddr="10.0.2.1",
          chaddr=DOCSIS_MAC) /
    DHCP(options=[("message-type", "ack"), ("server_id", "10.0.0.1"), ("lease_time", 604800),
                  ("subnet_mask", "255.255.255.0"), ("router", "10.0.2.1"),
                  ("time_zone", 0), ("tftp_server_name", b"10.0.0.69"),
                  ("boot-file-name", b"modem.cfg"), (125, DOCSIS_125),
                  ("relay_agent_information", CMTS_82), "end"]))

# An acknowledgement with option overload (RFC 2131 section 4.1): 52 = 3, the file field
# holding 1 and 3, the sname field 6 and 15.
OVERLOAD_MAC = bytes.fromhex("001122AABB03")
FILE_AREA = bytes([1, 4, 255, 255, 255, 0, 3, 4, 10, 0, 3, 1, 255])
SNAME_AREA = bytes([6, 8, 10, 0, 0, 53, 10, 0, 0, 54, 15, 11]) + b"example.net" + bytes([255])
out("field overload ack",
    BOOTP(op=2, xid=0x4001, yiaddr="10.0.3.5", chaddr=OVERLOAD_MAC, sname=SNAME_AREA,
          file=FILE_AREA) /
    DHCP(options=[("message-type", "ack"), ("server_id", "10.0.0.1"), ("lease_time", 3600),
                  ("dhcp-option-overload", 3), ("hostname", b"host-o"), "end"]))

# Client A, an RFC 4361 identifier (255, IAID, DUID): its acknowledgement names its vendor
# class, its relay's 82 with a sub-option no RFC defines, and options without a definition:
# 200 and the site-specific 224 and 254 (RFC 3942).
CLIENT_A = bytes.fromhex("FF" "00000001" "000100012A3B4C5D000C29AABB04")
A_MAC = bytes.fromhex("000C29AABB04")
A_82 = bytes([1, 6]) + b"port-7" + bytes([2, 4]) + b"sw-a" + bytes([151, 2, 0xAB, 0xCD])
out("field client a ack",
    BOOTP(op=2, xid=0x5001, yiaddr="10.0.4.5", giaddr="10.0.4.1", chaddr=A_MAC) /
    DHCP(options=[("message-type", "ack"), ("server_id", "10.0.0.1"), ("lease_time", 3600),
                  ("renewal_time", 1800), ("rebinding_time", 3150),
                  ("subnet_mask", "255.255.255.0"), ("router", "10.0.4.1"),
                  ("hostname", b"host-a4"), ("vendor_class_id", b"vendor-a"),
                  ("client_id", CLIENT_A), (200, b"\x01\x02"), (224, b"site"),
                  (254, b"\xfe\x01"), ("relay_agent_information", A_82), "end"]))

# The queries: by address, client id and MAC, with and without a request list, and with the
# relay's own 82.
QUERY_82 = bytes([1, 5]) + b"lq-c1" + bytes([2, 3]) + b"acc" + bytes([152, 1, 0x5A])
for name, key in (("pxe", dict(ciaddr="10.0.1.5")), ("pxe by mac", dict(chaddr=PXE_MAC)),
                  ("docsis", dict(ciaddr="10.0.2.7")), ("overload", dict(ciaddr="10.0.3.5")),
                  ("a", dict(ciaddr="10.0.4.5")),
                  ("a by client id", dict(options=[("client_id", CLIENT_A)]))):
    options = list(key.pop("options", []))
    v4("field " + name, options=options, **key)
    v4("field " + name + " asking", options=options + [
        ("param_req_list", [1, 3, 6, 15, 43, 60, 61, 66, 67, 125, 200, 224, 254])], **key)
    v4("field " + name + " asking for 60", options=options + [("param_req_list", [60])], **key)
    v4("field " + name + " with 82", options=options + [("relay_agent_information", QUERY_82)],
       **key)
    v4("field " + name + " asking for 82 with 82",
       options=options + [("param_req_list", [3, 82]), ("relay_agent_information", QUERY_82)],
       **key)
v4("field unknown with 82", ciaddr="172.16.0.9",
   options=[("relay_agent_information", QUERY_82)])
