// host/replication/tests/QelhostPeerReturnTest.cpp
// A replication peer that goes away and comes back, as operators meet it: a peer's restart is
// logged as what it is, its first change reaches it within two seconds of its console
// answering again, and a log folder removed while its host was down is named in a warning and
// made up for by a full copy. Two hosts on loopback, both families on, rows read with isql.
#include "class_a/standard/tests/support/TimeFactor.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::makeKnownPeers;
using qel::host::test::makePeers;
using qel::host::test::reached;
using qel::host::test::record;
using qel::host::test::recordsText;
using qel::host::test::serves;
using qel::host::test::startBoth;
using qel::host::test::started;

namespace fs = std::filesystem;

namespace {

const char* const kProcessed = "has processed file";
const char* const kKeys = "KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY";

std::vector<std::string> addKey(const std::string& key, const std::string& value) {
    return {"set_context=4",
            record("add", key, "class=c\nkey=" + key + "\nvalue=" + value + "\n", 1)};
}

std::string target(const HostSetup& h) {
    return h.address + ":" + std::to_string(h.dhcpPort);
}

// B restarts while A has a change for it: A logs B's leaving at warning level as a restart,
// tries B again on a back-off that its port query, sent every second, spans whole, and sends B
// the change within two seconds of B's console answering.
TEST(QelhostPeerReturn, ARestartedPeerIsSentItsFirstChangeWithinTwoSecondsOfItsConsole) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    makeKnownPeers(a, b);
    std::unique_ptr<HostProcess> hostA, hostB;
    ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
    size_t before = hostA->linesHolding(kProcessed);
    a.send(addKey("first", "v1"));
    reached(*hostA, a, "b", before);

    hostB->signal(SIGTERM);
    ASSERT_EQ(hostB->wait(), 0) << hostB->output();
    before = hostA->linesHolding(kProcessed);
    a.send(addKey("while-down", "v2"));
    const std::string left = "(warning) leasecast: Replication peer " + target(b) +
                             " disconnected; resending from file '";
    ASSERT_TRUE(hostA->readUntilCount(left, 1, 30000)) << hostA->output();
    // Three attempts have failed: the next one waits 8 s, and B comes back within it.
    const char* const failed = "Failed to initiate synchronization with server";
    ASSERT_TRUE(hostA->readUntilCount(failed, 3, 30000)) << hostA->output();
    hostB = started(b);
    ASSERT_NO_FATAL_FAILURE(serves(*hostB));
    const auto answering = std::chrono::steady_clock::now();
    ASSERT_TRUE(hostA->readUntilCount(kProcessed, before + 1, 30000)) << hostA->output();
    const auto took = std::chrono::steady_clock::now() - answering;
    EXPECT_LE(took, std::chrono::seconds(2) * qel::test::timeFactor()) << hostA->output();
    EXPECT_TRUE(b.drained("a"));
    hostA->signal(SIGTERM);
    hostB->signal(SIGTERM);
    ASSERT_EQ(hostA->wait(), 0) << hostA->output();
    ASSERT_EQ(hostB->wait(), 0) << hostB->output();
    // The restart is no failure of the send.
    EXPECT_EQ(hostA->linesHolding("(error) leasecast: Failed to send command 'begin_transaction'"),
              0u)
        << hostA->output();
    EXPECT_EQ(hostA->linesHolding(left), 1u) << hostA->output();
    EXPECT_EQ(b.rows(kKeys), (Lines{"first|v1", "while-down|v2"}));
    EXPECT_EQ(a.rows(kKeys), b.rows(kKeys));
}

// With the default "sync.interval", a change made on A leaves within two seconds of its commit
// while B is up: the writer closes A's log for B and A's publisher finds it within a second
// each.
TEST(QelhostPeerReturn, AChangeLeavesWithinTwoSecondsOfItsCommitWhenThePeerIsUp) {
    HostSetup a(1, "127.0.0.2", "", true);
    HostSetup b(2, "127.0.0.3", "", true);
    makeKnownPeers(a, b);
    std::unique_ptr<HostProcess> hostA, hostB;
    ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(a.drained("b"));
        const size_t before = hostA->linesHolding(kProcessed);
        // send returns once A has committed the change.
        a.send(addKey("k" + std::to_string(i), "v"));
        const auto committed = std::chrono::steady_clock::now();
        ASSERT_TRUE(hostA->readUntilCount(kProcessed, before + 1, 30000)) << hostA->output();
        EXPECT_LE(std::chrono::steady_clock::now() - committed,
                  std::chrono::seconds(2) * qel::test::timeFactor())
            << hostA->output();
    }
    hostA->signal(SIGTERM);
    hostB->signal(SIGTERM);
    ASSERT_EQ(hostA->wait(), 0) << hostA->output();
    ASSERT_EQ(hostB->wait(), 0) << hostB->output();
    EXPECT_EQ(b.rows(kKeys), (Lines{"k0|v", "k1|v", "k2|v"}));
}

// A's log folder of B (or A's whole sync folder) is removed while A is down, with a change in
// it that B never got: A's start names the missing folder at warning level with the full copy
// it owes, and B ends with A's rows.
struct RemovedFolder {
    const char* name;
    const char* removed; ///< below A's storage folder
    std::vector<std::string> warnings;
};

void PrintTo(const RemovedFolder& folder, std::ostream* out) {
    *out << folder.name;
}

class QelhostPeerReturnAfterRemoval : public ::testing::TestWithParam<RemovedFolder> {};

TEST_P(QelhostPeerReturnAfterRemoval, ARemovedLogFolderIsLoggedAndThePeerEndsEqual) {
    const RemovedFolder& c = GetParam();
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    makePeers(a, b);
    {
        std::unique_ptr<HostProcess> hostA, hostB;
        ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
        const size_t before = hostA->linesHolding(kProcessed);
        a.send(addKey("first", "v1"));
        reached(*hostA, a, "b", before);
        hostA->signal(SIGTERM);
        hostB->signal(SIGTERM);
        ASSERT_EQ(hostA->wait(), 0) << hostA->output();
        ASSERT_EQ(hostB->wait(), 0) << hostB->output();
        // None of it on a host whose folders are all there.
        EXPECT_EQ(hostA->linesHolding("is missing"), 0u) << hostA->output();
    }
    // What the removed folder held for B: a change B never got.
    {
        std::vector<std::string> args = a.args(true);
        args.push_back("--records");
        args.push_back(a.folder.write("lost.records", recordsText(addKey("lost", "v2"))));
        HostProcess once(args);
        ASSERT_EQ(once.wait(), 0) << once.output();
    }
    fs::remove_all(a.folder.file("storage/" + std::string(c.removed)));
    std::unique_ptr<HostProcess> hostB = started(b);
    ASSERT_NO_FATAL_FAILURE(serves(*hostB));
    std::unique_ptr<HostProcess> hostA = started(a);
    ASSERT_NO_FATAL_FAILURE(serves(*hostA));
    const std::string resync = a.folder.file("storage/sync/b/resync");
    ASSERT_TRUE(HostSetup::eventually([&] {
        hostA->linesHolding("");
        return hostA->linesHolding("The leasecast resync subtask has exited.") > 0 &&
               !fs::exists(resync);
    })) << hostA->output();
    hostA->signal(SIGTERM);
    hostB->signal(SIGTERM);
    ASSERT_EQ(hostA->wait(), 0) << hostA->output();
    ASSERT_EQ(hostB->wait(), 0) << hostB->output();
    for (std::string line : c.warnings) {
        line.replace(line.find("%s"), 2, a.folder.file("storage"));
        if (line.find("%t") != std::string::npos)
            line.replace(line.find("%t"), 2, target(b));
        EXPECT_EQ(hostA->linesHolding(line), 1u) << line << "\n" << hostA->output();
    }
    EXPECT_EQ(b.rows(kKeys), (Lines{"first|v1", "lost|v2"}));
    EXPECT_EQ(a.rows(kKeys), b.rows(kKeys));
}

INSTANTIATE_TEST_SUITE_P(
    Removed, QelhostPeerReturnAfterRemoval,
    ::testing::Values(
        RemovedFolder{"ThePeersLogFolder",
                      "sync/b",
                      {"(warning) leasecast: The log folder '%s/sync/b' of server %t is missing: "
                       "the server gets a full copy."}},
        RemovedFolder{"TheWholeSyncFolder",
                      "sync",
                      {"(warning) leasecast: The replication log folder '%s/sync' is missing: "
                       "every replication peer whose log folder it held gets a full copy.",
                       "(warning) leasecast: The log folder '%s/sync/b' of server %t is missing: "
                       "the server gets a full copy."}}),
    [](const ::testing::TestParamInfo<RemovedFolder>& info) { return info.param.name; });

} // namespace
