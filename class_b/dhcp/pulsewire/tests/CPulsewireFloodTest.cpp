// class_b/dhcp/pulsewire/tests/CPulsewireFloodTest.cpp
// The queried peer's own endpoint floods the heartbeat: answers repeated after the one taken,
// answers to queries long answered, oversize, unreadable and index-less datagrams, all from the
// address and port that was queried. On loopback, one-second ticks.
#include "class_b/dhcp/pulsewire/tests/HeartbeatFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qel;

namespace {

using namespace pulsewire::test;
using qel::CPulsewireTask;
using Clock = std::chrono::steady_clock;

std::string oversize() {
    std::string text = "mode=standby\nindex=0\npad=";
    text.resize(65000, 'x');
    return text;
}

/// A heartbeat target that answers each query with one answer followed by a burst of other,
/// well-formed answers, while a thread of its own keeps sending datagrams that no query ever
/// takes, from the same socket. The burst follows only once the heartbeat has taken the answer:
/// the flood can fill the heartbeat's receive buffer, and where the answer is dropped there, the
/// first repeat is rightly the answer.
class FloodingPeer : public LoopbackServer {
public:
    explicit FloodingPeer(const std::string& address) : LoopbackServer(address) { _start(); }
    ~FloodingPeer() override {
        stopFlood();
        stop();
    }

    /// The answer to each query and the well-formed answer repeated after it.
    void answer(const std::string& first, const std::string& repeated, int repeats) {
        std::lock_guard<std::mutex> guard(_lock);
        _first = first;
        _repeated = repeated;
        _repeats = repeats;
    }
    /// How many answers the heartbeat has taken so far.
    void takenBy(std::function<size_t()> taken) {
        std::lock_guard<std::mutex> guard(_lock);
        _taken = std::move(taken);
    }
    size_t queries() const { return _queries.load(); }
    bool waitForQueries(size_t count) const {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (_queries.load() < count && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return _queries.load() >= count;
    }
    /// Sends what no query takes, in bursts, until stopFlood.
    void startFlood(std::vector<std::string> junk) {
        _flooding = true;
        _flood = std::thread([this, junk = std::move(junk)] {
            size_t next = 0;
            while (_flooding) {
                sockaddr_storage to{};
                {
                    std::lock_guard<std::mutex> guard(_lock);
                    to = _querier;
                }
                if (to.ss_family != 0) {
                    // One oversize datagram per burst: loopback stays usable.
                    _reply(oversize(), to);
                    for (int i = 0; i < 100; ++i, ++_sent)
                        _reply(junk[next++ % junk.size()], to);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    void stopFlood() {
        _flooding = false;
        if (_flood.joinable())
            _flood.join();
    }
    size_t sent() const { return _sent.load(); }

private:
    void _onDatagram(const std::string&, const sockaddr_storage& from) override {
        std::string first, repeated;
        int repeats = 0;
        std::function<size_t()> taken;
        {
            std::lock_guard<std::mutex> guard(_lock);
            _querier = from;
            first = _first;
            repeated = _repeated;
            repeats = _repeats;
            taken = _taken;
        }
        ++_queries;
        if (first.empty())
            return;
        const size_t before = taken ? taken() : 0;
        _reply(first, from);
        if (taken) {
            const auto until = Clock::now() + std::chrono::milliseconds(800);
            while (taken() == before && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (taken() == before)
                return;
        }
        for (int i = 0; i < repeats; ++i, ++_sent)
            _reply(repeated, from);
    }

    mutable std::mutex _lock;
    std::string _first;
    std::string _repeated;
    int _repeats = 0;
    std::function<size_t()> _taken;
    sockaddr_storage _querier{};
    std::atomic<size_t> _queries{0};
    std::atomic<size_t> _sent{0};
    std::atomic<bool> _flooding{false};
    std::thread _flood;
};

// What the target's endpoint sends beside its answers: none of it can be taken, whether a
// query is outstanding or not. (A well-formed answer while a query is outstanding is the
// answer: the query carries nothing an answer could echo.)
const std::vector<std::string> kJunk = {
    "mode=servicing\nindex=-1",           "mode=servicing",
    std::string("\x01\xfe\xff\0junk", 8), "",
    "mode=servicing\nindex=0x0",          "mode=maintenance\nindex=0",
};

/// "mode = standby, index = 5" for each answer the heartbeat took, in order.
std::vector<std::string> takenAnswers(const HeartbeatFixture& f) {
    std::vector<std::string> out;
    for (const auto& text : f.controller.log.texts()) {
        const size_t at = text.find(": mode = ");
        if (at != std::string::npos)
            out.push_back(text.substr(at + 2, text.size() - at - 3));
    }
    return out;
}

size_t countLogged(const HeartbeatFixture& f, const std::vector<std::string>& pieces) {
    size_t n = 0;
    for (const auto& text : f.controller.log.texts())
        n += std::any_of(pieces.begin(), pieces.end(),
                         [&](const std::string& p) { return text.find(p) != std::string::npos; });
    return n;
}

// Tens of thousands of datagrams from the queried endpoint: the heartbeat keeps its one-second
// ticks, takes only the first answer to each query, switches only on such an answer, logs a
// bounded number of lines per tick, and stops at once.
TEST(CPulsewireFlood, TheQueriedEndpointFloodingChangesNothingButItsAnswers) {
    // The fixture outlives the peer, whose thread reads the fixture's log.
    HeartbeatFixture f(1);
    FloodingPeer peer("127.0.0.2");
    // Taken: a standby target of index 5. Never taken: the servicing index 0 after it.
    peer.answer("mode=standby\nindex=5", "mode=servicing\nindex=0", 300);
    peer.takenBy([&f] { return countLogged(f, {": mode = "}); });
    f.peers->monitor(peer.endpoint());
    f.start();
    ASSERT_TRUE(peer.waitForQueries(1));
    peer.startFlood(kJunk);
    const auto began = Clock::now();

    // Preferred over the standby target, the heartbeat services after its init ticks; a taken
    // flood answer would have made it stand by.
    ASSERT_TRUE(f.waitForMode("servicing", 15));
    ASSERT_TRUE(peer.waitForQueries(6));
    for (const auto& mode : f.bus.modes())
        EXPECT_NE(mode, "standby");
    // Every answer taken is a first answer. (The flood can drop some answers in the heartbeat's
    // receive buffer, so the target may go silent for a while: the log says what was taken.)
    const auto first = takenAnswers(f);
    ASSERT_FALSE(first.empty());
    for (const auto& answer : first)
        EXPECT_EQ(answer, "mode = standby, index = 5");
    EXPECT_EQ(f.target().index(), 5);
    EXPECT_EQ(f.bus.published("peer_index").size(), 1u);

    // The next answers say servicing with index 0, and the repeats after them standby with
    // index 9: the heartbeat yields to 0 and never sees 9.
    peer.answer("mode=servicing\nindex=0", "mode=standby\nindex=9", 300);
    ASSERT_TRUE(f.waitForMode("standby", 15));
    const size_t queried = peer.queries();
    ASSERT_TRUE(peer.waitForQueries(queried + 3));
    const auto second = takenAnswers(f);
    ASSERT_GT(second.size(), first.size());
    // The old first answer until the change, then the new one; never a repeat.
    bool changed = false;
    for (size_t i = first.size(); i < second.size(); ++i) {
        changed = changed || second[i] != "mode = standby, index = 5";
        EXPECT_EQ(second[i], changed ? "mode = servicing, index = 0" : "mode = standby, index = 5");
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.target().index(), 0);
    EXPECT_EQ(f.bus.published("peer_index").size(), 2u);

    // One tick a second throughout, and no more log lines than the bound per tick.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - began);
    const int32_t ticks = f.task->tickCount();
    EXPECT_GE(ticks, static_cast<int32_t>(elapsed.count()) - 2) << elapsed.count();
    EXPECT_GT(peer.sent(), 10000u);
    const size_t ignored =
        countLogged(f, {"received a response from 127.0.0.2", "oversize response",
                        "Invalid or unknown value", "index=0x0", "unknown host"});
    const size_t taken = countLogged(f, {": mode = "});
    EXPECT_LE(ignored - taken,
              static_cast<size_t>(ticks + 2) * CPulsewireTask::kIgnoredLogsPerTick);
    // A line for every hundred datagrams or fewer: the flood does not become the log.
    EXPECT_LT((ignored - taken) * 100, peer.sent());
    EXPECT_FALSE(f.controller.logged("more datagrams without logging them.").empty());

    // A stop under the flood takes no longer than without it.
    const auto stopping = Clock::now();
    f.stop();
    EXPECT_LT(Clock::now() - stopping, std::chrono::seconds(3));
}

// A flood that begins before the first query is answered: the heartbeat waits for an answer it
// can take, and with the flood alone the target counts as silent, so this server services.
TEST(CPulsewireFlood, AFloodWithoutAnAnswerLeavesTheTargetSilent) {
    FloodingPeer peer("127.0.0.2");
    peer.answer("", "mode=servicing\nindex=0", 0);
    HeartbeatFixture f(1, 10);
    f.peers->monitor(peer.endpoint());
    peer.startFlood(kJunk);
    f.start();
    ASSERT_TRUE(f.waitForMode("servicing", 15));
    EXPECT_EQ(f.target().index(), -1);
    EXPECT_TRUE(f.bus.published("peer_index").empty());
    // Silent for three intervals, long before the ten init ticks.
    EXPECT_LT(f.task->tickCount(), 10);
}

} // namespace
