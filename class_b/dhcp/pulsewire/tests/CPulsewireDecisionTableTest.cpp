// class_b/dhcp/pulsewire/tests/CPulsewireDecisionTableTest.cpp
// Every row of the heartbeat's decision, each driven by one fake peer that answers the n-th
// query with scripted bytes, on a timeline of one-second ticks. Start-up sends queries 0 and 1,
// tick k sends query k + 2, so the answer to query q is first seen by tick q - 1. The cases run
// side by side, each on its own loopback port.
#include "class_b/dhcp/pulsewire/tests/HeartbeatFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace qel;

namespace {

using namespace pulsewire::test;

/// From this query on, the peer answers with the bytes (empty: it stays silent).
struct Step {
    int fromQuery;
    const char* answer;
};

struct Row {
    const char* name;
    int ownIndex;
    int maxTimeout;
    std::vector<Step> steps;
    /// A mode set on this server right after start-up, as a "system_mode" event does.
    std::optional<int> setMode;
    /// The "system_mode" events published, in order.
    std::vector<std::string> published;
    /// This server's mode at the end.
    const char* finalMode;
    /// A text logged at least once.
    const char* logged = nullptr;
};

const char* const kServicing2 = "mode=servicing\nindex=2";
const char* const kServicing9 = "mode=servicing\nindex=9";
const char* const kStandby1 = "mode=standby\nindex=1";
const char* const kStandby2 = "mode=standby\nindex=2";
const char* const kStandby5 = "mode=standby\nindex=5";

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"init, no target alive: servicing",
         0,
         3,
         {{0, ""}},
         {},
         {"init", "servicing"},
         "servicing",
         "is offline."},
        // Preferred, it then stays in standby while the target services.
        {"init, a target servicing: standby",
         0,
         3,
         {{0, kServicing9}},
         {},
         {"init", "standby"},
         "standby"},
        {"init, waiting ticks over and preferred: servicing",
         0,
         2,
         {{0, kStandby5}},
         {},
         {"init", "servicing"},
         "servicing"},
        {"init, not preferred: unchanged", 3, 1, {{0, kStandby2}}, {}, {"init"}, "init"},
        {"servicing, nobody else servicing: unchanged though not preferred",
         3,
         1,
         {{0, kStandby5}, {6, kStandby1}},
         {},
         {"init", "servicing"},
         "servicing"},
        {"servicing, another servicing but preferred: unchanged",
         1,
         1,
         {{0, kStandby5}, {6, kServicing2}},
         {},
         {"init", "servicing"},
         "servicing"},
        {"servicing, another servicing and not preferred: standby",
         3,
         1,
         {{0, kStandby5}, {6, kServicing2}},
         {},
         {"init", "servicing", "standby"},
         "standby",
         "The pulsewire manager is switching from mode 'servicing' to mode 'standby'."},
        {"standby, nobody servicing and preferred: servicing",
         1,
         3,
         {{0, kServicing2}, {4, kStandby2}},
         {},
         {"init", "standby", "servicing"},
         "servicing"},
        {"standby, nobody servicing, not preferred: unchanged",
         3,
         3,
         {{0, kServicing2}, {4, kStandby2}},
         {},
         {"init", "standby"},
         "standby"},
        {"paused: unchanged", 0, 3, {{0, ""}}, 2, {"init"}, "paused"},
        {"learning: unchanged", 0, 3, {{0, kServicing9}}, 5, {"init"}, "learning"},
        {"error: unchanged", 0, 3, {{0, kStandby5}}, 6, {"init"}, "error"},
        {"unknown: unchanged and reported",
         0,
         3,
         {{0, ""}},
         0,
         {"init"},
         "unknown",
         "Invalid system mode."},
    };
    return table;
}

struct Running {
    explicit Running(const Row& row)
        : row(row), peer("127.0.0.2"), fixture(row.ownIndex, row.maxTimeout) {
        peer.script([this](const std::string&) -> std::vector<std::string> {
            const int q = queries++;
            std::string answer;
            for (const Step& step : this->row.steps)
                if (step.fromQuery <= q)
                    answer = step.answer;
            if (answer.empty())
                return {};
            return {answer};
        });
        fixture.peers->monitor(peer.endpoint());
    }

    const Row& row;
    std::atomic<int> queries{0};
    FakePeer peer;
    HeartbeatFixture fixture;
};

TEST(CPulsewireDecisionTable, EveryRowDecidesAsTabled) {
    std::vector<std::unique_ptr<Running>> running;
    for (const Row& row : rows())
        running.push_back(std::make_unique<Running>(row));
    for (auto& r : running) {
        r->fixture.start();
        if (r->row.setMode)
            r->fixture.task->setMode(qel::CSystemMode(*r->row.setMode));
    }
    // The latest change is seen at tick 5; two ticks more show that nothing else follows.
    for (auto& r : running)
        ASSERT_TRUE(r->fixture.waitForTick(7)) << r->row.name;
    for (auto& r : running) {
        const Row& row = r->row;
        HeartbeatFixture& f = r->fixture;
        EXPECT_EQ(f.bus.modes(), row.published) << row.name;
        EXPECT_EQ(f.task->mode().text(), row.finalMode) << row.name;
        EXPECT_EQ(f.controller.answer(),
                  std::string("mode=") + row.finalMode + "\nindex=" + std::to_string(row.ownIndex))
            << row.name;
        if (row.logged != nullptr) {
            EXPECT_FALSE(f.controller.logged(row.logged).empty()) << row.name;
        }
        EXPECT_GE(r->peer.queries().size(), 9u) << row.name;
        for (const std::string& query : r->peer.queries())
            EXPECT_EQ(query, "query_state_4") << row.name;
    }
    for (auto& r : running)
        r->fixture.stop();
}

} // namespace
