// Parse, write, parse again: a table of packets of both families (every message type, relayed
// ones, sub-options, long options) gives its own bytes back and the same options again.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include "class_a/extended/tests/support/TestController.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"

#include <gtest/gtest.h>

#include <set>

using namespace qel;

using namespace dhcp::test;

namespace {

const qel::CIPAddress kMulticast("ff02::1:2");
const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

bool sentByServer(uint8_t type) {
    return type == 2 || type == 7 || type == 10 || type == 13 || type == 15;
}

TEST(PacketRoundTrip, EveryDHCPv6MessageTypeWritesItsOwnBytes) {
    V6Context context;
    std::set<int> types;
    for (const NamedPacket& row : kScapy6) {
        SCOPED_TRACE(row.name);
        const std::vector<unsigned char> in = packetBytes(row);
        CDHCP6Packet packet(&context, "first");
        packet.unknownSetFromRaw(in.data(), in.size(), kMulticast);
        const uint8_t inner =
            CValueTypeConverter::asUChar(packet.options()->find(CTagPath(DHCP6_MSG_TYPE)), 0);
        // A relayed solicit is what relays send; no side of ours writes one (see DHCP6PacketTest).
        if (packet.relayCount() > 0 && !sentByServer(inner) && inner != 14) continue;
        types.insert(in[0]);
        types.insert(inner);
        uint64_t length = 0;
        const unsigned char* out = packet.relayCount() > 0 || sentByServer(inner)
                                       ? packet.serializeAsServer(length)
                                       : packet.serializeAsClient(length);
        EXPECT_EQ(hex(out, length), hex(in));
        CDHCP6Packet again(&context, "first");
        again.unknownSetFromRaw(out, length, kMulticast);
        EXPECT_EQ(again.string(), packet.string());
    }
    EXPECT_EQ(types.size(), 15u); // 1 to 15
}

TEST(PacketRoundTrip, DHCPv4ServerMessagesWriteTheirOwnBytes) {
    V4Context context;
    for (const NamedPacket& row : kScapyServer4) {
        SCOPED_TRACE(row.name);
        const std::vector<unsigned char> in = packetBytes(row);
        CDHCP4Packet packet(&context, "first");
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsServer(length);
        ASSERT_EQ(length, std::max<uint64_t>(in.size(), 300));
        EXPECT_EQ(hex(out, in.size()), hex(in));
        for (uint64_t i = in.size(); i < length; ++i) ASSERT_EQ(out[i], 0) << i;
        CDHCP4Packet again(&context, "first");
        again.unknownSetFromRaw(out, length, kUnset);
        EXPECT_EQ(again.string(), packet.string());
    }
}

TEST(PacketRoundTrip, LongOptionsComeBackWhole) {
    // DHCPv4: a 300-byte host name in two instances is one option, written again in pieces.
    V4Context four;
    std::vector<unsigned char> in = packetBytes(packetNamed(kScapyClient4, "discover"));
    in.resize(240);
    const std::string name(300, 'n');
    for (const auto& piece : {name.substr(0, 255), name.substr(255)}) {
        in.push_back(12);
        in.push_back(static_cast<unsigned char>(piece.size()));
        in.insert(in.end(), piece.begin(), piece.end());
    }
    in.push_back(255);
    CDHCP4Packet packet(&four, "long");
    packet.serverSetFromRaw(in.data(), in.size(), kUnset);
    ASSERT_NE(packet.string().find("host-name = \"" + name + "\""), std::string::npos);
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsClient(length);
    CDHCP4Packet again(&four, "long");
    again.serverSetFromRaw(out, length, kUnset);
    EXPECT_EQ(again.string(), packet.string());

    // DHCPv6: a 600-byte client id and a relayed message longer than 255 bytes.
    V6Context six;
    const std::vector<unsigned char> solicit = packetBytes(packetNamed(kScapy6, "long client id"));
    CDHCP6Packet message(&six, "long");
    message.serverSetFromRaw(solicit.data(), solicit.size(), kMulticast);
    EXPECT_EQ(message.clientIdentifier().size(), 600u + 6u);
    std::vector<unsigned char> query = packetBytes(packetNamed(kScapy6, "lease-query"));
    query.insert(query.end(), solicit.begin() + 4, solicit.end());
    query[5] = 0x25; // the client id becomes a 610-byte remote-id
    std::vector<unsigned char> relayed(34, 0);
    relayed[0] = 12;
    relayed.insert(relayed.end(), {0, 9, static_cast<unsigned char>(query.size() >> 8),
                                   static_cast<unsigned char>(query.size())});
    relayed.insert(relayed.end(), query.begin(), query.end());
    CDHCP6Packet forward(&six, "long");
    forward.serverSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    const unsigned char* written = forward.serializeAsServer(length);
    EXPECT_EQ(hex(written, length), hex(relayed));
}

TEST(PacketRoundTrip, AMalformedOptionIsReportedOncePerRead) {
    // Three addresses of three bytes: each is skipped, the first alone is reported.
    qel::test::TestController controller;
    V4Context four(&controller);
    std::vector<unsigned char> in = packetBytes(packetNamed(kScapyClient4, "inform"));
    in.resize(240);
    for (unsigned char tag : {1, 50, 54}) in.insert(in.end(), {tag, 3, 10, 0, 0});
    in.insert(in.end(), {12, 1, 'h', 255});
    CDHCP4Packet packet(&four, "bad");
    packet.serverSetFromRaw(in.data(), in.size(), kUnset);
    for (uint32_t tag : {1, 50, 54}) EXPECT_EQ(packet.options()->instanceCount(CTagPath(tag)), 0u);
    EXPECT_EQ(packet.options()->instanceCount(CTagPath(12)), 1u);
    ASSERT_EQ(controller.recorder.batches, 1);
    EXPECT_EQ(controller.recorder.entries.size(), 1u);

    // DHCPv6: the same for the options of a message and of each relay layer.
    V6Context six(&controller);
    std::vector<unsigned char> solicit = packetBytes(packetNamed(kScapy6, "solicit"));
    for (int i = 0; i < 40; ++i) solicit.insert(solicit.end(), {0, 8, 0, 1, 7}); // elapsed-time
    std::vector<unsigned char> relayed(34, 0);
    relayed[0] = 12;
    for (int i = 0; i < 40; ++i) relayed.insert(relayed.end(), {0, 8, 0, 1, 7});
    relayed.insert(relayed.end(), {0, 9, static_cast<unsigned char>(solicit.size() >> 8),
                                   static_cast<unsigned char>(solicit.size())});
    relayed.insert(relayed.end(), solicit.begin(), solicit.end());
    CDHCP6Packet message(&six, "bad");
    message.serverSetFromRaw(relayed.data(), relayed.size(), qel::CIPAddress("ff02::1:2"));
    EXPECT_EQ(controller.recorder.batches, 3);
    EXPECT_EQ(controller.recorder.entries.size(), 3u);
}

} // namespace
