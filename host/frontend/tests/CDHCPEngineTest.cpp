// host/frontend/tests/CDHCPEngineTest.cpp
// The engine reads every DHCPv4 datagram into the one packet it keeps: each reads as it would
// in an engine that never read another.
#include "host/frontend/CDHCPEngine.h"

#include "class_a/extended/tests/support/TestController.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"
#include "host/dhcp/tests/support/ShippedContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel;
using namespace dhcp::test;
using qel::host::CDHCPEngine;
using qel::test::TestController;

namespace {

struct Datagram {
    std::string name;
    std::vector<unsigned char> bytes;
};

// What handling one datagram gave: the reply, the counts and the lines it logged.
struct Outcome {
    bool replied = false;
    std::string answer;
    uint64_t malformed = 0;
    uint64_t served = 0;
    std::vector<std::string> lines;
};

Outcome handle(CDHCPEngine& engine, TestController& controller, const Datagram& d,
               const qel::CEndpoint& sender) {
    const size_t before = controller.recorder.entries.size();
    const uint64_t malformed = engine.counts().malformed.load();
    const uint64_t served = engine.counts().served.load();
    Outcome out;
    out.replied = engine.handle(d.bytes.data(), d.bytes.size(), sender, out.answer);
    out.malformed = engine.counts().malformed.load() - malformed;
    out.served = engine.counts().served.load() - served;
    for (size_t i = before; i < controller.recorder.entries.size(); ++i)
        out.lines.push_back(controller.recorder.entries[i].text);
    return out;
}

template <size_t N>
void add(std::vector<Datagram>& to, const NamedPacket (&rows)[N]) {
    for (const NamedPacket& row : rows)
        to.push_back({row.name, packetBytes(row)});
}

} // namespace

TEST(CDHCPEngine, EveryDatagramReadsAsInAnEngineThatReadNoneBefore) {
    // Client messages with and without client identifiers, relayed ones, short BOOTP requests,
    // areas that read in part and datagrams that are no packet, each after a different one.
    std::vector<Datagram> datagrams;
    add(datagrams, kScapyClient4);
    add(datagrams, kScapyEdge4);
    for (const KeyedPacket& row : kScapyKeyed)
        if (row.family == 4)
            datagrams.push_back({row.name, qel::test::hexBytes(row.bytes)});
    datagrams.push_back({"a server's reply", packetBytes(kScapyServer4[0])});
    datagrams.push_back({"no magic cookie", std::vector<unsigned char>(300, 1)});
    datagrams.push_back({"shorter than the header", std::vector<unsigned char>(40, 1)});
    std::vector<Datagram> order = datagrams;
    order.insert(order.end(), datagrams.rbegin(), datagrams.rend());
    ASSERT_GT(order.size(), 50u);

    TestController controller;
    const auto context = shipped(4, &controller);
    CDHCPEngine reading(controller, *context);
    size_t readInPart = 0, served = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const Datagram& d = order[i];
        SCOPED_TRACE(std::to_string(i) + ": " + d.name);
        // A sender of its own, so that no log line is held back as a repeat.
        const qel::CEndpoint sender(
            qel::CIPAddress("10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1)),
            68);
        const Outcome kept = handle(reading, controller, d, sender);
        CDHCPEngine fresh(controller, *context);
        const Outcome alone = handle(fresh, controller, d, sender);
        EXPECT_EQ(kept.replied, alone.replied);
        EXPECT_EQ(kept.answer, alone.answer);
        EXPECT_EQ(kept.malformed, alone.malformed);
        EXPECT_EQ(kept.served, alone.served);
        EXPECT_EQ(kept.lines, alone.lines);
        for (const std::string& line : kept.lines)
            readInPart += line.find("read in part") != std::string::npos;
        served += kept.served;
    }
    // The table reaches both kinds of read.
    EXPECT_EQ(readInPart, 4u);
    EXPECT_EQ(served, 52u);
    EXPECT_EQ(reading.counts().malformed.load(), 4u);
}
