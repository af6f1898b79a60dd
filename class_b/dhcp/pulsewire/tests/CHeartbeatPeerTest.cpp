// class_b/dhcp/pulsewire/tests/CHeartbeatPeerTest.cpp
#include "class_b/dhcp/pulsewire/CHeartbeatPeer.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

using qel::CHeartbeatPeer;
using qel::CSystemMode;
using qel::CTimeT;

TEST(CHeartbeatPeerAlive, ThreeIntervalsAfterTheLastKnownAnswer) {
    CHeartbeatPeer peer(qel::CEndpoint("127.0.0.2:67"), 10, 4);
    EXPECT_EQ(peer.mode().value(), CSystemMode::unknown);
    EXPECT_EQ(peer.index(), -1);
    EXPECT_EQ(peer.sourceObject(), 4);
    EXPECT_FALSE(peer.queryOutstanding());
    const int64_t created = peer.lastAnswer().value();
    struct Case {
        int64_t after;
        bool alive;
    };
    const Case cases[] = {{0, true}, {29, true}, {30, true}, {31, false}, {-5, true}};
    for (const auto& c : cases)
        EXPECT_EQ(peer.isAlive(CTimeT(created + c.after)), c.alive) << c.after;
}

TEST(CHeartbeatPeerAlive, AnUnknownModeLeavesTheLastAnswer) {
    CHeartbeatPeer peer(qel::CEndpoint("127.0.0.2:67"), 1, -1);
    const CTimeT before = peer.lastAnswer();
    peer.setMode(CSystemMode(static_cast<int32_t>(CSystemMode::unknown)));
    EXPECT_EQ(peer.lastAnswer(), before);
    peer.setMode(CSystemMode(static_cast<int32_t>(CSystemMode::standby)));
    EXPECT_GE(peer.lastAnswer(), before);
    EXPECT_EQ(peer.mode().text(), "standby");
}

} // namespace
