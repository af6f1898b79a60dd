// host/dhcp/tests/ReadWriteReadTest.cpp
// Datagrams read with the shipped definitions, written and read again, with scapy dissecting
// what is written: writes that fill their size limit to the last byte, and the relay agent
// information echoed as it came, containers and DNS names that write back what they read, the
// DHCPv6 header alone, fixed-width options of a wrong width and a server's option 81.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "host/dhcp/tests/support/ShippedContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

/// A BOOTP datagram of the op with the option records given (tag, length, value each) and an
/// end option.
std::vector<unsigned char> datagram4(uint8_t op, const std::vector<std::vector<uint8_t>>& records) {
    std::vector<unsigned char> out(240, 0);
    out[0] = op;
    out[1] = 1;
    out[2] = 6;
    out[4] = 0x12, out[5] = 0x34, out[6] = 0x56, out[7] = 0x78;
    for (int i = 0; i < 6; ++i) out[28 + i] = static_cast<unsigned char>(0x10 + i);
    out[236] = 99, out[237] = 130, out[238] = 83, out[239] = 99;
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    out.push_back(255);
    return out;
}

std::vector<uint8_t> record(uint8_t tag, const std::vector<uint8_t>& value) {
    std::vector<uint8_t> out{tag, static_cast<uint8_t>(value.size())};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

/// Host-name records of `size` bytes in all, split at 254 bytes as the writer splits them.
std::vector<std::vector<uint8_t>> hostName(size_t size) {
    std::vector<std::vector<uint8_t>> out;
    for (size_t done = 0; done < size;) {
        const size_t part = std::min<size_t>(254, size - done);
        std::vector<uint8_t> value(part);
        for (size_t i = 0; i < part; ++i) value[i] = static_cast<uint8_t>('a' + (done + i) % 26);
        out.push_back(record(12, value));
        done += part;
    }
    return out;
}

/// The bytes as python's bytes.hex() gives them.
std::string lowerHex(const std::vector<uint8_t>& data) {
    std::string out;
    for (uint8_t b : data) {
        out += "0123456789abcdef"[b >> 4];
        out += "0123456789abcdef"[b & 15];
    }
    return out;
}

/// scapy's view of a DHCPv4 datagram: its length, then each option's name and value length (or
/// value), one a line, the end option as "end".
const char* const kOptionList =
    "from scapy.layers.dhcp import BOOTP, DHCP\n"
    "raw = bytes.fromhex(sys.argv[1])\n"
    "print(len(raw))\n"
    "for o in BOOTP(raw)[DHCP].options:\n"
    "    if isinstance(o, tuple):\n"
    "        v = o[1]\n"
    "        print(o[0], len(v) if isinstance(v, bytes) else v)\n"
    "    else:\n"
    "        print(o)\n";

std::vector<unsigned char> written(CDHCP4Packet& packet, bool server) {
    uint64_t length = 0;
    const unsigned char* out =
        server ? packet.serializeAsServer(length) : packet.serializeAsClient(length);
    return std::vector<unsigned char>(out, out + length);
}

TEST(ExactFitWrite, AWriteThatFillsItsLimitEndsWithItsEndOption) {
    const auto context = shipped(4);
    std::vector<std::vector<uint8_t>> discover{record(53, {1})};
    for (auto& r : hostName(300)) discover.push_back(r);
    std::vector<std::vector<uint8_t>> ack{record(53, {5}), record(54, {192, 0, 2, 1}),
                                          record(51, {0, 0, 0x0e, 0x10}),
                                          record(58, {0, 0, 0x07, 0x08}),
                                          record(59, {0, 0, 0x0c, 0x4e})};
    for (auto& r : hostName(276)) ack.push_back(r);
    // A request whose maximum message size (1000 bytes, 972 of them DHCP) is filled by the reply.
    std::vector<std::vector<uint8_t>> request{record(53, {3}), record(57, {0x03, 0xe8})};
    for (auto& r : hostName(722)) request.push_back(r);
    const struct {
        const char* name;
        uint8_t op;
        std::vector<std::vector<uint8_t>> records;
        bool server;
        size_t size;
        const char* options; // scapy's option lines
    } cases[] = {
        {"discover of a 300-byte host name", 1, discover, false, 548,
         "message-type 1\nhostname 254\nhostname 46\nend\n"},
        {"ack of a 276-byte host name", 2, ack, true, 548,
         "message-type 5\nlease_time 3600\nrebinding_time 3150\nrenewal_time 1800\n"
         "server_id 192.0.2.1\nhostname 254\nhostname 22\nend\n"},
        {"reply at the request's maximum message size", 1, request, true, 972,
         "message-type 3\nhostname 254\nhostname 254\nhostname 214\nend\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> in = datagram4(c.op, c.records);
        CDHCP4Packet packet(context.get(), "exact");
        packet.setKeepReadFailures(true);
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        ASSERT_EQ(packet.readFailure(), nullptr);
        const std::vector<unsigned char> out = written(packet, c.server);
        ASSERT_EQ(out.size(), c.size);
        EXPECT_EQ(out.back(), 255);
        if (!c.server) EXPECT_EQ(hex(out), hex(in));
        // Read again, the write gives the same bytes (the reply does not carry option 57).
        CDHCP4Packet back(context.get(), "back");
        back.setKeepReadFailures(true);
        back.unknownSetFromRaw(out.data(), out.size(), kUnset);
        EXPECT_EQ(back.readFailure(), nullptr);
        if (c.size == 548) EXPECT_EQ(hex(written(back, c.server)), hex(out));
        const std::string text = scapyDissect(kOptionList, out.data(), out.size());
        if (text.empty()) GTEST_SKIP() << "python3 with scapy is not installed";
        EXPECT_EQ(text, std::to_string(c.size) + "\n" + c.options);
    }
}

/// The value of each relay agent information option scapy finds, in hex, one a line.
const char* const kAgentValues =
    "from scapy.layers.dhcp import BOOTP, DHCP\n"
    "for o in BOOTP(bytes.fromhex(sys.argv[1]))[DHCP].options:\n"
    "    if isinstance(o, tuple) and o[0] == 'relay_agent_information':\n"
    "        print(bytes(o[1]).hex())\n";

TEST(RelayAgentEcho, TheReplyCarriesOption82AsReceived) {
    const auto context = shipped(4);
    const struct {
        const char* name;
        std::vector<uint8_t> value;
        const char* remoteId; // what the decoded remote-id reads as ("" for none)
    } cases[] = {
        {"remote-id and subscriber-id holding NUL bytes",
         {2, 2, 'a', 0, 6, 3, 'x', 0, 'y'}, "61-00"},
        {"two sub-options of one code, remote-id first",
         {2, 1, 'r', 1, 1, 'A', 1, 1, 'B'}, "72"},
        {"link selection of 3 bytes", {1, 1, 'c', 5, 3, 192, 0, 2}, ""},
        {"unknown sub-options and a pad", {200, 2, 1, 2, 0, 201, 0}, ""},
        {"sub-option overrunning the option", {2, 1, 'r', 1, 5, 'A'}, "72"},
        {"a length field and nothing after it", {1, 1, 'c', 2}, ""},
        {"255 bytes, the most one instance holds", [] {
             std::vector<uint8_t> v{2, 1, 'r', 1, 250};
             v.resize(255, 'x');
             return v;
         }(), "72"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> agent = record(82, c.value);
        const std::vector<unsigned char> in =
            datagram4(1, {record(53, {3}), record(50, {192, 0, 2, 9}), agent});
        CDHCP4Packet packet(context.get(), "relayed");
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        // The sub-options that decode are there to read.
        EXPECT_EQ(packet.remoteId().string(), c.remoteId);
        const std::vector<unsigned char> out = written(packet, true);
        // Read again and written again, the echo stays.
        CDHCP4Packet back(context.get(), "back");
        back.unknownSetFromRaw(out.data(), out.size(), kUnset);
        EXPECT_EQ(hex(written(back, true)), hex(out));
        const std::string text = scapyDissect(kAgentValues, out.data(), out.size());
        if (text.empty()) GTEST_SKIP() << "python3 with scapy is not installed";
        EXPECT_EQ(text, lowerHex(c.value) + "\n");
    }
}

TEST(RelayAgentEcho, AReplyWithoutRoomForTheEchoIsRefused) {
    const auto context = shipped(4);
    std::vector<std::vector<uint8_t>> records{record(53, {3})};
    for (auto& r : hostName(290)) records.push_back(r);
    records.push_back(record(82, {1, 8, 'c', 'i', 'r', 'c', 'u', 'i', 't', '1'}));
    const std::vector<unsigned char> in = datagram4(1, records);
    CDHCP4Packet packet(context.get(), "relayed");
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
    uint64_t length = 0;
    try {
        packet.serializeAsServer(length);
        ADD_FAILURE() << "a reply without its option 82 was written";
    } catch (qel::CException& e) {
        EXPECT_EQ(e.message().text(), "Cannot write header for option 82.");
    }
}

/// scapy's framing of a datagram's options: the hex of each option's bytes as it finds them,
/// one a line, with the names of a DHCPv6 domain search list after them.
const char* const kOptionBytes4 =
    "from scapy.layers.dhcp import BOOTP, DHCP\n"
    "for o in BOOTP(bytes.fromhex(sys.argv[1]))[DHCP].options:\n"
    "    if isinstance(o, tuple) and isinstance(o[1], bytes):\n"
    "        print(o[1].hex())\n";
const char* const kOptionBytes6 =
    "from scapy.layers.dhcp6 import DHCP6_Solicit\n"
    "from scapy.packet import NoPayload\n"
    "raw = bytes.fromhex(sys.argv[1])\n"
    "o = DHCP6_Solicit(raw).payload\n"
    "at = 4\n"
    "while not isinstance(o, NoPayload):\n"
    "    print(raw[at + 4:at + 4 + o.optlen].hex(), *getattr(o, 'dnsdomains', []))\n"
    "    at += 4 + o.optlen\n"
    "    o = o.payload\n";

TEST(WrittenAsRead, ContainersAndNamesWriteBackTheBytesTheyCameAs) {
    const auto context4 = shipped(4);
    const auto context6 = shipped(6);
    const qel::CIPAddress multicast("ff02::1:2");
    const struct {
        const char* name;
        int family;
        uint16_t tag;
        std::vector<uint8_t> value;
        const char* text;  // the option's text as read
        const char* scapy; // scapy's line for the option
        std::vector<uint8_t> before = {}; // DHCPv4 records before it
    } cases[] = {
        {"vendor options of a data length past their end", 4, 125,
         {0, 0, 0x11, 0x8b, 5, 1, 2, 3}, "vivso-suboptions = \n", "0000118b05010203"},
        {"vendor options of an enterprise without definitions", 4, 125,
         {0, 0, 0, 9, 2, 'A', 'B'}, "vivso-suboptions = \n", "0000000902" "4142"},
        {"vendor options of pads alone", 4, 43, {0, 0, 0}, "vendor-encapsulated-options = \n",
         "000000", {60, 8, 'M', 'S', 'F', 'T', ' ', '5', '.', '0'}},
        {"vendor options of an end option and bytes after it", 4, 43, {255, 4, 0, 0, 0, 2},
         "vendor-encapsulated-options = \n", "ff0400000002",
         {60, 8, 'M', 'S', 'F', 'T', ' ', '5', '.', '0'}},
        {"domain search of two root names", 6, 24, {0, 0},
         "domain-search = \".\", \".\"\n", "0000 . ."},
        {"domain search of a name and the root", 6, 24, {3, 'b', 'i', 'z', 0, 0},
         "domain-search = \"biz\", \".\"\n", "0362697a0000 biz. ."},
        {"client fqdn of a partial name", 6, 39, {0, 4, 'h', 'o', 's', 't'},
         "client-fqdn = { flags = 0 }, { domain-name = \"host\" }\n", "0004686f7374"},
        {"client fqdn of a full name", 6, 39, {0, 4, 'h', 'o', 's', 't', 0},
         "client-fqdn = { flags = 0 }, { domain-name = \"host.\" }\n", "0004686f737400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> in;
        std::vector<unsigned char> out, again;
        std::string text;
        if (c.family == 4) {
            in = datagram4(1, {record(53, {1}), c.before,
                               record(static_cast<uint8_t>(c.tag), c.value)});
            CDHCP4Packet packet(context4.get(), "read");
            packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
            COptionPtr option = packet.options()->find(CTagPath(c.tag));
            ASSERT_TRUE(option.isValid());
            text = option->definition().name() + " = " + option->string() + "\n";
            out = written(packet, false);
            CDHCP4Packet back(context4.get(), "back");
            back.unknownSetFromRaw(out.data(), out.size(), kUnset);
            again = written(back, false);
        } else {
            // A solicit: its client identifier, then the option.
            in = {1, 0x12, 0x34, 0x56, 0, 1, 0, 10, 0, 3, 0, 1, 0, 0x11, 0x22, 0x33, 0x44, 0x55,
                  static_cast<uint8_t>(c.tag >> 8), static_cast<uint8_t>(c.tag), 0,
                  static_cast<uint8_t>(c.value.size())};
            in.insert(in.end(), c.value.begin(), c.value.end());
            CDHCP6Packet packet(context6.get(), "read");
            packet.unknownSetFromRaw(in.data(), in.size(), multicast);
            COptionPtr option = packet.options()->find(CTagPath(c.tag));
            ASSERT_TRUE(option.isValid());
            text = option->definition().name() + " = " + option->string() + "\n";
            uint64_t length = 0;
            const unsigned char* bytes = packet.serializeAsClient(length);
            out.assign(bytes, bytes + length);
            CDHCP6Packet back(context6.get(), "back");
            back.unknownSetFromRaw(out.data(), out.size(), multicast);
            bytes = back.serializeAsClient(length);
            again.assign(bytes, bytes + length);
        }
        EXPECT_EQ(text, c.text);
        // A DHCPv4 write pads to 300 bytes.
        ASSERT_GE(out.size(), in.size());
        EXPECT_EQ(hex(out.data(), in.size()), hex(in));
        EXPECT_EQ(hex(again), hex(out));
        const std::string lines = scapyDissect(c.family == 4 ? kOptionBytes4 : kOptionBytes6,
                                               out.data(), out.size());
        if (lines.empty()) GTEST_SKIP() << "python3 with scapy is not installed";
        EXPECT_NE(lines.find(std::string(c.scapy) + "\n"), std::string::npos) << lines;
    }
}

TEST(HeaderOnly, AFourByteDHCPv6MessageReadsAndWritesBack) {
    const auto context = shipped(6);
    const qel::CIPAddress multicast("ff02::1:2");
    // An information request without options, as a client may send it (RFC 8415).
    const std::vector<unsigned char> in = {11, 0xab, 0xcd, 0xef};
    CDHCP6Packet packet(context.get(), "header");
    packet.serverSetFromRaw(in.data(), in.size(), multicast);
    EXPECT_NE(packet.string().find("msg-type = 11"), std::string::npos) << packet.string();
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsClient(length);
    const std::vector<unsigned char> written(out, out + length);
    EXPECT_EQ(hex(written), hex(in));
    CDHCP6Packet back(context.get(), "back");
    back.serverSetFromRaw(written.data(), written.size(), multicast);
    out = back.serializeAsClient(length);
    EXPECT_EQ(hex(out, length), hex(in));
    const std::string text = scapyDissect(
        "from scapy.layers.dhcp6 import DHCP6_InfoRequest\n"
        "p = DHCP6_InfoRequest(bytes.fromhex(sys.argv[1]))\n"
        "print(p.msgtype, hex(p.trid), len(p.payload))\n",
        written.data(), written.size());
    if (text.empty()) GTEST_SKIP() << "python3 with scapy is not installed";
    EXPECT_EQ(text, "11 0xabcdef 0\n");
}

TEST(FixedWidth, AnOptionThatIsNoArrayOfSeveralElementsIsReportedAndLeftOut) {
    const auto context = shipped(4);
    const struct {
        const char* name;
        std::vector<uint8_t> bad;
        const char* options; // scapy's option lines of the write
        bool reported;       // false: a valid option, kept
    } cases[] = {
        {"message type of 3 bytes", record(53, {1, 2, 3}), "hostname 1\nend\n", true},
        {"server identifier of 8 bytes", record(54, {192, 0, 2, 1, 192, 0, 2, 2}),
         "message-type 1\nhostname 1\nend\n", true},
        {"lease time of 8 bytes", record(51, {0, 0, 0, 1, 0, 0, 0, 2}),
         "message-type 1\nhostname 1\nend\n", true},
        {"flag of 2 bytes", record(19, {1, 0}), "message-type 1\nhostname 1\nend\n", true},
        // Elements with length prefixes, and none of them: an empty list, written back.
        {"user class of no bytes", record(77, {}),
         "message-type 1\nuser_class 0\nhostname 1\nend\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> records;
        if (c.bad[0] != 53) records.push_back(record(53, {1}));
        records.push_back(c.bad);
        records.push_back(record(12, {'h'}));
        const std::vector<unsigned char> in = datagram4(1, records);
        CDHCP4Packet packet(context.get(), "wide");
        packet.setKeepReadFailures(true);
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        COptionPtr found;
        if (c.reported) {
            ASSERT_NE(packet.readFailure(), nullptr);
            EXPECT_EQ(packet.readFailure()->message().text(),
                      "Cannot decode option " + std::to_string(c.bad[0]) + ".");
            EXPECT_LT(packet.options()->findInstance(CTagPath(uint32_t{c.bad[0]}), found), 0);
        } else {
            EXPECT_EQ(packet.readFailure(), nullptr);
            EXPECT_GE(packet.options()->findInstance(CTagPath(uint32_t{c.bad[0]}), found), 0);
        }
        const std::vector<unsigned char> out = written(packet, false);
        const std::string text = scapyDissect(kOptionList, out.data(), out.size());
        if (text.empty()) GTEST_SKIP() << "python3 with scapy is not installed";
        // The zero bytes up to 300 after the end option are pads to scapy.
        EXPECT_EQ(text.substr(0, text.find("end\n") + 4), "300\n" + std::string(c.options));
    }
}

TEST(ClientFQDN, AServerCopyingTheRequestsOption81SetsBothRcodesTo255) {
    const auto context = shipped(4);
    // flags E and S, rcodes 0, the full name "host.example." in labels.
    const std::vector<uint8_t> fqdn = {0x05, 0, 0, 4, 'h', 'o', 's', 't', 7,
                                       'e',  'x', 'a', 'm', 'p', 'l', 'e', 0};
    const std::vector<unsigned char> in =
        datagram4(1, {record(53, {3}), record(81, fqdn)});
    CDHCP4Packet request(context.get(), "request");
    request.unknownSetFromRaw(in.data(), in.size(), kUnset);
    // The reply takes the request's option as a server copies it, its members shared.
    CDHCP4Packet reply(context.get(), "reply");
    CDHCP4ReplySkeleton::fill(request, reply);
    COptionFactoryPtr factory = context->familyProvider()->optionFactory();
    for (uint32_t tag : {53u, 81u}) {
        COptionPtr found;
        ASSERT_GE(request.options()->findInstance(CTagPath(tag), found), 0);
        reply.options()->append(factory->duplicate(found), CTagPath());
    }
    const std::vector<unsigned char> out = written(reply, true);
    std::vector<uint8_t> expected = fqdn;
    expected[1] = expected[2] = 255;
    const std::string text = scapyDissect(kOptionBytes4, out.data(), out.size());
    // The request keeps what it read.
    EXPECT_NE(request.options()->string().find("{ rcode1 = 0 }, { rcode2 = 0 }"),
              std::string::npos)
        << request.options()->string();
    if (text.empty()) GTEST_SKIP() << "python3 with scapy is not installed";
    EXPECT_EQ(text, lowerHex(expected) + "\n");
}

} // namespace

namespace {

// A server's write that leaves out vendor data too large for it (RFC 2132 section 8.4) leaves
// out the vendor class it named too: the packet read back writes the same bytes. Vendor data
// that fits keeps its class.
TEST(VendorDataLeftOut, AWriteWithoutTheVendorDataWritesAsItsReadBack) {
    const auto context = shipped(4);
    const std::vector<uint8_t> pxe = {'P', 'X', 'E', 'C', 'l', 'i', 'e', 'n', 't'};
    for (const size_t size : {size_t(40), size_t(600)}) {
        SCOPED_TRACE(size);
        std::vector<std::vector<uint8_t>> offer{record(53, {2}), record(54, {192, 0, 2, 1}),
                                                record(60, pxe)};
        // The vendor data in instances of 200 bytes at most, joined as RFC 3396 says.
        for (size_t done = 0; done < size; done += 200)
            offer.push_back(record(43, std::vector<uint8_t>(std::min<size_t>(200, size - done), 7)));
        const std::vector<unsigned char> in = datagram4(2, offer);
        CDHCP4Packet packet(context.get(), "offer");
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        const std::vector<unsigned char> once = written(packet, true);
        ASSERT_LE(once.size(), 548u);
        const std::string text = hex(once);
        const bool fits = size < 300;
        EXPECT_EQ(text.find("3C 09 50 58 45") != std::string::npos, fits) << text;
        CDHCP4Packet back(context.get(), "back");
        back.unknownSetFromRaw(once.data(), once.size(), kUnset);
        EXPECT_EQ(hex(written(back, true)), text) << "the second write differs";
    }
}

} // namespace
