#!/usr/bin/python3
# Prints the datagrams of the packet tests, built with scapy: the DHCPv6 ones, the DHCPv4
# server ones and the DHCPv4 ones at the edges of the RFCs (kScapyEdge4). ScapyPackets.h embeds
# the output; run this again only to regenerate it (needs python3-scapy).
from scapy.all import conf
from scapy.layers.dhcp6 import *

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
from scapy.layers.dhcp import BOOTP, DHCP  # noqa: E402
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
