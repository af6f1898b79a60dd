// host/frontend/tests/CDHCPEngineReceiveLogTest.cpp
// Packet-level failures of received datagrams reach the log with their sender, at most one
// line per sender per second, however many datagrams come.
#include "host/frontend/CDHCPEngine.h"

#include "class_a/extended/tests/support/TestController.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"
#include "host/dhcp/tests/support/ShippedContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace qel;
using namespace dhcp::test;
using qel::host::CDHCPEngine;
using qel::test::TestController;

namespace {

/// The lines that hold both texts.
std::vector<std::string> linesWith(const TestController& controller, const std::string& part,
                                   const std::string& also = "Failed to read") {
    std::vector<std::string> found;
    for (const auto& e : controller.recorder.entries)
        if (e.text.find(part) != std::string::npos && e.text.find(also) != std::string::npos)
            found.push_back(e.text);
    return found;
}

TEST(CDHCPEngineReceiveLog, AMalformedAreaIsLoggedOncePerSenderWithTheSender) {
    TestController controller;
    const auto context = shipped(4, &controller);
    CDHCPEngine engine(controller, *context);
    const std::vector<unsigned char> broken =
        packetBytes(packetNamed(kScapyEdge4, "parameter list past the end"));
    const qel::CEndpoint first(qel::CIPAddress("192.0.2.7"), 68);
    const qel::CEndpoint second(qel::CIPAddress("192.0.2.8"), 68);
    const auto start = std::chrono::steady_clock::now();
    std::string answer;
    for (int i = 0; i < 200; ++i)
        engine.handle(broken.data(), broken.size(), first, answer);
    engine.handle(broken.data(), broken.size(), second, answer);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();

    const std::vector<std::string> fromFirst = linesWith(controller, "192.0.2.7");
    ASSERT_GE(fromFirst.size(), 1u);
    EXPECT_LE(fromFirst.size(), static_cast<size_t>(seconds) + 1);
    EXPECT_EQ(fromFirst[0],
              "DHCPv4 packet from 192.0.2.7:68 read in part (1 failures): Failed to read the "
              "'length' field for this option. The 'length' field value is too large.");
    EXPECT_EQ(linesWith(controller, "192.0.2.8").size(), 1u);
    // No line of the packet's own without its sender.
    EXPECT_EQ(linesWith(controller, "Failed to read").size(), fromFirst.size() + 1);
    // The packet read in part still counts as a discover.
    EXPECT_EQ(engine.counts().malformed.load(), 0u);
}

} // namespace
