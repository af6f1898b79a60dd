#!/usr/bin/python3
# Prints the wire vectors of the DHCP option tests, built and dissected with scapy. The tests
# embed the output; run this again only to regenerate it (needs python3-scapy).
import struct
from scapy.all import conf
from scapy.layers.dhcp import DHCP
from scapy.layers.dhcp6 import *

conf.verb = 0


def h(data):
    return " ".join("%02X" % b for b in bytes(data))


def row(name, data):
    print('    {"%s", "%s"},' % (name, h(data)))


print("// DHCPv4 option areas")
row("request options", DHCP(options=[
    ("message-type", "request"), ("subnet_mask", "255.255.255.0"),
    ("router", "10.0.0.1", "10.0.0.2"), ("lease_time", 3600), ("hostname", b"host1"),
    ("param_req_list", [1, 3, 6, 15]), ("client_id", b"\x01\x00\x11\x22\x33\x44\x55"),
    ("renewal_time", 0xFFFFFFFF), "end"]))
row("relay agent information", DHCP(options=[
    ("relay_agent_information", b"\x01\x04eth0\x02\x06\x00\x11\x22\x33\x44\x55\x05\x04\xc0\x00\x02\x01"),
    "end"]))
row("client fqdn, label encoded", DHCP(options=[
    ("client_FQDN", b"\x05\x00\x00\x04host\x07example\x03com\x00"), "end"]))
row("client fqdn, plain text", DHCP(options=[
    ("client_FQDN", b"\x01\x00\x00host.example.com"), "end"]))
row("vendor class and vendor options", DHCP(options=[
    ("vendor_class_id", b"MSFT 5.0"), ("vendor_specific", b"\x01\x04\x00\x00\x00\x02\x03\x04\x00\x00\x00\x01"),
    "end"]))
row("user classes", DHCP(options=[("user_class", b"\x04blue\x03red"), "end"]))
# scapy knows no name for option 119 (RFC 3397); the option is written by its code.
search = b"\x03eng\x07example\x03com\x00\x07example\x03org\x00"
row("domain search", bytes([119, len(search)]) + search + b"\xff")
row("vendor-identifying options", DHCP(options=[
    ("vendor_specific_information",
     struct.pack("!IB", 4491, 9) + b"\x02\x04\x0a\x00\x00\x09" + b"\x01\x01\x02"), "end"]))
long_name = b"n" * 300
row("long host name split", bytes([12, 255]) + long_name[:255] + bytes([12, 45]) + long_name[255:] + b"\xff")
row("pads and end", DHCP(options=["pad", "pad", ("subnet_mask", "255.255.0.0"), "end", "pad"]))

print("// DHCPv6 option areas")
duid = DUID_LLT(lladdr="00:11:22:33:44:55", timeval=0x01020304)
row("solicit options", DHCP6OptClientId(duid=duid) / DHCP6OptElapsedTime(elapsedtime=100)
    / DHCP6OptOptReq(reqopts=[23, 24]) / DHCP6OptRapidCommit())
row("ia_na with address and status", DHCP6OptIA_NA(iaid=0x0a0b0c0d, T1=3600, T2=5400, ianaopts=[
    DHCP6OptIAAddress(addr="2001:db8::10", preflft=7200, validlft=0xFFFFFFFF,
                      iaaddropts=[DHCP6OptStatusCode(statuscode=0, statusmsg="ok")])]))
row("ia_ta with address", DHCP6OptIA_TA(iaid=7, iataopts=[
    DHCP6OptIAAddress(addr="fe80::1", preflft=30, validlft=60)]))
row("ia_pd with prefix", DHCP6OptIA_PD(iaid=1, T1=100, T2=200, iapdopt=[
    DHCP6OptIAPrefix(preflft=300, validlft=400, plen=56, prefix="2001:db8:ab00::")]))
row("status code", DHCP6OptStatusCode(statuscode=2, statusmsg="No addresses available"))
row("dns servers and domains", DHCP6OptDNSServers(dnsservers=["2001:db8::53", "2001:db8::54"])
    / DHCP6OptDNSDomains(dnsdomains=["example.com."]))
row("client fqdn", DHCP6OptClientFQDN(flags=1, fqdn="host.example.com."))
row("vendor class", DHCP6OptVendorClass(enterprisenum=4491, vcdata=[VENDOR_CLASS_DATA(data=b"docsis3.0")]))
row("vendor options", DHCP6OptVendorSpecificInfo(enterprisenum=4491, vso=[
    VENDOR_SPECIFIC_OPTION(optcode=1, optdata=b"\x00\x20\x00\x21"),
    VENDOR_SPECIFIC_OPTION(optcode=2, optdata=b"ECM")]))
row("relay options", DHCP6OptIfaceId(ifaceid=b"eth0") / DHCP6OptRemoteID(enterprisenum=4491, remoteid=b"\x01\x02")
    / DHCP6OptRelayMsg(message=DHCP6_Solicit(trid=0x123456)))
# Lease query (RFC 5007), written raw: the query by address with a client id among its query
# options, the client data of a reply, relay data and the links of a client.
import ipaddress


def opt6(code, data):
    return struct.pack("!HH", code, len(data)) + data


a5 = ipaddress.IPv6Address("2001:db8::5").packed
iaaddr = opt6(5, a5 + struct.pack("!II", 50, 100))
row("lease query by address", opt6(44, b"\x01" + ipaddress.IPv6Address("2001:db8:1::1").packed
                                   + iaaddr + opt6(1, bytes(DUID_LL(lladdr="00:11:22:33:44:77")))))
row("lease query client data", opt6(45, iaaddr + opt6(1, bytes(DUID_LL(lladdr="00:11:22:33:44:77")))
                                    + opt6(46, struct.pack("!I", 30))) + opt6(46, struct.pack("!I", 7)))
row("lease query relay data and client links",
    opt6(47, ipaddress.IPv6Address("fe80::1").packed + bytes(DHCP6_Solicit(trid=0x123456)))
    + opt6(48, ipaddress.IPv6Address("2001:db8:1::1").packed + ipaddress.IPv6Address("2001:db8:2::1").packed))
