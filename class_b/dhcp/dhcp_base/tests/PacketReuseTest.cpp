// One packet object reads datagram after datagram: what each read gives is what a fresh packet
// gives for it, and nothing a caller still holds from an earlier read changes.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP4ReplySkeleton.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

const qel::CIPAddress kMulticast("ff02::1:2");
const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

/// Every packet of the tables, forwards then backwards, so that each follows packets of other
/// shapes (more or fewer relay layers, other header values).
template <size_t N> std::vector<const NamedPacket*> bothWays(const NamedPacket (&rows)[N]) {
    std::vector<const NamedPacket*> order;
    for (const NamedPacket& row : rows) order.push_back(&row);
    for (size_t i = N; i > 0; --i) order.push_back(&rows[i - 1]);
    return order;
}

/// A reply name no packet had before, so that its packet is made from nothing.
std::string unusedReplyName() {
    static int next = 0;
    return "fresh-reply-" + std::to_string(next++);
}

std::string written6(CDHCP6Packet& packet) {
    uint64_t length = 0;
    const uint8_t inner =
        CValueTypeConverter::asUChar(packet.options()->find(CTagPath(DHCP6_MSG_TYPE)), 0);
    const bool server = inner == 2 || inner == 7 || inner == 10 || inner == 13 || inner == 15;
    try {
        const unsigned char* out = packet.relayCount() > 0 || server
                                       ? packet.serializeAsServer(length)
                                       : packet.serializeAsClient(length);
        return hex(out, length);
    } catch (qel::CException& e) {
        return "refused: " + e.message().text();
    }
}

TEST(PacketReuse, ARereadPacketGivesWhatAFreshOneGives) {
    V6Context six;
    CDHCP6Packet reused6(&six, "reused");
    for (const NamedPacket* row : bothWays(kScapy6)) {
        SCOPED_TRACE(row->name);
        const std::vector<unsigned char> in = packetBytes(*row);
        CDHCP6Packet fresh(&six, "reused");
        fresh.unknownSetFromRaw(in.data(), in.size(), kMulticast);
        reused6.clear();
        reused6.unknownSetFromRaw(in.data(), in.size(), kMulticast);
        EXPECT_EQ(reused6.string(), fresh.string());
        EXPECT_EQ(reused6.relayCount(), fresh.relayCount());
        EXPECT_EQ(written6(reused6), written6(fresh));
    }
    V4Context four;
    CDHCP4Packet reused4(&four, "reused");
    std::vector<const NamedPacket*> rows4 = bothWays(kScapyClient4);
    for (const NamedPacket* row : bothWays(kScapyServer4)) rows4.push_back(row);
    for (const NamedPacket* row : rows4) {
        SCOPED_TRACE(row->name);
        const std::vector<unsigned char> in = packetBytes(*row);
        CDHCP4Packet fresh(&four, "reused");
        fresh.unknownSetFromRaw(in.data(), in.size(), kUnset);
        reused4.unknownSetFromRaw(in.data(), in.size(), kUnset);
        EXPECT_EQ(reused4.string(), fresh.string());
        for (bool server : {false, true}) {
            uint64_t a = 0, b = 0;
            const unsigned char* x = server ? reused4.serializeAsServer(a)
                                            : reused4.serializeAsClient(a);
            const std::string ours = hex(x, a);
            const unsigned char* y = server ? fresh.serializeAsServer(b) : fresh.serializeAsClient(b);
            EXPECT_EQ(ours, hex(y, b));
        }
    }
}

/// What a read gives: the outcome, the stores' text, the relay layers and what is written.
std::string outcome6(CDHCP6Packet& packet, const std::vector<unsigned char>& in, bool server) {
    std::string refusal;
    try {
        if (server)
            packet.serverSetFromRaw(in.data(), in.size(), kMulticast);
        else
            packet.unknownSetFromRaw(in.data(), in.size(), kMulticast);
    } catch (qel::CException& e) {
        refusal = "refused: " + e.message().text() + " / " + e.reason().text() + "\n";
    }
    return refusal + packet.string() + "\nlayers " + std::to_string(packet.relayCount()) +
           "\n" + written6(packet);
}

TEST(PacketReuse, ADHCPv6ReadWithoutClearGivesWhatAFreshPacketGives) {
    // No clear() between reads: nothing of the last datagram stays, refused reads included
    // (serverSetFromRaw refuses what servers send), and kept header fields are reused.
    V6Context six;
    for (bool server : {true, false}) {
        SCOPED_TRACE(server ? "serverSetFromRaw" : "unknownSetFromRaw");
        CDHCP6Packet reused(&six, "reused");
        for (const NamedPacket* row : bothWays(kScapy6)) {
            SCOPED_TRACE(row->name);
            const std::vector<unsigned char> in = packetBytes(*row);
            CDHCP6Packet fresh(&six, "reused");
            const std::string expected = outcome6(fresh, in, server);
            EXPECT_EQ(outcome6(reused, in, server), expected);
            // The same datagram again, with the fields it kept in place.
            EXPECT_EQ(outcome6(reused, in, server), expected);
        }
    }
    // A read that grew the raw buffer far past what a write uses, then a short one.
    std::vector<unsigned char> jumbo = packetBytes(packetNamed(kScapy6, "solicit"));
    jumbo.insert(jumbo.end(), {0xFD, 0xE8, 0xEA, 0x60});
    jumbo.resize(jumbo.size() + 60000, 0xEE);
    CDHCP6Packet grown(&six, "grown");
    for (const char* name : {"relay-forward", "solicit", "relay-forward twice"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> in = packetBytes(packetNamed(kScapy6, name));
        CDHCP6Packet fresh(&six, "grown"), big(&six, "grown");
        EXPECT_EQ(outcome6(grown, jumbo, true), outcome6(big, jumbo, true));
        EXPECT_EQ(outcome6(grown, in, true), outcome6(fresh, in, true));
    }
    // A relayed read after a direct one and back keeps the relay stores it made.
    const std::vector<unsigned char> relayed = packetBytes(packetNamed(kScapy6, "relay-forward"));
    const std::vector<unsigned char> direct = packetBytes(packetNamed(kScapy6, "solicit"));
    CDHCP6Packet packet(&six, "kept");
    packet.serverSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    const COption* store = packet.outerRelayOptions().get();
    const COption* field = packet.options()->find(CTagPath(DHCP6_MSG_TYPE)).get();
    packet.serverSetFromRaw(direct.data(), direct.size(), kMulticast);
    EXPECT_EQ(packet.relayCount(), 0u);
    packet.serverSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    EXPECT_EQ(packet.outerRelayOptions().get(), store);
    EXPECT_EQ(packet.options()->find(CTagPath(DHCP6_MSG_TYPE)).get(), field);
}

TEST(PacketReuse, RelayHeaderFieldsChangedBetweenReadsAreReadAsAFreshPacketReadsThem) {
    // What a caller may do to a relay layer's header fields through the store the packet still
    // holds; the next read, of the same datagram or another, gives what a fresh packet gives.
    V6Context six;
    const std::vector<unsigned char> once = packetBytes(packetNamed(kScapy6, "relay-forward"));
    const std::vector<unsigned char> twice =
        packetBytes(packetNamed(kScapy6, "relay-forward twice"));
    auto field = [](CDHCP6Packet& packet, int32_t tag) {
        return packet.outerRelayOptions()->find(CTagPath(static_cast<uint32_t>(tag)));
    };
    struct Case {
        const char* name;
        std::function<void(CDHCP6Packet&)> change;
    } const cases[] = {
        {"the answer's type",
         [&](CDHCP6Packet& p) {
             CValueTypeInserter::replace(static_cast<uint8_t>(13), field(p, DHCP6_MSG_TYPE), 0);
         }},
        {"a second hop count",
         [&](CDHCP6Packet& p) {
             CValueTypeInserter::push_back(static_cast<uint8_t>(7), field(p, DHCP6_HOP_COUNT));
         }},
        {"no link address", [&](CDHCP6Packet& p) { field(p, DHCP6_LINK_ADDRESS)->clearValues(); }},
        {"two peer addresses",
         [&](CDHCP6Packet& p) {
             CValueTypeInserter::push_back(qel::CIPAddress("2001:db8::9"),
                                           field(p, DHCP6_PEER_ADDRESS));
         }},
        {"an IPv4 link address",
         [&](CDHCP6Packet& p) {
             CValueTypeInserter::replace(qel::CIPAddress("10.0.0.1"), field(p, DHCP6_LINK_ADDRESS),
                                         0);
         }},
        {"the layer emptied", [&](CDHCP6Packet& p) { p.outerRelayOptions()->clearValues(); }},
        {"the fields reordered",
         [&](CDHCP6Packet& p) {
             auto& members = p.outerRelayOptions()->storage<COptionPtr>();
             std::swap(members[0], members[3]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::vector<unsigned char>* next : {&once, &twice}) {
            CDHCP6Packet reused(&six, "reused"), fresh(&six, "reused");
            reused.serverSetFromRaw(once.data(), once.size(), kMulticast);
            c.change(reused);
            EXPECT_EQ(outcome6(reused, *next, true), outcome6(fresh, *next, true));
            c.change(reused);
            EXPECT_EQ(outcome6(reused, once, true), outcome6(fresh, once, true));
        }
    }
}

TEST(PacketReuse, ADHCPv6ReadOfBytesOnlyThePacketHoldsReadsThem) {
    // The bytes read are a byte string held by an option of the packet alone, made outside the
    // pools and longer than a byte string keeps in place, which the read lets go (frees) before
    // it parses.
    const std::vector<unsigned char> relayed = packetBytes(packetNamed(kScapy6, "relay-forward"));
    const std::vector<unsigned char> direct =
        packetBytes(packetNamed(kScapy6, "relay-forward twice"));
    ASSERT_GT(direct.size(), 64u);
    V6Context six;
    CDHCP6Packet packet(&six, "own");
    packet.serverSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    const unsigned char* held = nullptr;
    {
        COptionFactoryPtr factory = six.familyProvider()->optionFactory();
        COptionPtr option(factory->create(factory->typeCodeFor(13, CVendorID(0), nullptr, true),
                                          13, CVendorID(0), nullptr));
        CValueTypeInserter::push_back(qel::CHexStore(direct.data(), direct.size(), "-"), option);
        packet.options()->append(option, CTagPath());
        held = option->storage<qel::CHexStore>().front().data();
    }
    packet.serverSetFromRaw(held, direct.size(), kMulticast);
    CDHCP6Packet fresh(&six, "own");
    fresh.serverSetFromRaw(direct.data(), direct.size(), kMulticast);
    EXPECT_EQ(packet.string(), fresh.string());
    EXPECT_EQ(written6(packet), written6(fresh));
}

TEST(PacketReuse, WhatACallerHoldsOutlivesTheNextRead) {
    const std::vector<unsigned char> relayed = packetBytes(packetNamed(kScapy6, "relay-forward"));
    const std::vector<unsigned char> twice = packetBytes(packetNamed(kScapy6, "relay-forward twice"));
    V6Context six;
    CDHCP6Packet packet(&six, "held");
    packet.serverSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    COptionPtr kind = packet.options()->find(CTagPath(DHCP6_MSG_TYPE));
    COptionPtr outer = packet.outerRelayOptions();
    COptionPtr hops = outer->find(CTagPath(DHCP6_HOP_COUNT));
    // A changed definition goes with the option that changed it.
    COptionPtr link = outer->find(CTagPath(DHCP6_LINK_ADDRESS));
    link->attributes().setName("renamed");
    link = COptionPtr();
    const std::string kindText = kind->string(), outerText = outer->string();
    const std::string hopsText = hops->string();

    packet.clear();
    packet.serverSetFromRaw(twice.data(), twice.size(), kMulticast);
    EXPECT_NE(packet.options()->find(CTagPath(DHCP6_MSG_TYPE)).get(), kind.get());
    EXPECT_NE(packet.outerRelayOptions().get(), outer.get());
    EXPECT_NE(packet.outerRelayOptions()->find(CTagPath(DHCP6_HOP_COUNT)).get(), hops.get());
    EXPECT_EQ(kind->string(), kindText);
    EXPECT_EQ(outer->string(), outerText);
    EXPECT_EQ(hops->string(), hopsText);
    EXPECT_EQ(packet.outerRelayOptions()->find(CTagPath(DHCP6_LINK_ADDRESS))->definition().name(),
              "link-address");

    // A value or definition changed by a caller that let go is not read back.
    CValueTypeInserter::replace(static_cast<uint8_t>(99),
                                packet.options()->find(CTagPath(DHCP6_MSG_TYPE)), 0);
    packet.outerRelayOptions()->find(CTagPath(DHCP6_LINK_ADDRESS))->attributes().setName("renamed");
    packet.outerRelayOptions()->find(CTagPath(DHCP6_HOP_COUNT))->setParent(outer.get());
    packet.clear();
    packet.serverSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    EXPECT_EQ(CValueTypeConverter::asUChar(packet.options()->find(CTagPath(DHCP6_MSG_TYPE)), 0), 1);
    EXPECT_EQ(packet.options()->find(CTagPath(DHCP6_MSG_TYPE))->valueCount(), 1u);
    EXPECT_EQ(packet.outerRelayOptions()->find(CTagPath(DHCP6_LINK_ADDRESS))->definition().name(),
              "link-address");
    EXPECT_EQ(packet.outerRelayOptions()->find(CTagPath(DHCP6_HOP_COUNT))->parent(), nullptr);
    CDHCP6Packet again(&six, "held");
    again.serverSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    EXPECT_EQ(packet.string(), again.string());

    const std::vector<unsigned char> discover = packetBytes(packetNamed(kScapyClient4, "discover"));
    V4Context four;
    CDHCP4Packet packet4(&four, "held");
    packet4.serverSetFromRaw(discover.data(), discover.size(), kUnset);
    COptionPtr xid = packet4.options()->find(CTagPath(DHCP4_XID));
    CValueTypeInserter::replace(static_cast<uint32_t>(7), xid, 0);
    packet4.serverSetFromRaw(discover.data(), discover.size(), kUnset);
    EXPECT_NE(packet4.options()->find(CTagPath(DHCP4_XID)).get(), xid.get());
    EXPECT_EQ(CValueTypeConverter::asUInt(xid, 0), 7u);
    CDHCP4Packet fresh(&four, "fresh");
    fresh.serverSetFromRaw(discover.data(), discover.size(), kUnset);
    EXPECT_EQ(packet4.string(), fresh.string());
}

/// The definition names of an option and, for a container, of its members, depth first.
std::string definitionNames(const COption& option) {
    std::string names = option.definition().name();
    if (option.boundTo<COptionPtr>()) {
        names += " {";
        for (const COptionPtr& member : option.storage<COptionPtr>())
            names += " " + definitionNames(*member.get());
        names += " }";
    }
    return names;
}

/// What a caller does between two reads of one packet (with a reply beside it); returns an
/// option it still holds.
template <class Context, class Packet> struct BetweenReads {
    const char* name;
    std::function<COptionPtr(Context&, Packet&, Packet&)> act;
};

/// Each case on a packet of a fresh context that read `first` twice, then reads `second`: the
/// packet gives what a fresh one gives for it (its text, the definition of the option of the
/// tag, what it writes), and what the case still holds keeps its values.
template <class Context, class Packet, size_t N>
void expectRereadsAsFresh(const BetweenReads<Context, Packet> (&cases)[N],
                          const std::vector<unsigned char>& first,
                          const std::vector<unsigned char>& second,
                          const qel::CIPAddress& destination, uint32_t tag,
                          std::string (*written)(Packet&)) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Context context;
        Packet packet(&context, unusedReplyName());
        Packet reply(&context, unusedReplyName());
        packet.serverSetFromRaw(first.data(), first.size(), destination);
        packet.serverSetFromRaw(first.data(), first.size(), destination);
        const COptionPtr held = c.act(context, packet, reply);
        const std::string heldText = held.isValid() ? held->string() : std::string();
        packet.serverSetFromRaw(second.data(), second.size(), destination);
        Packet fresh(&context, unusedReplyName());
        fresh.serverSetFromRaw(second.data(), second.size(), destination);
        EXPECT_EQ(packet.string(), fresh.string());
        const COptionPtr ours = packet.options()->find(CTagPath(tag));
        EXPECT_EQ(definitionNames(*ours.get()),
                  definitionNames(*fresh.options()->find(CTagPath(tag)).get()));
        if (held.isValid()) {
            EXPECT_NE(ours.get(), held.get());
            EXPECT_EQ(held->string(), heldText);
        }
        EXPECT_EQ(written(packet), written(fresh));
    }
}

// A DHCPv4 read may take the leaves of the last read's option area in place of new options:
// never one that a caller still holds or has changed, nor under a changed catalogue.
TEST(PacketReuse, AnOptionAreaLeafIsReadIntoOnlyWhenNobodyElseSeesIt) {
    const std::vector<unsigned char> first = packetBytes(packetNamed(kScapyClient4, "discover"));
    std::vector<unsigned char> second = first;
    second[second.size() - 2] = 'b'; // the host name "host-a" becomes "host-b"
    const auto hostName = [](CDHCP4Packet& p) { return p.options()->find(CTagPath(DHO_HOST_NAME)); };
    const BetweenReads<V4Context, CDHCP4Packet> kCases[] = {
        {"nothing", [](V4Context&, CDHCP4Packet&, CDHCP4Packet&) { return COptionPtr(); }},
        {"holds the host name",
         [&](V4Context&, CDHCP4Packet& p, CDHCP4Packet&) { return hostName(p); }},
        {"appends the host name to a reply and lets go",
         [&](V4Context&, CDHCP4Packet& p, CDHCP4Packet& reply) {
             reply.options()->append(hostName(p), CTagPath());
             return reply.options()->find(CTagPath(DHO_HOST_NAME));
         }},
        {"renames the host name's own definition",
         [&](V4Context&, CDHCP4Packet& p, CDHCP4Packet&) {
             hostName(p)->attributes().setName("renamed");
             return COptionPtr();
         }},
        {"redefines the host name in the catalogue",
         [](V4Context& four, CDHCP4Packet&, CDHCP4Packet&) {
             four.define("12", "string", "host-renamed");
             return COptionPtr();
         }},
        {"changes a value and lets go",
         [&](V4Context&, CDHCP4Packet& p, CDHCP4Packet&) {
             CValueTypeInserter::push_back(std::string("more"), hostName(p));
             CValueTypeInserter::replace(static_cast<uint8_t>(DHCPREQUEST),
                                         p.options()->find(CTagPath(DHO_DHCP_MESSAGE_TYPE)), 0);
             return COptionPtr();
         }},
        {"erases an option",
         [](V4Context&, CDHCP4Packet& p, CDHCP4Packet&) {
             p.options()->erase(CTagPath(DHO_DHCP_PARAMETER_REQUEST_LIST));
             return COptionPtr();
         }},
        {"appends an option",
         [](V4Context& four, CDHCP4Packet& p, CDHCP4Packet&) {
             COptionPtr id = four.familyProvider()->optionFactory()->createByTag(
                 DHO_DHCP_SERVER_IDENTIFIER, CVendorID(0), nullptr, true);
             CValueTypeInserter::push_back(qel::CIPAddress("192.0.2.1"), id);
             p.options()->append(id, CTagPath());
             return COptionPtr();
         }},
        {"clears the packet", [](V4Context&, CDHCP4Packet& p, CDHCP4Packet&) {
             p.clear();
             return COptionPtr();
         }},
    };
    const auto written = [](CDHCP4Packet& p) {
        uint64_t length = 0;
        const unsigned char* out = p.serializeAsServer(length);
        return hex(out, length);
    };
    expectRereadsAsFresh(kCases, first, second, kUnset, DHO_HOST_NAME, +written);
}

// What a caller holds or changes of a relayed DHCPv6 message's options between two reads
// leaves the next read as a fresh packet reads it, and what it holds as it was.
TEST(PacketReuse, AMessageRereadIsAFreshReadWhateverTheCallerDidBetween) {
    const std::vector<unsigned char> first = packetBytes(packetNamed(kScapy6, "relay-forward"));
    std::vector<unsigned char> second = first;
    // The client id's last byte: the client id runs from its header (0x0001, length 14) on.
    const unsigned char header[] = {0x00, 0x01, 0x00, 0x0e};
    const auto at = std::search(second.begin(), second.end(), std::begin(header), std::end(header));
    ASSERT_NE(at, second.end());
    at[4 + 13] ^= 0xff;
    const auto clientId = [](CDHCP6Packet& p) { return p.options()->find(CTagPath(D6O_CLIENTID)); };
    const BetweenReads<V6Context, CDHCP6Packet> kCases[] = {
        {"nothing", [](V6Context&, CDHCP6Packet&, CDHCP6Packet&) { return COptionPtr(); }},
        {"holds the client id",
         [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet&) { return clientId(p); }},
        {"renames the client id's own definition",
         [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet&) {
             clientId(p)->attributes().setName("renamed");
             return COptionPtr();
         }},
        {"redefines the client id in the catalogue",
         [](V6Context& six, CDHCP6Packet&, CDHCP6Packet&) {
             six.define("1", "byte_sequence", "clientid-renamed");
             return COptionPtr();
         }},
        {"appends a server id",
         [](V6Context& six, CDHCP6Packet& p, CDHCP6Packet&) {
             COptionPtr id = six.familyProvider()->optionFactory()->createByTag(
                 D6O_SERVERID, CVendorID(0), nullptr, true);
             CValueTypeInserter::push_back(qel::CHexStore("00-03-00-01-00-aa", "-"), id);
             p.options()->append(id, CTagPath());
             return id;
         }},
        {"erases the elapsed time",
         [](V6Context&, CDHCP6Packet& p, CDHCP6Packet&) {
             p.options()->erase(CTagPath(D6O_ELAPSED_TIME));
             return COptionPtr();
         }},
    };
    expectRereadsAsFresh(kCases, first, second, kMulticast, D6O_CLIENTID, written6);
}

// A container of the last read's option area (an IA, a relay agent option) may take the next
// read's values in place of a new one: never one that a caller still holds or has changed, nor
// under a changed catalogue; what a caller holds of its members keeps its values.
TEST(PacketReuse, AnAreaContainerIsReadIntoOnlyWhenNobodyElseSeesIt) {
    const std::vector<unsigned char> first = packetBytes(packetNamed(kScapy6, "request"));
    std::vector<unsigned char> second = first;
    // The IA address 2001:db8::10 becomes 2001:db8::11.
    const unsigned char address[] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};
    const auto at = std::search(second.begin(), second.end(), std::begin(address), std::end(address));
    ASSERT_NE(at, second.end());
    at[15] = 0x11;
    const auto ia = [](CDHCP6Packet& p) { return p.options()->find(CTagPath(D6O_IA_NA)); };
    const BetweenReads<V6Context, CDHCP6Packet> kCases6[] = {
        {"nothing", [](V6Context&, CDHCP6Packet&, CDHCP6Packet&) { return COptionPtr(); }},
        {"holds the IA", [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet&) { return ia(p); }},
        {"holds the IA's T1",
         [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet&) {
             return ia(p)->find(CTagPath("2"));
         }},
        {"renames the IA's T1 definition",
         [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet&) {
             ia(p)->find(CTagPath("2"))->attributes().setName("renamed");
             return COptionPtr();
         }},
        {"changes the IA's T1 and lets go",
         [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet&) {
             CValueTypeInserter::push_back(qel::CTimeT(9), ia(p)->find(CTagPath("2")));
             return COptionPtr();
         }},
        {"puts another option of T1's tag in its place",
         [&](V6Context& six, CDHCP6Packet& p, CDHCP6Packet&) {
             std::vector<COptionPtr>& fields = ia(p)->storage<COptionPtr>();
             COptionPtr other = six.familyProvider()->optionFactory()->createByTag(
                 2, CVendorID(0), nullptr, true);
             CValueTypeInserter::push_back(qel::CHexStore("00-03", "-"), other);
             other->setParent(ia(p).get());
             fields[1] = other;
             return COptionPtr();
         }},
        {"gives the IA's T1 the definition of the address's preferred lifetime",
         [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet&) {
             if (!ia(p)->defined(CTagPath("4/5/2")))
                 return COptionPtr();
             COption& t1 = *ia(p)->find(CTagPath("2")).get();
             t1 = *ia(p)->find(CTagPath("4/5/2")).get();
             t1.setParent(ia(p).get());
             return COptionPtr();
         }},
        {"moves the IA's T1 to a reply",
         [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet& reply) {
             reply.options()->append(ia(p)->find(CTagPath("2")), CTagPath());
             return COptionPtr();
         }},
        {"renames the IA's own definition",
         [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet&) {
             ia(p)->attributes().setName("renamed");
             return COptionPtr();
         }},
        {"redefines the IA in the catalogue",
         [](V6Context& six, CDHCP6Packet&, CDHCP6Packet&) {
             six.define("3", "byte_sequence", "ia-na-opaque");
             return COptionPtr();
         }},
        {"appends a member to the IA and lets go",
         [&](V6Context& six, CDHCP6Packet& p, CDHCP6Packet&) {
             COptionPtr iaid = six.familyProvider()->optionFactory()->createByTag(
                 1, CVendorID(0), ia(p).get(), true);
             CValueTypeInserter::push_back(static_cast<uint32_t>(7), iaid);
             ia(p)->append(iaid, CTagPath());
             return COptionPtr();
         }},
        {"gives the IA a parent",
         [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet& reply) {
             ia(p)->setParent(reply.options().get());
             return COptionPtr();
         }},
        {"moves the IA to a reply",
         [&](V6Context&, CDHCP6Packet& p, CDHCP6Packet& reply) {
             reply.options()->append(ia(p), CTagPath());
             return reply.options()->find(CTagPath(D6O_IA_NA));
         }},
        {"erases the IA",
         [](V6Context&, CDHCP6Packet& p, CDHCP6Packet&) {
             p.options()->erase(CTagPath(D6O_IA_NA));
             return COptionPtr();
         }},
    };
    expectRereadsAsFresh(kCases6, first, second, kMulticast, D6O_IA_NA, written6);
    // An IA with an address after one without, and the other way round.
    const std::vector<unsigned char> relayed = packetBytes(packetNamed(kScapy6, "relay-forward"));
    expectRereadsAsFresh(kCases6, relayed, first, kMulticast, D6O_IA_NA, written6);
    expectRereadsAsFresh(kCases6, first, relayed, kMulticast, D6O_IA_NA, written6);

    // Option 82 with sub-options of every kind, some of which it keeps as raw bytes, then with a
    // circuit id alone.
    const std::vector<unsigned char> agents =
        packetBytes(packetNamed(kScapyEdge4, "agent sub-options of every kind"));
    const std::vector<unsigned char> circuit =
        packetBytes(packetNamed(kScapyEdge4, "circuit id as sub-option 3"));
    const auto agent = [](CDHCP4Packet& p) {
        return p.options()->find(CTagPath(DHO_DHCP_AGENT_OPTIONS));
    };
    const BetweenReads<V4Context, CDHCP4Packet> kCases4[] = {
        {"nothing", [](V4Context&, CDHCP4Packet&, CDHCP4Packet&) { return COptionPtr(); }},
        {"holds option 82", [&](V4Context&, CDHCP4Packet& p, CDHCP4Packet&) { return agent(p); }},
        {"holds the first sub-option",
         [&](V4Context&, CDHCP4Packet& p, CDHCP4Packet&) {
             return agent(p)->storage<COptionPtr>().front();
         }},
        {"renames option 82's own definition",
         [&](V4Context&, CDHCP4Packet& p, CDHCP4Packet&) {
             agent(p)->attributes().setName("renamed");
             return COptionPtr();
         }},
        {"redefines option 82 in the catalogue",
         [](V4Context& four, CDHCP4Packet&, CDHCP4Packet&) {
             four.define("82", "byte_sequence", "agent-opaque");
             return COptionPtr();
         }},
    };
    const auto written4 = [](CDHCP4Packet& p) {
        uint64_t length = 0;
        const unsigned char* out = p.serializeAsServer(length);
        return hex(out, length);
    };
    expectRereadsAsFresh(kCases4, agents, circuit, kUnset, DHO_DHCP_AGENT_OPTIONS, +written4);
    expectRereadsAsFresh(kCases4, circuit, agents, kUnset, DHO_DHCP_AGENT_OPTIONS, +written4);
}

TEST(PacketReuse, ARedefinedHeaderFieldIsReadWithItsNewDefinition) {
    const std::vector<unsigned char> relayed = packetBytes(packetNamed(kScapy6, "relay-forward"));
    V6Context six;
    CDHCP6Packet packet(&six, "redefined");
    packet.serverSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    six.define("-254", "8bit", "hops-renamed");
    six.define("-255", "32bit", "transaction-id-wide");
    packet.clear();
    packet.serverSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    EXPECT_EQ(packet.outerRelayOptions()->find(CTagPath(DHCP6_HOP_COUNT))->definition().name(),
              "hops-renamed");
    const COptionPtr id = packet.options()->find(CTagPath(DHCP6_TRANSACTION_ID));
    EXPECT_EQ(id->definition().name(), "transaction-id-wide");
    EXPECT_EQ(id->definition().typeCode(), 3);
}

TEST(PacketReuse, APacketRereadsItsOwnRawBytes) {
    // What a packet holds (the datagram it read, or what it wrote) read again from its own
    // buffer gives what a fresh packet gives for a copy of those bytes.
    const std::vector<unsigned char> discover = packetBytes(packetNamed(kScapyClient4, "discover"));
    V4Context four;
    CDHCP4Packet packet4(&four, "own");
    packet4.serverSetFromRaw(discover.data(), discover.size(), kUnset);
    packet4.serverSetFromRaw(packet4.pkt(), discover.size(), kUnset);
    CDHCP4Packet fresh4(&four, "fresh");
    fresh4.serverSetFromRaw(discover.data(), discover.size(), kUnset);
    EXPECT_EQ(packet4.string(), fresh4.string());
    uint64_t length = 0;
    const unsigned char* out = packet4.serializeAsClient(length);
    const std::vector<unsigned char> written(out, out + length);
    packet4.serverSetFromRaw(packet4.pkt(), length, kUnset);
    fresh4.serverSetFromRaw(written.data(), written.size(), kUnset);
    EXPECT_EQ(packet4.string(), fresh4.string());

    V6Context six;
    for (const char* name : {"solicit", "relay-forward", "relay-forward twice"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> in = packetBytes(packetNamed(kScapy6, name));
        CDHCP6Packet packet6(&six, "own");
        packet6.serverSetFromRaw(in.data(), in.size(), kMulticast);
        const std::string first = packet6.string();
        // A DHCPv6 packet is cleared before it reads again.
        packet6.clear();
        packet6.serverSetFromRaw(packet6.pkt(), in.size(), kMulticast);
        EXPECT_EQ(packet6.string(), first);
        // After a write the buffer is larger than the datagram.
        const std::string text = written6(packet6);
        packet6.clear();
        packet6.serverSetFromRaw(packet6.pkt(), in.size(), kMulticast);
        EXPECT_EQ(packet6.string(), first);
        EXPECT_EQ(written6(packet6), text);
    }
}

} // namespace

TEST(PacketReuse, AReplyFieldIsTheKeptOneOnlyWhileNobodyElseHoldsIt) {
    V4Context four;
    CDHCP4Packet reply(&four, "reply");
    COptionPtr first = reply.newHeaderField(DHCP4_XID);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first->definition().name(), "xid");
    EXPECT_EQ(first->valueCount(), 0u);
    CValueTypeInserter::push_back(static_cast<uint32_t>(7), first);
    const COption* made = first.get();
    // Held by the caller: the next one is another option, and the held one keeps its value.
    COptionPtr second = reply.newHeaderField(DHCP4_XID);
    EXPECT_NE(second.get(), made);
    EXPECT_EQ(CValueTypeConverter::asUInt(first, 0), 7u);
    // Let go: the kept one comes back empty.
    first = COptionPtr();
    second = COptionPtr();
    COptionPtr again = reply.newHeaderField(DHCP4_XID);
    EXPECT_EQ(again->valueCount(), 0u);
    EXPECT_EQ(again->parent(), nullptr);
    // A changed definition is not handed out again; a redefined field takes the new one.
    again->attributes().setName("changed");
    const COption* changed = again.get();
    again = COptionPtr();
    again = reply.newHeaderField(DHCP4_XID);
    EXPECT_NE(again.get(), changed);
    EXPECT_EQ(again->definition().name(), "xid");
    four.define("-29", "32bit", "xid-renamed");
    EXPECT_EQ(reply.newHeaderField(DHCP4_XID)->definition().name(), "xid-renamed");
    // Outside the header, and for a header field of another type, createByTag's option.
    EXPECT_EQ(reply.newHeaderField(DHO_DHCP_MESSAGE_TYPE)->definition().tag(),
              static_cast<uint32_t>(DHO_DHCP_MESSAGE_TYPE));
    four.define("-29", "string", "xid-text");
    EXPECT_EQ(reply.newHeaderField(DHCP4_XID)->definition().typeCode(), COptionType::STRING);
}

TEST(PacketReuse, AReplyFilledAgainGivesWhatAFreshReplyGives) {
    V4Context four;
    CDHCP4Packet reply(&four, "reply");
    COptionPtr heldXid;
    std::string heldText;
    for (const NamedPacket* row : bothWays(kScapyClient4)) {
        SCOPED_TRACE(row->name);
        const std::vector<unsigned char> in = packetBytes(*row);
        CDHCP4Packet query(&four, "query");
        query.unknownSetFromRaw(in.data(), in.size(), kUnset);
        reply.clear();
        CDHCP4ReplySkeleton::fill(query, reply);
        CDHCP4Packet fresh(&four, unusedReplyName());
        CDHCP4ReplySkeleton::fill(query, fresh);
        EXPECT_EQ(reply.string(), fresh.string());
        uint64_t a = 0, b = 0;
        const std::string ours = hex(reply.serializeAsServer(a), a);
        EXPECT_EQ(ours, hex(fresh.serializeAsServer(b), b));
        // What a caller kept of the last reply is not the next reply's.
        if (heldXid.isValid())
            EXPECT_EQ(heldXid->string(), heldText);
        heldXid = reply.options()->find(CTagPath(DHCP4_XID));
        heldText = heldXid->string();
    }
}

namespace {

/// A change made to the query, or to the reply's fields of its first fill, before the reply is
/// filled again.
struct SkeletonCase {
    const char* name;
    std::function<void(CDHCP4Packet& query, CDHCP4Packet& reply, COptionPtr& held,
                       V4Context& four, V4Context& other)>
        change;
};

COptionPtr field(CDHCP4Packet& packet, int32_t tag) {
    return packet.options()->find(CTagPath(static_cast<uint32_t>(tag)));
}

/// The packet's first top-level option of the tag, or an empty pointer.
COptionPtr heldField(CDHCP4Packet& packet, int32_t tag) {
    COptionPtr found;
    packet.options()->find(CTagPath(static_cast<uint32_t>(tag)), found, CDHCP4Packet::kAnyType, 0);
    return found;
}

void setChaddr(CDHCP4Packet& query, const std::vector<unsigned char>& octets) {
    COptionPtr chaddr = field(query, DHCP4_CHADDR);
    chaddr->clearValues();
    CValueTypeInserter::push_back(qel::CHexStore(octets.data(), octets.size(), "-"), chaddr);
}

const SkeletonCase kSkeletonCases[] = {
    {"as read", [](CDHCP4Packet&, CDHCP4Packet&, COptionPtr&, V4Context&, V4Context&) {}},
    {"an xid of two values",
     [](CDHCP4Packet& q, CDHCP4Packet&, COptionPtr&, V4Context&, V4Context&) {
         CValueTypeInserter::push_back(static_cast<uint32_t>(9), field(q, DHCP4_XID));
     }},
    {"flags set by the caller",
     [](CDHCP4Packet& q, CDHCP4Packet&, COptionPtr&, V4Context&, V4Context&) {
         CValueTypeInserter::replace(static_cast<uint16_t>(0x8000), field(q, DHCP4_FLAGS), 0);
     }},
    {"an empty giaddr",
     [](CDHCP4Packet& q, CDHCP4Packet&, COptionPtr&, V4Context&, V4Context&) {
         field(q, DHCP4_GIADDR)->clearValues();
     }},
    {"a 16-octet chaddr",
     [](CDHCP4Packet& q, CDHCP4Packet&, COptionPtr&, V4Context&, V4Context&) {
         setChaddr(q, std::vector<unsigned char>(16, 0xAB));
     }},
    {"a chaddr of zeros, which names no hardware",
     [](CDHCP4Packet& q, CDHCP4Packet&, COptionPtr&, V4Context&, V4Context&) {
         setChaddr(q, std::vector<unsigned char>(6, 0));
     }},
    {"a query field of a definition of its own",
     [](CDHCP4Packet& q, CDHCP4Packet&, COptionPtr&, V4Context&, V4Context&) {
         field(q, DHCP4_XID)->attributes().setName("own-xid");
     }},
    {"a query field under a parent",
     [](CDHCP4Packet& q, CDHCP4Packet&, COptionPtr&, V4Context&, V4Context&) {
         field(q, DHCP4_GIADDR)->setParent(field(q, DHCP4_XID).get());
     }},
    {"a query field of another context",
     [](CDHCP4Packet& q, CDHCP4Packet&, COptionPtr&, V4Context&, V4Context& other) {
         field(q, DHCP4_FLAGS)->setContext(&other);
     }},
    {"a query field the store no longer holds",
     [](CDHCP4Packet& q, CDHCP4Packet&, COptionPtr&, V4Context&, V4Context&) {
         q.options()->erase(CTagPath(static_cast<uint32_t>(DHCP4_GIADDR)));
     }},
    {"the reply's last xid held by a caller",
     [](CDHCP4Packet&, CDHCP4Packet& r, COptionPtr& held, V4Context&, V4Context&) {
         held = field(r, DHCP4_XID);
     }},
    {"the reply's last xid of a changed definition",
     [](CDHCP4Packet&, CDHCP4Packet& r, COptionPtr&, V4Context&, V4Context&) {
         field(r, DHCP4_XID)->attributes().setName("changed-xid");
     }},
    {"the catalogue reloaded",
     [](CDHCP4Packet&, CDHCP4Packet&, COptionPtr&, V4Context& four, V4Context&) {
         four.define("-29", "32bit", "xid-renamed");
     }},
    {"the catalogue typing xid otherwise",
     [](CDHCP4Packet&, CDHCP4Packet&, COptionPtr&, V4Context& four, V4Context&) {
         four.define("-29", "string", "xid-text");
     }},
};

std::string serverBytes(CDHCP4Packet& packet) {
    uint64_t length = 0;
    try {
        return hex(packet.serializeAsServer(length), length);
    } catch (qel::CException& e) {
        return "refused: " + e.message().text() + " " + e.reason().text();
    }
}

} // namespace

// The reply's kept fields take the query's values in place; any field they cannot take goes
// the general way, which a reply made from nothing goes for every field. A refusal is the same
// refusal, after the same fields.
TEST(PacketReuse, AKeptReplyTakesEachQueryFieldAsAFreshReplyDoes) {
    const std::vector<unsigned char> in = packetBytes(packetNamed(kScapyClient4, "discover"));
    for (const SkeletonCase& c : kSkeletonCases) {
        SCOPED_TRACE(c.name);
        V4Context four, other;
        CDHCP4Packet query(&four, "query");
        query.unknownSetFromRaw(in.data(), in.size(), kUnset);
        auto filled = [&query](CDHCP4Packet& reply) {
            try {
                CDHCP4ReplySkeleton::fill(query, reply);
            } catch (qel::CException& e) {
                return "refused: " + e.message().text() + " " + e.reason().text() + " after " +
                       reply.string();
            }
            return reply.string() + " written " + serverBytes(reply);
        };
        CDHCP4Packet reply(&four, "reply");
        CDHCP4ReplySkeleton::fill(query, reply);
        COptionPtr held;
        c.change(query, reply, held, four, other);
        const std::string heldText = held.isValid() ? held->string() : std::string();
        reply.clear();
        const std::string kept = filled(reply);
        CDHCP4Packet fresh(&four, unusedReplyName());
        EXPECT_EQ(kept, filled(fresh));
        // What the query holds of each copied field, the reply holds.
        if (kept.rfind("refused", 0) != 0) {
            for (int32_t tag : {DHCP4_XID, DHCP4_FLAGS, DHCP4_GIADDR, DHCP4_MAGIC_COOKIE}) {
                const COptionPtr asked = heldField(query, tag);
                const COptionPtr copied = heldField(reply, tag);
                EXPECT_EQ(copied.isValid(), asked.isValid()) << tag;
                if (asked.isValid() && copied.isValid()) {
                    EXPECT_EQ(copied->string(), asked->string()) << tag;
                }
            }
        }
        // The reply's fields are its own: a change of the query's leaves them as they are.
        CValueTypeInserter::replace(static_cast<uint32_t>(0xFEEDu), field(query, DHCP4_XID), 0);
        EXPECT_EQ(reply.string(), fresh.string());
        if (held.isValid()) {
            EXPECT_EQ(held->string(), heldText);
        }
    }
}
