// A packet made where another of its context and name was let go starts from what that one
// left (its emptied store and kept options): it reads and writes as a packet of a name never
// used before does, and nothing that a caller still holds of the packet let go changes.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

const qel::CIPAddress kMulticast("ff02::1:2");
const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

/// A name no packet had before, so that its packet is made from nothing.
std::string unusedName() {
    static std::atomic<int> next{0};
    return "never-" + std::to_string(next++);
}

template <class Packet> std::string readAndWritten(Packet& packet, const std::vector<unsigned char>& in,
                                                   const qel::CIPAddress& destination) {
    packet.unknownSetFromRaw(in.data(), in.size(), destination);
    std::string text = packet.string();
    for (bool server : {false, true}) {
        uint64_t length = 0;
        try {
            const unsigned char* out =
                server ? packet.serializeAsServer(length) : packet.serializeAsClient(length);
            text += "\n" + hex(out, length);
        } catch (qel::CException& e) {
            text += "\nrefused: " + e.message().text();
        }
    }
    return text;
}

/// Each packet of the rows is read by a packet made after one of the same name that read
/// another row was let go; both give what a packet made from nothing gives.
template <class Packet, size_t N>
void readsAsFromNothing(CDHCPContext& context, const NamedPacket (&rows)[N],
                        const qel::CIPAddress& destination) {
    for (size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::vector<unsigned char> before = packetBytes(rows[(i + 1) % N]);
        const std::vector<unsigned char> in = packetBytes(rows[i]);
        Packet fromNothing(&context, unusedName());
        const std::string expected = readAndWritten(fromNothing, in, destination);
        {
            Packet left(&context, "spare");
            readAndWritten(left, before, destination);
        }
        Packet next(&context, "spare");
        EXPECT_EQ(next.name(), "spare");
        EXPECT_EQ(next.options()->context(), &context);
        EXPECT_EQ(next.options()->valueCount(), 0u);
        EXPECT_EQ(readAndWritten(next, in, destination), expected);
    }
}

TEST(PacketSpares, APacketMadeAfterAnotherReadsAsOneMadeFromNothing) {
    V4Context four;
    readsAsFromNothing<CDHCP4Packet>(four, kScapyClient4, kUnset);
    V6Context six;
    readsAsFromNothing<CDHCP6Packet>(six, kScapy6, kMulticast);
}

TEST(PacketSpares, WhatACallerHoldsOfALetGoPacketKeepsItsValues) {
    const std::vector<unsigned char> discover = packetBytes(packetNamed(kScapyClient4, "discover"));
    const std::vector<unsigned char> request = packetBytes(packetNamed(kScapyClient4, "request"));
    V4Context four;
    COptionPtr store, xid;
    std::string storeText;
    {
        CDHCP4Packet packet(&four, "held");
        packet.unknownSetFromRaw(discover.data(), discover.size(), kUnset);
        xid = packet.options()->find(CTagPath(DHCP4_XID));
        CValueTypeInserter::replace(static_cast<uint32_t>(7), xid, 0);
        store = packet.options();
        storeText = store->string();
    }
    for (int round = 0; round < 2; ++round) {
        CDHCP4Packet next(&four, "held");
        EXPECT_NE(next.options().get(), store.get());
        next.unknownSetFromRaw(request.data(), request.size(), kUnset);
        EXPECT_NE(next.options()->find(CTagPath(DHCP4_XID)).get(), xid.get());
    }
    EXPECT_EQ(CValueTypeConverter::asUInt(xid, 0), 7u);
    EXPECT_EQ(store->string(), storeText);

    const std::vector<unsigned char> relayed = packetBytes(packetNamed(kScapy6, "relay-forward"));
    const std::vector<unsigned char> twice = packetBytes(packetNamed(kScapy6, "relay-forward twice"));
    V6Context six;
    COptionPtr outer, kind;
    std::string outerText, kindText;
    {
        CDHCP6Packet packet(&six, "held");
        packet.serverSetFromRaw(relayed.data(), relayed.size(), kMulticast);
        outer = packet.outerRelayOptions();
        kind = packet.options()->find(CTagPath(DHCP6_MSG_TYPE));
        outerText = outer->string();
        kindText = kind->string();
    }
    for (int round = 0; round < 2; ++round) {
        CDHCP6Packet next(&six, "held");
        next.serverSetFromRaw(twice.data(), twice.size(), kMulticast);
        EXPECT_NE(next.outerRelayOptions().get(), outer.get());
        EXPECT_NE(next.options()->find(CTagPath(DHCP6_MSG_TYPE)).get(), kind.get());
    }
    EXPECT_EQ(outer->string(), outerText);
    EXPECT_EQ(kind->string(), kindText);
}

/// A packet of the name that reads the bytes and is let go.
template <class Packet>
void readAndLetGo(CDHCPContext& context, const std::string& name,
                  const std::vector<unsigned char>& in, const qel::CIPAddress& destination) {
    Packet packet(&context, name);
    packet.unknownSetFromRaw(in.data(), in.size(), destination);
}

TEST(PacketSpares, NamesAndContextsAreThoseOfThePacketMade) {
    const std::vector<unsigned char> relayed = packetBytes(packetNamed(kScapy6, "relay-forward"));
    V6Context six, other;
    readAndLetGo<CDHCP6Packet>(six, "first", relayed, kMulticast);
    CDHCP6Packet renamed(&six, "second");
    renamed.unknownSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    EXPECT_EQ(renamed.options()->name(), "second-host-options");
    EXPECT_EQ(renamed.outerRelayOptions()->name(), "second-relay-0-options");
    readAndLetGo<CDHCP6Packet>(six, "shared", relayed, kMulticast);
    CDHCP6Packet elsewhere(&other, "shared");
    elsewhere.unknownSetFromRaw(relayed.data(), relayed.size(), kMulticast);
    EXPECT_EQ(elsewhere.options()->context(), &other);
    EXPECT_EQ(elsewhere.outerRelayOptions()->context(), &other);
    EXPECT_EQ(elsewhere.options()->find(CTagPath(DHCP6_MSG_TYPE))->context(), &other);

    const std::vector<unsigned char> discover = packetBytes(packetNamed(kScapyClient4, "discover"));
    V4Context four, another;
    readAndLetGo<CDHCP4Packet>(four, "shared", discover, kUnset);
    CDHCP4Packet moved(&another, "shared");
    moved.unknownSetFromRaw(discover.data(), discover.size(), kUnset);
    EXPECT_EQ(moved.options()->context(), &another);
    EXPECT_EQ(moved.options()->find(CTagPath(DHCP4_XID))->context(), &another);
    EXPECT_EQ(moved.options()->name(), "shared-options");
}

} // namespace
