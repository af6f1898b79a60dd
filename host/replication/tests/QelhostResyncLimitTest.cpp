// host/replication/tests/QelhostResyncLimitTest.cpp
// A full copy of a class larger than the receiving console takes in one transaction: the
// source writes it in files below the limit, the peer takes every one of them, and a crafted
// transaction over the limit is still refused whole.
#include "host/replication/tests/support/ReplicationHostSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using qel::host::test::HostProcess;
using qel::host::test::kHostProcessTimeout;
using qel::host::test::HostSetup;
using qel::host::test::keyValueCommands;
using qel::host::test::Lines;
using qel::host::test::PeerClient;
using qel::host::test::peerRow;
using qel::host::test::record;
using qel::host::test::withRecords;

namespace fs = std::filesystem;

namespace {

constexpr int kKeyValues = 130;
// Above one batch of 50, below two.
constexpr int kLimit = 60;

/// The number of key/value records in each closed log of the folder that holds any, in name
/// order, and the number of closed logs.
std::vector<size_t> keyValuesPerLog(const std::string& folder, size_t& logs) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(folder))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    logs = paths.size();
    std::vector<size_t> counts;
    for (const fs::path& path : paths) {
        std::ifstream in(path);
        std::string line;
        size_t n = 0;
        while (std::getline(in, line))
            n += line == "sync_keyvalue";
        if (n > 0)
            counts.push_back(n);
    }
    return counts;
}

TEST(QelhostResyncLimit, AClassOverThePeersTransactionLimitArrivesWholeInSeveralTransactions) {
    const std::string limit = std::to_string(kLimit);
    HostSetup a(1, "127.0.0.2", "sync.interval=1\nsync.resync.max_records=" + limit + "\n");
    HostSetup c(3, "127.0.0.4",
                "sync.interval=1\nrconsole.replication.max_records=" + limit + "\n");
    ASSERT_NE(a.consolePort, 0);
    std::vector<std::string> commands = keyValueCommands(kKeyValues, 9);
    commands.push_back("end_transaction");
    ASSERT_NO_FATAL_FAILURE(withRecords({&a, &c}, commands));
    ASSERT_EQ(a.rows("COUNT(*) FROM qel_keyvalues"), Lines{std::to_string(kKeyValues)});
    // C becomes A's peer while C is down, so that the copy waits in A's "resync" folder.
    EXPECT_EQ(a.isql(peerRow(c, "c")), "");
    const std::string resync = a.folder.file("storage/sync/c/resync");
    HostProcess hostA(a.args());
    ASSERT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostA.output();
    ASSERT_TRUE(hostA.readUntilCount("The leasecast resync subtask has exited.", 1))
        << hostA.output();
    size_t logs = 0;
    EXPECT_EQ(keyValuesPerLog(resync, logs), (std::vector<size_t>{50, 50, 30}));
    {
        HostProcess hostC(c.args());
        ASSERT_TRUE(hostC.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
            << hostC.output();
        // A publisher that found C down waits for its connect timer first.
        EXPECT_TRUE(hostA.readUntilCount("has processed file", logs, 180000)) << hostA.output();
        EXPECT_TRUE(HostSetup::eventually([&] { return !fs::exists(resync); }));

        // A crafted transaction one record over the limit is refused whole on the same console.
        PeerClient peer("pw", "sync", kHostProcessTimeout);
        ASSERT_TRUE(
            peer.directConnect(qel::CEndpoint(c.address + ":" + std::to_string(c.consolePort))));
        EXPECT_EQ(peer.sendCommand("begin_transaction"), qel::CRConsoleClient::Success);
        int refused = 0;
        for (int i = 0; i <= kLimit; ++i) {
            const std::string key = "flood" + std::to_string(i);
            refused += peer.sendCommand(record("add", key, "class=c\nkey=" + key + "\nvalue=f\n",
                                               9)) != qel::CRConsoleClient::Success;
        }
        EXPECT_EQ(refused, 1);
        EXPECT_NE(peer.sendCommand("end_transaction"), qel::CRConsoleClient::Success);

        hostA.signal(SIGTERM);
        hostC.signal(SIGTERM);
        EXPECT_EQ(hostA.wait(), 0) << hostA.output();
        EXPECT_EQ(hostC.wait(), 0) << hostC.output();
        // The copy was never refused: the only refusal is the crafted one.
        const std::string refusal = "A replication peer's transaction was refused.";
        const std::string out = hostC.output();
        size_t refusals = 0;
        for (size_t at = out.find(refusal); at != std::string::npos; at = out.find(refusal, at + 1))
            ++refusals;
        EXPECT_EQ(refusals, 1u) << out;
    }
    // Every copied row once, nothing of the crafted transaction.
    EXPECT_EQ(c.rows("COUNT(*) FROM qel_keyvalues"), Lines{std::to_string(kKeyValues)});
    EXPECT_EQ(c.rows("COUNT(*) FROM qel_keyvalues WHERE KKEY STARTING WITH 'flood'"), Lines{"0"});
    const std::string values =
        "KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY";
    EXPECT_EQ(c.rows(values), a.rows(values));
}

} // namespace
