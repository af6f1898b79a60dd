// Relay layers read and written at every depth up to the limit and one beyond it, and the
// relay-msg option in every shape a peer can send: empty, truncated, too long, twice, between
// other options. A packet that reads them all in turn gives what a fresh packet gives.
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;
using qel::test::expectFailure;

namespace {

using Bytes = std::vector<unsigned char>;

// The well-known DHCPv6 multicast group of servers and relay agents, handed to the reads as their
// address argument.
const qel::CIPAddress kMulticast("ff02::1:2");
// Serves as the fallback argument of clientAddress(), so an address that comes back from there
// must have been found in the packet.
const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

Bytes row(const char* name) { return packetBytes(packetNamed(kScapy6, name)); }

/// One option record: tag, length, value.
Bytes record(uint16_t tag, const Bytes& value) {
    // Tag and length go out high byte first, two bytes each: record(18, {'a', 'b'}) gives 00 12 00
    // 02 61 62. The length is cut to 16 bits, so a value must stay below 65536 bytes for the
    // record to be well formed.
    Bytes out = {static_cast<unsigned char>(tag >> 8), static_cast<unsigned char>(tag),
                 static_cast<unsigned char>(value.size() >> 8),
                 static_cast<unsigned char>(value.size())};
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

// An empty part adds nothing, which lets callers pass Bytes() for an option they want left out.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

/// A relay header (type, hop count, link 2001:db8::<hops>, peer fe80::<hops>) and the options.
Bytes relayHeader(uint8_t type, uint8_t hops) {
    // The 34 bytes are the type, the hop count, the link-address at 2 to 17 and the peer-address
    // at 18 to 33. The zero fill supplies the middle of both addresses, so only their ends are
    // set: hops 5 gives 2001:db8::5 and fe80::5.
    Bytes out(34, 0);
    out[0] = type;
    out[1] = hops;
    out[2] = 0x20;
    out[3] = 0x01;
    out[4] = 0x0d;
    out[5] = 0xb8;
    out[17] = hops;
    out[18] = 0xfe;
    out[19] = 0x80;
    out[33] = hops;
    return out;
}

/// `layers` relay layers of the type around `inner`, hop counts rising outwards from 0; the
/// innermost carries interface-id "ab" before its relay-msg.
Bytes nested(const Bytes& inner, size_t layers, uint8_t type) {
    // Wraps from the inside out: each turn makes the bytes so far the value of a new relay-msg.
    // The last turn writes the outermost header, so its hop count is layers - 1. A layer costs 38
    // bytes, 34 of header and 4 of record head, and the innermost 6 more for its interface-id.
    Bytes out = inner;
    for (size_t i = 0; i < layers; ++i) {
        const uint8_t hops = static_cast<uint8_t>(i);
        const Bytes iface = i == 0 ? record(18, {'a', 'b'}) : Bytes();
        out = join({relayHeader(type, hops), iface, record(9, out)});
    }
    return out;
}

/// The smallest reply a client takes: header and a server id.
Bytes smallReply() {
    // 18 bytes: message type 7, the transaction id 42 42 42, then option 2 with a value of 10
    // bytes. The expected strings of the header field test count on that size and id.
    return join({{7, 0x42, 0x42, 0x42}, record(2, {0, 3, 0, 1, 0, 0xaa, 0xbb, 0xcc, 0xdd, 0xee})});
}

// The header fields are kept as options with tags at the top of the unsigned range. The signed
// cast makes them short to list: the tag that refusals print as 0xffffff00 appears here as -256,
// 0xffffff04 as -252.
std::string tagsOf(const COptionPtr& store) {
    std::string out;
    for (const COptionPtr& member : store->storage<COptionPtr>())
        out += (out.empty() ? "" : " ") +
               std::to_string(static_cast<int32_t>(member->definition().tag()));
    return out;
}

/// What a read gives: the stores' top-level tags (relays outermost first, then the message),
/// or the refusal.
std::string outcome(CDHCP6Packet& packet, const Bytes& in, int side) {
    // Side 0 reads as unknown, 1 as server and 2 as client. A refusal becomes text too, message
    // and reason both, so one string comparison covers success and failure and tells apart
    // refusals that share a message.
    try {
        if (side == 0) packet.unknownSetFromRaw(in.data(), in.size(), kMulticast);
        if (side == 1) packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
        if (side == 2) packet.clientSetFromRaw(in.data(), in.size(), kMulticast);
    } catch (qel::CException& e) {
        return "refused: " + e.message().text() + " / " + e.reason().text();
    }
    // Each relay store is followed by " | " and the message's own options come last, so a packet
    // without relays gives a list with no bar in it.
    std::string out;
    for (const COptionPtr& relay : packet.optionStores()) out += tagsOf(relay) + " | ";
    return out + tagsOf(packet.options());
}

// Writes the packet as a server would and gives upper-case hex, or the refusal in the same form as
// outcome(). Two packets that both refuse for the same reason therefore compare equal.
std::string written(CDHCP6Packet& packet) {
    uint64_t length = 0;
    try {
        const unsigned char* out = packet.serializeAsServer(length);
        return hex(out, length);
    } catch (qel::CException& e) {
        return "refused: " + e.message().text() + " / " + e.reason().text();
    }
}

// Type, hop count, link-address and peer-address, in the order a read stores them. There is no
// -255, the transaction id, because a relay header carries none. The relay-msg option, 9, is not
// among a layer's members after a read either.
const char* const kRelayTags = "-256 -254 -253 -252";
// In a message store the transaction id comes before the message type, although the type is first
// on the wire. The options follow in wire order.
const char* const kSolicitTags = "-255 -256 1 8 6 3";

// Checks both directions at each depth: a relay-forward read as a server, and a relay-reply read
// as unknown and written back.
TEST(RelayNesting, ReadsAndWritesEveryDepthUpToTheLimit) {
    V6Context context;
    const Bytes solicit = row("solicit");
    // One and two layers are the cases where outermost and innermost coincide and first differ;
    // 31, 32 and 33 stand around the limit.
    for (size_t depth : {1u, 2u, 31u, 32u, 33u}) {
        SCOPED_TRACE(depth);
        // A server reads relay-forwards.
        const Bytes forward = nested(solicit, depth, 12);
        CDHCP6Packet in(&context, "in");
        const std::string read = outcome(in, forward, 1);
        // A stored relay-reply reads with its layers and writes back byte for byte.
        const Bytes reply = nested(smallReply(), depth, 13);
        CDHCP6Packet stored(&context, "stored");
        const std::string storedRead = outcome(stored, reply, 0);
        if (depth > CDHCP6Packet::kMaxRelayDepth) {
            // Both ways of reading must refuse with the same words, so the limit does not depend
            // on the side or on the relay type.
            const std::string refusal = "refused: Error parsing dhcp packet. / The message is "
                                        "nested in more than 32 relay layers.";
            EXPECT_EQ(read, refusal);
            EXPECT_EQ(storedRead, refusal);
            continue;
        }
        // Relays are listed outermost first, so the one with the interface-id, 18, is the last
        // before the message. For depth 2 the text is "-256 -254 -253 -252 | -256 -254 -253 -252
        // 18 | " and then the message's tags.
        std::string expected;
        for (size_t i = 0; i < depth; ++i)
            expected += std::string(kRelayTags) + (i + 1 == depth ? " 18" : "") + " | ";
        EXPECT_EQ(read, expected + kSolicitTags);
        // Stores are numbered from the outermost, relay-0, so the innermost of 32 layers is
        // in-relay-31-options.
        EXPECT_EQ(in.innerRelayOptions()->name(),
                  "in-relay-" + std::to_string(depth - 1) + "-options");
        // 61-62 is the "ab" that nested() puts in the innermost layer only, so from depth 2 on
        // this shows that the value is not taken from the outermost.
        EXPECT_EQ(in.circuitId().string(), "61-62");
        // Hop counts rise outwards from 0, so the outermost of 32 layers carries 31.
        EXPECT_EQ(CValueTypeConverter::asUChar(
                      in.outerRelayOptions()->find(CTagPath(DHCP6_HOP_COUNT)), 0),
                  depth - 1);
        // The innermost layer has hop count 0 and so the peer fe80::. An address taken from the
        // outermost layer would be fe80::1 at depth 2.
        EXPECT_EQ(in.clientAddress(kUnset).string(), "fe80::");
        EXPECT_EQ(storedRead, expected + "-255 -256 2");
        EXPECT_EQ(written(stored), hex(reply));
    }
}

// A read cannot produce 33 layers, so the packet is built past the limit by hand: a layer from a
// second packet is put in front of 32 that were read.
TEST(RelayNesting, RefusesToWriteMoreLayersThanTheLimit) {
    V6Context context;
    // Exactly at the limit, so this read succeeds and one more store is enough to cross it.
    const Bytes reply = nested(smallReply(), 32, 13);
    CDHCP6Packet packet(&context, "deep");
    packet.unknownSetFromRaw(reply.data(), reply.size(), kUnset);
    CDHCP6Packet other(&context, "other");
    const Bytes once = join({relayHeader(13, 0), record(9, smallReply())});
    other.unknownSetFromRaw(once.data(), once.size(), kUnset);
    // 33 layers of 38 bytes, an interface-id and the 18-byte reply would fit the 1280 bytes,
    // but no peer reads them, this packet included.
    packet.optionStores().insert(packet.optionStores().begin(), other.outerRelayOptions());
    ASSERT_EQ(packet.relayCount(), 33u);
    EXPECT_EQ(written(packet),
              "refused: Cannot serialize dhcpv6 packet. / The message is nested in more than 32 "
              "relay layers.");
    // The limit is judged on the stores present at the time of writing. With the extra layer gone
    // the same packet writes its original bytes, so the refused attempt left nothing behind.
    packet.optionStores().erase(packet.optionStores().begin());
    EXPECT_EQ(written(packet), hex(reply));
}

/// One layer around the solicit with the given relay options, as a server reads it.
struct ShapeCase {
    const char* name;
    Bytes bytes;
    // The text outcome() must give for a read as server. Cases that are only compared with a fresh
    // packet leave it empty.
    const char* expected;
};

// The refusal for a missing relay-msg names the container shape-relay-0-options, which is built
// from the packet's name, so packets reading these cases must be called "shape".
std::vector<ShapeCase> shapeCases() {
    const Bytes solicit = row("solicit");
    const Bytes header = relayHeader(12, 0);
    const Bytes iface = record(18, {'e', 't', 'h', '0'});
    const Bytes remote = record(37, {0, 0, 0, 9, 1, 2});
    const Bytes msg = record(9, solicit);
    // Only the tail is cut and the lengths stay as they were, so the relay-msg claims five bytes
    // more than the buffer holds.
    Bytes truncated = join({header, iface, msg});
    truncated.resize(truncated.size() - 5);
    // This inner layer brings its own interface-id "ab" from nested(), which is why the case with
    // two layers lists 18 in both.
    Bytes inner = nested(solicit, 1, 12);
    const Bytes innerEmpty = join({relayHeader(12, 0), record(9, {})});
    // An empty relay-msg lacks even the type byte that tells a relay header from a message header,
    // so its refusal names neither. Three bytes starting with type 1 are refused as a short
    // message header instead.
    const char* const tooShortHeader =
        "refused: Error parsing dhcp packet. / The buffer is too short to contain a dhcp6 header.";
    // Expected texts show four rules. The first relay-msg counts and a later one is ignored, even
    // when broken. Options around it keep their wire order. One stray byte fails as half a tag,
    // while three hold a whole tag and half a length. A malformed value inside a well-formed
    // record, such as option 8 with one byte, loses only that option, but a record that breaks the
    // framing refuses the whole packet.
    return {
        {"relay-msg alone", join({header, msg}), "-256 -254 -253 -252 | -255 -256 1 8 6 3"},
        {"interface-id, relay-msg", join({header, iface, msg}),
         "-256 -254 -253 -252 18 | -255 -256 1 8 6 3"},
        {"relay-msg first, options after it", join({header, msg, iface, remote}),
         "-256 -254 -253 -252 18 37 | -255 -256 1 8 6 3"},
        {"relay-msg between options", join({header, remote, msg, iface}),
         "-256 -254 -253 -252 37 18 | -255 -256 1 8 6 3"},
        {"two relay-msgs: the first is read", join({header, msg, iface, record(9, row("request"))}),
         "-256 -254 -253 -252 18 | -255 -256 1 8 6 3"},
        {"two relay-msgs, the second broken", join({header, msg, record(9, {0})}),
         "-256 -254 -253 -252 | -255 -256 1 8 6 3"},
        {"empty relay-msg", join({header, iface, record(9, {})}), tooShortHeader},
        {"empty relay-msg, then a good one", join({header, record(9, {}), msg}), tooShortHeader},
        {"relay-msg of three bytes", join({header, record(9, {1, 2, 3})}),
         "refused: Error parsing dhcp packet. / The buffer is too short to contain a dhcp6 "
         "message header."},
        {"truncated relay-msg", truncated,
         "refused: Failed to read the 'length' field for this option. / The 'length' field value "
         "is too large."},
        {"one stray byte after the relay-msg", join({header, msg, {0}}),
         "refused: Cannot read option tag. / Malformed buffer (no terminator found)."},
        {"three stray bytes after the relay-msg", join({header, msg, {0, 1, 0}}),
         "refused: Cannot read option length. / Malformed buffer (no terminator found)."},
        {"trailing bytes inside the relay-msg",
         join({header, record(9, join({solicit, {0, 8, 0}}))}),
         "refused: Cannot read option length. / Malformed buffer (no terminator found)."},
        {"an option inside the relay-msg that overruns it",
         join({header, record(9, join({solicit, {0, 8, 0, 9}}))}),
         "refused: Failed to read the 'length' field for this option. / The 'length' field value "
         "is too large."},
        {"no relay-msg", join({header, iface}),
         "refused: Cannot find option 9 in container shape-relay-0-options. / No such option."},
        {"nothing after the header", join({header, {0}}),
         "refused: Cannot read option tag. / Malformed buffer (no terminator found)."},
        {"two layers, the inner relay-msg empty", join({header, record(9, innerEmpty)}),
         tooShortHeader},
        {"two layers", join({header, iface, record(9, inner)}),
         "-256 -254 -253 -252 18 | -256 -254 -253 -252 18 | -255 -256 1 8 6 3"},
        {"a malformed option before the relay-msg is skipped",
         join({header, record(8, {1}), msg}), "-256 -254 -253 -252 | -255 -256 1 8 6 3"},
    };
}

// Reads each shape into a new packet, so no case depends on the one before it. Reuse of one packet
// over the same shapes is tested separately.
TEST(RelayNesting, ReadsEveryShapeOfRelayMessage) {
    V6Context context;
    for (const ShapeCase& c : shapeCases()) {
        SCOPED_TRACE(c.name);
        CDHCP6Packet packet(&context, "shape");
        EXPECT_EQ(outcome(packet, c.bytes, 1), c.expected);
    }
    // Options after the relay-msg are written before it, which runs to the end.
    const Bytes reply = smallReply();
    // The interface-id follows the relay-msg here. The written form has the same records with the
    // two swapped, so this packet does not write back byte for byte.
    const Bytes after = join({relayHeader(13, 0), record(9, reply), record(18, {'x'})});
    CDHCP6Packet packet(&context, "after");
    EXPECT_EQ(outcome(packet, after, 0), "-256 -254 -253 -252 18 | -255 -256 2");
    EXPECT_EQ(written(packet),
              hex(join({relayHeader(13, 0), record(18, {'x'}), record(9, reply)})));
}

/// One relay layer of a hostile datagram: the bytes around its relay-msg, and whether the
/// relay-msg's length claims the whole rest of the datagram instead of its own value's.
struct Layer {
    Bytes before, after;
    bool claimsRest = false;
};

/// The layers (outermost first, hop counts rising inwards) around `inner`, as relay-forwards.
Bytes hostile(const Bytes& inner, const std::vector<Layer>& layers) {
    Bytes out = inner;
    // Kept in step with the layers: after the loop, lengthAt[i] belongs to layers[i].
    std::vector<size_t> lengthAt; // of each layer's relay-msg length field, in `out`
    // Runs from the innermost layer to the outermost. The decrement sits in the condition because
    // an unsigned i >= 0 would hold forever.
    for (size_t i = layers.size(); i-- > 0;) {
        const Bytes head = join({relayHeader(12, static_cast<uint8_t>(i)), layers[i].before});
        // Everything built so far moves back by the new header, its leading options and the 4
        // bytes of the relay-msg's tag and length, so the offsets noted earlier move by the same
        // amount.
        const size_t shift = head.size() + 4;
        for (size_t& at : lengthAt) at += shift;
        out = join({head, record(9, out), layers[i].after});
        // The length field lies 2 bytes past the head, after the tag. Two layers with no options
        // give 36 and then, for the inner one, 36 + 38 = 74.
        lengthAt.insert(lengthAt.begin(), head.size() + 2);
    }
    // Lengths are overwritten only once the datagram is complete, because what a layer's rest
    // amounts to depends on the options that the outer layers add behind it.
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].claimsRest) {
            // The rest starts after the 2-byte length field. Two bare layers around 18 bytes make
            // 94 in all: the outer claims 94 - 36 - 2 = 56 and the inner 94 - 74 - 2 = 18, which
            // are also their true lengths.
            const size_t rest = out.size() - lengthAt[i] - 2;
            out[lengthAt[i]] = static_cast<unsigned char>(rest >> 8);
            out[lengthAt[i] + 1] = static_cast<unsigned char>(rest);
        }
    return out;
}

/// What a read of `layers` relay layers gives when every layer has the relay tags and
/// `extra(i)` after them.
std::string relayedOutcome(size_t layers, const std::function<std::string(size_t)>& extra,
                           const char* message) {
    // Builds the same layout as outcome(), so the text of `extra` must begin with a space or be
    // empty.
    std::string out;
    for (size_t i = 0; i < layers; ++i) out += std::string(kRelayTags) + extra(i) + " | ";
    return out + message;
}

// Checks hand-written expectations first, then that one packet reused for all the cases agrees
// with a new packet for each. The cases stay at or just beyond 32 layers, where a slip in tracking
// the bounds of each layer would add up.
TEST(RelayNesting, HostileNestingReadsAsTheWholeLayerReaderAndAFreshPacketReadIt) {
    V6Context context;
    const Bytes solicit = row("solicit");
    const Bytes iface = record(18, {'e', 't', 'h'});
    const Bytes remote = record(37, {0, 0, 0, 9, 7});
    const std::string oneStray =
        "refused: Cannot read option tag. / Malformed buffer (no terminator found).";
    const std::string threeStray =
        "refused: Cannot read option length. / Malformed buffer (no terminator found).";
    const std::string overrun = "refused: Failed to read the 'length' field for this option. / "
                                "The 'length' field value is too large.";
    const std::string tooDeep =
        "refused: Error parsing dhcp packet. / The message is nested in more than 32 relay "
        "layers.";
    const std::string tooShortRelay = "refused: Error parsing dhcp packet. / The buffer is too "
                                      "short to contain a dhcp6 relay message header.";
    auto none = [](size_t) { return std::string(); };
    // Calls `make` with the layer's index, 0 being the outermost, so a case can treat a single
    // depth differently.
    auto layers = [](size_t count, const std::function<Layer(size_t)>& make) {
        std::vector<Layer> out;
        for (size_t i = 0; i < count; ++i) out.push_back(make(i));
        return out;
    };
    struct Case {
        std::string name;
        Bytes bytes;
        std::string expected;
    };
    // The last cases fix the order of the checks at the limit. A 33rd relay header that is
    // complete is refused for depth before the garbage behind it is looked at, whether its type is
    // 12 or 13. One that is cut short is refused for its length instead. The second relay-msg of
    // two bytes would be too short for any message, so those cases pass only if it is left unread.
    std::vector<Case> cases = {
        {"32 layers, options after the relay-msg in every one",
         hostile(solicit, layers(32, [&](size_t) { return Layer{{}, join({iface, remote})}; })),
         relayedOutcome(32, [](size_t) { return std::string(" 18 37"); }, kSolicitTags)},
        {"32 layers, options before and after the relay-msg in every one",
         hostile(solicit, layers(32, [&](size_t) { return Layer{remote, iface}; })),
         relayedOutcome(32, [](size_t) { return std::string(" 37 18"); }, kSolicitTags)},
        {"32 layers, one stray byte after the relay-msg in every one",
         hostile(solicit, layers(32, [](size_t) { return Layer{{}, {0}}; })), oneStray},
        {"32 layers, three stray bytes after the relay-msg in every one",
         hostile(solicit, layers(32, [](size_t) { return Layer{{}, {0, 1, 0}}; })), threeStray},
        {"32 layers, a second relay-msg after the first in every one",
         hostile(solicit, layers(32, [&](size_t) { return Layer{{}, record(9, {1, 2})}; })),
         relayedOutcome(32, none, kSolicitTags)},
        {"33 layers: the innermost relay-forw is one too many",
         hostile(solicit, layers(33, [](size_t) { return Layer{}; })), tooDeep},
        {"32 layers around a relay-forw header with garbage",
         hostile(join({relayHeader(12, 32), {0xde, 0xad, 0xbe}}),
                 layers(32, [](size_t) { return Layer{}; })),
         tooDeep},
        {"32 layers around a short relay-forw",
         hostile({12, 32, 0xff}, layers(32, [](size_t) { return Layer{}; })), tooShortRelay},
        {"32 layers around a relay-reply with garbage",
         hostile(join({relayHeader(13, 0), {9, 9, 9, 9, 9}}),
                 layers(32, [](size_t) { return Layer{}; })),
         tooDeep},
    };
    // Stray bytes in one layer only: the layers outside it are read as far as their relay-msg
    // runs, so the refusal is the same at every depth.
    for (size_t depth : {0u, 1u, 15u, 30u, 31u}) {
        cases.push_back({"32 layers, one stray byte after the relay-msg at depth " +
                             std::to_string(depth),
                         hostile(solicit, layers(32, [&](size_t i) {
                                     return Layer{{}, i == depth ? Bytes{0} : Bytes()};
                                 })),
                         oneStray});
        // The counterpart of the stray byte: a well-formed option in the same place must be
        // credited to the layer it belongs to and to no other.
        cases.push_back({"32 layers, an interface-id after the relay-msg at depth " +
                             std::to_string(depth),
                         hostile(solicit, layers(32, [&](size_t i) {
                                     return Layer{{}, i == depth ? iface : Bytes()};
                                 })),
                         relayedOutcome(32, [&](size_t i) {
                             return std::string(i == depth ? " 18" : "");
                         }, kSolicitTags)});
    }
    // A relay-msg whose length claims the rest of the datagram: right where no outer layer has
    // anything after its own relay-msg, an overrun of its layer where one has.
    for (size_t depth : {0u, 1u, 16u, 31u}) {
        // With nothing behind any relay-msg the claimed rest equals the true length, so these
        // bytes are the same as without the claim and must read normally.
        cases.push_back({"32 layers, the relay-msg at depth " + std::to_string(depth) +
                             " claims the rest of the datagram",
                         hostile(solicit, layers(32, [&](size_t i) {
                                     return Layer{{}, {}, i == depth};
                                 })),
                         relayedOutcome(32, none, kSolicitTags)});
        // Each layer ends in a 7-byte interface-id. The claim at depth 0 takes in only its own,
        // which then lies at the end of layer 1's bytes: layer 0 lists no 18 and layer 1 lists
        // two. A claim at depth d also covers those of the d layers outside it and overruns its
        // own layer by 7 * d bytes, 7 at depth 1 and 217 at depth 31.
        cases.push_back({"32 layers with an option after every relay-msg, the one at depth " +
                             std::to_string(depth) + " claims the rest of the datagram",
                         hostile(solicit, layers(32, [&](size_t i) {
                                     return Layer{{}, iface, i == depth};
                                 })),
                         // The outermost takes its own interface-id into its relay-msg.
                         depth == 0 ? relayedOutcome(32, [](size_t i) {
                             return std::string(i == 0 ? "" : i == 1 ? " 18 18" : " 18");
                         }, kSolicitTags)
                                    : overrun});
    }
    // Has the same name as the fresh packets, because store names are derived from it and would
    // otherwise differ in the comparisons.
    CDHCP6Packet reused(&context, "hostile");
    // The second pass runs backwards, so each case follows a different predecessor than in the
    // first, and the last case is read twice in a row. State left over from a refused or deeper
    // read would show up here.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[pass == 0 ? i : cases.size() - 1 - i];
            SCOPED_TRACE(c.name);
            CDHCP6Packet fresh(&context, "hostile");
            EXPECT_EQ(outcome(fresh, c.bytes, 1), c.expected);
            reused.clear();
            EXPECT_EQ(outcome(reused, c.bytes, 1), c.expected);
            // rfind() from position 0 tests for a prefix. After a refusal only the refusal itself
            // is compared, not the packet's contents.
            if (c.expected.rfind("refused", 0) == 0) continue;
            EXPECT_EQ(reused.string(), fresh.string());
            // Layers with many options can outgrow the 1280 bytes of a written message. Both sides
            // are then refusal texts, which must still agree.
            EXPECT_EQ(written(reused), written(fresh));
        }
}

// Guards against a packet handing changed or still referenced relay options back to a later read.
TEST(RelayNesting, WhatACallerDidToARelayStoreBetweenReadsIsNotReadBack) {
    // Each case changes the layers of a read, then lets go of what it touched or keeps it; the
    // next read gives what a fresh packet gives, and what is kept stays as it was.
    const Bytes twice = row("relay-forward twice");
    V6Context context;
    // Creates an option by tag and gives it one 8-bit value, so it fits only tags whose type takes
    // such a value.
    auto option = [&](int32_t tag, uint8_t value) {
        COptionPtr made = context.familyProvider()->optionFactory()->createByTag(
            tag, CVendorID(0), nullptr, true);
        CValueTypeInserter::push_back(value, made);
        return made;
    };
    struct Case {
        const char* name;
        // The result stands for a reference the caller still holds during the next read; an empty
        // pointer means that nothing was kept.
        std::function<COptionPtr(CDHCP6Packet&)> change; // returns what the caller keeps
    } const cases[] = {
        {"nothing", [](CDHCP6Packet&) { return COptionPtr(); }},
        {"two header fields swapped",
         [](CDHCP6Packet& p) {
             // A reference to the store's own member list, so the swap alters the packet itself
             // and not a copy.
             auto& m = p.outerRelayOptions()->storage<COptionPtr>();
             std::swap(m[0], m[1]);
             return COptionPtr();
         }},
        {"the hop count taken out",
         [](CDHCP6Packet& p) {
             p.innerRelayOptions()->erase(CTagPath(DHCP6_HOP_COUNT));
             return COptionPtr();
         }},
        {"a hop count put in front",
         [&](CDHCP6Packet& p) {
             auto& m = p.outerRelayOptions()->storage<COptionPtr>();
             // Leaves two hop counts in the store with the foreign one first, where a lookup by
             // tag would meet it before the real one.
             m.insert(m.begin(), option(DHCP6_HOP_COUNT, 77));
             return COptionPtr();
         }},
        {"an option added after the fields",
         [&](CDHCP6Packet& p) {
             p.outerRelayOptions()->append(option(7, 5), CTagPath());
             return COptionPtr();
         }},
        {"the store emptied",
         [](CDHCP6Packet& p) {
             p.outerRelayOptions()->clearValues();
             return COptionPtr();
         }},
        {"the hop count kept",
         [](CDHCP6Packet& p) { return p.outerRelayOptions()->find(CTagPath(DHCP6_HOP_COUNT)); }},
        {"the peer-address kept and changed",
         [](CDHCP6Packet& p) {
             // The option found is the member itself, so the replacement changes the layer in
             // place as well as what the caller keeps.
             COptionPtr peer = p.innerRelayOptions()->find(CTagPath(DHCP6_PEER_ADDRESS));
             CValueTypeInserter::replace(qel::CIPAddress("::9"), peer, 0);
             return peer;
         }},
        {"the interface-id kept",
         [](CDHCP6Packet& p) { return p.innerRelayOptions()->find(CTagPath(18)); }},
        {"the inner store kept", [](CDHCP6Packet& p) { return p.innerRelayOptions(); }},
    };
    CDHCP6Packet fresh(&context, "caller");
    const std::string expected = outcome(fresh, twice, 1);
    // The changes reach into relay stores and members, which exist only if this datagram is read
    // successfully.
    ASSERT_EQ(expected.rfind("refused", 0), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDHCP6Packet packet(&context, "caller");
        // The same packet goes through the change three times, so leftovers that need more than
        // one read to appear are caught too.
        for (int read = 0; read < 3; ++read) {
            packet.clear();
            ASSERT_EQ(outcome(packet, twice, 1), expected);
            const COptionPtr kept = c.change(packet);
            // Taken before the packet is cleared, as the state the kept option must still have
            // after the next read.
            const std::string keptText = kept.isValid() ? kept->string() : "";
            packet.clear();
            EXPECT_EQ(outcome(packet, twice, 1), expected);
            EXPECT_EQ(packet.string(), fresh.string());
            EXPECT_EQ(written(packet), written(fresh));
            if (!kept.isValid()) continue;
            // Had the next read filled the kept option with new values, the text would have
            // changed, as with the peer-address that was set to ::9.
            EXPECT_EQ(kept->string(), keptText);
            // Compares identity, not content: equal text could hide a shared object. What is kept
            // may be a whole store or one member, so both are checked in every layer.
            for (const COptionPtr& relay : packet.optionStores()) {
                EXPECT_NE(relay.get(), kept.get());
                for (const COptionPtr& member : relay->storage<COptionPtr>())
                    EXPECT_NE(member.get(), kept.get());
            }
        }
    }
}

// The outer relay-msg holds the inner relay header, which begins 0C 00. Read as text it would end
// after one byte, so the full set of layers and the inner interface-id show that the raw bytes
// were used.
TEST(RelayNesting, ARelayMessageIsReadFromTheWireWhateverTheCatalogueSaysOfIt) {
    // A text type would end the message at its first zero byte.
    V6Context context;
    context.define("9", "string", "relay-msg-text");
    const Bytes in = nested(row("solicit"), 2, 12);
    CDHCP6Packet packet(&context, "text");
    EXPECT_EQ(outcome(packet, in, 1),
              "-256 -254 -253 -252 | -256 -254 -253 -252 18 | -255 -256 1 8 6 3");
    EXPECT_EQ(packet.circuitId().string(), "61-62");
}

// Runs the relay-msg shapes and the nesting depths through one packet, forwards and then
// backwards, and holds each result against that of a fresh packet.
TEST(RelayNesting, AReusedPacketReadsEveryShapeAsAFreshOne) {
    V6Context context;
    std::vector<ShapeCase> cases = shapeCases();
    // The expected text stays empty because the fresh packet's outcome is the reference here,
    // including the refusal at 33 layers.
    for (size_t depth : {1u, 2u, 31u, 32u, 33u})
        cases.push_back({"depth", nested(row("solicit"), depth, 12), ""});
    CDHCP6Packet reused(&context, "shape");
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const ShapeCase& c = cases[pass == 0 ? i : cases.size() - 1 - i];
            SCOPED_TRACE(c.name);
            CDHCP6Packet fresh(&context, "shape");
            const std::string first = outcome(fresh, c.bytes, 1);
            reused.clear();
            EXPECT_EQ(outcome(reused, c.bytes, 1), first);
            if (first.rfind("refused", 0) == 0) continue;
            EXPECT_EQ(reused.string(), fresh.string());
            EXPECT_EQ(written(reused), written(fresh));
        }
    }
}

// Changes header fields of a parsed reply in ways the wire could not produce and checks the
// written bytes or the refusal. The catalogue is redefined only at the end, since the earlier
// blocks rely on the usual field types.
TEST(RelayNesting, HeaderFieldsOfEveryFormWriteAsTheirConvertersWriteThem) {
    const Bytes reply = smallReply();
    // Hop count 5 makes the link-address 2001:db8::5 and the peer-address fe80::5, which the
    // expected strings below spell out.
    const Bytes in = join({relayHeader(13, 5), record(9, reply)});
    // The relay-msg around the reply, whose transaction id is given.
    auto message = [&](const std::string& id) {
        // 00 09 00 12 is the relay-msg's tag and its length of 18. The reply's first four bytes,
        // type and transaction id, take 12 characters of hex at three each; they are cut off and
        // written again with the given id.
        return " 00 09 00 12 07 " + id + " " + hex(reply).substr(12);
    };
    const std::string tail = message("42 42 42");
    auto layer = [](const std::string& hops, const std::string& link, const std::string& peer) {
        return "0D " + hops + " " + link + " " + peer;
    };
    const std::string link = "20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 05";
    const std::string peer = "FE 80 00 00 00 00 00 00 00 00 00 00 00 00 00 05";
    const std::string zeros = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    const std::string outputTooSmall = "refused: Cannot output binary data for option ";
    // Each case changes one field of a parsed stored reply, then writes it.
    struct Case {
        const char* name;
        int32_t tag; // the field changed, in the relay layer but -255 (the message's)
        std::function<void(COptionPtr)> change;
        // A field without a value is written as zeros in its full width, so the layout holds. A
        // field that needs more room than its fixed width refuses the write, as two hop counts do
        // in one byte or a length prefix before a 16-byte address. The transaction id is the
        // exception: 0x7A123456 is written as 12 34 56.
        std::string expected;
    } const cases[] = {
        {"as read", DHCP6_HOP_COUNT, [](COptionPtr) {}, layer("05", link, peer) + tail},
        {"hop count without a value", DHCP6_HOP_COUNT, [](COptionPtr f) { f->clearValues(); },
         layer("00", link, peer) + tail},
        {"two hop counts", DHCP6_HOP_COUNT,
         [](COptionPtr f) { CValueTypeInserter::push_back(static_cast<uint8_t>(7), f); },
         outputTooSmall + "0xffffff02. / Output buffer is too small."},
        {"link-address without a value", DHCP6_LINK_ADDRESS, [](COptionPtr f) { f->clearValues(); },
         layer("05", zeros, peer) + tail},
        {"IPv4 link-address", DHCP6_LINK_ADDRESS,
         [](COptionPtr f) { CValueTypeInserter::replace(qel::CIPAddress("10.0.0.1"), f, 0); },
         outputTooSmall +
             "0xffffff03. / Address '10.0.0.1' does not belong to the protocol family."},
        {"two peer-addresses", DHCP6_PEER_ADDRESS,
         [](COptionPtr f) { CValueTypeInserter::push_back(qel::CIPAddress("::1"), f); },
         outputTooSmall + "0xffffff04. / Output buffer is too small."},
        {"a transaction id wider than 24 bits keeps its low bytes", DHCP6_TRANSACTION_ID,
         [](COptionPtr f) { CValueTypeInserter::replace(static_cast<uint32_t>(0x7A123456), f, 0); },
         layer("05", link, peer) + message("12 34 56")},
        {"transaction id without a value", DHCP6_TRANSACTION_ID,
         [](COptionPtr f) { f->clearValues(); }, layer("05", link, peer) + message("00 00 00")},
        {"two relay message types", DHCP6_MSG_TYPE,
         [](COptionPtr f) { CValueTypeInserter::push_back(static_cast<uint8_t>(12), f); },
         outputTooSmall + "0xffffff00. / Output buffer is too small."},
        {"a length-prefixed peer-address", DHCP6_PEER_ADDRESS,
         [](COptionPtr f) { f->attributes().elementAttributes().setLenPrefixWidth(1); },
         outputTooSmall + "0xffffff04. / Output buffer is too small."},
    };
    V6Context context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDHCP6Packet packet(&context, "fields");
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        // The message type exists in both stores. Only -255 selects the message's store, so the
        // case with two types changes the relay's.
        COptionPtr store = c.tag == -255 ? packet.options() : packet.outerRelayOptions();
        c.change(store->find(CTagPath(c.tag)));
        EXPECT_EQ(written(packet), c.expected);
    }
    // Fields moved from where the read put them are found as the first member of their tag.
    {
        CDHCP6Packet packet(&context, "moved");
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        auto& relay = packet.outerRelayOptions()->storage<COptionPtr>();
        // The two swaps reverse the four fields to peer-address, link-address, hop count, type.
        // The written header keeps the wire order, so fields are found by tag and not by position.
        std::swap(relay[0], relay[3]);
        std::swap(relay[1], relay[2]);
        auto& own = packet.options()->storage<COptionPtr>();
        std::swap(own[0], own[1]);
        EXPECT_EQ(written(packet), layer("05", link, peer) + tail);
        COptionPtr hops = context.familyProvider()->optionFactory()->createByTag(
            DHCP6_HOP_COUNT, CVendorID(0), nullptr, true);
        CValueTypeInserter::push_back(static_cast<uint8_t>(9), hops);
        // Goes in ahead of the hop count that was read, which now stands third, so 09 is written
        // instead of 05.
        relay.insert(relay.begin() + 1, hops);
        EXPECT_EQ(written(packet), layer("09", link, peer) + tail);
        relay.erase(relay.begin() + 1);
        // Members of a header tag after the options are left out as the fields are written.
        CDHCP6Packet extra(&context, "extra");
        extra.unknownSetFromRaw(in.data(), in.size(), kUnset);
        // Each store gets all five header tags at its end, including those its own header lacks,
        // such as a transaction id in the relay layer. None may reach the output, neither as a
        // field nor as an ordinary option.
        for (COptionPtr store : {extra.options(), extra.outerRelayOptions()})
            for (int32_t tag : {DHCP6_MSG_TYPE, DHCP6_TRANSACTION_ID, DHCP6_HOP_COUNT,
                                DHCP6_LINK_ADDRESS, DHCP6_PEER_ADDRESS}) {
                COptionPtr field =
                    context.familyProvider()->optionFactory()->createByTag(tag, CVendorID(0), nullptr, true);
                store->append(field, CTagPath());
            }
        EXPECT_EQ(written(extra), layer("05", link, peer) + tail);
        // After the reversal the first member is the peer-address. A field that is missing
        // altogether refuses the write, unlike one that is present without a value.
        relay.erase(relay.begin()); // the peer-address
        EXPECT_EQ(written(packet), "refused: Cannot find option 0xffffff04 in container "
                                   "moved-relay-0-options. / No such option.");
    }
    // A field whose definition the catalogue widened is written by its converter.
    context.define("-255", "32bit", "transaction-id-wide");
    // The context now defines the transaction id as 32 bits. The 3-byte id still reads into it,
    // but four bytes do not fit the three of the header, so only the write fails.
    CDHCP6Packet wide(&context, "wide");
    EXPECT_EQ(outcome(wide, in, 0), "-256 -254 -253 -252 | -255 -256 2");
    EXPECT_EQ(written(wide), outputTooSmall + "0xffffff01. / Output buffer is too small.");
    // One whose value list cannot take the wire's value refuses the read.
    context.define("-254", "16bit", "hop-count-wide");
    // Here the read itself fails: the hop count arrives as an 8-bit 5 and the redefined option
    // holds 16-bit values.
    CDHCP6Packet narrow(&context, "narrow");
    EXPECT_EQ(outcome(narrow, in, 0), "refused: Cannot insert value '5' into option 0xffffff02, "
                                      "type '16bit'. / Type mismatch.");
}

} // namespace
