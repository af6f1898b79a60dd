// class_b/dhcp/pulsewire/tests/CPulsewirePairTest.cpp
// Two heartbeats that query each other on loopback through query answerers, as two hosts do.
#include "class_b/dhcp/pulsewire/tests/HeartbeatFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace qel;

namespace {

using namespace pulsewire::test;

/// One server: its heartbeat and the answerer of its registered queries on its own address.
struct Server {
    Server(int index, const std::string& address)
        : heartbeat(index, 1), responder(heartbeat.controller, address) {}

    HeartbeatFixture heartbeat;
    QueryResponder responder;
};

TEST(CPulsewirePair, SettlesWithTheLowerIndexServicingAndTheOtherTakesOver) {
    Server first(0, "127.0.0.2");
    Server second(1, "127.0.0.3");
    first.heartbeat.peers->monitor(second.responder.endpoint(), 21);
    second.heartbeat.peers->monitor(first.responder.endpoint(), 20);
    first.heartbeat.start();
    second.heartbeat.start();

    ASSERT_TRUE(first.heartbeat.waitForMode("servicing"));
    ASSERT_TRUE(second.heartbeat.waitForMode("standby"));
    EXPECT_EQ(first.heartbeat.bus.modes(), (std::vector<std::string>{"init", "servicing"}));
    EXPECT_EQ(second.heartbeat.bus.modes(), (std::vector<std::string>{"init", "standby"}));
    // Each learnt the other's index once.
    ASSERT_EQ(second.heartbeat.bus.published("peer_index").size(), 1u);
    qel::CStringMap learnt;
    second.heartbeat.bus.published("peer_index")[0]->toMap(learnt);
    EXPECT_EQ(learnt.getOr("new_index", ""), "0");
    EXPECT_EQ(learnt.getOr("address", ""), "127.0.0.2");
    EXPECT_EQ(learnt.getOr("source_object", ""), "20");
    // Two ticks more of each change nothing.
    const int32_t firstTicks = first.heartbeat.task->tickCount();
    const int32_t secondTicks = second.heartbeat.task->tickCount();
    ASSERT_TRUE(first.heartbeat.waitForTick(firstTicks + 2));
    ASSERT_TRUE(second.heartbeat.waitForTick(secondTicks + 2));
    EXPECT_EQ(first.heartbeat.task->mode().text(), "servicing");
    EXPECT_EQ(second.heartbeat.task->mode().text(), "standby");

    // The servicing server goes away; the other takes over once three intervals have passed.
    const auto stopped = std::chrono::steady_clock::now();
    first.heartbeat.stop();
    first.responder.stop();
    ASSERT_TRUE(second.heartbeat.waitForMode("servicing", 10));
    const auto took = std::chrono::steady_clock::now() - stopped;
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_LE(took, std::chrono::seconds(6));
    EXPECT_EQ(second.heartbeat.controller.answer(), "mode=servicing\nindex=1");
}

} // namespace

namespace {

using namespace pulsewire::test;
using qel::CPulsewireTask;

// The IPv4 heartbeat yields to a servicing target while the IPv6 one has no target; both share
// one bus, on which each sees the other's "system_mode" events.
TEST(CPulsewireFamilies, DoNotTakeOverEachOthersDecisions) {
    FakePeer peer("127.0.0.2");
    peer.answerWith("mode=servicing\nindex=0");
    HeartbeatController controller(1);
    FakeBus bus;
    auto peers = std::make_shared<FakePeerSource>();
    peers->monitor(peer.endpoint());
    FakeContext v4(&controller, 4, &bus);
    FakeContext v6(&controller, 6, &bus);
    RecordingNotifier notifier;
    CPulsewireTask four(&v4, &notifier, peers);
    CPulsewireTask six(&v6, &notifier, peers);
    ASSERT_EQ(four.run(), 0);
    ASSERT_EQ(six.run(), 0);
    // Five ticks of each, every one seeing the other's events.
    ASSERT_TRUE(bus.waitUntil([&] { return four.tickCount() >= 4 && six.tickCount() >= 4; }));
    EXPECT_EQ(four.mode().text(), "standby");
    EXPECT_EQ(six.mode().text(), "servicing");
    EXPECT_LE(bus.modes().size(), 3u);
    four.stop();
    six.stop();
}

} // namespace
