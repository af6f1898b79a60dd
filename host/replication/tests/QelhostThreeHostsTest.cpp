// host/replication/tests/QelhostThreeHostsTest.cpp
// Three hosts, each replicating to the other two: a change reaches each peer from its origin
// and once more passed on by the third host. The second arrival that finds the peer holding the
// change, or a later one, is no fault: the sender counts it at debug level, and no host logs a
// stale change. Every host ends with the same rows, read with isql after the stop.
#include "host/replication/tests/support/ReplicationHostSetup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

using qel::host::test::firstRuns;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::peerRow;
using qel::host::test::record;
using qel::host::test::serves;
using qel::host::test::started;

namespace {

/// The isql statements that make the peer one more replication peer of the host, with the key.
std::string peerRowAs(const HostSetup& peer, const std::string& folder, int key) {
    std::string row = peerRow(peer, folder);
    const std::string id = std::to_string(key);
    for (size_t at = row.find("900001"); at != std::string::npos;
         at = row.find("900001", at + id.size()))
        row.replace(at, 6, id);
    return row;
}

TEST(QelhostThreeHosts, EachChangeReachesEveryHostWithoutAStaleWarning) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    HostSetup c(3, "127.0.0.4", "sync.interval=1\n", true);
    HostSetup* const hosts[] = {&a, &b, &c};
    const char* const folders[] = {"a", "b", "c"};
    ASSERT_TRUE(firstRuns({&a, &b, &c}));
    for (int i = 0; i < 3; ++i)
        for (int j = 0, key = 900001; j < 3; ++j)
            if (j != i) {
                EXPECT_EQ(hosts[i]->isql(peerRowAs(*hosts[j], folders[j], key++)), "");
            }
    std::vector<std::unique_ptr<HostProcess>> running;
    for (HostSetup* h : hosts)
        running.push_back(started(*h));
    for (auto& h : running)
        ASSERT_NO_FATAL_FAILURE(serves(*h));
    // Each host in turn changes the same keys once its change before has reached both of its
    // peers, and each of them has passed it on to the other: what a host passes on is all that
    // reaches a peer twice. A host writes what it passes on after it has applied the change, so
    // the peer's log can still be empty when the origin's publisher is done.
    const auto sent = [&](int j) {
        return "The leasecast publisher for server " + hosts[j]->address + ":" +
               std::to_string(hosts[j]->dhcpPort) + " has processed file";
    };
    const auto settled = [&] {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (j != i) {
                    EXPECT_TRUE(hosts[i]->drained(folders[j]))
                        << folders[i] << " to " << folders[j];
                }
    };
    const char* const keys[] = {"k1", "k2", "k3"};
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3; ++i) {
            std::vector<std::string> commands = {"set_context=4", "begin_transaction"};
            for (const char* key : keys)
                commands.push_back(record(round == 0 && i == 0 ? "add" : "modify", key,
                                          "class=c\nkey=" + std::string(key) + "\nvalue=" +
                                              folders[i] + std::to_string(round) + "\n",
                                          i + 1));
            commands.push_back("end_transaction");
            // No change goes back to its origin: each host sends one file to each peer but i.
            size_t before[3][3] = {};
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j)
                    if (j != k && j != i)
                        before[k][j] = running[k]->linesHolding(sent(j));
            hosts[i]->send(commands);
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j)
                    if (j != k && j != i) {
                        EXPECT_TRUE(running[k]->readUntilCount(sent(j), before[k][j] + 1, 30000))
                            << folders[k] << " to " << folders[j] << running[k]->output();
                    }
            settled();
        }
    // What one host passed on last is on its way no more.
    settled();
    const char* const values =
        "KKEY, CAST(KVALUE AS VARCHAR(255)), MOD_TIME FROM qel_keyvalues ORDER BY KKEY";
    for (auto& h : running)
        h->signal(SIGTERM);
    for (auto& h : running)
        ASSERT_EQ(h->wait(), 0) << h->output();
    size_t passedOn = 0;
    for (auto& h : running) {
        EXPECT_EQ(h->linesHolding("Replication request contains stale data."), 0u) << h->output();
        // The changes passed on that found their peer holding them already, at debug level.
        passedOn += h->linesHolding("already holds the change made elsewhere");
        EXPECT_EQ(h->linesHolding("(warning) leasecast"), 0u) << h->output();
    }
    RecordProperty("passed_on_already_held", static_cast<int>(passedOn));
    const Lines rows = a.rows(values);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, 6), "k1|c1|");
    EXPECT_EQ(b.rows(values), rows);
    EXPECT_EQ(c.rows(values), rows);
}

} // namespace
