#!/usr/bin/python3
# Dissects lease-query answers with scapy. Reads "name<TAB>family<TAB>hex" lines from the file
# named by the first argument and prints one "name<TAB>fields" line per answer, the fields
# blank-separated "key=value" items. Times are rounded to hundreds and marked "~" so that the
# seconds a run takes do not matter.
import struct
import sys

from scapy.all import conf
from scapy.layers.dhcp import BOOTP, DHCP, DHCPOptions
from scapy.layers.dhcp6 import (DHCP6, DHCP6OptClientId, DHCP6OptIAAddress, DHCP6OptIAPrefix,
                                DHCP6OptLQClientLink, DHCP6OptStatusCode)

conf.verb = 0

TIMES = {"lease_time", "renewal_time", "rebinding_time"}


def about(seconds):
    if seconds == 0xFFFFFFFF:
        return "infinite"
    return "~%d" % (int(round(seconds / 100.0)) * 100)


def text(value):
    if isinstance(value, bytes):
        printable = value and all(32 < b < 127 for b in value)
        return value.decode() if printable else value.hex()
    return str(value)


def areas(boot):
    """The options as RFC 2131 section 4.1 reads them: those of the options field, then, as
    option 52 says, those of the file field and those of the sname field (RFC 3396)."""
    options = [o for o in boot[DHCP].options if isinstance(o, tuple)]
    overload = [o[1] for o in options if o[0] == "dhcp-option-overload" and len(o) > 1]
    if overload:
        for field, bit in ((bytes(boot.file), 1), (bytes(boot.sname), 2)):
            if overload[0] & bit:
                options += [o for o in DHCP(field).options if isinstance(o, tuple)]
    return options


def code_of(name):
    if isinstance(name, int):
        return name
    for code, known in DHCPOptions.items():
        if getattr(known, "name", known) == name:
            return code
    return -1


def v4(raw):
    boot = BOOTP(raw)
    hlen = min(boot.hlen, 16)
    items = ["op=%d" % boot.op, "ciaddr=%s" % boot.ciaddr, "yiaddr=%s" % boot.yiaddr,
             "giaddr=%s" % boot.giaddr, "htype=%d" % boot.htype, "hlen=%d" % boot.hlen,
             "chaddr=%s" % ":".join("%02x" % b for b in bytes(boot.chaddr)[:hlen]),
             "sname=%s" % text(bytes(boot.sname).rstrip(b"\0")),
             "file=%s" % text(bytes(boot.file).rstrip(b"\0"))]
    options = areas(boot)
    # Every option code the answer carries, in order, each instance once.
    items.append("codes=%s" % ",".join(str(code_of(o[0])) for o in options))
    for option in options:
        name, values = str(option[0]), option[1:]
        if name == "message-type":
            items.append("type=%d" % values[0])
        elif name in TIMES:
            items.append("%s=%s" % (name, about(values[0])))
        elif name == "client-last-transaction-time":
            items.append("last_transaction=present")
        else:
            items.append("%s=%s" % (name, ",".join(text(v) for v in values)))
    return items


# scapy's option classes by code; an IA address does not hand the bytes after it on, so each
# option of a list is cut out by its length and dissected alone.
KNOWN = {1: DHCP6OptClientId, 5: DHCP6OptIAAddress, 13: DHCP6OptStatusCode,
         26: DHCP6OptIAPrefix, 48: DHCP6OptLQClientLink}


def chain(data, items):
    at = 0
    while at < len(data):
        if at + 4 > len(data):
            items.append("truncated")
            return
        code, length = struct.unpack("!HH", data[at:at + 4])
        if at + 4 + length > len(data):
            items.append("truncated")
            return
        body = data[at:at + 4 + length]
        at += 4 + length
        yield code, (KNOWN[code](body) if code in KNOWN else body)


def v6(raw):
    message = DHCP6(raw[:4])
    items = ["type=%d" % message.msgtype]
    for code, option in chain(raw[4:], items):
        if code == 13:
            items.append("status=%d" % option.statuscode)
        elif code == 48:
            items.append("links=%s" % ",".join(str(a) for a in option.linkaddress))
        elif code == 1:
            items.append("client_duid=%s" % bytes(option.duid).hex())
        elif code == 45:
            items.append("client_data")
            for inner_code, inner in chain(option[4:], items):
                if inner_code == 5:
                    items.append("iaaddr=%s/%s/%s" % (inner.addr, about(inner.preflft),
                                                      about(inner.validlft)))
                elif inner_code == 26:
                    items.append("iaprefix=%s/%d/%s/%s" % (inner.prefix, inner.plen,
                                                           about(inner.preflft),
                                                           about(inner.validlft)))
                elif inner_code == 1:
                    items.append("data_duid=%s" % bytes(inner.duid).hex())
                elif inner_code == 46:
                    items.append("clt_time=present")
                else:
                    items.append("data_option=%d" % inner_code)
        else:
            items.append("option=%d" % code)
    return items


with open(sys.argv[1]) as answers:
    for line in answers:
        name, family, hexed = line.rstrip("\n").split("\t")
        raw = bytes.fromhex(hexed)
        try:
            items = v4(raw) if family == "4" else v6(raw)
        except Exception as error:  # a reply scapy cannot read is a finding
            items = ["undissectable=%s" % type(error).__name__]
        print("%s\t%s" % (name, " ".join(items)))
