#!/usr/bin/python3
# Prints the named test packets, built with scapy: the DHCPv6 ones, the DHCPv4 server ones, the
# DHCPv4 ones at the edges of the RFCs (kScapyEdge4) and the front end's with their client keys
# (kScapyKeyed), which ScapyPackets.h embeds; then the option areas of the shipped definitions'
# tests (host/dhcp/tests/ShippedDefinitionsTest.cpp), built and dissected with scapy. Run this
# again only to regenerate them (needs python3-scapy).
import ipaddress
import os
import struct
import sys

from scapy.all import conf
from scapy.layers.dhcp import BOOTP, DHCP
from scapy.layers.dhcp6 import *

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "loadsplit", "tests"))
from rfc3074_buckets import loadb_p_hash  # noqa: E402

conf.verb = 0

duid = DUID_LLT(lladdr="00:11:22:33:44:55", timeval=0x01020304)
server = DUID_LL(lladdr="00:aa:bb:cc:dd:ee")
ia = DHCP6OptIA_NA(iaid=0x0a0b0c0d, T1=3600, T2=5400, ianaopts=[
    DHCP6OptIAAddress(addr="2001:db8::10", preflft=7200, validlft=10800)])


def row(name, packet):
    print('    {"%s", "%s"},' % (name, bytes(packet).hex()))


solicit = (DHCP6_Solicit(trid=0x123456) / DHCP6OptClientId(duid=duid)
           / DHCP6OptElapsedTime(elapsedtime=0) / DHCP6OptOptReq(reqopts=[23, 24])
           / DHCP6OptIA_NA(iaid=0x0a0b0c0d, T1=0, T2=0))
row("solicit", solicit)
row("request", DHCP6_Request(trid=0xabcdef) / DHCP6OptClientId(duid=duid)
    / DHCP6OptServerId(duid=server) / DHCP6OptElapsedTime(elapsedtime=10) / ia)
row("renew", DHCP6_Renew(trid=0x000102) / DHCP6OptClientId(duid=duid)
    / DHCP6OptServerId(duid=server) / ia)
row("relay-forward", DHCP6_RelayForward(hopcount=0, linkaddr="2001:db8:1::1",
                                        peeraddr="fe80::211:22ff:fe33:4455")
    / DHCP6OptIfaceId(ifaceid=b"eth0") / DHCP6OptRelayMsg(message=solicit))
row("relay-forward twice", DHCP6_RelayForward(hopcount=1, linkaddr="::",
                                              peeraddr="2001:db8:1::1")
    / DHCP6OptRelayMsg(message=DHCP6_RelayForward(
        hopcount=0, linkaddr="2001:db8:2::1", peeraddr="fe80::211:22ff:fe33:4455")
        / DHCP6OptIfaceId(ifaceid=b"port7") / DHCP6OptRelayMsg(message=solicit)))

print("// Every DHCPv6 message type, each valid for the side that receives it")
cid, sid = DHCP6OptClientId(duid=duid), DHCP6OptServerId(duid=server)
reply = DHCP6_Reply(trid=0x424242) / sid / cid / ia
row("6 solicit", solicit)
row("6 advertise", DHCP6_Advertise(trid=0x123456) / sid / cid / ia / DHCP6OptPref(prefval=255))
row("6 request", DHCP6_Request(trid=0x11) / cid / sid / ia)
row("6 confirm", DHCP6_Confirm(trid=0x12) / cid / ia)
row("6 renew", DHCP6_Renew(trid=0x13) / cid / sid / ia)
row("6 rebind", DHCP6_Rebind(trid=0x14) / cid / ia)
row("6 reply", reply)
row("6 release", DHCP6_Release(trid=0x15) / cid / sid / ia)
row("6 decline", DHCP6_Decline(trid=0x16) / cid / sid / ia)
row("6 reconfigure", DHCP6_Reconf(trid=0) / sid / cid / DHCP6OptReconfMsg(msgtype=5)
    / DHCP6OptAuth(proto=3, alg=1, rdm=0, replay=b"\x00" * 8, authinfo=b"\x02" + b"\x11" * 16))
row("6 info-request", DHCP6_InfoRequest(trid=0x17) / cid / DHCP6OptOptReq(reqopts=[23]))
lq = bytes([14, 0, 0, 0x18]) + bytes(cid)
row("6 relay-forward of a lease-query", DHCP6_RelayForward(hopcount=0, linkaddr="2001:db8:1::1",
                                                          peeraddr="2001:db8:1::99")
    / DHCP6OptIfaceId(ifaceid=b"eth0") / DHCP6OptRelayMsg(message=lq))
row("6 relay-reply twice of a reply", DHCP6_RelayReply(hopcount=1, linkaddr="::",
                                                       peeraddr="2001:db8:1::1")
    / DHCP6OptRelayMsg(message=DHCP6_RelayReply(
        hopcount=0, linkaddr="2001:db8:2::1", peeraddr="fe80::211:22ff:fe33:4455")
        / DHCP6OptIfaceId(ifaceid=b"port7") / DHCP6OptRelayMsg(message=reply)))
row("6 lease-query", lq)
row("6 lease-query-reply", bytes([15, 0, 0, 0x18]) + bytes(sid) + bytes(cid))
row("6 long client id", DHCP6_Solicit(trid=0x19) / DHCP6OptClientId(duid=DUID_EN(enterprisenum=4491, id=b"\x5a" * 600)))

print("// DHCPv4 server messages, options in the order a server writes them")
from scapy.layers.dhcp import BOOTP, DHCP
hdr = dict(op=2, xid=0x12345678, yiaddr="192.0.2.10", siaddr="192.0.2.1", giaddr="192.0.2.254",
           chaddr=bytes.fromhex("001122334455"))
srv = [("server_id", "192.0.2.1")]
lease = [("subnet_mask", "255.255.255.0"), ("lease_time", 3600), ("rebinding_time", 3150),
         ("renewal_time", 1800)]
agent = ("relay_agent_information", b"\x01\x04eth0\x02\x06\x00\x11\x22\x33\x44\x55")
row("4 offer", BOOTP(**hdr) / DHCP(options=[("message-type", 2)] + lease + srv + [agent, "end"]))
row("4 ack", BOOTP(**hdr) / DHCP(options=[("message-type", 5)] + lease + srv + [("hostname", b"host-a"), "end"]))
row("4 nak", BOOTP(**hdr) / DHCP(options=[("message-type", 6), ("server_id", "192.0.2.1"),
                                          ("error_message", b"wrong network"), "end"]))
row("4 lease-unassigned", BOOTP(**hdr) / DHCP(options=[("message-type", 11)] + srv + ["end"]))
row("4 lease-unknown", BOOTP(**hdr) / DHCP(options=[("message-type", 12)] + srv + ["end"]))
row("4 lease-active", BOOTP(**hdr) / DHCP(options=[("message-type", 13), ("lease_time", 3600),
                                                   ("rebinding_time", 3150), ("renewal_time", 1800)] + srv + ["end"]))
row("4 force-renew", BOOTP(**hdr) / DHCP(options=[("message-type", 9)] + srv + ["end"]))

print("// DHCPv4 messages at the edges of the RFCs")
mac = bytes.fromhex("001122334455")
cid = b"\x01" + mac


def row4(name, packet, meaning):
    data = bytes(packet).hex()
    lines = [data[i:i + 88] for i in range(0, len(data), 88)]
    print('    {"%s",' % name)
    print("\n".join('     "%s"' % l for l in lines) + ",")
    print('     "%s"},' % meaning)


def request(options, **header):
    fields = dict(op=1, xid=0x12345678, chaddr=mac)
    fields.update(header)
    return BOOTP(**fields) / DHCP(options=options)


agent = (b"\x01\x04eth0" + b"\x02\x06" + mac + b"\x03\x02\xaa\xbb" + b"\x05\x04\xc0\x00\x02\x01"
         + b"\x97\x08\x01\x00\x00\x00\x00\x00\x00\x2a" + b"\x98\x00" + b"\xc8\x03\x01\x02\x03")
row4("agent sub-options of every kind",
    request([("message-type", "request"), ("client_id", cid), ("requested_addr", "192.0.2.10"),
             ("relay_agent_information", agent), "end"], hops=1, giaddr="10.0.0.1"),
    "option 82: circuit id, remote id, unassigned 3, link selection, VSS 151, VSS control 152, unassigned 200")
for sub in (3, 151, 200):
    row4("circuit id as sub-option %d" % sub,
        request([("message-type", "request"), ("client_id", cid),
                 ("relay_agent_information", bytes([sub, 4]) + b"eth0"), "end"],
                hops=1, giaddr="10.0.0.1"),
        "option 82 with one sub-option %d of 4 bytes" % sub)
msft = b"MSFT 5.0"
netbios = b"\x01\x04\x00\x00\x00\x02"
row4("vendor options after the vendor class",
    request([("message-type", "discover"), ("vendor_class_id", msft),
             ("vendor_specific", netbios), "end"]), "60 then 43 (disable-netbios 2)")
row4("vendor options before the vendor class",
    request([("message-type", "discover"), ("vendor_specific", netbios),
             ("vendor_class_id", msft), "end"]), "43 (disable-netbios 2) then 60")
row4("partial client name",
    request([("message-type", "request"), ("client_id", cid),
             ("client_FQDN", b"\x0c\x00\x00\x08client-7"), "end"]),
    "option 81 with flags E and N and the partial name client-7")
row4("full client name",
    request([("message-type", "request"), ("client_id", cid),
             ("client_FQDN", b"\x05\x00\x00\x08client-7\x07example\x03com\x00"), "end"]),
    "option 81 with flags S and E and the name client-7.example.com.")
row4("parameter list past the end",
    bytes(request([("message-type", "discover"), ("client_id", cid)])) + b"\x37\x09\x01\x03",
    "53 and 61, then option 55 declaring 9 bytes of which 2 are there")
row4("empty options",
    request([("message-type", "release"), ("client_id", cid), ("hostname", b""),
             (17, b""), (119, b""), "end"], ciaddr="192.0.2.10"),
    "a release with host name, root path and domain search of no bytes")
row4("empty server identifier",
    bytes(request([("message-type", "release"), ("client_id", cid)], ciaddr="192.0.2.10"))
    + b"\x36\x00\xff",
    "a release whose server identifier has no bytes")

print("// The front end's datagrams with their client keys and buckets (RFC 3074)")
def keyed_hex(data):
    return bytes(data).hex().upper()


def keyed(name, packet, key, secs, family=4):
    data = bytes(packet)
    print('    {"%s", %d, "%s", "%s", %d, %d},' %
          (name, family, keyed_hex(data), keyed_hex(key), loadb_p_hash(key), secs))


mac = bytes.fromhex("001122334466")
cid = bytes.fromhex("01001122334455")
long_cid = bytes(range(0x30, 0x30 + 20))
ib = bytes(range(0xA0, 0xB0))

keyed("discover with client id",
    BOOTP(op=1, xid=0x1001, chaddr=bytes.fromhex("001122334455")) /
    DHCP(options=[("message-type", "discover"), ("client_id", cid), "end"]), cid, 0)
keyed("discover by hardware address",
    BOOTP(op=1, xid=0x1002, chaddr=mac) / DHCP(options=[("message-type", "discover"), "end"]),
    mac, 0)
keyed("request after ten seconds",
    BOOTP(op=1, xid=0x1003, secs=10, chaddr=mac) /
    DHCP(options=[("message-type", "request"), ("requested_addr", "10.0.0.5"), "end"]), mac, 10)
keyed("inform after nine seconds",
    BOOTP(op=1, xid=0x1004, secs=9, ciaddr="10.0.0.9", chaddr=mac) /
    DHCP(options=[("message-type", "inform"), "end"]), mac, 9)
keyed("discover with a 20-byte client id",
    BOOTP(op=1, xid=0x1005, chaddr=mac) /
    DHCP(options=[("message-type", "discover"), ("client_id", long_cid), "end"]), long_cid, 0)
keyed("discover with 16 hardware octets",
    BOOTP(op=1, xid=0x1006, htype=32, hlen=16, chaddr=ib) /
    DHCP(options=[("message-type", "discover"), "end"]), ib, 0)
keyed("relayed discover",
    BOOTP(op=1, xid=0x1007, hops=1, giaddr="10.1.0.1", chaddr=mac) /
    DHCP(options=[("message-type", "discover"),
                  ("relay_agent_information", b"\x01\x04eth0"), "end"]), mac, 0)
keyed("bootp request without options",
    BOOTP(op=1, xid=0x1008, chaddr=mac) / DHCP(options=["end"]), mac, 0)

llt = DUID_LLT(lladdr="00:11:22:33:44:77", timeval=0x2A3B4C5D)
ll = DUID_LL(lladdr="00:11:22:33:44:88")
en = DUID_EN(enterprisenum=32473, id=bytes(range(0x40, 0x40 + 14)))  # 20 bytes in all
server = DUID_LL(lladdr="00:aa:bb:cc:dd:ee")

keyed("solicit", DHCP6_Solicit(trid=0x600001) / DHCP6OptClientId(duid=llt) /
    DHCP6OptElapsedTime(elapsedtime=0) / DHCP6OptIA_NA(iaid=1), bytes(llt), 0, 6)
keyed("request after ten seconds", DHCP6_Request(trid=0x600002) / DHCP6OptClientId(duid=ll) /
    DHCP6OptServerId(duid=server) / DHCP6OptElapsedTime(elapsedtime=1000) /
    DHCP6OptIA_NA(iaid=2), bytes(ll), 10, 6)
keyed("solicit with a 20-byte duid after nine seconds", DHCP6_Solicit(trid=0x600003) /
    DHCP6OptClientId(duid=en) / DHCP6OptElapsedTime(elapsedtime=999) / DHCP6OptIA_NA(iaid=3),
    bytes(en), 9, 6)
keyed("relayed solicit", DHCP6_RelayForward(hopcount=0, linkaddr="2001:db8::1", peeraddr="fe80::1") /
    DHCP6OptRelayMsg(message=DHCP6_Solicit(trid=0x600004) / DHCP6OptClientId(duid=llt) /
                     DHCP6OptElapsedTime(elapsedtime=0) / DHCP6OptIA_NA(iaid=4)), bytes(llt), 0, 6)
keyed("information request", DHCP6_InfoRequest(trid=0x600005) / DHCP6OptClientId(duid=ll) /
    DHCP6OptElapsedTime(elapsedtime=250), bytes(ll), 2, 6)

def spaced(data):
    return " ".join("%02X" % b for b in bytes(data))


def area(name, data):
    print('    {"%s", "%s"},' % (name, spaced(data)))


print("// DHCPv4 option areas")
area("request options", DHCP(options=[
    ("message-type", "request"), ("subnet_mask", "255.255.255.0"),
    ("router", "10.0.0.1", "10.0.0.2"), ("lease_time", 3600), ("hostname", b"host1"),
    ("param_req_list", [1, 3, 6, 15]), ("client_id", b"\x01\x00\x11\x22\x33\x44\x55"),
    ("renewal_time", 0xFFFFFFFF), "end"]))
area("relay agent information", DHCP(options=[
    ("relay_agent_information", b"\x01\x04eth0\x02\x06\x00\x11\x22\x33\x44\x55\x05\x04\xc0\x00\x02\x01"),
    "end"]))
area("client fqdn, label encoded", DHCP(options=[
    ("client_FQDN", b"\x05\x00\x00\x04host\x07example\x03com\x00"), "end"]))
area("client fqdn, plain text", DHCP(options=[
    ("client_FQDN", b"\x01\x00\x00host.example.com"), "end"]))
area("vendor class and vendor options", DHCP(options=[
    ("vendor_class_id", b"MSFT 5.0"), ("vendor_specific", b"\x01\x04\x00\x00\x00\x02\x03\x04\x00\x00\x00\x01"),
    "end"]))
area("user classes", DHCP(options=[("user_class", b"\x04blue\x03red"), "end"]))
# scapy knows no name for option 119 (RFC 3397); the option is written by its code.
search = b"\x03eng\x07example\x03com\x00\x07example\x03org\x00"
area("domain search", bytes([119, len(search)]) + search + b"\xff")
area("vendor-identifying options", DHCP(options=[
    ("vendor_specific_information",
     struct.pack("!IB", 4491, 9) + b"\x02\x04\x0a\x00\x00\x09" + b"\x01\x01\x02"), "end"]))
long_name = b"n" * 300
area("long host name split", bytes([12, 255]) + long_name[:255] + bytes([12, 45]) + long_name[255:] + b"\xff")
area("pads and end", DHCP(options=["pad", "pad", ("subnet_mask", "255.255.0.0"), "end", "pad"]))

print("// DHCPv6 option areas")
duid = DUID_LLT(lladdr="00:11:22:33:44:55", timeval=0x01020304)
area("solicit options", DHCP6OptClientId(duid=duid) / DHCP6OptElapsedTime(elapsedtime=100)
    / DHCP6OptOptReq(reqopts=[23, 24]) / DHCP6OptRapidCommit())
area("ia_na with address and status", DHCP6OptIA_NA(iaid=0x0a0b0c0d, T1=3600, T2=5400, ianaopts=[
    DHCP6OptIAAddress(addr="2001:db8::10", preflft=7200, validlft=0xFFFFFFFF,
                      iaaddropts=[DHCP6OptStatusCode(statuscode=0, statusmsg="ok")])]))
area("ia_ta with address", DHCP6OptIA_TA(iaid=7, iataopts=[
    DHCP6OptIAAddress(addr="fe80::1", preflft=30, validlft=60)]))
area("ia_pd with prefix", DHCP6OptIA_PD(iaid=1, T1=100, T2=200, iapdopt=[
    DHCP6OptIAPrefix(preflft=300, validlft=400, plen=56, prefix="2001:db8:ab00::")]))
area("status code", DHCP6OptStatusCode(statuscode=2, statusmsg="No addresses available"))
area("dns servers and domains", DHCP6OptDNSServers(dnsservers=["2001:db8::53", "2001:db8::54"])
    / DHCP6OptDNSDomains(dnsdomains=["example.com."]))
area("client fqdn", DHCP6OptClientFQDN(flags=1, fqdn="host.example.com."))
area("vendor class", DHCP6OptVendorClass(enterprisenum=4491, vcdata=[VENDOR_CLASS_DATA(data=b"docsis3.0")]))
area("vendor options", DHCP6OptVendorSpecificInfo(enterprisenum=4491, vso=[
    VENDOR_SPECIFIC_OPTION(optcode=1, optdata=b"\x00\x20\x00\x21"),
    VENDOR_SPECIFIC_OPTION(optcode=2, optdata=b"ECM")]))
area("relay options", DHCP6OptIfaceId(ifaceid=b"eth0") / DHCP6OptRemoteID(enterprisenum=4491, remoteid=b"\x01\x02")
    / DHCP6OptRelayMsg(message=DHCP6_Solicit(trid=0x123456)))
# Lease query (RFC 5007), written raw: the query by address with a client id among its query
# options, the client data of a reply, relay data and the links of a client.


def opt6(code, data):
    return struct.pack("!HH", code, len(data)) + data


a5 = ipaddress.IPv6Address("2001:db8::5").packed
iaaddr = opt6(5, a5 + struct.pack("!II", 50, 100))
area("lease query by address", opt6(44, b"\x01" + ipaddress.IPv6Address("2001:db8:1::1").packed
                                   + iaaddr + opt6(1, bytes(DUID_LL(lladdr="00:11:22:33:44:77")))))
area("lease query client data", opt6(45, iaaddr + opt6(1, bytes(DUID_LL(lladdr="00:11:22:33:44:77")))
                                    + opt6(46, struct.pack("!I", 30))) + opt6(46, struct.pack("!I", 7)))
area("lease query relay data and client links",
    opt6(47, ipaddress.IPv6Address("fe80::1").packed + bytes(DHCP6_Solicit(trid=0x123456)))
    + opt6(48, ipaddress.IPv6Address("2001:db8:1::1").packed + ipaddress.IPv6Address("2001:db8:2::1").packed))
