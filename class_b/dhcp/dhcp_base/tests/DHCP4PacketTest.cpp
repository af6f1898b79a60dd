/*
 * Checks how a DHCPv4 packet is read from raw bytes, answers typed questions about itself and is
 * written back as a client's or a server's datagram, along with the reply skeleton and the
 * unfolding of option 52. Each test makes its own V4Context, which supplies the option factory and
 * catalogue, and parses bytes or fills a packet's option store through that context. Writing goes
 * from the store to a buffer, and the tests compare that buffer by byte offset, by the list of
 * option codes in it, or through scapy. Where a result is hard to state as a literal, a slower
 * oracle builds it from the same input and the two are compared. Header fields live in the same
 * store as the options, under negative tags, so a packet read without options still holds 15
 * entries.
 */
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.h"
#include "class_b/dhcp/dhcp_base/CPktIOException.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

std::vector<uint8_t> wire(const char* hex) { return bytes(hex); }

// Collects the top-level tags in store order, without going into sub-options. Tags come back
// unsigned, so a header field such as -18 appears as 4294967278; callers cast their constants to
// uint32_t to compare, or cast the tag back to int32_t to recognise a header field.
std::vector<uint32_t> tags(const CDHCP4Packet& packet) {
    std::vector<uint32_t> out;
    for (const COptionPtr& member : packet.options()->storage<COptionPtr>())
        out.push_back(member.get()->attributes().tag());
    return out;
}

TEST(CDHCP4PacketParse, ReadsScapyPacketsAndWritesThemBackByteForByte) {
    V4Context context;
    // The store order of the header fields after a read, which differs from their order in the
    // datagram: ciaddr comes first although op is byte 0. Options follow these 15 entries.
    const int32_t order[] = {DHCP4_CIADDR,       DHCP4_YIADDR, DHCP4_SIADDR, DHCP4_GIADDR,
                             DHCP4_MAGIC_COOKIE, DHCP4_SNAME,  DHCP4_FILE,   DHCP4_OP,
                             DHCP4_HTYPE,        DHCP4_HLEN,   DHCP4_HOPS,   DHCP4_FLAGS,
                             DHCP4_CHADDR,       DHCP4_SECS,   DHCP4_XID};
    for (const auto& v : kScapyClient4) {
        SCOPED_TRACE(v.name);
        const std::vector<uint8_t> in = wire(v.hex);
        CDHCP4Packet packet(&context, "probe");
        packet.unknownSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
        const std::vector<uint32_t> seen = tags(packet);
        // Strictly more than 15, because each of these vectors must also give at least one option;
        // it also keeps the indexed loop below inside the vector.
        ASSERT_GT(seen.size(), 15u);
        for (size_t i = 0; i < 15; ++i) EXPECT_EQ(seen[i], static_cast<uint32_t>(order[i])) << i;
        // Seven bytes here and six for the hardware address below: the identifier is the type byte
        // 01 followed by the same address.
        EXPECT_EQ(hex(packet.clientIdentifier().rawData(), packet.clientIdentifier().size()),
                  "01 00 11 22 33 44 55");
        EXPECT_EQ(hex(packet.hardwareAddress().rawData(), packet.hardwareAddress().size()),
                  "00 11 22 33 44 55");

        // A client sends the options in store order after 53: the bytes are scapy's, zero
        // padded to 300.
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsClient(length);
        EXPECT_EQ(length, std::max<uint64_t>(in.size(), 300));
        EXPECT_EQ(hex(out, in.size()), hex(in));
        for (uint64_t i = in.size(); i < length; ++i) ASSERT_EQ(out[i], 0) << i;

        // The second read takes the padded output, not the original input. Equal strings show that
        // the zero bytes added up to 300 do not turn into options.
        CDHCP4Packet again(&context, "again");
        again.unknownSetFromRaw(out, length, qel::CIPAddress(qel::CIPAddress::UNKNOWN));
        EXPECT_EQ(again.string(), packet.string());
    }
}

TEST(CDHCP4PacketParse, AnswersTypedAccessors) {
    V4Context context;
    struct Case {
        const char* vector;
        const char* type;
        uint64_t relays;
        bool broadcast;
    } const cases[] = {
        {"discover", "discover", 0, false},   {"request", "request", 1, false},
        {"inform", "inform", 0, false},       {"decline", "decline", 0, false},
        {"release", "release", 0, false},     {"leasequery", "lease-query", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vector);
        // The vectors are looked up by name, so their order in the table does not matter to these
        // cases. A name missing from the table stops the test at the assertion, before the pointer
        // is used.
        const NamedPacket* v = nullptr;
        for (const auto& each : kScapyClient4)
            if (std::string(each.name) == c.vector) v = &each;
        ASSERT_NE(v, nullptr);
        const std::vector<uint8_t> in = wire(v->hex);
        CDHCP4Packet packet(&context, "probe");
        packet.unknownSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
        EXPECT_EQ(packet.messageType().text(), c.type);
        EXPECT_EQ(packet.relayCount(), c.relays);
        EXPECT_EQ(packet.isBroadcast(), c.broadcast);
        // Five of the six vectors arrive with the flag clear, so this proves the setter turns it
        // on; for the lease query, which is already broadcast, it proves that setting it again
        // does no harm.
        packet.setBroadcast(true);
        EXPECT_TRUE(packet.isBroadcast());
    }
    const NamedPacket& discover = kScapyClient4[0];
    const std::vector<uint8_t> in = wire(discover.hex);
    CDHCP4Packet packet(&context, "probe");
    packet.unknownSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
    // The vector starts with a stale 99 to show that parameterRequestList replaces what the caller
    // passes in and does not append to it.
    std::vector<int> codes{99};
    packet.parameterRequestList(codes);
    EXPECT_EQ(codes, (std::vector<int>{1, 3, 6, 51}));
    EXPECT_EQ(packet.leaseTimeText(), "Infinite");

    const NamedPacket& request = kScapyClient4[1];
    const std::vector<uint8_t> relayed = wire(request.hex);
    // The same packet object is read again on purpose. The values expected below are those of the
    // relayed request, so nothing of the discover may survive the second read.
    packet.unknownSetFromRaw(relayed.data(), relayed.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
    // Relay sub-options come back as raw bytes shown in hex: 65-74-68-30 is the ASCII text eth0. A
    // sub-option the relay did not send, like the subscriber id here, reads as empty text.
    EXPECT_EQ(packet.circuitId().string(), "65-74-68-30");
    EXPECT_EQ(packet.remoteId().string(), "00-11-22-33-44-55");
    EXPECT_EQ(packet.subscriberId(), "");

    // BOOTP: no option 53, the type comes from op.
    std::vector<uint8_t> bootp(300, 0);
    // Only op and the four cookie bytes at 236 to 239 are set. The rest stays zero, so the 60
    // bytes after the fixed part are all pads and no option is found.
    bootp[0] = 2;
    bootp[236] = 99, bootp[237] = 130, bootp[238] = 83, bootp[239] = 99;
    packet.unknownSetFromRaw(bootp.data(), bootp.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
    EXPECT_EQ(packet.messageType().value(), 254);
    EXPECT_EQ(packet.relayCount(), 0u);
    EXPECT_TRUE(packet.clientIdentifier().isEmpty()); // hlen 0: no hardware address
    bootp[0] = 1;
    // A length of exactly 240 is the smallest packet accepted: the fixed part is whole and the
    // option area is empty, which leaves just the 15 header entries.
    packet.unknownSetFromRaw(bootp.data(), 240, qel::CIPAddress(qel::CIPAddress::UNKNOWN));
    EXPECT_EQ(packet.messageType().value(), 253);
    EXPECT_EQ(tags(packet).size(), 15u);
}

// Each refusal changes one thing in a good datagram, so the reason text tells which check fired.
// The heading depends on the entry point: unknownSetFromRaw says "dhcpv4", while serverSetFromRaw
// and clientSetFromRaw say "dhcp4".
TEST(CDHCP4PacketParse, RefusesWhatIsNoDHCPv4Packet) {
    V4Context context;
    CDHCP4Packet packet(&context, "probe");
    const qel::CIPAddress none(qel::CIPAddress::UNKNOWN);
    std::vector<uint8_t> data = wire(kScapyClient4[0].hex);
    expectFailure([&] { packet.unknownSetFromRaw(data.data(), 0, none); },
                  "Cannot parse dhcpv4 packet.", "Packet contains no data.");
    expectFailure([&] { packet.serverSetFromRaw(data.data(), 0, none); },
                  "Cannot parse dhcp4 packet.", "Packet contains no data.");
    // Op must be 1 or 2, since unknownSetFromRaw has nothing else to choose the reading side by; 3
    // is the first value above the range.
    data[0] = 3;
    expectFailure([&] { packet.unknownSetFromRaw(data.data(), data.size(), none); },
                  "Cannot parse dhcpv4 packet.", "Unknown opcode '3'.");
    // Op is put back to 1 so that the length is the only thing wrong: 239 is one byte short of the
    // fixed part.
    data[0] = 1;
    expectFailure([&] { packet.serverSetFromRaw(data.data(), 239, none); },
                  "Cannot parse dhcp4 packet.",
                  "Packet of 239 bytes is shorter than the 240-byte fixed part.");
    // The last cookie byte becomes 0x64 where 0x63 belongs. The reason quotes all four bytes in
    // hex, which is why it ends in 64.
    data[239] = 0x64;
    expectFailure([&] { packet.clientSetFromRaw(data.data(), data.size(), none); },
                  "Cannot parse dhcp4 packet.", "Wrong magic cookie '63-82-53-64'.");
    // After this run of failures the store must be empty: a refused read leaves no half-filled
    // header behind.
    EXPECT_TRUE(tags(packet).empty());
}

/// A server reply built in the store: 53 and whatever the case adds.
struct Reply {
    // Option 53 goes in first, then the cookie and op 2, which mark the packet as a reply. The
    // cookie is given as an address because it is a four-byte value, 99.130.83.99. The struct
    // keeps a reference to the context, so the context has to outlive it.
    explicit Reply(V4Context& context, uint8_t type) : packet(&context, "reply"), ctx(context) {
        add(53, static_cast<uint8_t>(type));
        add(DHCP4_MAGIC_COOKIE, qel::CIPAddress("99.130.83.99"));
        add(DHCP4_OP, static_cast<uint8_t>(2));
    }
    // The option gets one value and is appended at the empty path, which is the top level. Calling
    // it twice with one tag gives two options, not one with two values, so options with several
    // values, such as 55, are built by hand in the tests. The null argument is the place of the
    // enclosing option.
    template <class T> void add(int32_t tag, T value) {
        COptionPtr option = ctx.provider.factory->createByTag(tag, CVendorID(0), nullptr, true);
        CValueTypeInserter::push_back(value, option);
        packet.options()->append(option, CTagPath());
    }
    /// The options after the header as "tag:length" items, in wire order.
    std::string wireOptions(uint64_t& length, bool server = true) {
        // On entry length is the buffer size the caller asks for, 0 for no wish; on return it is
        // the size written. A variable reused for a second call therefore carries the first result
        // in as a request.
        const unsigned char* out = server ? packet.serializeAsServer(length)
                                          : packet.serializeAsClient(length);
        std::string items;
        // Each step skips the code, the length byte and the data: 53 with one byte at 240 leads to
        // 243. Items hold the code alone, and sub-options are passed over with their parent. The
        // walk stops at the end option 255 and has no case for a one-byte pad, so it relies on the
        // writer putting pads only after the end.
        for (uint64_t i = 240; i < length && out[i] != 255;) {
            items += (items.empty() ? "" : " ") + std::to_string(out[i]);
            i += 2u + out[i + 1];
        }
        return items;
    }
    CDHCP4Packet packet;
    V4Context& ctx;
};

TEST(CDHCP4PacketWrite, CapsTheTimersOfALeaseAndKeepsNakMinimal) {
    V4Context context;
    Reply ack(context, 5);
    ack.add(51, qel::CTimeT(3600));
    ack.add(1, qel::CIPAddress("255.255.255.0"));
    ack.add(54, qel::CIPAddress("192.0.2.1"));
    ack.add(1000, std::string("boot.img"));
    uint64_t length = 0;
    // Options 59 and 58 are not in the store; the write derives them from the lease time in 51 and
    // places them right after it. The offsets below follow from this order: 53 fills 240 to 242, 1
    // fills 243 to 248, 51 fills 249 to 254, so the value of 59 starts at 257 and that of 58 at
    // 263.
    EXPECT_EQ(ack.wireOptions(length), "53 1 51 59 58 54");
    // The bytes are looked at through pkt(), which after a write gives the buffer just written.
    // Rebinding is 7/8 of the lease, 3600 * 7 / 8 = 3150, and renewal is half of it, 1800.
    const unsigned char* out = ack.packet.pkt();
    EXPECT_EQ(hex(out + 257, 4), "00 00 0C 4E"); // 59 = 3150
    EXPECT_EQ(hex(out + 263, 4), "00 00 07 08"); // 58 = 1800
    // Control option 1000 is not sent as an option: its text lands in the file field at offset
    // 108.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out + 108)), "boot.img");
    // Derived timers exist only in the written bytes. If they entered the store, a later write
    // with another lease time would find old values there.
    EXPECT_EQ(ack.packet.options()->instanceCount(CTagPath(59)), 0u);

    // Given timers are kept up to the derived limits. The 3500 asked for in 59 is above 3150 and
    // is cut to it, while the 1000 in 58 is below 1800 and goes out as 0x03E8. There is no option
    // 1 this time, so the values sit six bytes earlier, at 251 and 257.
    Reply capped(context, 5);
    capped.add(51, qel::CTimeT(3600));
    capped.add(59, qel::CTimeT(3500));
    capped.add(58, qel::CTimeT(1000));
    capped.wireOptions(length);
    EXPECT_EQ(hex(capped.packet.pkt() + 251, 4), "00 00 0C 4E");
    EXPECT_EQ(hex(capped.packet.pkt() + 257, 4), "00 00 03 E8");
    // After the write the store no longer holds the 59 that was over its limit, but still holds
    // the 58 that was within it.
    EXPECT_EQ(capped.packet.options()->instanceCount(CTagPath(59)), 0u);
    EXPECT_EQ(capped.packet.options()->instanceCount(CTagPath(58)), 1u);

    // A nak names its server and keeps its message and the client id; nothing else.
    Reply nak(context, 6);
    nak.add(51, qel::CTimeT(3600));
    nak.add(1, qel::CIPAddress("255.255.255.0"));
    nak.add(54, qel::CIPAddress("192.0.2.1"));
    nak.add(12, std::string("name"));
    nak.add(56, std::string("no"));
    nak.add(61, qel::CHexStore("01-02"));
    // The lease time, the subnet mask and the host name are dropped, and with the lease time go
    // the derived 59 and 58. What is left is too short for a BOOTP packet, so zeros fill it up to
    // 300 bytes.
    EXPECT_EQ(nak.wireOptions(length), "53 54 56 61");
    EXPECT_EQ(length, 300u);
}

TEST(CDHCP4PacketWrite, SendsTheClientIdentifierOnlyInALeaseActiveReply) {
    V4Context context;
    const struct {
        uint8_t type;
        const char* wire;
    } cases[] = {
        {13, "53 12 61"}, // DHCPLEASEACTIVE
        {11, "53 12"},    // DHCPLEASEUNASSIGNED
        {12, "53 12"},    // DHCPLEASEUNKNOWN
        {2, "53 12"},     // offer
        {5, "53 12"},     // ack
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Reply reply(context, c.type);
        reply.add(12, std::string("name"));
        reply.add(61, qel::CHexStore("01-00-11-22-33-44-55"));
        uint64_t length = 0;
        // The server write comes first and the client write follows on the same packet. Finding 61
        // in the second shows that leaving an option out of a reply does not remove it from the
        // store.
        EXPECT_EQ(reply.wireOptions(length), c.wire);
        // A client's message keeps its identifier whatever its type.
        EXPECT_EQ(reply.wireOptions(length, false), "53 12 61");
    }
}

// Option 57 counts the IP and UDP headers, 28 bytes together, so 576 allows 548 and 1500 allows
// 1472. With 53 at 240, options 12 and 56 take 202 bytes each: the first ends at 445, the second
// at 647, and the end option makes 648. Results under 548, such as 268 - 28 = 240, are raised to
// 548, and a wish of 40000 is cut to 32768.
TEST(CDHCP4PacketWrite, SizesTheBuffer) {
    V4Context context;
    // Options 12 and 56 of 200 bytes each: at 548 bytes only the first fits, at 300 neither.
    struct Case {
        int max;          // option 57, 0 for none
        bool small;       // control option 1011
        uint64_t request; // the caller's wish
        uint64_t raw;     // the raw buffer afterwards (it never shrinks below 548)
        const char* written;
    } const cases[] = {
        {0, false, 0, 548, "53 12"},        {576, false, 0, 548, "53 12"},
        {1500, false, 0, 1472, "53 12 56"}, {268, false, 0, 548, "53 12"},
        {300, false, 0, 548, "53 12"},      {0, false, 40000, 32768, "53 12 56"},
        {1500, true, 0, 548, "53"},         {0, false, 1000, 1000, "53 12 56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " " + std::to_string(c.request));
        Reply reply(context, 5);
        if (c.max != 0) reply.add(57, static_cast<uint16_t>(c.max));
        // With 1011 true the options are held to 300 bytes even though option 57 would allow 1472,
        // so neither long option fits and 53 goes out alone.
        if (c.small) reply.add(1011, true);
        reply.add(12, std::string(200, 'x'));
        reply.add(56, std::string(200, 'y'));
        uint64_t length = c.request;
        EXPECT_EQ(reply.wireOptions(length), c.written);
        EXPECT_EQ(reply.packet.rawLength(), c.raw);
        // Above 300 bytes nothing is padded and the last byte has to be the end option. At 300 the
        // tail may be zeros, so the check falls back to byte 0, which is op 2 in a reply.
        EXPECT_EQ(reply.packet.pkt()[length > 300 ? length - 1 : 0], length > 300 ? 255 : 2);
    }
}

// Flag bits in these rows: 1 is S, 2 is O, 8 is N, and the upper four must be zero. Hence 0x09 is
// N with S, and 0x10 is the lowest reserved bit. O is a server's answer, so 0x02 passes in a reply
// and fails in a client's message. Rcodes are 0 from a client and 255 from a server, and all three
// fields have to be present.
TEST(CDHCP4PacketWrite, ChecksOption81) {
    V4Context context;
    context.define("81", "subencoded", "client-fqdn");
    context.define("81/1", "8bit", "flags");
    context.define("81/2", "8bit", "rcode1");
    context.define("81/3", "8bit", "rcode2");
    struct Case {
        bool server;
        int flags, rcode1, rcode2; // -1 leaves the field out
        const char* reason;        // null: passes
    } const cases[] = {
        {true, 0x01, 255, 255, nullptr},
        {true, 0x02, 255, 255, nullptr},
        {false, 0x02, 0, 0, "Option 81 with invalid 'flags' field value of '2' (O bit is 1)."},
        {true, 0x09, 255, 255, "Option 81 with invalid 'flags' field value of '9' (N and S bits are both 1)."},
        {true, 0x10, 255, 255, "Option 81 has invalid 'flags' field value of '16' (MBZ bits are not zero)."},
        {true, 0x00, 0, 255, nullptr}, // a server's write sets the rcodes to 255
        {false, 0x00, 0, 255, "Option 81 has invalid 'rcode2' value of '255', should be 0."},
        {true, 0x00, -1, 255, "Option 81 is defined, but 'rcode1' field is not defined."},
        {true, 0x00, 255, -1, "Option 81 is defined, but 'rcode2' field is not defined."},
        {true, -1, 255, 255, "Option 81 is defined, but 'flags' field is not defined."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason ? c.reason : "passes");
        Reply reply(context, 5);
        COptionPtr fqdn = context.provider.factory->createByTag(81, CVendorID(0), nullptr, true);
        // Index 0 to 2 matches sub-options 1 to 3. A field with -1 is skipped below and not
        // created empty, so the check meets a missing field, not one without a value.
        const int values[] = {c.flags, c.rcode1, c.rcode2};
        for (uint32_t sub = 1; sub <= 3; ++sub) {
            if (values[sub - 1] < 0) continue;
            COptionPtr field =
                context.provider.factory->createByTag(static_cast<int32_t>(sub), CVendorID(0), fqdn.get(), true);
            CValueTypeInserter::push_back(static_cast<uint8_t>(values[sub - 1]), field);
            fqdn->append(field, CTagPath());
        }
        reply.packet.options()->append(fqdn, CTagPath());
        uint64_t length = 0;
        if (c.reason == nullptr)
            EXPECT_NO_THROW(reply.packet.serializeAsServer(length));
        else
            expectFailure([&] {
                // The side is part of the rule, so each failing row picks its writer. Rows that
                // pass are all server rows, which is why the branch above calls the server write
                // directly.
                if (c.server) reply.packet.serializeAsServer(length);
                else reply.packet.serializeAsClient(length);
            }, "Cannot serialize dhcpv4 packet.", c.reason);
    }
}

TEST(CDHCP4PacketWrite, OrdersRequestedOptionsAndLeavesOutWhatASideMayNotSend) {
    V4Context context;
    // Both sides get the same store, so the two expected lists differ only by the rules of each
    // writer. The order of the calls matters: it is the store order in which options that nobody
    // requested are sent.
    auto fill = [](Reply& r) {
        r.add(12, std::string("name"));
        r.add(6, qel::CIPAddress("192.0.2.53"));
        r.add(61, qel::CHexStore("01-02"));
        r.add(50, qel::CIPAddress("192.0.2.9"));
        r.add(3, qel::CIPAddress("192.0.2.254"));
        r.add(1, qel::CIPAddress("255.255.255.0"));
        r.add(58, qel::CTimeT(100));
        r.add(1000, std::string("file"));
        r.add(1011, false);
        COptionPtr prl = r.ctx.provider.factory->createByTag(55, CVendorID(0), nullptr, true);
        // The list asks for 3, 6, 1 in this order, which differs from the store order 6, 3, 1, so
        // the result shows which of the two orders was followed.
        for (uint8_t code : {3, 6, 1}) CValueTypeInserter::push_back(code, prl);
        r.packet.options()->append(prl, CTagPath());
    };
    Reply server(context, 2);
    fill(server);
    uint64_t length = 0;
    // Option 1 comes straight after 53 even though it is last in the list; 3 and 6 follow in list
    // order, and 12, not asked for, comes after them. Left out are 61, 50 and 55, the control
    // options, and 58, since there is no lease time to go with it.
    EXPECT_EQ(server.wireOptions(length, true), "53 1 3 6 12");
    // The packet passes over exactly the tags its context classifies as server control.
    for (uint32_t tag : {999u, 1000u, 2999u, 3000u})
        EXPECT_EQ(CDHCP4Packet::_isServerControlTag(tag), context.isServerControlOption(tag)) << tag;
    Reply client(context, 3);
    fill(client);
    // A client's write ignores the list and keeps store order after 53 and 1. It sends 61, 50 and
    // 55, which the server left out, but still drops 58 and the control options.
    EXPECT_EQ(client.wireOptions(length, false), "53 1 12 6 61 50 3 55");
}

// In the first row the list is followed for 60, 61 and 12 only. The entries 50, 57 and 55 are
// ignored, 1 and 51 were already written at the front, and 82 goes last. A code listed twice is
// sent once, at its first place: 61, 60, 61, 12, 60 gives 61, 60, 12. In the client row, 51 is
// absent although the store holds it.
TEST(CDHCP4PacketWrite, SendsARequestedVendorClassOrClientIdButNeverAClientsOwnOptions) {
    V4Context context;
    context.define("60", "string", "vendor-class-identifier");
    context.define("82", "subencoded", "relay-agent-information");
    context.define("82/1", "string", "circuit-id");
    // The client's list names what a server may send only on request (60, 61), what only a
    // client sends (50, 57, 55) and what steps of their own write (1, 51, 82); the store holds
    // each, as a relay and a handler leave them.
    struct Case {
        const char* name;
        std::vector<uint8_t> requested; // empty: no option 55
        bool server;
        const char* wire;
    } const cases[] = {
        {"requested by the client", {60, 61, 50, 57, 55, 1, 51, 82, 12}, true,
         "53 1 51 59 58 60 61 12 82"},
        {"listed twice", {61, 60, 61, 12, 60}, true, "53 1 51 59 58 61 60 12 82"},
        {"not requested", {12}, true, "53 1 51 59 58 12 82"},
        {"no list", {}, true, "53 1 51 59 58 12 82"},
        {"a client's message", {60, 12}, false, "53 1 12 50 57 60 61 55 82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply(context, 2);
        reply.add(12, std::string("name"));
        reply.add(50, qel::CIPAddress("192.0.2.9"));
        reply.add(57, static_cast<uint16_t>(1500));
        reply.add(60, std::string("PXEClient:Arch:00000:UNDI:002001"));
        reply.add(61, qel::CHexStore("01-00-11-22-33-44-55"));
        reply.add(51, qel::CTimeT(3600));
        reply.add(1, qel::CIPAddress("255.255.255.0"));
        // An empty case means that option 55 does not exist at all, which is a different input
        // from an option 55 without values.
        if (!c.requested.empty()) {
            COptionPtr prl = context.provider.factory->createByTag(55, CVendorID(0), nullptr, true);
            for (uint8_t code : c.requested) CValueTypeInserter::push_back(code, prl);
            reply.packet.options()->append(prl, CTagPath());
        }
        COptionPtr relay = context.provider.factory->createByTag(82, CVendorID(0), nullptr, true);
        COptionPtr circuit =
            context.provider.factory->createByTag(1, CVendorID(0), relay.get(), true);
        CValueTypeInserter::push_back(std::string("eth0:100"), circuit);
        relay->append(circuit, CTagPath());
        reply.packet.options()->append(relay, CTagPath());
        uint64_t length = 0;
        EXPECT_EQ(reply.wireOptions(length, c.server), c.wire);
    }
}

TEST(CDHCP4PacketParse, KeepsTheHeaderOfAPacketWithABrokenOptionArea) {
    V4Context context;
    CDHCP4Packet packet(&context, "probe");
    const qel::CIPAddress none(qel::CIPAddress::UNKNOWN);
    std::vector<uint8_t> data = wire(kScapyClient4[0].hex);
    // Cutting at 240 keeps the whole fixed part and removes the vector's own options, so the bytes
    // appended next are the entire option area.
    data.resize(240);
    // 53 is whole; 12 claims 200 bytes of which 3 arrived.
    for (int b : {53, 1, 1, 12, 200, 0x61, 0x62, 0x63}) data.push_back(static_cast<uint8_t>(b));
    // A damaged option area does not fail the read. Compare the refusals for a short packet, a
    // wrong op or a wrong cookie, which do throw: those concern the fixed part.
    EXPECT_NO_THROW(packet.serverSetFromRaw(data.data(), data.size(), none));
    const std::vector<uint32_t> seen = tags(packet);
    ASSERT_GE(seen.size(), 15u);
    EXPECT_EQ(packet.options()->instanceCount(CTagPath(12)), 0u);
    // A flood of pad bytes and a huge datagram read to their end and no further.
    std::vector<uint8_t> big = wire(kScapyClient4[0].hex);
    // Cut first and then grown, so that all 65295 bytes after the fixed part are zero; growing
    // alone would leave the original options in front of the pads.
    big.resize(240);
    big.resize(65535, 0);
    EXPECT_NO_THROW(packet.serverSetFromRaw(big.data(), big.size(), none));
    EXPECT_EQ(tags(packet).size(), 15u);
    uint64_t length = 0;
    packet.serializeAsClient(length);
    EXPECT_EQ(length, 300u);
}

/// What a reply skeleton gives, made the long way: a duplicate of the query's first top-level
/// member of each field in the skeleton's order (the hardware fields only when a chaddr byte is
/// not 0), then op 2.
/// The skeleton made of duplicates of the query's fields, appended to the reply.
void fillSkeletonOracle(V4Context& context, const CDHCP4Packet& query, CDHCP4Packet& reply) {
    // The address decides for three fields at once. It is empty when hlen is 0 or the field has no
    // value, and zero when its bytes are all 0; in both cases htype, hlen and chaddr are left out
    // together.
    const qel::CHexStore chaddr = query.hardwareAddress();
    const bool named = !chaddr.isEmpty() && !chaddr.isZero();
    // The order matters, since the packets are compared by string(), which shows the store as it
    // is ordered.
    for (int32_t tag : {DHCP4_XID, DHCP4_FLAGS, DHCP4_GIADDR, DHCP4_MAGIC_COOKIE, DHCP4_HTYPE,
                        DHCP4_HLEN, DHCP4_CHADDR}) {
        if (!named && (tag == DHCP4_HTYPE || tag == DHCP4_HLEN || tag == DHCP4_CHADDR))
            continue;
        COptionPtr found;
        // A field the query lacks is passed over without an error; the case that erases chaddr
        // needs this. The search gives the first instance, so a second xid has no effect.
        if (query.options()->findInstance(CTagPath(static_cast<uint32_t>(tag)), found) >= 0 &&
            found.isValid())
            reply.options()->append(context.provider.factory->duplicate(found), CTagPath());
    }
    COptionPtr op = context.provider.factory->createByTag(DHCP4_OP, CVendorID(0), nullptr, true);
    CValueTypeInserter::push_back(static_cast<uint8_t>(2), op);
    reply.options()->append(op, CTagPath());
}

std::string skeletonOracle(V4Context& context, const CDHCP4Packet& query) {
    CDHCP4Packet reply(&context, "oracle");
    fillSkeletonOracle(context, query, reply);
    return reply.string();
}

struct SkeletonCase {
    const char* name;
    // An empty function means that the query stays as read; the loop tests for this before the
    // call, since calling an empty std::function throws.
    std::function<void(CDHCP4Packet&, V4Context&)> change; // applied to the query after its read
    bool intoItself;                                       // the query is its own reply
};

// The skeleton is filled from the query's first top-level field of each tag, whatever the
// query's fields hold, into a kept reply, a new one and the query itself.
TEST(CDHCP4ReplySkeleton, CopiesTheQuerysFirstFieldsAndNamesHardwareOnlyWhenChaddrDoes) {
    // Builds a change that gives an existing field a new value. Both arguments are captured by
    // copy because the returned function runs long after this call has ended. The old value is
    // cleared first; pushing alone would leave the field with two values.
    const auto set = [](int32_t tag, auto value) {
        return [tag, value](CDHCP4Packet& query, V4Context&) {
            COptionPtr field = query.options()->find(CTagPath(static_cast<uint32_t>(tag)));
            field->clearValues();
            CValueTypeInserter::push_back(value, field);
        };
    };
    const SkeletonCase cases[] = {
        {"as read", nullptr, false},
        {"zero chaddr", set(DHCP4_CHADDR, qel::CHexStore("00-00-00-00-00-00")), false},
        {"chaddr of no value",
         [](CDHCP4Packet& query, V4Context&) {
             // Here the field stays in the store with no value, while the next case removes it
             // altogether. The two take different paths through the lookup but must give the same
             // skeleton, without the hardware fields.
             query.options()->find(CTagPath(static_cast<uint32_t>(DHCP4_CHADDR)))->clearValues();
         },
         false},
        {"no chaddr",
         [](CDHCP4Packet& query, V4Context&) {
             query.options()->erase(CTagPath(static_cast<uint32_t>(DHCP4_CHADDR)));
         },
         false},
        {"a second xid after the first",
         [](CDHCP4Packet& query, V4Context& context) {
             COptionPtr xid =
                 context.provider.factory->createByTag(DHCP4_XID, CVendorID(0), nullptr, true);
             CValueTypeInserter::push_back(static_cast<uint32_t>(7), xid);
             query.options()->append(xid, CTagPath());
         },
         false},
        {"flags set", set(DHCP4_FLAGS, static_cast<uint16_t>(0x8000)), false},
        {"into itself", nullptr, true},
    };
    V4Context context;
    // One reply serves all cases, so leftovers would show: after "as read" has filled in the
    // hardware fields, the "zero chaddr" case expects none of them.
    CDHCP4Packet kept(&context, "kept-reply");
    const std::vector<uint8_t> in = wire(kScapyClient4[0].hex);
    for (const SkeletonCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDHCP4Packet query(&context, "query");
        query.unknownSetFromRaw(in.data(), in.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
        if (c.change)
            c.change(query, context);
        // The expected text has to be taken before the fill, because in the last case the fill
        // changes the query it reads from.
        const std::string expected = skeletonOracle(context, query);
        if (c.intoItself) {
            const std::string before = query.string();
            CDHCP4ReplySkeleton::fill(query, query);
            // Filling a packet from itself appends the skeleton after its own fields. The copied
            // values must be the ones it had before, even though the store grows while it is being
            // read.
            EXPECT_EQ(query.string(), before + expected);
            continue;
        }
        kept.clear();
        CDHCP4ReplySkeleton::fill(query, kept);
        EXPECT_EQ(kept.string(), expected);
        CDHCP4Packet fresh(&context, "fresh-reply");
        CDHCP4ReplySkeleton::fill(query, fresh);
        EXPECT_EQ(fresh.string(), expected);
    }
}

struct HeaderBytesCase {
    const char* name;
    uint32_t offset;     // where the bytes go in the read DISCOVER
    const char* bytes;
};

/// The DISCOVER's bytes with the case's bytes at its offset.
std::vector<uint8_t> withHeaderBytes(const HeaderBytesCase& c) {
    std::vector<uint8_t> in = wire(kScapyClient4[0].hex);
    const std::vector<uint8_t> patch = bytes(c.bytes);
    std::copy(patch.begin(), patch.end(), in.begin() + c.offset);
    return in;
}

// A reply kept from one fill to the next takes the query's header values into the fields it
// kept; its bytes are the query's own header bytes (op 2), and those of a reply made of
// duplicates of the query's fields, for header fields at their limits.
TEST(CDHCP4ReplySkeleton, AKeptReplyWritesTheQuerysHeaderBytesForFieldsAtTheirLimits) {
    // The sixteen-byte case writes one run from htype at offset 1 to the end of chaddr at 43, so
    // it also clears hops, xid, secs, flags and the addresses in between.
    const HeaderBytesCase cases[] = {
        {"as read", 0, ""},
        {"xid at its maximum", 4, "FF FF FF FF"},
        {"flags at their maximum", 10, "FF FF"},
        {"giaddr at its maximum", 24, "FF FF FF FF"},
        {"htype at its maximum, sixteen-byte chaddr",
         1, "FF 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
            "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
        {"hlen past sixteen", 2, "FF"},
        {"no hardware address", 2, "00"},
        {"zero chaddr", 28, "00 00 00 00 00 00"},
    };
    V4Context context;
    CDHCP4Packet kept(&context, "kept-reply");
    const qel::CIPAddress none(qel::CIPAddress::UNKNOWN);
    // The offsets of xid, flags and giaddr, and of htype, hlen and chaddr when the query
    // names a hardware address.
    const std::pair<uint32_t, uint32_t> always[] = {{4, 4}, {10, 2}, {24, 4}};
    const std::pair<uint32_t, uint32_t> hardware[] = {{1, 2}, {28, 16}};
    for (const HeaderBytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> in = withHeaderBytes(c);
        CDHCP4Packet query(&context, "query");
        query.unknownSetFromRaw(in.data(), in.size(), none);
        // The patches touch only the fixed part, so the options must still read cleanly; a counted
        // failure here would mean that the case is not testing what its name says.
        ASSERT_EQ(query.readFailures(), 0u);
        CDHCP4Packet oracle(&context, "oracle");
        fillSkeletonOracle(context, query, oracle);
        const qel::CHexStore chaddr = query.hardwareAddress();
        const bool named = !chaddr.isEmpty() && !chaddr.isZero();
        uint64_t length = 0;
        const unsigned char* raw = oracle.serializeAsServer(length);
        // Copied out because raw and length are used again for the kept reply below.
        const std::vector<uint8_t> expected(raw, raw + length);
        // Twice: the second fill finds the fields the first one kept.
        for (int round = 0; round < 2; ++round) {
            // The clear must come before each fill, since a fill appends. What the clear keeps
            // back for reuse is invisible in the store; only the second round can show whether old
            // values leak out of it.
            kept.clear();
            CDHCP4ReplySkeleton::fill(query, kept);
            raw = kept.serializeAsServer(length);
            const std::vector<uint8_t> out(raw, raw + length);
            EXPECT_EQ(hex(out), hex(expected)) << "round " << round;
            ASSERT_GE(out.size(), CDHCP4Packet::kFixedSize);
            EXPECT_EQ(out[0], BOOTREPLY);
            for (const auto& [at, width] : always)
                EXPECT_EQ(hex(out.data() + at, width), hex(in.data() + at, width)) << at;
            for (const auto& [at, width] : hardware) {
                const std::vector<uint8_t> zero(width, 0);
                // Without a usable address the reply's hardware bytes must be zero, even where the
                // query has a non-zero htype or hlen.
                const uint8_t* from = named ? in.data() + at : zero.data();
                // Only the part of chaddr that hlen covers is compared: 6 bytes for hlen 6, and 16
                // for hlen 255, because the field holds no more. The hlen byte itself is compared
                // unchanged, so 255 goes back as 255.
                const uint32_t shown = at == 28 ? std::min<uint32_t>(in[2], 16) : width;
                EXPECT_EQ(hex(out.data() + at, named ? shown : width), hex(from, named ? shown : width))
                    << at;
            }
        }
    }
}

struct BrokenArea {
    const char* name;
    const char* area;   // the option area after the fixed part
    uint32_t readTags;  // top-level options read before the header that fails
    uint32_t failures;  // what the packet counts
};

// The header failure of a truncated area ends the read as the store's own read of the area
// throws it: the same texts, position and length, the options before it kept, and a
// sub-option skipped on the way left unreported as a thrown failure leaves it.
TEST(CDHCP4PacketParse, KeepsTheFailureAStoreReadThrowsForATruncatedArea) {
    // In the third row option 82 (0x52) holds three bytes, 01 05 61: its sub-option 1 claims five
    // bytes and has one. The relay option is still kept, which makes two options read, and just
    // the failure of the 12 (0x0C) after it is counted. In the last row the pads are passed over
    // and the lone 53 (0x35) has no length byte.
    const BrokenArea cases[] = {
        {"length past the end", "35 01 01 0C C8 61 62 63", 1, 1},
        {"tag without a length", "35 01 01 0C", 1, 1},
        {"after a kept relay option", "35 01 01 52 03 01 05 61 0C 09 61", 2, 1},
        {"pads then a tag alone", "00 00 00 35", 0, 1},
    };
    V4Context context;
    const qel::CIPAddress none(qel::CIPAddress::UNKNOWN);
    for (const BrokenArea& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> area = bytes(c.area);
        std::unique_ptr<qel::CException> thrown;
        try {
            // The store's own reader gets the bare area and throws. The exception ends with its
            // handler, so a clone is kept for the comparisons below.
            readArea(context.store(), area);
        } catch (qel::CException& e) {
            thrown.reset(e.clone());
        }
        ASSERT_NE(thrown, nullptr);
        std::vector<uint8_t> data = wire(kScapyClient4[0].hex);
        data.resize(240);
        data.insert(data.end(), area.begin(), area.end());
        for (bool kept : {true, false}) {
            CDHCP4Packet packet(&context, "probe");
            // Set before the read, because this decides whether the read keeps its failures. With
            // it off, the options read must be the same, and only their count is compared.
            packet.setKeepReadFailures(kept);
            EXPECT_NO_THROW(packet.serverSetFromRaw(data.data(), data.size(), none));
            EXPECT_EQ(tags(packet).size(), 15u + c.readTags);
            if (!kept)
                continue;
            ASSERT_NE(packet.readFailure(), nullptr);
            EXPECT_EQ(packet.readFailures(), c.failures);
            qel::CException& failure = *packet.readFailure();
            EXPECT_EQ(failure.message().text(), thrown->message().text());
            EXPECT_EQ(failure.reason().text(), thrown->reason().text());
            const auto* io = dynamic_cast<const CPktIOException*>(&failure);
            const auto* oracle = dynamic_cast<const CPktIOException*>(thrown.get());
            ASSERT_NE(io, nullptr);
            ASSERT_NE(oracle, nullptr);
            // The two positions point into different buffers. The store read the area alone and
            // the packet has the fixed part before it, so an offset of 3 in the area is 243 in the
            // packet.
            EXPECT_EQ(io->position() - packet.pkt(), oracle->position() - area.data() + 240);
            EXPECT_EQ(io->length(), oracle->length());
        }
    }
}

TEST(CDHCP4PacketParse, ReadsTheHeaderWithTheCatalogueAsItIsAtEachParse) {
    V4Context context;
    CDHCP4Packet packet(&context, "probe");
    const qel::CIPAddress none(qel::CIPAddress::UNKNOWN);
    const std::vector<uint8_t> in = wire(kScapyClient4[0].hex);
    // Looks the field up again on each call, because each read replaces the options and a pointer
    // held from before would show the old definition.
    auto ciaddr = [&] { return packet.options()->find(CTagPath(DHCP4_CIADDR)); };
    packet.serverSetFromRaw(in.data(), in.size(), none);
    EXPECT_EQ(ciaddr()->definition().name(), "ciaddr");
    context.define("-18", "ipaddress", "client-address");
    packet.serverSetFromRaw(in.data(), in.size(), none);
    EXPECT_EQ(ciaddr()->definition().name(), "client-address");
    // A header definition of another type stops the read where it used to.
    context.define("-18", "8bit", "mistyped");
    packet.serverSetFromRaw(in.data(), in.size(), none);
    EXPECT_TRUE(tags(packet).empty());
    context.define("-18", "ipaddress", "ciaddr");
    packet.serverSetFromRaw(in.data(), in.size(), none);
    EXPECT_GT(tags(packet).size(), 15u);
    // A packet of another catalogue reads with its own.
    V4Context other;
    other.define("-18", "ipaddress", "elsewhere");
    CDHCP4Packet second(&other, "second");
    second.serverSetFromRaw(in.data(), in.size(), none);
    EXPECT_EQ(second.options()->find(CTagPath(DHCP4_CIADDR))->definition().name(), "elsewhere");
    EXPECT_EQ(ciaddr()->definition().name(), "ciaddr");
}

/// scapy's dissection of a DHCPv4 datagram.
std::string dissect(const unsigned char* data, uint64_t length) {
    return scapyDissect("from scapy.layers.dhcp import BOOTP\n"
                        "p = BOOTP(bytes.fromhex(sys.argv[1]))\n"
                        "print(p.op, p.xid, p.yiaddr, p.siaddr, p.chaddr[:6].hex(), p.payload.options)",
                        data, length);
}

TEST(CDHCP4PacketWrite, ScapyDissectsAServerOffer) {
    V4Context context;
    context.define("1010", "ipaddress", "control-next-server");
    Reply offer(context, 2);
    // 0x12345678 is the 305419896 in scapy's line below. The next server in 1010 comes out as
    // siaddr, the second address there, and 1011 does not appear at all.
    offer.add(DHCP4_XID, static_cast<uint32_t>(0x12345678));
    offer.add(DHCP4_YIADDR, qel::CIPAddress("192.0.2.10"));
    offer.add(DHCP4_CHADDR, qel::CHexStore("00-11-22-33-44-55"));
    offer.add(1010, qel::CIPAddress("192.0.2.2"));
    offer.add(54, qel::CIPAddress("192.0.2.1"));
    offer.add(51, qel::CTimeT(3600));
    offer.add(1, qel::CIPAddress("255.255.255.0"));
    offer.add(12, std::string("host-a"));
    offer.add(1011, false);
    uint64_t length = 0;
    const unsigned char* out = offer.packet.serializeAsServer(length);
    const std::string text = dissect(out, length);
    // An empty answer is taken as a missing tool, so the test is skipped and not failed. This has
    // to come before the text is searched.
    if (text.empty()) GTEST_SKIP() << "python3 with scapy is not installed";
    // Zero bytes up to the 300-byte floor follow the end option; scapy shows them as pads.
    EXPECT_EQ(text.substr(0, text.find("'end'") + 5),
              "2 305419896 192.0.2.10 192.0.2.2 001122334455 [('message-type', 2), "
              "('subnet_mask', '255.255.255.0'), ('lease_time', 3600), "
              "('rebinding_time', 3150), ('renewal_time', 1800), "
              "('server_id', '192.0.2.1'), ('hostname', b'host-a'), 'end'");
    EXPECT_EQ(length, 300u);
}

} // namespace

namespace {

/// An acknowledgement's bytes: the fixed part with the sname and file fields given, then the
/// options field.
std::vector<uint8_t> overloaded(const std::vector<uint8_t>& sname, const std::vector<uint8_t>& file,
                                const std::vector<uint8_t>& options) {
    std::vector<uint8_t> out(CDHCP4Packet::kFixedSize, 0);
    out[0] = 2;
    out[1] = 1;
    out[2] = 6;
    std::copy(sname.begin(), sname.end(), out.begin() + 44);
    std::copy(file.begin(), file.end(), out.begin() + 108);
    const uint8_t cookie[] = {99, 130, 83, 99};
    std::copy(std::begin(cookie), std::end(cookie), out.begin() + 236);
    out.insert(out.end(), options.begin(), options.end());
    return out;
}

// RFC 2131 section 4.1: option 52 puts options in file (1), sname (2) or both (3); RFC 3396
// joins an option's parts in the order options field, file, sname.
TEST(CDHCP4PacketOverload, MovesTheOptionsOfFileAndSnameToTheOptionsField) {
    V4Context context;
    // The single 0 after option 1 is a pad inside the field. The bytes 12, 1, 'x' stand after the
    // end option and must be ignored: the host name expected later comes from sname.
    const std::vector<uint8_t> file = {1, 4, 255, 255, 255, 0, 0, 3, 4, 10, 0, 0, 1, 255, 12, 1, 'x'};
    const std::vector<uint8_t> sname = {6, 4, 10, 0, 0, 54, 12, 3, 'n', 'e', 't', 255};
    const std::vector<uint8_t> text = {'b', 'o', 'o', 't'};
    const struct {
        const char* name;
        std::vector<uint8_t> sname, file, options;
        const char* tags;   // the options, in order, as the unfolded packet holds them
        const char* snameText, *fileText;
    } cases[] = {
        {"both", sname, file, {53, 1, 5, 52, 1, 3, 51, 4, 0, 0, 14, 16, 255}, "53 51 1 3 6 12", "", ""},
        {"file", text, file, {53, 1, 5, 52, 1, 1, 255}, "53 1 3", "boot", ""},
        {"sname", sname, text, {53, 1, 5, 52, 1, 2, 255}, "53 6 12", "", "boot"},
        // The second part of 6 in file follows its first in the options field.
        {"a split option", {}, {6, 4, 10, 0, 0, 54, 255}, {53, 1, 5, 6, 4, 10, 0, 0, 53, 52, 1, 1},
         "53 6", "", ""},
        // A field's options end where one is cut short.
        {"cut short", {}, {3, 4, 10, 0, 0, 1, 6, 200, 1}, {53, 1, 5, 52, 1, 1, 255}, "53 3", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the first row, the options field gives 53 and 51, file gives 1 and 3, sname gives 6
        // and 12, and 52 itself disappears. A field that carried options reads as empty
        // afterwards, while one that option 52 does not name keeps its text.
        const std::vector<uint8_t> in = overloaded(c.sname, c.file, c.options);
        const std::vector<uint8_t> out = CDHCP4Packet::unfoldOverload(in.data(), in.size());
        // An empty result means that there was nothing to unfold, so it must not go on to the
        // parser, which refuses a packet without data.
        ASSERT_FALSE(out.empty());
        CDHCP4Packet packet(&context, "unfolded");
        packet.unknownSetFromRaw(out.data(), out.size(), qel::CIPAddress(qel::CIPAddress::UNKNOWN));
        std::string seen;
        for (uint32_t tag : tags(packet))
            if (static_cast<int32_t>(tag) >= 0)
                seen += (seen.empty() ? "" : " ") + std::to_string(tag);
        EXPECT_EQ(seen, c.tags);
        EXPECT_EQ(CValueTypeConverter::asString(packet.options()->find(CTagPath(DHCP4_SNAME)), 0),
                  c.snameText);
        EXPECT_EQ(CValueTypeConverter::asString(packet.options()->find(CTagPath(DHCP4_FILE)), 0),
                  c.fileText);
        if (std::string(c.name) == "a split option") {
            COptionPtr servers = packet.options()->find(CTagPath(6));
            ASSERT_EQ(servers->valueCount(), 2u);
            EXPECT_EQ(CValueTypeConverter::asIPAddress(servers, 1).string(), "10.0.0.54");
        }
    }
    // Without option 52, or short of the fixed part, nothing is unfolded.
    const std::vector<uint8_t> plain = overloaded(sname, file, {53, 1, 5, 255});
    EXPECT_TRUE(CDHCP4Packet::unfoldOverload(plain.data(), plain.size()).empty());
    EXPECT_TRUE(CDHCP4Packet::unfoldOverload(plain.data(), 239).empty());
}

} // namespace

namespace {

// What the lease-query handler stored from the binding's packets, its vendor class and client
// identifier, a DHCPLEASEACTIVE carries (RFC 4388 section 6.4.2); other server messages carry
// them only when asked.
TEST(CDHCP4PacketWrite, SendsTheVendorClassAndClientIdOfALeaseActiveReply) {
    // No row has an option 55, so nothing here is sent because a client asked for it. Type 13
    // alone lets 60 and 61 through in a server's reply. The client write that follows has both for
    // each type, which also shows that the server write left them in the store.
    V4Context context;
    context.define("60", "string", "vendor-class-identifier");
    const struct {
        uint8_t type;
        const char* wire;
    } cases[] = {
        {13, "53 12 60 61"}, {11, "53 12"}, {12, "53 12"}, {2, "53 12"}, {5, "53 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Reply reply(context, c.type);
        reply.add(12, std::string("name"));
        reply.add(60, std::string("vendor-a"));
        reply.add(61, qel::CHexStore("01-00-11-22-33-44-55"));
        uint64_t length = 0;
        EXPECT_EQ(reply.wireOptions(length), c.wire);
        EXPECT_EQ(reply.wireOptions(length, false), "53 12 60 61");
    }
}

} // namespace
