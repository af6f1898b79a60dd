// host/dhcp/tests/EdgePacketsTest.cpp
// DHCPv4 packets at the edges of the RFCs (ScapyPackets.h, built by scapy_packets.py) read and
// written with the shipped definitions: the relay-agent information option echoed whole, vendor
// options on either side of the vendor class, an option area that breaks off and options of no
// bytes. Where tshark is installed it dissects what is written.
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/tests/support/LeaseQueryWire.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "host/dhcp/tests/support/ShippedContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace qel;

using namespace dhcp::test;

namespace {

constexpr size_t kOptionArea = 240;
const qel::CIPAddress kUnset(qel::CIPAddress::UNKNOWN);

/// The first record of the tag in a DHCPv4 datagram's option area (tag, length and value), or
/// nothing.
std::vector<unsigned char> record(const std::vector<unsigned char>& datagram, uint8_t tag) {
    for (size_t at = kOptionArea; at < datagram.size();) {
        const uint8_t t = datagram[at];
        if (t == 0) {
            ++at;
            continue;
        }
        if (t == 255 || at + 1 >= datagram.size())
            break;
        const size_t end = at + 2 + datagram[at + 1];
        if (t == tag && end <= datagram.size())
            return std::vector<unsigned char>(datagram.begin() + at, datagram.begin() + end);
        at = end;
    }
    return {};
}

std::vector<unsigned char> edge(const char* name) {
    const NamedPacket& row = packetNamed(kScapyEdge4, name);
    EXPECT_STREQ(row.name, name);
    return packetBytes(row);
}

std::vector<unsigned char> reply(CDHCP4Packet& packet) {
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsServer(length);
    return std::vector<unsigned char>(out, out + length);
}

/// The sub-options tshark lists in option 82 of each frame, as "code:length" words.
std::vector<std::string> tsharkSubOptions(const std::vector<std::vector<unsigned char>>& frames) {
    qel::test::AnswerCapture capture(4);
    for (const auto& frame : frames)
        capture.add(std::string(frame.begin(), frame.end()));
    qel::test::TemporaryFolder folder("qel-edge");
    std::vector<std::string> listed;
    const std::regex sub(R"(Option 82 Suboption: \((\d+)\)[^\n]*\n\s*Length: (\d+))");
    for (const std::string& text : capture.decode(folder.path("frames.pcap"))) {
        std::string words;
        for (std::sregex_iterator it(text.begin(), text.end(), sub), end; it != end; ++it)
            words += (words.empty() ? "" : " ") + (*it)[1].str() + ":" + (*it)[2].str();
        listed.push_back(words);
    }
    return listed;
}

bool tsharkPresent() { return !qel::test::commandOutput("command -v tshark").empty(); }

TEST(RelayAgentInformation, EverySubOptionIsEchoedByteForByteInTheReply) {
    const auto context = shipped(4);
    const struct {
        const char* packet;
        const char* text; // the option's line form
        const char* words; // code:length of each sub-option
    } cases[] = {
        {"agent sub-options of every kind",
         "{ circuit-id = 65-74-68-30 }, { remote-id = 00-11-22-33-44-55 }, { sub-option-3 = AA-BB "
         "}, { link-selection = 192.0.2.1 }, { virtual-subnet-selection = 01-00-00-00-00-00-00-2A "
         "}, { virtual-subnet-selection-control =  }, { sub-option-200 = 01-02-03 }",
         "1:4 2:6 3:2 5:4 151:8 152:0 200:3"},
        {"circuit id as sub-option 3", "{ sub-option-3 = 65-74-68-30 }", "3:4"},
        {"circuit id as sub-option 151", "{ virtual-subnet-selection = 65-74-68-30 }", "151:4"},
        {"circuit id as sub-option 200", "{ sub-option-200 = 65-74-68-30 }", "200:4"},
    };
    std::vector<std::vector<unsigned char>> replies;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packet);
        const std::vector<unsigned char> in = edge(c.packet);
        CDHCP4Packet packet(context.get(), "relayed");
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        COptionPtr agent = packet.options()->find(CTagPath(82u));
        EXPECT_EQ(agent->string(), c.text);
        const std::vector<unsigned char> out = reply(packet);
        EXPECT_EQ(hex(record(out, 82)), hex(record(in, 82)));
        replies.push_back(out);

        // The text and JSON forms and a copy of the packet's options keep the sub-options too.
        COptionPtr fromText = newStore(*context);
        fromText->string(packet.options()->find(CTagPath(82u))->string().empty()
                             ? std::string()
                             : "relay-agent-information = " + agent->string() + "\n");
        EXPECT_EQ(written(fromText), hex(record(in, 82)));
        COptionPtr fromJSON = newStore(*context);
        fromJSON->json(fromText->json());
        EXPECT_EQ(written(fromJSON), hex(record(in, 82)));
        EXPECT_EQ(fromText->clone(context.get(), nullptr)->string(), fromText->string());
    }
    if (!tsharkPresent())
        GTEST_SKIP() << "tshark is not installed";
    const std::vector<std::string> listed = tsharkSubOptions(replies);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(listed[i], cases[i].words) << cases[i].packet;
}

TEST(VendorOptions, ReadWhereverTheVendorClassStands) {
    const auto context = shipped(4);
    for (const char* name :
         {"vendor options after the vendor class", "vendor options before the vendor class"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> in = edge(name);
        CDHCP4Packet packet(context.get(), "vendor");
        packet.setKeepReadFailures(true);
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        EXPECT_EQ(packet.readFailure(), nullptr)
            << packet.readFailure()->message().text() << packet.readFailure()->reason().text();
        EXPECT_EQ(packet.options()->find(CTagPath(43u))->string(), "{ disable-netbios = 2 }");
        // Written back in the order read.
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsClient(length);
        ASSERT_GE(length, in.size());
        EXPECT_EQ(hex(out + kOptionArea, in.size() - kOptionArea),
                  hex(in.data() + kOptionArea, in.size() - kOptionArea));
    }
}

TEST(ClientFQDN, PartialAndFullNamesKeepTheirFormThroughReadAndWrite) {
    const auto context = shipped(4);
    const struct {
        const char* packet;
        const char* name;    // the name's text form
        const char* tshark;  // the name as tshark shows it
    } cases[] = {
        {"partial client name", "client-7", "Client name: client-7\n"},
        {"full client name", "client-7.example.com.", "Client name: client-7.example.com\n"},
    };
    qel::test::AnswerCapture capture(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packet);
        const std::vector<unsigned char> in = edge(c.packet);
        CDHCP4Packet packet(context.get(), "fqdn");
        packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
        EXPECT_EQ(packet.options()->find(CTagPath("81/4"))->string(),
                  std::string("\"") + c.name + "\"");
        uint64_t length = 0;
        const unsigned char* out = packet.serializeAsClient(length);
        const std::vector<unsigned char> wire(out, out + length);
        EXPECT_EQ(hex(record(wire, 81)), hex(record(in, 81)));
        capture.add(std::string(wire.begin(), wire.end()));
        // The text form gives the same name again.
        COptionPtr fromText = newStore(*context);
        fromText->string("fqdn = " + packet.options()->find(CTagPath(81u))->string() + "\n");
        EXPECT_EQ(written(fromText), hex(record(in, 81)));
    }
    if (!tsharkPresent())
        GTEST_SKIP() << "tshark is not installed";
    qel::test::TemporaryFolder folder("qel-edge");
    const std::vector<std::string> frames = capture.decode(folder.path("fqdn.pcap"));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(frames[i].find(cases[i].tshark), std::string::npos) << frames[i];
}

TEST(BrokenOptionArea, KeepsTheOptionsBeforeTheBreakAndKeepsTheFailureOnce) {
    const auto context = shipped(4);
    const std::vector<unsigned char> in = edge("parameter list past the end");
    CDHCP4Packet packet(context.get(), "broken");
    packet.setKeepReadFailures(true);
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
    EXPECT_EQ(packet.messageType().value(), 1); // discover, not BOOTP
    EXPECT_EQ(packet.clientIdentifier().string(), "01-00-11-22-33-44-55");
    EXPECT_FALSE(packet.options()->defined(CTagPath(55u)));
    ASSERT_NE(packet.readFailure(), nullptr);
    EXPECT_EQ(packet.readFailures(), 1u);
    qel::CMessage message = packet.readFailure()->message();
    EXPECT_EQ(message.text(), "Failed to read the 'length' field for this option.");
    // The next read starts without it.
    const std::vector<unsigned char> good = edge("vendor options after the vendor class");
    packet.unknownSetFromRaw(good.data(), good.size(), kUnset);
    EXPECT_EQ(packet.readFailure(), nullptr);
}

TEST(EmptyOptions, WhatReadsWritesBackAndReadsAgain) {
    const auto context = shipped(4);
    const std::vector<unsigned char> in = edge("empty options");
    CDHCP4Packet packet(context.get(), "release");
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
    const std::string text = packet.string();
    for (const char* line : {"host-name = \"\"", "root-path = \"\"", "domain-search = \"\""})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    uint64_t length = 0;
    const unsigned char* out = packet.serializeAsClient(length);
    ASSERT_GE(length, in.size());
    EXPECT_EQ(hex(out + kOptionArea, in.size() - kOptionArea),
              hex(in.data() + kOptionArea, in.size() - kOptionArea));
    CDHCP4Packet again(context.get(), "again");
    again.unknownSetFromRaw(out, length, kUnset);
    EXPECT_EQ(again.string(), text);

    // A server identifier cannot be empty: refused as the address reader refuses it, and the
    // release goes without one, on read as after a write.
    const std::vector<unsigned char> noServer = edge("empty server identifier");
    CDHCP4Packet release(context.get(), "release");
    release.setKeepReadFailures(true);
    release.unknownSetFromRaw(noServer.data(), noServer.size(), kUnset);
    ASSERT_NE(release.readFailure(), nullptr);
    qel::CMessage reason = release.readFailure()->reason();
    EXPECT_EQ(reason.text(), "Buffer is too short to represent this option.");
    EXPECT_FALSE(release.options()->defined(CTagPath(54u)));
}

TEST(RequestedOptions, AFailedWriteIsReportedAndTheReplyGoesOn) {
    qel::test::TestController controller;
    const auto context = shipped(4, &controller);
    const std::vector<unsigned char> in = packetBytes(packetNamed(kScapyClient4, "discover"));
    CDHCP4Packet packet(context.get(), "offer");
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
    // Routers (requested) that hold an IPv6 address cannot be written.
    COptionPtr routers =
        context->familyProvider()->optionFactory()->createByTag(3, CVendorID(0), nullptr, true);
    CValueTypeInserter::push_back(qel::CIPAddress("2001:db8::1"), routers);
    packet.options()->append(routers, CTagPath());
    const std::vector<unsigned char> out = reply(packet);
    EXPECT_TRUE(record(out, 3).empty());
    EXPECT_FALSE(record(out, 53).empty());
    bool reported = false;
    for (const auto& e : controller.recorder.entries)
        reported = reported || e.text.find("Address '2001:db8::1' does not belong to the protocol "
                                           "family.") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(RequestedOptions, ACodeTheListRepeatsIsWrittenOnce) {
    const auto context = shipped(4);
    // A discover asking for the server's message (56) three times.
    std::vector<unsigned char> in = packetBytes(packetNamed(kScapyClient4, "inform"));
    in.pop_back(); // the end option
    for (unsigned char b : {55, 3, 56, 56, 56, 255})
        in.push_back(b);
    CDHCP4Packet packet(context.get(), "ack");
    packet.unknownSetFromRaw(in.data(), in.size(), kUnset);
    COptionPtr message =
        context->familyProvider()->optionFactory()->createByTag(56, CVendorID(0), nullptr, true);
    message->string(std::string("\"welcome\""));
    packet.options()->append(message, CTagPath());
    const std::vector<unsigned char> out = reply(packet);
    size_t instances = 0;
    for (size_t at = kOptionArea; at + 1 < out.size() && out[at] != 255; at += 2 + out[at + 1])
        instances += out[at] == 56 ? 1 : 0;
    EXPECT_EQ(instances, 1u);
    CDHCP4Packet back(context.get(), "back");
    back.unknownSetFromRaw(out.data(), out.size(), kUnset);
    EXPECT_EQ(back.options()->find(CTagPath(56u))->string(), "\"welcome\"");
}

} // namespace
