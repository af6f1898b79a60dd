// host/replication/tests/QelhostObjectHoldsTest.cpp
// What a console session's open transaction holds, on a pair of qelhost programs replicating
// to each other, both families on: a stalled session's hold is logged where it is held and ends
// within the bound the operations guide gives, and two sessions that take two objects in
// opposite orders both end applied. The databases are read with isql once both have stopped.
#include "class_a/standard/tests/support/TimeFactor.h"
#include "host/console/CReplicationObjectLocks.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using qel::host::test::change;
using qel::host::test::consoleReply;
using qel::host::test::consoleSession;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::makeKnownPeers;
using qel::host::test::PeerClient;
using qel::host::test::reached;
using qel::host::test::startBoth;
using qel::host::test::stopBoth;
using qel::host::test::unequalTables;

namespace {

std::string keyValue(const std::string& key, const std::string& value) {
    return change("keyvalue", "add", 1,
                  "query=134\nquery.KCLASS=c\nquery.KKEY=" + key + "\nquery.SUBCLASS=\n",
                  "class=c\nkey=" + key + "\nvalue=" + value + "\n");
}

// A session on B that begins a transaction, sends one record and then nothing holds that
// object: A's change of it waits. B logs at info level which session holds which object and
// since when, once for the hold however often A tries, and at warning level the rollback when
// "rconsole.idle_time_out" ends the session; A's log then reaches B within the bound of the
// guide (the idle time-out, the 10 s wait and "sync.interval").
TEST(QelhostObjectHolds, AStalledSessionsHoldIsLoggedAndEndsWithinItsBound) {
    // Longer than a record's 10 s wait, so that A is refused and tries again meanwhile.
    constexpr int kIdle = 12;
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3",
                "sync.interval=1\nrconsole.idle_time_out=" + std::to_string(kIdle) + "\n", true);
    ASSERT_NE(a.consolePort, 0);
    makeKnownPeers(a, b);
    const char* const processed = "has processed file";
    const std::string told = "(info) host: Console session user 'stalled' from ";
    const std::string object =
        " holds keyvalue KCLASS=c, KKEY=held, SUBCLASS= in its open transaction since ";
    const std::string rolledBack =
        "(warning) host: A replication peer's transaction was rolled back on console session "
        "user 'stalled' from ";
    const std::string idleReason = "(Its session sent nothing for the " + std::to_string(kIdle) +
                                   " seconds of 'rconsole.idle_time_out' and was closed.)";
    {
        std::unique_ptr<HostProcess> hostA, hostB;
        ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
        // A's publisher has just used its session on B, which B's idle time-out leaves open
        // for the seconds after.
        size_t before = hostA->linesHolding(processed);
        a.send({"set_context=4", keyValue("warm", "a")});
        reached(*hostA, a, "b", before);
        const auto stalled = consoleSession(b, "stalled");
        ASSERT_NE(stalled, nullptr);
        for (const std::string& command :
             {std::string("set_context=4"), std::string("begin_transaction"),
              keyValue("held", "stalled")})
            ASSERT_EQ(consoleReply(*stalled, command), "ack");
        const auto began = std::chrono::steady_clock::now();
        before = hostA->linesHolding(processed);
        a.send({"set_context=4", keyValue("held", "from-a")});
        const int bound = (kIdle + 10 + 1) * qel::test::timeFactor();
        reached(*hostA, a, "b", before, bound + 10);
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(bound + 5));
        EXPECT_TRUE(hostB->readUntilCount(rolledBack, 1, 10000)) << hostB->output();
        stopBoth(*hostA, *hostB);
        // A tried more than once while the hold lasted; it was told once.
        EXPECT_GE(hostA->linesHolding("another session there changed the same object"), 1u)
            << hostA->output();
        std::vector<std::string> holds;
        for (const std::string& line : qel::host::test::splitLines(hostB->output()))
            if (line.find(told) != std::string::npos && line.find(object) != std::string::npos)
                holds.push_back(line);
        EXPECT_EQ(holds.size(), 1u) << hostB->output();
        EXPECT_EQ(hostB->linesHolding(rolledBack), 1u) << hostB->output();
        EXPECT_EQ(hostB->linesHolding(idleReason), 1u) << hostB->output();
    }
    for (HostSetup* h : {&a, &b})
        EXPECT_EQ(h->rows("CAST(KVALUE AS VARCHAR(20)) FROM qel_keyvalues WHERE KKEY = 'held'"),
                  Lines{"from-a"})
            << h->address;
    EXPECT_EQ(unequalTables(a, b), "");
}

// Two sessions on A whose transactions take X then Y and Y then X: the one that began holding
// last is refused at once, as a conflict, and the other goes on; sent again, the refused one is
// applied too. Both reach B, and every table ends equal.
TEST(QelhostObjectHolds, TransactionsTakingTwoObjectsInOppositeOrdersBothEndApplied) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    makeKnownPeers(a, b);
    const char* const processed = "has processed file";
    {
        std::unique_ptr<HostProcess> hostA, hostB;
        ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
        const size_t before = hostA->linesHolding(processed);
        const auto first = consoleSession(a, "first");
        const auto second = consoleSession(a, "second");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        for (PeerClient* s : {first.get(), second.get()})
            for (const char* command : {"set_context=4", "begin_transaction"})
                ASSERT_EQ(consoleReply(*s, command), "ack");
        ASSERT_EQ(consoleReply(*first, keyValue("x", "first")), "ack");
        ASSERT_EQ(consoleReply(*second, keyValue("y", "second")), "ack");
        std::string firstY;
        std::thread waiting([&] { firstY = consoleReply(*first, keyValue("y", "first")); });
        const std::string secondX = consoleReply(*second, keyValue("x", "second"));
        waiting.join();
        int refusals = 0;
        for (const std::string* answer : {static_cast<const std::string*>(&firstY), &secondX})
            refusals += answer->rfind("nak", 0) == 0 ? 1 : 0;
        EXPECT_EQ(refusals, 1) << firstY << "\n" << secondX;
        EXPECT_EQ(firstY, "ack");
        EXPECT_NE(secondX.find(qel::host::CReplicationObjectLocks::deadlockFailure()),
                  std::string::npos)
            << secondX;
        EXPECT_NE(secondX.find("send it again later."), std::string::npos) << secondX;
        EXPECT_EQ(consoleReply(*second, "abort_transaction"), "ack");
        EXPECT_EQ(consoleReply(*first, "end_transaction"), "ack");
        for (const std::string& command :
             {std::string("begin_transaction"), keyValue("y", "second"), keyValue("x", "second"),
              std::string("end_transaction")})
            EXPECT_EQ(consoleReply(*second, command), "ack") << command;
        reached(*hostA, a, "b", before);
        stopBoth(*hostA, *hostB);
    }
    for (HostSetup* h : {&a, &b})
        EXPECT_EQ(h->rows("KKEY, CAST(KVALUE AS VARCHAR(20)) FROM qel_keyvalues WHERE KCLASS = "
                          "'c' ORDER BY KKEY"),
                  (Lines{"x|second", "y|second"}))
            << h->address;
    EXPECT_EQ(unequalTables(a, b), "");
}

} // namespace
