// host/frontend/tests/CDHCPFrontendTest.cpp
#include "host/frontend/CDHCPFrontend.h"

#include "class_a/standard/CPearsonHash.h"
#include "class_b/dhcp/dhcp_base/CILoadsplitFactory.h"
#include "host/frontend/CDHCPEngine.h"
#include "host/frontend/tests/support/FrontendTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace qel;

using qel::CHexStore;
using namespace qel::host::test;

namespace {

class FrontendFixture : public FrontendBase {
protected:
    void SetUp() override {
        open({std::string(QEL_PLUGIN_DIR) + "/libloadsplit.so"});
        ASSERT_EQ(controller.findPlugins("CILoadsplitFactory").size(), 1u);
    }
};

} // namespace

TEST_F(FrontendFixture, AnswersRegisteredQueriesToTheSender) {
    controller.registerQueryResponse("config_port", "7001,clear");
    controller.registerQueryResponse("query_state_4", "mode=servicing\nindex=2");
    controller.registerQueryResponse("query_state_6", "mode=standby\nindex=2");
    for (int family : {4, 6}) {
        SCOPED_TRACE(family);
        Client one = client(family), other = client(family);
        std::string answer;
        one.send("query_state_" + std::to_string(family));
        ASSERT_TRUE(one.receive(answer));
        EXPECT_EQ(answer, family == 4 ? "mode=servicing\nindex=2" : "mode=standby\nindex=2");
        other.send("config_port");
        ASSERT_TRUE(other.receive(answer));
        EXPECT_EQ(answer, "7001,clear");
        EXPECT_FALSE(one.receive(answer, 100)) << "the answer went to the wrong sender";
        EXPECT_EQ(engine(family).counts().answered, 2u);
    }
    // A registered answer replaced is answered in its new form; a removed one no more.
    Client one = client(4);
    std::string answer;
    controller.registerQueryResponse("query_state_4", "mode=standby\nindex=2");
    one.send("query_state_4");
    ASSERT_TRUE(one.receive(answer));
    EXPECT_EQ(answer, "mode=standby\nindex=2");
    controller.unregisterQueryResponse("config_port");
    // Unknown names and near misses get nothing and count as malformed.
    const uint64_t malformed = engine(4).counts().malformed;
    for (const std::string& text :
         {std::string("config_port"), std::string("query_state_5"), std::string("QUERY_STATE_4"),
          std::string("query_state_4\n"), std::string("query_state_4", 14),
          std::string("query_state_4") + std::string(300, 'x')}) {
        deliver(4, one, std::vector<unsigned char>(text.begin(), text.end()));
        EXPECT_FALSE(one.receive(answer, 50)) << '"' << text.substr(0, 20) << '"';
    }
    EXPECT_EQ(engine(4).counts().malformed - malformed, 6u);
    EXPECT_EQ(engine(4).counts().answered, 3u);
}

TEST_F(FrontendFixture, TheLoadBalancerDecidesEveryPacketByItsClientKey) {
    for (const auto& row : kPackets) {
        SCOPED_TRACE(row.name);
        Client from = client(row.family);
        const int b = row.bucket, other = (b + 1) % 256;
        balance(row.family, hbaText({b}), hbaText({b, other}));
        EXPECT_TRUE(served(from, row)) << "in the pair and local buckets";
        balance(row.family, hbaText({other}), hbaText({b, other}));
        EXPECT_FALSE(served(from, row)) << "in the pair's buckets only, no delayed service";
        balance(row.family, hbaText({other}), hbaText({}, 0xFF), row.secs + 1);
        EXPECT_FALSE(served(from, row)) << "waited less than the delayed-service seconds";
        if (row.secs > 0) {
            balance(row.family, hbaText({other}), hbaText({}, 0xFF), row.secs);
            EXPECT_TRUE(served(from, row)) << "waited the delayed-service seconds";
        }
        balance(row.family, hbaText({}, 0xFF), hbaText({b}, 0xFF), 1);
        EXPECT_FALSE(served(from, row)) << "outside the pair's buckets";
    }
}

TEST_F(FrontendFixture, HashesTheWholeClientIdentifier) {
    int checked = 0;
    for (const auto& row : kPackets) {
        const CHexStore key(std::string(row.key), "");
        if (key.size() <= 16)
            continue;
        SCOPED_TRACE(row.name);
        ++checked;
        // The row's bucket is that of the whole identifier; its first 16 bytes fall elsewhere.
        const int cut = qel::CPearsonHash::hash(CHexStore(key.rawData(), 16), 256);
        ASSERT_NE(cut, row.bucket);
        Client from = client(row.family);
        balance(row.family, hbaText({cut}), hbaText({}, 0xFF));
        EXPECT_FALSE(served(from, row));
        balance(row.family, hbaText({row.bucket}), hbaText({}, 0xFF));
        EXPECT_TRUE(served(from, row));
    }
    EXPECT_EQ(checked, 2);
}

TEST_F(FrontendFixture, MalformedAssignmentsLeaveTheDecisionAsItWas) {
    for (int family : {4, 6}) {
        const PacketRow& row = family == 4 ? kPackets[0] : kPackets[8];
        ASSERT_EQ(row.family, family);
        SCOPED_TRACE(row.name);
        Client from = client(family);
        const std::string h31 = hbaText({row.bucket}).substr(0, 31 * 3 - 1);
        balance(family, hbaText({row.bucket}), hbaText({}, 0xFF));
        ASSERT_TRUE(served(from, row));
        for (const std::string& bad : {h31, hbaText({row.bucket}) + "-00", std::string(),
                                       std::string("zz") + hbaText({}).substr(2)}) {
            set(prefix(family) + "lbalancer.local.hba", bad);
            set(prefix(family) + "lbalancer.pair.hba", bad);
            engine(family).reconfigure();
            EXPECT_TRUE(served(from, row)) << '"' << bad << '"';
        }
    }
    // On balancers made after the refusal, the assignments start empty: nothing is served.
    frontend.close();
    frontend.open(controller);
    for (const PacketRow* row : {&kPackets[0], &kPackets[8]}) {
        Client from = client(row->family);
        EXPECT_FALSE(served(from, *row)) << row->name;
    }
}

TEST_F(FrontendFixture, ServeAllSwitchesTheFamilyAndBack) {
    auto* factory = dynamic_cast<qel::CILoadsplitFactory*>(
        controller.findPlugins("CILoadsplitFactory").front());
    ASSERT_NE(factory, nullptr);
    for (int family : {4, 6}) {
        const PacketRow& row = family == 4 ? kPackets[1] : kPackets[9];
        Client from = client(family);
        balance(family, hbaText({}), hbaText({}));
        EXPECT_FALSE(served(from, row));
        // Another balancer of the family switches this one too, not the other family's.
        qel::LoadsplitPtr second = factory->instance(frontend.context(family));
        second->serveAll(0);
        EXPECT_TRUE(served(from, row));
        const int otherFamily = family == 4 ? 6 : 4;
        const PacketRow& otherRow = family == 4 ? kPackets[9] : kPackets[1];
        Client otherFrom = client(otherFamily);
        balance(otherFamily, hbaText({}), hbaText({}));
        EXPECT_FALSE(served(otherFrom, otherRow));
        second->serveAssigned(0);
        EXPECT_FALSE(served(from, row));
    }
}

TEST_F(FrontendFixture, DropsWhatIsNoPacketAndGoesOn) {
    Client from = client(4);
    const std::vector<unsigned char> good = bytesOf(kPackets[0].bytes);
    std::vector<unsigned char> badCookie = good;
    badCookie[236] ^= 0xFF;
    std::vector<unsigned char> badOp = good;
    badOp[0] = 3;
    const std::vector<std::vector<unsigned char>> bad = {
        {},
        {0x01},
        std::vector<unsigned char>(good.begin(), good.begin() + 100),
        std::vector<unsigned char>(good.begin(), good.begin() + 239),
        badCookie,
        badOp,
        std::vector<unsigned char>(65000, 0xFF),
    };
    const uint64_t malformed = engine(4).counts().malformed;
    for (const auto& datagram : bad)
        deliver(4, from, datagram);
    EXPECT_EQ(engine(4).counts().malformed - malformed, bad.size());
    // DHCPv6: empty, cut short, a message a server never receives, an option past the end.
    Client from6 = client(6);
    const std::vector<unsigned char> solicit = bytesOf(kPackets[8].bytes);
    std::vector<unsigned char> advertise = solicit;
    advertise[0] = 2;
    std::vector<unsigned char> overlong = solicit;
    overlong[7] = 0xFF;
    const std::vector<std::vector<unsigned char>> bad6 = {
        {},
        {0x01, 0x00},
        advertise,
        overlong,
        std::vector<unsigned char>(solicit.begin(), solicit.begin() + 10)};
    const uint64_t malformed6 = engine(6).counts().malformed;
    for (const auto& datagram : bad6)
        deliver(6, from6, datagram);
    EXPECT_EQ(engine(6).counts().malformed - malformed6, bad6.size());
    // A flood of junk, then a packet: the listener is still there.
    for (int i = 0; i < 2000; ++i)
        from.send(bad[2].data(), bad[2].size());
    balance(4, hbaText({}, 0xFF), hbaText({}, 0xFF));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const uint64_t servedBefore = engine(4).counts().served;
    while (engine(4).counts().served == servedBefore &&
           std::chrono::steady_clock::now() < deadline) {
        from.send(good.data(), good.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(engine(4).counts().served, servedBefore);
}

TEST_F(FrontendFixture, AnswersEveryQueuedDatagramInOrderWithItsOwnAnswer) {
    // Queries sent without waiting queue up at the listener; a short answer after a long one
    // keeps nothing of it.
    const std::string longAnswer(300, 'L');
    controller.registerQueryResponse("query_long", longAnswer);
    controller.registerQueryResponse("query_short", "S");
    for (int family : {4, 6}) {
        SCOPED_TRACE(family);
        Client from = client(family);
        constexpr int kQueries = 64;
        for (int i = 0; i < kQueries; ++i)
            from.send(i % 3 == 0 ? "query_long" : "query_short");
        for (int i = 0; i < kQueries; ++i) {
            std::string answer;
            ASSERT_TRUE(from.receive(answer)) << "answer " << i;
            EXPECT_EQ(answer, i % 3 == 0 ? longAnswer : std::string("S")) << "answer " << i;
        }
        EXPECT_EQ(engine(family).counts().answered, static_cast<uint64_t>(kQueries));
    }
}

TEST_F(FrontendFixture, AnswersEachOfSendersInterleavedWithJunkAndItsOwnBurst) {
    // Two senders' bursts and datagrams that are no packet, empty ones among them, queue up
    // together: each sender gets its own answers in its order, and nothing else.
    controller.registerQueryResponse("query_one", "1");
    controller.registerQueryResponse("query_other", std::string(200, '2'));
    for (int family : {4, 6}) {
        SCOPED_TRACE(family);
        Client one = client(family), other = client(family), junk = client(family);
        constexpr int kQueries = 24;
        const uint64_t malformed = engine(family).counts().malformed;
        for (int i = 0; i < kQueries; ++i) {
            one.send("query_one");
            junk.send("", 0);
            other.send("query_other");
            junk.send("\x01", 1);
            if (i % 8 == 0)
                for (int j = 0; j < 8; ++j)
                    other.send("query_other");
        }
        for (int i = 0; i < kQueries; ++i) {
            std::string answer;
            ASSERT_TRUE(one.receive(answer)) << "answer " << i;
            EXPECT_EQ(answer, "1") << "answer " << i;
        }
        for (int i = 0; i < kQueries * 2; ++i) {
            std::string answer;
            ASSERT_TRUE(other.receive(answer)) << "answer " << i;
            EXPECT_EQ(answer, std::string(200, '2')) << "answer " << i;
        }
        std::string extra;
        EXPECT_FALSE(junk.receive(extra, 100)) << "junk was answered";
        EXPECT_FALSE(one.receive(extra, 0));
        EXPECT_FALSE(other.receive(extra, 0));
        EXPECT_EQ(engine(family).counts().malformed - malformed,
                  static_cast<uint64_t>(2 * kQueries));
    }
}

TEST_F(FrontendFixture, ClosesPromptlyWhileItsListenersWaitAndOpensAgain) {
    // Each listener waits for its next datagram, after an answer and after an empty datagram;
    // closing ends the waits at once, and the front end opened again answers as before.
    controller.registerQueryResponse("query_close", "closing");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int family : {4, 6}) {
            Client from = client(family);
            std::string answer;
            from.send("query_close");
            ASSERT_TRUE(from.receive(answer));
            EXPECT_EQ(answer, "closing");
            if (round == 1)
                deliver(family, from, {});
        }
        const auto start = std::chrono::steady_clock::now();
        frontend.close();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        for (int family : {4, 6}) {
            Client from = client(family);
            std::string answer;
            from.send("query_close");
            EXPECT_FALSE(from.receive(answer, 100)) << "a closed listener answered";
        }
        frontend.open(controller);
        ASSERT_NE(frontend.engine(4), nullptr);
        ASSERT_NE(frontend.engine(6), nullptr);
    }
}
