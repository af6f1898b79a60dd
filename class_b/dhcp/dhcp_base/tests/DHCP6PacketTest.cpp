/*
 * Feeds raw DHCPv6 datagrams to a packet object and compares its option stores, its text, the
 * bytes it writes and its error texts with fixed expectations. Parsing tests start from named
 * scapy rows or from bytes altered or wrapped by hand, then serialize the result and compare it
 * with the input as hex. Rule tests skip parsing: they append options straight to the host store
 * and call the inbound checks, so a row can hold combinations no real sender would produce. Each
 * test makes its own context and creates the packets and options from it.
 */
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

// The destination handed to a parse or server check decides the unicast rule: solicit, confirm and
// info-request are refused when sent to kUnicast, while a request passes with either address.
const qel::CIPAddress kMulticast("ff02::1:2");
const qel::CIPAddress kUnicast("2001:db8::1");
// Also serves as the fallback given to clientAddress, where getting a real address back proves
// that it came from the packet and not from the argument.
const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

std::vector<unsigned char> row(const char* name) { return packetBytes(packetNamed(kScapy6, name)); }

// Gives the same text form as hex on a vector, so output and input compare as strings and a
// mismatch prints both byte sequences. The result is a copy that no longer depends on the pointer
// the packet returned.
std::string written(const unsigned char* data, uint64_t length) { return hex(data, length); }

/// The tags of a store's top level, in order.
std::vector<int32_t> tags(const COptionPtr& store) {
    // The cast to a signed type matters for the header pseudo-options: the message type's tag
    // 0xffffff00 becomes -256 and so compares equal to the signed codes in the expected lists.
    std::vector<int32_t> out;
    for (const COptionPtr& member : store->storage<COptionPtr>())
        out.push_back(static_cast<int32_t>(member.get()->attributes().tag()));
    return out;
}

/// A relay layer around `inner`: relay-forward, hop count, link and peer address, relay-msg.
std::vector<unsigned char> relayed(const std::vector<unsigned char>& inner, uint8_t hops) {
    // The 34 bytes are type, hop count and two 16-byte addresses. The addresses stay zero, as the
    // callers look at framing and nesting rather than at who relayed.
    std::vector<unsigned char> out(34, 0);
    out[0] = 12;
    out[1] = hops;
    // Option code and length are two bytes each, high byte first. An inner message of 300 bytes
    // gives the length bytes 1 and 44. The length field holds at most 65535, so a larger inner
    // message would be framed with a truncated length.
    out.push_back(0);
    out.push_back(9);
    out.push_back(static_cast<unsigned char>(inner.size() >> 8));
    out.push_back(static_cast<unsigned char>(inner.size()));
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

TEST(CDHCP6PacketParse, ReadsScapyMessagesAndWritesThemBackByteForByte) {
    V6Context context;
    for (const char* name : {"solicit", "request", "renew"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> in = row(name);
        CDHCP6Packet packet(&context, "probe");
        // The caller names no side here; the packet picks one from the message type, which is why
        // type 0 fails with a guessing error further down.
        packet.unknownSetFromRaw(in.data(), in.size(), kMulticast);
        EXPECT_EQ(packet.relayCount(), 0u);
        const std::vector<int32_t> seen = tags(packet.options());
        // Stops this test before seen[0] and seen[1] are read from a list that is too short.
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen[0], DHCP6_TRANSACTION_ID);
        EXPECT_EQ(seen[1], DHCP6_MSG_TYPE);
        EXPECT_EQ(packet.clientIdentifier().string(),
                  "00-01-00-01-01-02-03-04-00-11-22-33-44-55");
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsClient(length);
        EXPECT_EQ(written(out, length), hex(in));
        // Reading the written bytes into a second packet also compares the decoded text, and does
        // so through the explicit server entry point instead of the guessing one.
        CDHCP6Packet again(&context, "probe");
        again.serverSetFromRaw(out, length, kMulticast);
        EXPECT_EQ(again.string(), packet.string());
    }
    // The transaction-id is the three bytes after the type.
    const std::vector<unsigned char> in = row("solicit");
    CDHCP6Packet packet(&context, "probe");
    packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
    // The bytes 12 34 56 are read high byte first as 0x123456, which is the decimal 1193046 in the
    // text expected below.
    EXPECT_EQ(
        CValueTypeConverter::asUInt(packet.options()->find(CTagPath(DHCP6_TRANSACTION_ID)), 0),
        0x123456u);
    // The two header lines take 37 and 25 characters with their line breaks, 62 in all, so a cut
    // at 64 also shows the first two letters of the next option's line.
    EXPECT_EQ(packet.options()->string().substr(0, 64),
              "host-option transaction-id = 1193046\nhost-option msg-type = 1\nho");
}

TEST(CDHCP6PacketParse, KeepsOneStorePerRelayLayerOutermostFirst) {
    V6Context context;
    const std::vector<unsigned char> in = row("relay-forward twice");
    CDHCP6Packet packet(&context, "fwd");
    packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
    // Asserted rather than expected, because the relay accessors below throw when there is no
    // layer to return.
    ASSERT_EQ(packet.relayCount(), 2u);
    ASSERT_EQ(packet.optionStores().size(), 2u);
    COptionPtr outer = packet.outerRelayOptions(), inner = packet.innerRelayOptions();
    EXPECT_EQ(outer->name(), "fwd-relay-0-options");
    EXPECT_EQ(inner->name(), "fwd-relay-1-options");
    EXPECT_EQ(packet.options()->name(), "fwd-host-options");
    // The relay-msg option 9 appears in neither relay store: its content becomes the next layer or
    // the host options, and the writer has to build the option again.
    EXPECT_EQ(tags(outer), (std::vector<int32_t>{DHCP6_MSG_TYPE, DHCP6_HOP_COUNT,
                                                 DHCP6_LINK_ADDRESS, DHCP6_PEER_ADDRESS}));
    EXPECT_EQ(tags(inner), (std::vector<int32_t>{DHCP6_MSG_TYPE, DHCP6_HOP_COUNT,
                                                 DHCP6_LINK_ADDRESS, DHCP6_PEER_ADDRESS, 18}));
    // The transaction id is stored ahead of the type, although the type comes first on the wire.
    EXPECT_EQ(tags(packet.options()),
              (std::vector<int32_t>{DHCP6_TRANSACTION_ID, DHCP6_MSG_TYPE, 1, 8, 6, 3}));
    EXPECT_EQ(CValueTypeConverter::asUChar(outer->find(CTagPath(DHCP6_HOP_COUNT)), 0), 1);
    EXPECT_EQ(
        CValueTypeConverter::asIPAddress(inner->find(CTagPath(DHCP6_LINK_ADDRESS)), 0).string(),
        "2001:db8:2::1");
    // The outer layer's peer address is 2001:db8:1::1, so the client's address must not be taken
    // from there: that one names another relay, while the layer nearest the client names the
    // client.
    EXPECT_EQ(packet.clientAddress(kUnset).string(), "fe80::211:22ff:fe33:4455");
    EXPECT_EQ(packet.circuitId().string(), "70-6F-72-74-37");
    // The text puts the host options first and then the relay layers from the outermost inwards,
    // unlike the wire, where the outer relay header leads.
    EXPECT_EQ(packet.string(), packet.options()->string() + outer->string() + inner->string());
    EXPECT_NE(packet.string().find("\nrelay-1-option interface-id = 70-6F-72-74-37\n"),
              std::string::npos);
    EXPECT_NE(packet.string().find("relay-0-option peer-address = 2001:db8:1::1\n"),
              std::string::npos);

    // A client writes only the message; a server may not send a solicit.
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsClient(length);
    EXPECT_EQ(written(out, length), hex(row("solicit")));
    // The server's writer applies the rules of the receiving side, so the error speaks of what a
    // client may accept although a server is writing.
    expectFailure([&] { packet.serializeAsServer(length); },
                  "Invalid dhcpv6 message type 'solicit'.",
                  "Message type is not valid for a dhcp6 client.");

    // Relays unicast to the server: the unicast rule is for messages straight from a client.
    CDHCP6Packet once(&context, "once");
    const std::vector<unsigned char> single = row("relay-forward");
    once.serverSetFromRaw(single.data(), single.size(), kUnicast);
    EXPECT_EQ(once.relayCount(), 1u);
    EXPECT_EQ(once.circuitId().string(), "65-74-68-30");
    // With one layer, inner and outer are the same store; the equal names show it.
    EXPECT_EQ(once.innerRelayOptions()->name(), once.outerRelayOptions()->name());
    const std::vector<unsigned char> direct = row("solicit");
    CDHCP6Packet plain(&context, "plain");
    expectFailure([&] { plain.serverSetFromRaw(direct.data(), direct.size(), kUnicast); },
                  "Invalid dhcp6 packet.",
                  "Received message type 'solicit', but destination address '2001:db8::1' was a "
                  "unicast address.");
}

TEST(CDHCP6PacketParse, ReadsAStoredRelayReplyWithItsLayers) {
    V6Context context;
    const std::vector<unsigned char> in = row("relay-reply twice of a reply");
    CDHCP6Packet packet(&context, "lq-resurrection");
    // The guessing entry point takes a relay-reply together with its layers. The client entry
    // point below refuses the same bytes, so code that restores a stored reply cannot use that
    // one.
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
    EXPECT_EQ(packet.relayCount(), 2u);
    EXPECT_EQ(packet.circuitId().string(), "70-6F-72-74-37");
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsServer(length);
    EXPECT_EQ(written(out, length), hex(in));
    // A client that receives one on the wire still refuses it.
    CDHCP6Packet wire(&context, "wire");
    expectFailure([&] { wire.clientSetFromRaw(in.data(), in.size(), kUnset); },
                  "Invalid dhcp6 packet.", "The client received a relay agent message.");
}

TEST(CDHCP6PacketParse, RefusesBrokenDatagrams) {
    V6Context context;
    const std::vector<unsigned char> solicit = row("solicit");
    std::vector<unsigned char> noRelayMsg = relayed(solicit, 0);
    // Index 34 and 35 hold the option code after the 34-byte header. Changing the low byte from 9
    // to 18 leaves length and content intact, so the missing relay message is the sole fault.
    noRelayMsg[35] = 18; // the relay-msg option becomes an interface-id
    // 16 is the first value past the known types, since 15 still passes in the rule tables below;
    // 255 is the largest a byte can hold.
    std::vector<unsigned char> type16 = solicit;
    type16[0] = 16;
    std::vector<unsigned char> type255 = solicit;
    type255[0] = 255;
    std::vector<unsigned char> type0 = solicit;
    type0[0] = 0;
    std::vector<unsigned char> deep = solicit;
    // One layer more than the limit. The hop counts run from 32 on the innermost layer down to 0
    // on the outermost.
    for (int i = 0; i < 33; ++i) deep = relayed(deep, static_cast<uint8_t>(32 - i));
    std::vector<unsigned char> deeper = solicit;
    // Each layer adds 38 bytes, so these add 38000 and the outer length still fits in two bytes
    // around a short solicit. Hop counts are all 0, so the refusal has to come from counting
    // layers and not from reading the hop count.
    for (int i = 0; i < 1000; ++i) deeper = relayed(deeper, 0);
    const std::vector<unsigned char> header = {1, 0x12, 0x34, 0x56};
    // A complete relay header with nothing after it. It is refused as too short, because a relay
    // message must carry at least one option, the relay-msg.
    std::vector<unsigned char> short34(34, 0);
    short34[0] = 12;
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int side; // 0 unknown, 1 server, 2 client
        const char* message;
        const char* reason;
    } const cases[] = {
        {"empty", {}, 0, "Error parsing dhcp packet.",
         "The buffer is too short to contain a dhcp6 header."},
        {"empty, server", {}, 1, "Error parsing dhcp packet.",
         "The buffer is too short to contain a dhcp6 header."},
        {"type 0", type0, 0, "Error guessing dhcp6 packet type.", "Invalid or unknown message type."},
        {"type 16", type16, 0, "Cannot set dhcpv6 message type.",
         "Invalid dhcpv6 message value '16'."},
        {"type 16, server", type16, 1, "Cannot set dhcpv6 message type.",
         "Invalid dhcpv6 message value '16'."},
        {"type 255, client", type255, 2, "Cannot set dhcpv6 message type.",
         "Invalid dhcpv6 message value '255'."},
        {"relayed type 16", relayed(type16, 0), 1, "Cannot set dhcpv6 message type.",
         "Invalid dhcpv6 message value '16'."},
        {"three bytes", {1, 0x12, 0x34}, 1, "Error parsing dhcp packet.",
         "The buffer is too short to contain a dhcp6 message header."},
        // The header alone reads; a solicit still needs its client identifier.
        {"header only", header, 1, "Invalid dhcp6 packet.",
         "Message type is 'solicit', but missing option clientid."},
        {"34-byte relay", short34, 1, "Error parsing dhcp packet.",
         "The buffer is too short to contain a dhcp6 relay message header."},
        {"relay without relay-msg", noRelayMsg, 1,
         "Cannot find option 9 in container fwd-relay-0-options.", "No such option."},
        {"relay to a client", relayed(solicit, 0), 2, "Invalid dhcp6 packet.",
         "The client received a relay agent message."},
        {"33 relay layers", deep, 1, "Error parsing dhcp packet.",
         "The message is nested in more than 32 relay layers."},
        {"1000 relay layers", deeper, 0, "Error parsing dhcp packet.",
         "The message is nested in more than 32 relay layers."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDHCP6Packet packet(&context, "fwd");
        // An empty vector may return a null data pointer. Passing a valid pointer with length 0
        // makes sure that the length check is what fails.
        const unsigned char* data = c.bytes.empty() ? solicit.data() : c.bytes.data();
        expectFailure(
            [&] {
                if (c.side == 0) packet.unknownSetFromRaw(data, c.bytes.size(), kMulticast);
                if (c.side == 1) packet.serverSetFromRaw(data, c.bytes.size(), kMulticast);
                if (c.side == 2) packet.clientSetFromRaw(data, c.bytes.size(), kMulticast);
            },
            c.message, c.reason);
    }
    // 32 layers are the most a path of relays builds; they read.
    std::vector<unsigned char> most = solicit;
    // Layers are numbered from 0 at the outermost, so the innermost of 32 is relay-31.
    for (int i = 0; i < 32; ++i) most = relayed(most, static_cast<uint8_t>(31 - i));
    CDHCP6Packet packet(&context, "most");
    packet.serverSetFromRaw(most.data(), most.size(), kMulticast);
    EXPECT_EQ(packet.relayCount(), 32u);
    EXPECT_EQ(packet.innerRelayOptions()->name(), "most-relay-31-options");
    // Five bytes pass the length check; the fifth starts an option record.
    const std::vector<unsigned char> five = {1, 0x12, 0x34, 0x56, 0};
    CDHCP6Packet small(&context, "small");
    // No exception is demanded here, only that one thrown does not blame the header length. One
    // leftover byte is too little for an option's code and length.
    try {
        small.serverSetFromRaw(five.data(), five.size(), kMulticast);
    } catch (qel::CException& e) {
        EXPECT_NE(e.reason().text(), "The buffer is too short to contain a dhcp6 message header.");
    }
    // Whatever the outcome of the parse, the store holds the two header members, transaction id
    // and type, and nothing made from the stray fifth byte.
    EXPECT_EQ(tags(small.options()).size(), 2u);
}

TEST(CDHCP6PacketWrite, NestsRelayLayersWithLengthsRunningToTheEnd) {
    V6Context context;
    const std::vector<unsigned char> in = row("relay-reply twice of a reply");
    CDHCP6Packet packet(&context, "reply");
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
    // Server control options in any store stay off the wire.
    for (COptionPtr store : {packet.options(), packet.outerRelayOptions(), packet.innerRelayOptions()}) {
        COptionPtr note = context.create(100001);
        CValueTypeInserter::push_back(std::string("internal"), note);
        store->append(note, CTagPath());
    }
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsServer(length);
    // Asserted because the fixed offsets below are meaningful only if the output has exactly the
    // expected layout.
    ASSERT_EQ(written(out, length), hex(in));
    // Outer layer: 34-byte header, relay-msg 9 with the length of everything after it.
    EXPECT_EQ(out[34] * 256 + out[35], 9);
    const unsigned outerLength = out[36] * 256u + out[37];
    // 38 is the 34-byte header plus 4 bytes for the code and length of relay-msg. Everything
    // beyond belongs to the inner layer, as relay-msg is written last.
    EXPECT_EQ(outerLength, length - 38);
    // Inner layer: its header, interface-id (4 + 5 bytes), then its relay-msg.
    const unsigned char* inner = out + 38;
    EXPECT_EQ(inner[0], 13);
    // The inner relay-msg starts at 34 + 9 = 43, after the header and the interface-id. Its code
    // is at 43 and 44, its length at 45 and 46, and the reply begins at 47 with type 7.
    EXPECT_EQ(inner[43] * 256 + inner[44], 9);
    const unsigned innerLength = inner[45] * 256u + inner[46];
    // The outer length covers the inner header, the interface-id and the inner relay-msg head, 47
    // bytes together, plus the innermost message. A layer's length therefore cannot be settled
    // before what it contains has been written.
    EXPECT_EQ(outerLength, innerLength + 34 + 9 + 4);
    EXPECT_EQ(inner[47], 7);

    // Without relay layers a server writes what a client would, after the other side's rules.
    const std::vector<unsigned char> query = row("lease-query");
    // A lease-query suits this comparison because both sides accept it; a solicit would fail in
    // the server's writer.
    CDHCP6Packet lq(&context, "lq");
    lq.serverSetFromRaw(query.data(), query.size(), kMulticast);
    uint64_t a = 0, b = 0;
    const unsigned char* server = lq.serializeAsServer(a);
    // Turned into text before the second write, so the comparison holds even if both calls return
    // the same buffer.
    const std::string asServer = written(server, a);
    const unsigned char* client = lq.serializeAsClient(b);
    EXPECT_EQ(written(client, b), asServer);
    EXPECT_EQ(asServer, hex(query));
}

TEST(CDHCP6PacketWrite, RefusesWhatDoesNotFitInOnePacket) {
    V6Context context;
    const std::vector<unsigned char> in = row("relay-reply twice of a reply");
    CDHCP6Packet packet(&context, "big");
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
    // An option as big as the packet: the option writer refuses it.
    COptionPtr huge = context.create(37);
    std::vector<unsigned char> value(1300, 0x5A);
    CValueTypeInserter::push_back(qel::CHexStore(value.data(), value.size(), "-"), huge);
    packet.options()->append(huge, CTagPath());
    uint64_t length = 0;
    // Any packet exception will do here, as the failure comes from the option writer and not from
    // the packet's own check for room.
    EXPECT_THROW(packet.serializeAsServer(length), qel::CException);

    // An outer layer whose options fill the packet leaves no room for its relay-msg: 89
    // options of 14 bytes after the 34-byte header.
    CDHCP6Packet full(&context, "full");
    full.unknownSetFromRaw(in.data(), in.size(), kUnset);
    const std::vector<unsigned char> bytes(10, 0x11);
    // Each filler is 4 bytes of code and length plus 10 of value. 34 + 89 * 14 = 1280, which
    // leaves nothing for the 4-byte head of relay-msg, let alone the message inside it.
    for (int i = 0; i < 89; ++i) {
        COptionPtr filler = context.create(37);
        CValueTypeInserter::push_back(qel::CHexStore(bytes.data(), bytes.size(), "-"), filler);
        full.outerRelayOptions()->append(filler, CTagPath());
    }
    expectFailure([&] { full.serializeAsServer(length); }, "Cannot serialize dhcpv6 packet.",
                  "No room is left for the relay message of relay layer 0.");
}

/// A message of the type with the options whose tags are given, for the rule tables.
struct Message {
    // Adds the type first and then the options in the given order, without parsing. No transaction
    // id is set, so a message built here can be checked but not serialized until one is appended.
    Message(V6Context& context, uint8_t type, std::initializer_list<uint32_t> present,
            uint8_t reconfigure = 5)
        : packet(&context, "rules") {
        COptionPtr kind = context.create(static_cast<uint32_t>(DHCP6_MSG_TYPE));
        CValueTypeInserter::push_back(type, kind);
        packet.options()->append(kind, CTagPath());
        for (uint32_t tag : present) {
            COptionPtr option = context.create(tag);
            // Option 19 needs a single byte, since the client check reads it as a message type: 5
            // is renew and 11 is info-request. The other options are judged by presence, so their
            // two bytes are arbitrary.
            if (tag == 19)
                CValueTypeInserter::push_back(reconfigure, option);
            else if (tag != 3) // IA_NA: present without fields
                CValueTypeInserter::push_back(qel::CHexStore("01-02"), option);
            packet.options()->append(option, CTagPath());
        }
    }
    CDHCP6Packet packet;
};

struct RuleCase {
    uint8_t type;
    // An initializer_list does not own its elements. They live as long as the table the row is
    // written in, so a row must not be copied out and kept beyond it.
    std::initializer_list<uint32_t> options;
    const char* reason; // null: passes
    bool unicast = false;
    uint8_t reconfigure = 5;
};

TEST(CDHCP6PacketChecks, AppliesTheRulesOfAServer) {
    V6Context context;
    const char* const solicitUnicast =
        "Received message type 'solicit', but destination address '2001:db8::1' was a unicast "
        "address.";
    // Some rows fix the order of the checks. A unicast solicit that also carries a server id is
    // reported for the address, so that check comes first; a unicast info-request with an IA
    // option is reported for the option instead.
    const RuleCase cases[] = {
        {0, {}, nullptr},
        {1, {1}, nullptr},
        {1, {1}, solicitUnicast, true},
        {1, {1, 2}, solicitUnicast, true},
        {1, {}, "Message type is 'solicit', but missing option clientid."},
        {1, {1, 2}, "Message type is 'solicit', but the packet includes option serverid."},
        {2, {1, 2}, "Message type 'advertise' is not valid from a dhcp6 client."},
        {3, {2}, "Message type is 'request', but missing option clientid."},
        {3, {1}, "Message type is 'request', but missing option serverid."},
        {3, {1, 2}, nullptr},
        {3, {1, 2}, nullptr, true},
        {4, {1, 2}, "Message type is 'confirm', but the packet includes option serverid."},
        {4, {1}, "Received message type 'confirm', but destination address '2001:db8::1' was a "
                 "unicast address.", true},
        {5, {1}, "Message type is 'renew', but missing option serverid."},
        {6, {1}, nullptr},
        {6, {1, 2}, "Message type is 'rebind', but the packet includes option serverid."},
        {7, {2}, "Message type 'reply' is not valid from a dhcp6 client."},
        {8, {1, 2}, nullptr},
        {9, {1}, "Message type is 'decline', but missing option serverid."},
        {10, {1, 2, 11, 19}, "Message type 'reconfigure' is not valid from a dhcp6 client."},
        {11, {}, nullptr},
        {11, {25}, "Message type is 'info-request' and one or more IA options are defined."},
        {11, {3}, "Message type is 'info-request' and one or more IA options are defined.", true},
        {11, {}, "Received message type 'info-request', but destination address '2001:db8::1' "
                 "was a unicast address.", true},
        {12, {}, nullptr},
        {13, {}, "Message type 'relay-reply' is not valid from a dhcp6 client."},
        {14, {}, nullptr},
        {15, {}, nullptr},
    };
    for (const auto& c : cases) {
        Message m(context, c.type, c.options);
        SCOPED_TRACE(std::to_string(c.type) + (c.unicast ? " unicast" : " multicast") + " " +
                     std::to_string(c.options.size()));
        const qel::CIPAddress destination = c.unicast ? kUnicast : kMulticast;
        if (c.reason == nullptr) {
            EXPECT_NO_THROW(m.packet._inboundServerCheck(destination));
            // A row that passes with its own destination must also pass without one, so the rules
            // cannot depend on the destination being known.
            EXPECT_NO_THROW(m.packet._inboundServerCheck(kUnset));
        } else {
            expectFailure([&] { m.packet._inboundServerCheck(destination); },
                          "Invalid dhcp6 packet.", c.reason);
        }
    }
    // An unset destination (what a client's own write uses) is never unicast.
    Message solicit(context, 1, {1});
    EXPECT_NO_THROW(solicit.packet._inboundServerCheck(kUnset));
    uint64_t length = 0;
    // The message passes the rules and fails later, when the writer looks for the transaction id
    // 0xffffff01 to fill the header.
    expectFailure([&] { solicit.packet.serializeAsClient(length); },
                  "Cannot find option 0xffffff01 in container rules-host-options.",
                  "No such option.");
    COptionPtr id = context.create(static_cast<uint32_t>(DHCP6_TRANSACTION_ID));
    CValueTypeInserter::push_back(static_cast<uint32_t>(0x010203), id);
    solicit.packet.options()->append(id, CTagPath());
    const unsigned char* out = solicit.packet.serializeAsClient(length);
    // The id was appended last but is written right after the type, so header fields are looked up
    // by tag and not by position. Then follows option 1 with length 2 and value 01 02.
    EXPECT_EQ(written(out, length), "01 01 02 03 00 01 00 02 01 02");
}

TEST(CDHCP6PacketChecks, AppliesTheRulesOfAClient) {
    V6Context context;
    // Advertise needs both identifiers, while a reply passes without the client's. For a
    // reconfigure the value of option 19 counts too: 5 and 11 pass, 7 is refused, and 11 together
    // with an IA option is refused as well.
    const RuleCase cases[] = {
        {0, {}, nullptr},
        {2, {1, 2}, nullptr},
        {2, {2}, "Message type is 'advertise', but missing option 'clientid'."},
        {2, {1}, "Message type is 'advertise', but missing option 'serverid'."},
        {7, {2}, nullptr},
        {7, {1}, "Message type is 'reply', but missing option 'serverid'."},
        {10, {1, 2, 11, 19}, nullptr},
        {10, {1, 2, 11, 19}, nullptr, false, 11},
        {10, {1, 2, 11}, "Message type is 'reconfigure', but missing option 'reconf-msg'."},
        {10, {1, 2, 19}, "Message type is 'reconfigure', but missing option auth."},
        {10, {1, 11, 19}, "Message type is 'reconfigure', but missing option 'serverid'."},
        {10, {1, 2, 11, 19}, "Option reconf-msg has invalid value 'reply'.", false, 7},
        {10, {1, 2, 11, 19, 3}, "Option reconf-msg has value 'info-request', but also includes one "
                                "or more IA options.", false, 11},
        {11, {4}, "Message type is 'info-request' and one or more IA options are defined."},
        {14, {}, nullptr},
        {15, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.options.size()) + " " +
                     std::to_string(c.reconfigure));
        Message m(context, c.type, c.options, c.reconfigure);
        if (c.reason == nullptr)
            EXPECT_NO_THROW(m.packet._inboundClientCheck());
        else
            expectFailure([&] { m.packet._inboundClientCheck(); }, "Invalid dhcp6 packet.",
                          c.reason);
    }
    // These ten types and the six that pass in the table above make up all values from 0 to 15. An
    // info-request is refused here for its type, but in the table for its IA option, so the IA
    // rule is applied before the type is refused.
    const std::pair<uint8_t, const char*> refused[] = {
        {1, "solicit"}, {3, "request"}, {4, "confirm"}, {5, "renew"}, {6, "rebind"},
        {8, "release"}, {9, "decline"}, {11, "info-request"}, {12, "relay-forward"},
        {13, "relay-reply"},
    };
    for (const auto& [type, name] : refused) {
        SCOPED_TRACE(name);
        Message m(context, type, {1, 2});
        expectFailure([&] { m.packet._inboundClientCheck(); },
                      std::string("Invalid dhcpv6 message type '") + name + "'.",
                      "Message type is not valid for a dhcp6 client.");
    }
}

TEST(CDHCP6PacketChecks, JudgeAClientsMessageByItsFirstTypeWhereverItsIdsStand) {
    V6Context context;
    struct Case {
        const char* name;
        std::vector<int64_t> members; // below 1: a message type member of the negated type
        const char* message;          // null: passes
        const char* reason;
    };
    // When two types are present the first one counts: reply then solicit passes, solicit then
    // reply is refused as a solicit. Options before the type still count, as in the row 1, -7, 2,
    // 3.
    const Case cases[] = {
        {"reply, server id first", {-7, 2, 1, 3}, nullptr, nullptr},
        {"reply, server id amid", {1, -7, 2, 3}, nullptr, nullptr},
        {"advertise, ids after it", {-2, 3, 2, 1}, nullptr, nullptr},
        {"reply then solicit", {-7, -1, 2}, nullptr, nullptr},
        {"solicit then reply", {-1, -7, 2}, "Invalid dhcpv6 message type 'solicit'.",
         "Message type is not valid for a dhcp6 client."},
        {"reply without server id", {-7, 1, 3}, "Invalid dhcp6 packet.",
         "Message type is 'reply', but missing option 'serverid'."},
        {"advertise without client id", {2, -2}, "Invalid dhcp6 packet.",
         "Message type is 'advertise', but missing option 'clientid'."},
        {"reply of an empty type", {0, 2}, "Cannot access element 0 in option 0xffffff00.",
         "Index out of range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDHCP6Packet packet(&context, "order");
        for (int64_t member : c.members) {
            // Zero and negative members both create a message type option, but a negative one
            // alone gets a value: -7 stores type 7, while 0 leaves the option without an element.
            // It is then found, and reading its element 0 is what fails.
            COptionPtr option = context.create(member <= 0 ? static_cast<uint32_t>(DHCP6_MSG_TYPE)
                                                           : static_cast<uint32_t>(member));
            if (member < 0)
                CValueTypeInserter::push_back(static_cast<uint8_t>(-member), option);
            else if (member > 0 && member != 3) // IA_NA: present without fields
                CValueTypeInserter::push_back(qel::CHexStore("01-02"), option);
            packet.options()->append(option, CTagPath());
        }
        if (c.message == nullptr)
            EXPECT_NO_THROW(packet._inboundClientCheck());
        else
            expectFailure([&] { packet._inboundClientCheck(); }, c.message, c.reason);
    }
}

TEST(CDHCP6PacketChecks, PassOnTheFailuresOfWhatTheyRead) {
    V6Context context;
    CDHCP6Packet empty(&context, "empty");
    // The type is looked up before any rule is applied, so a packet without one fails with the
    // store's own error and not with a rule's.
    expectFailure([&] { empty._commonAllCheck(); },
                  "Cannot find option 0xffffff00 in container empty-host-options.", "No such option.");
    // The value of option 19 goes through the same conversion as a message's own type, so 16 is
    // out of range here too.
    Message reconfigure(context, 10, {1, 2, 11, 19}, 16);
    expectFailure([&] { reconfigure.packet._inboundClientCheck(); },
                  "Cannot set dhcpv6 message type.", "Invalid dhcpv6 message value '16'.");
    // An option the catalogue does not know cannot be named.
    TestContext bare(6);
    // The message type is the one option defined here. The request lacks its client identifier,
    // and the check fails while looking up tag 1 to name it, so the catalogue's error replaces the
    // usual text about the missing option.
    bare.define("-256", "8bit", "msg-type");
    CDHCP6Packet request(&bare, "request");
    COptionPtr kind = bare.create(static_cast<uint32_t>(DHCP6_MSG_TYPE));
    CValueTypeInserter::push_back(static_cast<uint8_t>(3), kind);
    request.options()->append(kind, CTagPath());
    expectFailure([&] { request._inboundServerCheck(kMulticast); },
                  "Cannot find attributes for tag 1, vendor id 0.",
                  "No option with this tag/id exists.");
}

TEST(CDHCP6Packet, AnswersAccessorsOfAnUnrelayedPacket) {
    V6Context context;
    const std::vector<unsigned char> in = row("lease-query");
    CDHCP6Packet packet(&context, "plain");
    // Without layers there is no store to return, so the relay accessors throw. The value
    // accessors below return empty values or the fallback instead.
    expectFailure([&] { packet.innerRelayOptions(); },
                  "Attempt to access invalid inner relay options.", "No relay options exist.");
    // The cast makes the call through a const reference, so access to a constant packet is covered
    // as well.
    expectFailure([&] { static_cast<const CDHCP6Packet&>(packet).outerRelayOptions(); },
                  "Attempt to access invalid outer relay options.", "No relay options exist.");
    EXPECT_TRUE(packet.clientIdentifier().isEmpty());
    packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
    EXPECT_TRUE(packet.circuitId().isEmpty());
    EXPECT_TRUE(packet.remoteId().isEmpty());
    EXPECT_EQ(packet.subscriberId(), "");
    // Without a relay there is no peer address to read, so the address passed in comes back. A
    // caller has to supply the sender's address here.
    EXPECT_EQ(packet.clientAddress(kUnicast).string(), "2001:db8::1");
    EXPECT_EQ(packet.string(), packet.options()->string());
    // The qualified name runs the base class's version directly, without virtual dispatch.
    packet.CDHCPPacket::string(std::string("01-02-03")); // a DHCPv6 packet is not set from text
    EXPECT_EQ(packet.string(), packet.options()->string());

    // A second parse without clear reads the second message alone.
    const std::vector<unsigned char> request = row("request");
    CDHCP6Packet twice(&context, "twice");
    const std::vector<unsigned char> solicit = row("solicit");
    twice.serverSetFromRaw(solicit.data(), solicit.size(), kMulticast);
    twice.serverSetFromRaw(request.data(), request.size(), kMulticast);
    // A leftover from the solicit would make this two, and since checks go by the first type, the
    // request would then be judged as a solicit.
    EXPECT_EQ(twice.options()->instanceCount(CTagPath(DHCP6_MSG_TYPE)), 1u);
    EXPECT_EQ(CValueTypeConverter::asUChar(twice.options()->find(CTagPath(DHCP6_MSG_TYPE)), 0), 3);
    twice.clear();
    EXPECT_TRUE(twice.options()->storage<COptionPtr>().empty());
    // A cleared packet can be used again, with its host store still in place to take the new
    // options.
    twice.serverSetFromRaw(request.data(), request.size(), kMulticast);
    EXPECT_EQ(twice.options()->instanceCount(CTagPath(DHCP6_MSG_TYPE)), 1u);
}

/// scapy's dissection of a relayed DHCPv6 reply.
std::string dissect(const unsigned char* data, uint64_t length) {
    // p is the outer relay layer; the first relay-msg leads to the inner layer and the second to
    // the reply, q. The bytes reach the script as hex in its first argument.
    return scapyDissect(
        "from scapy.layers.dhcp6 import *\n"
        "p = DHCP6_RelayReply(bytes.fromhex(sys.argv[1]))\n"
        "q = p[DHCP6OptRelayMsg].message[DHCP6OptRelayMsg].message\n"
        "print(p.hopcount, p.peeraddr, p[DHCP6OptRelayMsg].message.linkaddr, "
        "p[DHCP6OptIfaceId].ifaceid, type(q).__name__, hex(q.trid), q[DHCP6OptIA_NA].iaid, "
        "q[DHCP6OptIAAddress].addr, q[DHCP6OptIAAddress].validlft)",
        data, length);
}

TEST(CDHCP6PacketWrite, ScapyDissectsARelayedReply) {
    V6Context context;
    const std::vector<unsigned char> in = row("relay-reply twice of a reply");
    CDHCP6Packet packet(&context, "reply");
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
    // Change what the server answers, so that scapy reads our bytes, not its own.
    COptionPtr kind = packet.outerRelayOptions()->find(CTagPath(DHCP6_HOP_COUNT));
    // The handle returned by find refers to the option in the store, so replacing element 0
    // changes what is written next. Appending instead would leave the old hop count in front.
    CValueTypeInserter::replace(static_cast<uint8_t>(3), kind, 0);
    COptionPtr id = packet.options()->find(CTagPath(DHCP6_TRANSACTION_ID));
    CValueTypeInserter::replace(static_cast<uint32_t>(0xABCDEF), id, 0);
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsServer(length);
    const std::string text = dissect(out, length);
    if (text.empty()) GTEST_SKIP() << "python3 with scapy is not installed";
    // The 3 and 0xabcdef are the two values replaced above; the rest comes from the scapy row. The
    // peer address belongs to the outer layer and the link address to the inner one, so both
    // layers are seen to nest correctly.
    EXPECT_EQ(text, "3 2001:db8:1::1 2001:db8:2::1 b'port7' DHCP6_Reply 0xabcdef 168496141 "
                    "2001:db8::10 10800\n");
}

} // namespace
