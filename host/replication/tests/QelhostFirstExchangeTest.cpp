// host/replication/tests/QelhostFirstExchangeTest.cpp
// The first start of a fresh pair: each host sends the other its full copy, and afterwards both
// databases hold the same rows in every table, the built-in domains, groups and their links with
// the same times among them, without a change either peer refuses as stale. Two hosts on
// loopback, both families on, every table read with isql after the stop.
#include "host/replication/tests/support/ReplicationHostSetup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::makePeers;
using qel::host::test::startBoth;

namespace fs = std::filesystem;

namespace {

/// The host's own tables but the replication peers (each host names the other there).
Lines tables(HostSetup& h) {
    Lines names;
    for (const std::string& name :
         h.rows("TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND "
                "RDB$VIEW_BLR IS NULL ORDER BY 1"))
        if (name != "QEL_REP_PEERS")
            names.push_back(name);
    return names;
}

/// Every row of the table, in the order of all its columns.
Lines rowsOf(HostSetup& h, const std::string& table) {
    const Lines count =
        h.rows("COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" + table + "'");
    std::string order = "1";
    for (int i = 2; !count.empty() && i <= std::stoi(count.front()); ++i)
        order += ", " + std::to_string(i);
    return h.rows("* FROM " + table + " ORDER BY " + order);
}

TEST(QelhostFirstExchange, AFreshPairHoldsEveryTableAlikeWithoutAStaleChange) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    makePeers(a, b);
    {
        std::unique_ptr<HostProcess> hostA, hostB;
        ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
        // Each host's copy for the other has been sent whole.
        for (auto [host, setup, peer] :
             {std::tuple{hostA.get(), &a, "b"}, std::tuple{hostB.get(), &b, "a"}}) {
            const std::string resync =
                setup->folder.file("storage/sync/" + std::string(peer) + "/resync");
            ASSERT_TRUE(HostSetup::eventually([&, host = host] {
                host->linesHolding("");
                return host->linesHolding("The leasecast resync subtask has exited.") > 0 &&
                       !fs::exists(resync);
            })) << host->output();
            EXPECT_TRUE(setup->drained(peer));
        }
        hostA->signal(SIGTERM);
        hostB->signal(SIGTERM);
        ASSERT_EQ(hostA->wait(), 0) << hostA->output();
        ASSERT_EQ(hostB->wait(), 0) << hostB->output();
        for (HostProcess* h : {hostA.get(), hostB.get()})
            EXPECT_EQ(h->linesHolding("Replication request contains stale data."), 0u)
                << h->output();
    }
    const Lines names = tables(a);
    ASSERT_EQ(names, tables(b));
    ASSERT_FALSE(names.empty());
    for (const std::string& table : names) {
        SCOPED_TRACE(table);
        EXPECT_EQ(rowsOf(a, table), rowsOf(b, table));
    }
    // The built-in records, as both hosts store them.
    EXPECT_EQ(a.rows("OID, NAME, MOD_TIME FROM qel_domain_groups ORDER BY OID"),
              (Lines{"0|All|1", "1|Operators|1", "2|Device|Specific|1"}));
}

} // namespace
