// class_b/dhcp/pulsewire/tests/CPulsewireTaskTest.cpp
// The heartbeat against fake peers on loopback, on a timeline of one-second ticks.
#include "class_b/dhcp/pulsewire/tests/HeartbeatFixture.h"

#include "class_b/dhcp/dhcp_database/CPeerIndexEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

using namespace qel;

namespace {

using namespace pulsewire::test;
using qel::CPulsewireTask;

/// Passes every entry on; once armed, the first entry holding the piece holds up the thread
/// that logs it for the given time, as a stalled machine would.
class StallingLogger : public qel::CILogger {
public:
    StallingLogger(qel::CILogger& next, std::string piece, std::chrono::milliseconds stall)
        : _next(next), _piece(std::move(piece)), _stall(stall) {}

    void arm() { _armed = true; }
    /// True once a stall has ended (false after the hang guard).
    bool waitStalled() {
        std::unique_lock<std::mutex> lock(_lock);
        return _changed.wait_for(lock, qel::test::kHangGuard, [&] { return _stalled; });
    }

    void open() override {}
    void close() override {}
    void logExceptions(const ExceptionList& exceptions) override {
        _next.logExceptions(exceptions);
    }
    void log(int level, const qel::CMessage& message, int code) override {
        _next.log(level, message, code);
        if (qel::CMessage(message).text().find(_piece) == std::string::npos || !_armed.exchange(false))
            return;
        std::this_thread::sleep_for(_stall);
        std::lock_guard<std::mutex> guard(_lock);
        _stalled = true;
        _changed.notify_all();
    }
    bool debugChecks() override { return false; }
    std::string text() override { return "stalling"; }

private:
    qel::CILogger& _next;
    const std::string _piece;
    const std::chrono::milliseconds _stall;
    std::atomic<bool> _armed{false};
    std::mutex _lock;
    std::condition_variable _changed;
    bool _stalled = false;
};

TEST(CPulsewireTaskStart, WithoutTargetsServicesAtOnceAndSendsNothing) {
    HeartbeatFixture f;
    f.start();
    EXPECT_EQ(f.bus.modes(), (std::vector<std::string>{"servicing"}));
    EXPECT_EQ(f.task->mode().text(), "servicing");
    EXPECT_EQ(f.controller.answer(), "mode=servicing\nindex=0");
    EXPECT_EQ(f.controller.logged("The pulsewire manager is not monitoring any targets.").size(),
              1u);
    EXPECT_EQ(f.task->name(), "dhcpv4-heartbeat");
    EXPECT_EQ(f.bus.flags, (std::vector<int>{1}));
    EXPECT_EQ(f.bus.subscribedClasses(),
              (std::vector<std::string>{"config", "system_mode", "replicate_peer"}));
    f.stop();
    EXPECT_EQ(f.bus.unsubscribeCalls.load(), 1);
    EXPECT_EQ(f.context.counts->clones.load(), 1);
    EXPECT_EQ(f.context.counts->closes.load(), 1);
    EXPECT_EQ(f.controller.logged("The pulsewire manager has exited.").size(), 1u);
}

// Without a peer source the task reads the stored peers itself; a host without a database
// cannot give it a session, so it reports that and does not start.
TEST(CPulsewireTaskStart, WithoutAPeerSourceNeedsADatabase) {
    HeartbeatFixture f;
    CPulsewireTask task(&f.context, &f.notifier, nullptr);
    EXPECT_EQ(task.run(), 10);
    // One report: why the session could not be had (here: no statement catalogue).
    EXPECT_EQ(f.controller.log.texts().size(), 1u);
    EXPECT_TRUE(f.controller.logged("The pulsewire manager is running.").empty());
    EXPECT_TRUE(f.bus.modes().empty());
    EXPECT_EQ(f.controller.answer(), "");
    EXPECT_EQ(task.localEndpoint().port(), 0);
}

TEST(CPulsewireTaskTargets, ReadsEndpointsOfTheFamilyWithDefaultPorts) {
    HeartbeatFixture f;
    f.peers->set({"target=a\nhb_monitor=127.0.0.2, [::1]:547,127.0.0.3:1000\noid=3\n",
                  "target=b\nhb_monitor=127.0.0.3:2000,127.0.0.4:99999,,127.0.0.5\n"});
    f.start();
    std::vector<std::string> endpoints;
    for (const auto& t : f.task->targets())
        endpoints.push_back(t.endpoint().string());
    EXPECT_EQ(endpoints,
              (std::vector<std::string>{"127.0.0.2:67", "127.0.0.3:2000", "127.0.0.5:67"}));
    EXPECT_EQ(f.task->targets().at(0).sourceObject(), 3);
    EXPECT_EQ(f.task->targets().at(1).sourceObject(), -1);
    EXPECT_EQ(f.controller.logged("Port '99999' is not a number from 0 to 65535.").size(), 1u);
    EXPECT_EQ(f.controller.logged("The pulsewire manager is monitoring server 'a'.").size(), 2u);
    EXPECT_EQ(f.controller.logged("The pulsewire manager is monitoring server 'b'.").size(), 2u);
    EXPECT_EQ(f.bus.modes(), (std::vector<std::string>{"init"}));
}

// A peer watched in one family only would service the other beside this server: said at start.
TEST(CPulsewireTaskTargets, APeerWithoutAnEndpointOfTheFamilyIsLoggedAtStart) {
    struct FamilyCase {
        int family;
        std::vector<std::string> unwatched;
    };
    const FamilyCase cases[] = {{4, {"six-only"}}, {6, {"four-only"}}};
    for (const auto& c : cases) {
        HeartbeatFixture f(0, 3, c.family);
        f.peers->set({"target=four-only\nhb_monitor=127.0.0.2\n",
                      "target=six-only\nhb_monitor=[::1]:547\n",
                      "target=both\nhb_monitor=127.0.0.3,[::1]:548\n",
                      "target=replication-only\n"});
        f.start();
        std::vector<std::string> errors;
        for (const auto& e : f.controller.log.entries())
            if (e.level <= qel::CException::Error)
                errors.push_back(e.text);
        std::vector<std::string> expected;
        for (const auto& peer : c.unwatched)
            expected.push_back("Replication peer '" + peer + "' has no heartbeat endpoint for DHCPv" +
                               std::to_string(c.family) + ": both servers may service DHCPv" +
                               std::to_string(c.family) + ".");
        EXPECT_EQ(errors, expected) << c.family;
    }
}

TEST(CPulsewireTaskDecision, SilentTargetGivesServicingAfterThreeIntervals) {
    FakePeer peer("127.0.0.2");
    peer.silence();
    HeartbeatFixture f;
    f.peers->monitor(peer.endpoint());
    const auto started = std::chrono::steady_clock::now();
    f.start();
    ASSERT_TRUE(peer.waitForQueries(2));
    // Exact bytes: no terminator, no line feed.
    EXPECT_EQ(peer.queries().at(0), "query_state_4");
    ASSERT_TRUE(f.waitForMode("servicing"));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2900));
    EXPECT_EQ(f.bus.modes(), (std::vector<std::string>{"init", "servicing"}));
    EXPECT_EQ(f.controller.answer(), "mode=servicing\nindex=0");
    EXPECT_FALSE(f.controller.logged("is offline.").empty());
}

TEST(CPulsewireTaskDecision, InitWaitsForTheMaximumTicksBeforeServicingWhenPreferred) {
    FakePeer peer("127.0.0.2");
    peer.answerWith("mode=standby\nindex=5");
    HeartbeatFixture f(0, 2);
    f.peers->monitor(peer.endpoint());
    f.start();
    ASSERT_TRUE(f.waitForMode("servicing"));
    // Ticks 0 to 2 wait; tick 3 decides.
    EXPECT_EQ(f.task->tickCount(), 3);
    EXPECT_EQ(f.bus.modes(), (std::vector<std::string>{"init", "servicing"}));
    EXPECT_EQ(f.target().mode().text(), "standby");
    EXPECT_EQ(f.target().index(), 5);
    EXPECT_FALSE(f.controller.logged("with index 5 is online.").empty());
}

TEST(CPulsewireTaskDecision, InitTurnsStandbyAtTheFirstTickWhenATargetServices) {
    FakePeer peer("127.0.0.2");
    peer.answerWith("mode=servicing\nindex=9");
    HeartbeatFixture f;
    f.peers->monitor(peer.endpoint());
    f.start();
    ASSERT_TRUE(f.waitForMode("standby"));
    EXPECT_EQ(f.task->tickCount(), 0);
    EXPECT_EQ(f.controller.answer(), "mode=standby\nindex=0");
}

TEST(CPulsewireTaskDecision, TheIPv6TaskQueriesIPv6TargetsOnly) {
    FakePeer peer("::1");
    peer.answerWith("mode=servicing\nindex=9");
    HeartbeatFixture f(0, 3, 6);
    f.peers->set({"target=six\nhb_monitor=127.0.0.2:67," + peer.endpoint() + ",[::1]\n",
                  "target=six-b\nhb_monitor=" + peer.endpoint() + "\n"});
    f.start();
    EXPECT_EQ(f.task->name(), "dhcpv6-heartbeat");
    ASSERT_TRUE(f.waitForMode("standby"));
    EXPECT_EQ(peer.queries().at(0), "query_state_6");
    EXPECT_EQ(f.target().endpoint().port(), peer.port());
    EXPECT_EQ(f.controller.answer("query_state_6"), "mode=standby\nindex=0");
    EXPECT_EQ(f.controller.answer("query_state_4"), "");
}

// Own index 3 against a target of index 2: the scripted timeline goes through waiting in init,
// taking over when the target falls silent, and yielding when it comes back servicing.
TEST(CPulsewireTaskDecision, TakesOverFromASilentPeerAndYieldsToAPreferredOne) {
    FakePeer peer("127.0.0.2");
    peer.answerWith("mode=standby\nindex=2");
    HeartbeatFixture f(3, 1);
    f.peers->monitor(peer.endpoint());
    f.start();
    // Tick 2, the first past the maximum of one, decides: not preferred (3 >= 2) and nobody
    // services, init stays.
    ASSERT_TRUE(f.waitForTick(2));
    EXPECT_EQ(f.bus.modes(), (std::vector<std::string>{"init"}));
    peer.silence();
    ASSERT_TRUE(f.waitForMode("servicing"));
    peer.answerWith("mode=servicing\nindex=2");
    ASSERT_TRUE(f.waitForMode("standby"));
    EXPECT_EQ(f.bus.modes(), (std::vector<std::string>{"init", "servicing", "standby"}));
    EXPECT_EQ(f.controller
                  .logged("The pulsewire manager is switching from mode 'servicing' to "
                          "mode 'standby'.")
                  .size(),
              1u);
}

TEST(CPulsewireTaskDecision, StandbyServicesWhenNoTargetServesAndItIsPreferred) {
    FakePeer peer("127.0.0.2");
    peer.answerWith("mode=servicing\nindex=2");
    HeartbeatFixture f(1);
    f.peers->monitor(peer.endpoint());
    f.start();
    ASSERT_TRUE(f.waitForMode("standby"));
    peer.answerWith("mode=standby\nindex=2");
    ASSERT_TRUE(f.waitForMode("servicing"));
    // Two servicing servers: the preferred one (index 1 < 2) stays.
    peer.answerWith("mode=servicing\nindex=2");
    ASSERT_TRUE(f.bus.waitUntil([&] { return f.target().mode().text() == "servicing"; }));
    // Two ticks decide with the target seen servicing.
    ASSERT_TRUE(f.waitForTick(f.task->tickCount() + 2));
    EXPECT_EQ(f.bus.modes(), (std::vector<std::string>{"init", "standby", "servicing"}));
}

TEST(CPulsewireTaskDecision, EqualIndexesMakeNeitherPreferredAndLogTheClash) {
    FakePeer peer("127.0.0.2");
    peer.answerWith("mode=standby\nindex=4");
    HeartbeatFixture f(4, 1);
    f.peers->monitor(peer.endpoint());
    f.start();
    // Tick 2, the first past the maximum of one, decides.
    ASSERT_TRUE(f.waitForTick(2));
    EXPECT_EQ(f.bus.modes(), (std::vector<std::string>{"init"}));
    const std::string clash = "The pulsewire manager detected duplicate index 4 between this "
                              "server and " +
                              peer.endpoint() + ".";
    const size_t answers = f.controller.logged(clash).size();
    EXPECT_GE(answers, 3u);
    // Every change of this server's mode names the clash once more.
    peer.silence();
    ASSERT_TRUE(f.waitForMode("servicing"));
    EXPECT_GT(f.controller.logged(clash).size(), answers);
}

TEST(CPulsewireTaskEvents, PublishesAPeerIndexEventWhenTheIndexChanges) {
    FakePeer peer("127.0.0.2");
    peer.answerWith("mode=standby\nindex=5");
    HeartbeatFixture f;
    f.peers->monitor(peer.endpoint(), 11);
    f.start();
    ASSERT_TRUE(peer.waitForQueries(3));
    peer.answerWith("mode=standby\nindex=6");
    ASSERT_TRUE(f.bus.waitUntil([&] { return f.bus.published("peer_index").size() >= 2; }));
    ASSERT_TRUE(peer.waitForQueries(peer.queries().size() + 2));
    const auto events = f.bus.published("peer_index");
    ASSERT_EQ(events.size(), 2u);
    qel::CStringMap first;
    events[0]->toMap(first);
    EXPECT_EQ(first.getOr("new_index", ""), "5");
    EXPECT_EQ(first.getOr("address", ""), "127.0.0.2");
    EXPECT_EQ(first.getOr("source_object", ""), "11");
    EXPECT_EQ(first.getOr("event_server", ""), "0");
    EXPECT_EQ(dynamic_cast<const CPeerIndexEvent*>(events[1].get())->newIndex(), 6);
}

// Answers that the heartbeat did not ask for change nothing: another port of the target's
// address, a second answer to one query, and an answer without a valid index.
TEST(CPulsewireTaskForgery, IgnoresAnswersFromElsewhereUnaskedOrWithoutIndex) {
    // What the peer's script captures outlives the peer's thread.
    std::atomic<int> round{0};
    FakePeer peer("127.0.0.2");
    HeartbeatFixture f(1);
    peer.script([&](const std::string&) -> std::vector<std::string> {
        switch (round++) {
        case 0:
            // The real answer, then a second one to the same query.
            return {"mode=standby\nindex=5", "mode=servicing\nindex=5"};
        case 1:
            // Start-up queries twice; the first answer has been taken already.
            return {};
        case 2:
            return {"mode=servicing\nindex=-1"};
        case 3:
            return {"mode=servicing"};
        default:
            return {"mode=standby\nindex=5"};
        }
    });
    f.peers->monitor(peer.endpoint());
    f.start();
    ASSERT_TRUE(peer.waitForQueries(1));
    for (int i = 0; i < 3; ++i)
        peer.sendFrom("127.0.0.2", static_cast<uint16_t>(peer.port() + 1 + i),
                      "mode=servicing\nindex=0");
    peer.sendFrom("127.0.0.3", peer.port(), "mode=servicing\nindex=0");
    ASSERT_TRUE(peer.waitForQueries(6));
    // Taken: the first answer and those to the fifth and sixth queries.
    const std::string taken =
        "received a response from " + peer.endpoint() + ": mode = standby, index = 5.";
    ASSERT_TRUE(f.bus.waitUntil([&] { return f.controller.logged(taken).size() >= 3; }));

    // Never seen servicing: no standby, and the index stayed 5 throughout.
    for (const auto& mode : f.bus.modes())
        EXPECT_NE(mode, "standby");
    EXPECT_EQ(f.target().index(), 5);
    EXPECT_EQ(f.target().mode().text(), "standby");
    EXPECT_EQ(f.bus.published("peer_index").size(), 1u);
    EXPECT_EQ(f.controller.logged("received a datagram from unknown host 127.0.0.2:").size(), 3u);
    EXPECT_EQ(f.controller.logged("received a datagram from unknown host 127.0.0.3:").size(), 1u);
    EXPECT_EQ(f.controller
                  .logged("The pulsewire manager received a response from " + peer.endpoint() +
                          " without a query.")
                  .size(),
              1u);
    EXPECT_EQ(f.controller.logged("with the invalid index -1.").size(), 2u);
}

// Thousands of forged answers from another port of the target's host neither stall the task nor
// count: it still yields to the real, servicing target at its next ticks.
TEST(CPulsewireTaskForgery, AFloodOfForgedAnswersChangesNothing) {
    FakePeer peer("127.0.0.2");
    HeartbeatFixture f(1);
    f.peers->monitor(peer.endpoint());
    f.start();
    ASSERT_TRUE(peer.waitForQueries(1));
    const int forger = LoopbackServer::openSocket("127.0.0.2", 0);
    const sockaddr_storage to = peer.querier();
    const std::string forged = "mode=standby\nindex=0";
    for (int i = 0; i < 5000; ++i)
        ::sendto(forger, forged.data(), forged.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 LoopbackServer::lengthOf(to));
    ::close(forger);
    peer.answerWith("mode=servicing\nindex=2");
    ASSERT_TRUE(f.waitForMode("standby", 10));
    EXPECT_EQ(f.target().index(), 2);
    EXPECT_EQ(f.bus.published("peer_index").size(), 1u);
    EXPECT_FALSE(f.controller.logged("received a datagram from unknown host 127.0.0.2:").empty());
}

// Answers from the queried endpoint that cannot be read are reported, one per answer, and
// change nothing of the target.
TEST(CPulsewireTaskForgery, UnreadableAnswersAreReportedAndChangeNothing) {
    struct Case {
        const char* answer;
        const char* reported;
    };
    const Case cases[] = {
        {"mode=maintenance\nindex=5", "Invalid or unknown value 'maintenance'."},
        {"mode=standby\nindex=five", "five"},
        {"mode=standby\nindex=99999999999", "99999999999"},
        {"mode=standby\nindex=0x10", "0x10"},
    };
    std::atomic<size_t> next{0};
    FakePeer peer("127.0.0.2");
    peer.script([&](const std::string&) {
        return std::vector<std::string>{cases[next++ % std::size(cases)].answer};
    });
    HeartbeatFixture f;
    f.peers->monitor(peer.endpoint());
    f.start();
    ASSERT_TRUE(peer.waitForQueries(std::size(cases) + 1));
    // The answer to the last query is the first case again, reported once more.
    ASSERT_TRUE(
        f.bus.waitUntil([&] { return f.controller.logged(cases[0].reported).size() >= 2; }));
    for (const auto& c : cases)
        EXPECT_FALSE(f.controller.logged(c.reported).empty()) << c.answer;
    EXPECT_EQ(f.target().index(), -1);
    EXPECT_EQ(f.target().mode().text(), "unknown");
    EXPECT_TRUE(f.bus.published("peer_index").empty());
}

// Answers longer than the 2,047 bytes read, empty ones and ones without pairs change nothing of
// the target; an answer of exactly 2,047 bytes is read whole and taken.
TEST(CPulsewireTaskForgery, OversizeEmptyAndGarbageAnswersChangeNothing) {
    const auto padded = [](const std::string& head, size_t size) {
        std::string out = head + "pad=";
        out.resize(size, 'x');
        return out;
    };
    struct Case {
        std::string answer;
        std::string reported;
    };
    const std::vector<Case> cases = {
        {padded("mode=servicing\nindex=0\n", 2048), "received an oversize response of 2048 bytes"},
        {padded("mode=servicing\nindex=0\n", 65000),
         "received an oversize response of 65000 bytes"},
        {std::string("\x01\xfe\xff") + '\0' + "garbage", "with the invalid index -1."},
        {"", "with the invalid index -1."},
        {std::string("mode=servicing") + '\0' + "\nindex=0", "Invalid or unknown value 'servicing"},
    };
    std::atomic<size_t> next{0};
    const std::string taken = padded("mode=standby\nindex=5\n", 2047);
    FakePeer peer("127.0.0.2");
    peer.script([&](const std::string&) {
        const size_t n = next++;
        return std::vector<std::string>{n < cases.size() ? cases[n].answer : taken};
    });
    HeartbeatFixture f(1);
    f.peers->monitor(peer.endpoint());
    f.start();
    ASSERT_TRUE(peer.waitForQueries(cases.size() + 1));
    ASSERT_TRUE(f.bus.waitUntil([&] { return !f.bus.published("peer_index").empty(); }));
    for (const auto& c : cases)
        EXPECT_FALSE(f.controller.logged(c.reported).empty()) << c.reported;
    EXPECT_EQ(f.controller.logged("with the invalid index -1.").size(), 2u);
    for (const auto& mode : f.bus.modes())
        EXPECT_NE(mode, "standby");
    EXPECT_EQ(f.target().index(), 5);
    EXPECT_EQ(f.target().mode().text(), "standby");
    EXPECT_EQ(f.bus.published("peer_index").size(), 1u);
}

TEST(CPulsewireTaskDecision, AnswersOfModeUnknownDoNotKeepATargetAlive) {
    FakePeer peer("127.0.0.2");
    peer.answerWith("mode=standby\nindex=2");
    // Init waits up to ten ticks while a target is alive, and services at once when none is.
    HeartbeatFixture f(3, 10);
    f.peers->monitor(peer.endpoint());
    f.start();
    ASSERT_TRUE(peer.waitForQueries(3));
    // Taken before the answers change, so that a wait between the two does not shorten it.
    const auto switched = std::chrono::steady_clock::now();
    peer.answerWith("mode=unknown\nindex=2");
    ASSERT_TRUE(f.waitForMode("servicing"));
    EXPECT_GE(std::chrono::steady_clock::now() - switched, std::chrono::seconds(2));
    EXPECT_LT(f.task->tickCount(), 10);
    EXPECT_EQ(f.target().index(), 2);
    EXPECT_FALSE(f.controller.logged("in mode 'unknown' with index 2 is offline.").empty());
}

TEST(CPulsewireTaskDecision, AnswersThatCameWhileTheTaskWasHeldUpKeepTheirTargetAlive) {
    FakePeer peer("127.0.0.2");
    peer.answerWith("mode=servicing\nindex=1");
    HeartbeatFixture f(5);
    f.peers->monitor(peer.endpoint());
    // Held up just after a tick sent its queries, for longer than a target may stay silent: the
    // answers come in time and wait in the socket, and the next tick is due when it goes on.
    StallingLogger stalling(f.controller.log, "The pulsewire manager sent a query to",
                            std::chrono::milliseconds(4500));
    f.controller.loggerRef() = &stalling;
    f.start();
    ASSERT_TRUE(f.waitForMode("standby"));
    stalling.arm();
    ASSERT_TRUE(stalling.waitStalled());
    ASSERT_TRUE(f.waitForTick(f.task->tickCount() + 2));
    f.stop();
    f.controller.loggerRef() = &f.controller.log;
    EXPECT_EQ(f.bus.modes(), (std::vector<std::string>{"init", "standby"}));
    EXPECT_TRUE(f.controller.logged("is offline.").empty());
}

} // namespace
