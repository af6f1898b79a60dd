// host/replication/tests/QelhostCleanStopTest.cpp
// A clean stop keeps its queued work: a host stopped by SIGTERM right after it applied a large
// copy from its peer first runs the changes its replication receivers still have queued, so that
// neither host owes the other a full copy at the next start and nothing the peer holds is sent to
// it again. Two hosts on loopback, both families on, rows read with isql after the stop.
#include "host/replication/tests/support/ReplicationHostSetup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::keyValueCommands;
using qel::host::test::Lines;
using qel::host::test::makePeers;
using qel::host::test::recordsText;
using qel::host::test::serves;
using qel::host::test::started;

namespace fs = std::filesystem;

namespace {

const int kKeys = qel::host::test::scaled(20000, 50000);
const char* const kKeyRows = "COUNT(*), COUNT(DISTINCT KKEY) FROM qel_keyvalues WHERE KCLASS = 'c'";

TEST(QelhostCleanStop, ASigtermRightAfterACopyRunsWhatIsQueuedAndOwesNoFullCopy) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    // A's keys, which only a full copy brings to B.
    {
        std::vector<std::string> commands = keyValueCommands(kKeys, 1);
        commands.push_back("end_transaction");
        std::vector<std::string> args = a.args(true);
        args.push_back("--records");
        args.push_back(a.folder.write("keys.records", recordsText(commands)));
        HostProcess once(args);
        ASSERT_EQ(once.wait(), 0) << once.output();
    }
    makePeers(a, b);
    const std::string resync = a.folder.file("storage/sync/b/resync");
    std::unique_ptr<HostProcess> hostB = started(b);
    ASSERT_NO_FATAL_FAILURE(serves(*hostB));
    std::unique_ptr<HostProcess> hostA = started(a);
    ASSERT_NO_FATAL_FAILURE(serves(*hostA));
    // B has committed the whole copy once A's copy folder is gone: B is stopped at once, its
    // receivers holding the copy's changes.
    ASSERT_TRUE(HostSetup::eventually(qel::host::test::applyTenths(kKeys), [&] {
        hostA->linesHolding("");
        return hostA->linesHolding("The leasecast resync subtask has exited.") > 0 &&
               !fs::exists(resync);
    })) << hostA->output();
    hostB->signal(SIGTERM);
    ASSERT_EQ(hostB->wait(), 0) << hostB->output();
    EXPECT_EQ(hostB->linesHolding("queued commands not run"), 0u) << hostB->output();
    EXPECT_EQ(hostB->linesHolding("could not take every change"), 0u) << hostB->output();

    // Its next start owes A no full copy, and A sends B nothing B holds.
    const size_t staleBefore = hostA->linesHolding("Replication request contains stale data.");
    hostB = started(b);
    ASSERT_NO_FATAL_FAILURE(serves(*hostB));
    EXPECT_TRUE(b.drained("a"));
    EXPECT_TRUE(a.drained("b"));
    hostA->signal(SIGTERM);
    hostB->signal(SIGTERM);
    ASSERT_EQ(hostA->wait(), 0) << hostA->output();
    ASSERT_EQ(hostB->wait(), 0) << hostB->output();
    for (HostProcess* h : {hostA.get(), hostB.get()})
        EXPECT_EQ(h->linesHolding("gets a full copy"), 0u) << h->output();
    EXPECT_FALSE(fs::exists(b.folder.file("storage/sync/a/resync")));
    EXPECT_EQ(hostA->linesHolding("Replication request contains stale data."), staleBefore)
        << hostA->output();
    const Lines expected = {std::to_string(kKeys) + "|" + std::to_string(kKeys)};
    EXPECT_EQ(a.rows(kKeyRows), expected);
    EXPECT_EQ(b.rows(kKeyRows), expected);
    const char* const values =
        "KKEY, CAST(KVALUE AS VARCHAR(255)), MOD_TIME FROM qel_keyvalues ORDER BY KKEY";
    EXPECT_EQ(a.rows(values), b.rows(values));
}

} // namespace
