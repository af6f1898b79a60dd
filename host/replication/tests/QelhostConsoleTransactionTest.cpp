// host/replication/tests/QelhostConsoleTransactionTest.cpp
// What a replication peer's transaction may take of a running qelhost: the memory it holds
// while open, and how long it may stay open. The database is read by isql once the host
// stopped.
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/standard/CEndpoint.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/HostProcess.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::kHostProcessTimeout;
using qel::host::test::Lines;
using qel::host::test::PeerClient;
using qel::host::test::record;

namespace {

/// The process's resident memory in bytes, from /proc.
uint64_t residentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

/// The resident memory once it is below the bound, or after a few seconds: what a session lets
/// go after its reply is sent goes back a moment later.
uint64_t residentBelow(pid_t pid, uint64_t bound) {
    uint64_t size = residentBytes(pid);
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         size >= bound && std::chrono::steady_clock::now() < until; size = residentBytes(pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return size;
}

void login(PeerClient& peer, const HostSetup& setup) {
    ASSERT_TRUE(
        peer.directConnect(qel::CEndpoint(setup.address + ":" + std::to_string(setup.consolePort))));
}

/// Sends one transaction of the records; the total of their texts.
size_t sendTransaction(PeerClient& peer, const std::vector<std::string>& records) {
    size_t bytes = 0;
    EXPECT_EQ(peer.sendCommand("begin_transaction"), qel::CRConsoleClient::Success);
    for (const std::string& r : records) {
        bytes += r.size();
        if (peer.sendCommand(r) != qel::CRConsoleClient::Success) {
            ADD_FAILURE() << peer.message();
            break;
        }
    }
    return bytes;
}

/// Logs in and commits one small transaction, so that the session's database connections are
/// made before anything is measured.
void loginWarm(PeerClient& peer, const HostSetup& setup) {
    login(peer, setup);
    sendTransaction(peer, {record("add", "w", "class=c\nkey=w\nvalue=v\n")});
    ASSERT_EQ(peer.sendCommand("end_transaction"), qel::CRConsoleClient::Success);
}

// An open transaction's records are held by the database transaction, not kept in memory
// beside it: a transaction of 40 MB of records (more than the database's page cache) takes
// less than twice that while it is open.
TEST(QelhostConsoleTransaction, AnOpenTransactionHoldsAtMostTwiceItsTextInMemory) {
    HostSetup setup(1, "127.0.0.1", "", true);
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    const std::string value(20000, 'v');
    const auto records = [&](const std::string& prefix, int count) {
        std::vector<std::string> made;
        for (int i = 0; i < count; ++i) {
            const std::string key = prefix + std::to_string(i);
            made.push_back(record("add", key, "class=c\nkey=" + key + "\nvalue=" + value + "\n"));
        }
        return made;
    };
    {
        PeerClient peer("pw", "sync", kHostProcessTimeout);
        login(peer, setup);
        // The first transaction opens the host's sessions.
        sendTransaction(peer, records("w", 20));
        ASSERT_EQ(peer.sendCommand("end_transaction"), qel::CRConsoleClient::Success)
            << peer.message();
        const uint64_t before = residentBytes(host.pid());
        const size_t bytes = sendTransaction(peer, records("t", 2000));
        const uint64_t open = residentBytes(host.pid());
        ASSERT_EQ(peer.sendCommand("end_transaction"), qel::CRConsoleClient::Success)
            << peer.message();
#if !defined(QEL_ASAN_BUILD) && !defined(QEL_TSAN_BUILD)
        EXPECT_LT(open, before + 2 * bytes) << "grew by " << (open - before) << " for " << bytes;
#else
        static_cast<void>(open);
        static_cast<void>(before);
        static_cast<void>(bytes);
#endif
    }
    host.signal(SIGTERM);
    ASSERT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(setup.rows("COUNT(*) FROM qel_keyvalues"), Lines{"2020"});
#if defined(QEL_ASAN_BUILD) || defined(QEL_TSAN_BUILD)
    GTEST_SKIP() << "The memory bound is not checked: the sanitizer's allocator keeps freed "
                    "memory resident and its shadow grows with every byte the host touches.";
#endif
}

// A transaction open longer than "rconsole.transaction.timeout" is rolled back and logged even
// while its peer sends nothing, and its later records are refused until the peer begins again.
TEST(QelhostConsoleTransaction, ATransactionOpenTooLongIsRolledBackLoggedAndRefused) {
    HostSetup setup(1, "127.0.0.1", "rconsole.transaction.timeout=1\n", true);
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    const std::string rolledBack =
        "(warning) host: A replication peer's transaction was rolled back on console session "
        "user 'sync' from 127.0.0.1. (It was open longer than the 1 seconds of "
        "'rconsole.transaction.timeout'.)";
    {
        PeerClient peer("pw", "sync", kHostProcessTimeout);
        login(peer, setup);
        sendTransaction(peer, {record("add", "a", "class=c\nkey=a\nvalue=late\n")});
        ASSERT_TRUE(host.readUntilCount(rolledBack, 1, 30000)) << host.output();
        EXPECT_EQ(peer.sendCommand(record("add", "b", "class=c\nkey=b\nvalue=late\n")),
                  qel::CRConsoleClient::Refused);
        EXPECT_EQ(peer.message(), "The transaction was refused: it was open too long.");
        EXPECT_EQ(peer.sendCommand("end_transaction"), qel::CRConsoleClient::Refused);
        // The peer sends its log again.
        EXPECT_EQ(peer.sendCommand("abort_transaction"), qel::CRConsoleClient::Success);
        sendTransaction(peer, {record("add", "c", "class=c\nkey=c\nvalue=again\n")});
        EXPECT_EQ(peer.sendCommand("end_transaction"), qel::CRConsoleClient::Success)
            << peer.message();
    }
    host.signal(SIGTERM);
    ASSERT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(host.linesHolding(rolledBack), 1u) << host.output();
    EXPECT_EQ(setup.rows("KKEY FROM qel_keyvalues ORDER BY KKEY"), Lines{"c"});
}

// SIGTERM while a peer's large transaction is being applied stops the host within 10 seconds;
// nothing of the transaction is applied (the peer sends it again).
TEST(QelhostConsoleTransaction, SigtermWhileATransactionAppliesStopsTheHostAndAppliesNothingOfIt) {
    HostSetup setup(1, "127.0.0.1", "", true);
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    std::atomic<int> acknowledged{0};
    std::thread sender([&] {
        PeerClient peer("pw", "sync", kHostProcessTimeout);
        login(peer, setup);
        if (peer.sendCommand("begin_transaction") != qel::CRConsoleClient::Success)
            return;
        // Until the host stops under it.
        for (int i = 0; i < 100000; ++i) {
            const std::string key = "s" + std::to_string(i);
            if (peer.sendCommand(record("add", key, "class=c\nkey=" + key + "\nvalue=v\n")) !=
                qel::CRConsoleClient::Success)
                return;
            ++acknowledged;
        }
        peer.sendCommand("end_transaction");
    });
    EXPECT_TRUE(HostSetup::eventually(1200, [&] { return acknowledged.load() >= 2000; }));
    const auto signalled = std::chrono::steady_clock::now();
    host.signal(SIGTERM);
    const int status = host.wait();
    const auto took = std::chrono::steady_clock::now() - signalled;
    sender.join();
    EXPECT_EQ(status, 0) << host.output();
    EXPECT_LT(took, std::chrono::seconds(10) * qel::test::timeFactor()) << host.output();
    EXPECT_EQ(setup.rows("COUNT(*) FROM qel_keyvalues WHERE KCLASS = 'c'"), Lines{"0"});
}

// SIGTERM just after a large transaction committed, while the replication receivers still have
// its changes to write, stops the host within 10 seconds too: what they leave undone makes the
// peers owe a full copy, said at error level, and the transaction stays committed.
TEST(QelhostConsoleTransaction, SigtermAfterALargeTransactionCommittedStopsTheHostAndOwesTheRest) {
    HostSetup setup(1, "127.0.0.1", "", true);
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    constexpr int kRecords = 25000;
    {
        PeerClient peer("pw", "sync", kHostProcessTimeout);
        login(peer, setup);
        std::vector<std::string> records;
        for (int i = 0; i < kRecords; ++i) {
            const std::string key = "s" + std::to_string(i);
            records.push_back(record("add", key, "class=c\nkey=" + key + "\nvalue=v\n"));
        }
        sendTransaction(peer, records);
        ASSERT_EQ(peer.sendCommand("end_transaction"), qel::CRConsoleClient::Success)
            << peer.message();
    }
    const auto signalled = std::chrono::steady_clock::now();
    host.signal(SIGTERM);
    const int status = host.wait();
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_EQ(status, 0) << host.output();
    EXPECT_LT(took, std::chrono::seconds(10) * qel::test::timeFactor());
    if (host.linesHolding("queued commands not run") > 0) {
        EXPECT_GE(host.linesHolding("could not take every change: each replication peer gets a "
                                    "full copy when the plug-in starts again."),
                  1u)
            << host.output();
    }
    EXPECT_EQ(setup.rows("COUNT(*) FROM qel_keyvalues WHERE KCLASS = 'c'"),
              Lines{std::to_string(kRecords)});
}

} // namespace

// What a large record held goes back once it is refused: the host's resident memory returns to
// within 10 % of what it was before it.
TEST(QelhostConsoleTransaction, GivesBackWhatARefusedRecordHeld) {
#if defined(QEL_ASAN_BUILD) || defined(QEL_TSAN_BUILD)
    GTEST_SKIP() << "The sanitizer's quarantine keeps freed memory resident.";
#endif
    HostSetup setup(1, "127.0.0.1", "", true);
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    PeerClient peer("pw", "sync", kHostProcessTimeout);
    // A small refusal too before anything is measured.
    loginWarm(peer, setup);
    ASSERT_EQ(peer.sendCommand("sync_nosuch\n_event_operation=add\n"),
              qel::CRConsoleClient::Refused);
    const uint64_t before = residentBytes(host.pid());
    EXPECT_EQ(peer.sendCommand("sync_nosuch\n_event_operation=add\nquery=130\nquery.NAME=x\n"
                               "field=" +
                               std::string(64 << 20, 'x')),
              qel::CRConsoleClient::Refused);
    // The session gives the record's memory back after its refusal is sent: the size is read
    // until it is back within the bound, for a few seconds at most.
    const uint64_t bound = before + before / 10;
    const uint64_t after = residentBelow(host.pid(), bound);
    EXPECT_LT(after, bound) << "before " << before << ", after " << after;
    peer.close();
    host.signal(SIGTERM);
    ASSERT_EQ(host.wait(), 0) << host.output();
}

// Every console session that applies a record gives back what its database connections took:
// after 200 sessions of one record each the host holds within 10 MB of what it held after the
// first 10, however many came between.
TEST(QelhostConsoleTransaction, EachSessionGivesBackWhatItsConnectionsTook) {
#if defined(QEL_ASAN_BUILD) || defined(QEL_TSAN_BUILD)
    GTEST_SKIP() << "The sanitizer's quarantine keeps freed memory resident.";
#endif
    constexpr int kSessions = 200;
    constexpr int kFirst = 10;
    constexpr uint64_t kBound = 10 << 20;
    HostSetup setup(1, "127.0.0.1", "", true);
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    uint64_t first = 0;
    std::vector<uint64_t> sizes;
    for (int i = 1; i <= kSessions; ++i) {
        PeerClient peer("pw", "sync", kHostProcessTimeout);
        login(peer, setup);
        const std::string key = "k" + std::to_string(i);
        ASSERT_EQ(peer.sendCommand(record("add", key, "class=c\nkey=" + key + "\nvalue=v\n")),
                  qel::CRConsoleClient::Success)
            << peer.message();
        peer.close();
        // The host ends the session once the client is gone: the next one may start before.
        if (i == kFirst)
            first = residentBytes(host.pid());
        if (i % 50 == 0)
            sizes.push_back(residentBytes(host.pid()));
    }
    // The last session's connections are let go once the host reads that it ended.
    const uint64_t bound = first + kBound;
    const uint64_t last = residentBelow(host.pid(), bound);
    std::string grown;
    for (const uint64_t size : sizes)
        grown += " " + std::to_string(size >> 10);
    EXPECT_LT(last, bound) << "after " << kFirst << ": " << (first >> 10) << " KiB, every 50:"
                           << grown << " KiB";
    host.signal(SIGTERM);
    ASSERT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(setup.rows("COUNT(*) FROM qel_keyvalues WHERE KCLASS = 'c'"),
              Lines{std::to_string(kSessions)});
}

// What a committed transaction held goes back once its changes are handed on: with a small
// database cache (256 pages), after a transaction of 31 MB in 50,000 records the host holds
// within 12 % of what it held before it.
TEST(QelhostConsoleTransaction, GivesBackWhatACommittedTransactionHeld) {
#if defined(QEL_ASAN_BUILD) || defined(QEL_TSAN_BUILD)
    GTEST_SKIP() << "The sanitizer's quarantine keeps freed memory resident.";
#endif
    constexpr int kRecords = 50000;
    HostSetup setup(1, "127.0.0.1", "system.db.cache_buffers=256\n", true);
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    PeerClient peer("pw", "sync", kHostProcessTimeout);
    loginWarm(peer, setup);
    const uint64_t before = residentBytes(host.pid());
    const uint64_t bound = before + before * 12 / 100;
    const std::string value(500, 'v');
    std::vector<std::string> records;
    for (int i = 0; i < kRecords; ++i) {
        const std::string key = "t" + std::to_string(i);
        records.push_back(record("add", key, "class=c\nkey=" + key + "\nvalue=" + value + "\n"));
    }
    const size_t bytes = sendTransaction(peer, records);
    ASSERT_EQ(peer.sendCommand("end_transaction"), qel::CRConsoleClient::Success)
        << peer.message();
    // The commit's changes are handed on to the bus's subscribers, then their memory goes back.
    const uint64_t after = residentBelow(host.pid(), bound);
    EXPECT_LT(after, bound) << "before " << (before >> 10) << " KiB, after " << (after >> 10)
                            << " KiB, for " << (bytes >> 10) << " KiB of records";
    peer.close();
    host.signal(SIGTERM);
    ASSERT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(setup.rows("COUNT(*) FROM qel_keyvalues WHERE KCLASS = 'c'"),
              Lines{std::to_string(1 + kRecords)});
}
