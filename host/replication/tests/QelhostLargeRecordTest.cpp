// host/replication/tests/QelhostLargeRecordTest.cpp
// A record larger than the peer's console takes as one command is left out where it is made
// and logged, and the records after it still reach the peer: in a full copy and in the changes
// that follow. One just under the limit arrives.
#include "host/replication/tests/support/ReplicationHostSetup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using qel::host::test::firstRuns;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::peerRow;
using qel::host::test::record;
using qel::host::test::recordsText;

namespace {

// The console command limit and the writer's record cap of both hosts.
constexpr size_t kLimit = 1200000;
constexpr size_t kLarge = 2000000;
// What a copied key/value record holds besides its value, with room to spare.
constexpr size_t kRecordRoom = 1000;

std::string add(const std::string& key, const std::string& value) {
    return record("add", key, "class=c\nkey=" + key + "\nvalue=" + value + "\n", -1);
}

const char* const kSizes =
    "KKEY, OCTET_LENGTH(KVALUE) FROM qel_keyvalues WHERE KCLASS = 'c' ORDER BY KKEY";

TEST(QelhostLargeRecord, ARecordOverThePeersCommandLimitIsLoggedAndTheNextOnesArrive) {
    const std::string more =
        "sync.interval=1\nrconsole.replication.max_bytes=" + std::to_string(kLimit) + "\n";
    HostSetup a(1, "127.0.0.2", more);
    HostSetup c(3, "127.0.0.4", more);
    ASSERT_TRUE(firstRuns({&a, &c}));
    // The large one is applied on A alone, outside a transaction, as an operator's file does,
    // while A's limit is higher: a records file takes no record above it.
    const std::string limitKey = "rconsole.replication.max_bytes=";
    const std::string lowered = limitKey + std::to_string(kLimit);
    const std::string raised = limitKey + std::to_string(2 * kLarge);
    const auto setLimit = [&](const std::string& from, const std::string& to) {
        std::string text = a.folder.read("qel.conf");
        const size_t at = text.find(from + "\n");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, from.size(), to);
        a.folder.write("qel.conf", text);
    };
    setLimit(lowered, raised);
    const std::string under(kLimit - kRecordRoom, 'u');
    std::vector<std::string> args = a.args(true);
    args.push_back("--records");
    args.push_back(a.folder.write(
        "large.records",
        recordsText({add("k1-large", std::string(kLarge, 'x')), add("k2-under", under),
                     add("k3-after", "small")})));
    {
        HostProcess once(args);
        ASSERT_EQ(once.wait(), 0) << once.output();
    }
    setLimit(raised, lowered);
    ASSERT_EQ(a.rows(kSizes), (Lines{"k1-large|2000000", "k2-under|" + std::to_string(under.size()),
                                     "k3-after|5"}));
    const std::string large = a.rows("OID FROM qel_keyvalues WHERE KKEY = 'k1-large'").at(0);

    // C runs when A, its new peer, starts: A makes the full copy and sends it at once.
    EXPECT_EQ(a.isql(peerRow(c, "c")), "");
    {
        HostProcess hostC(c.args());
        ASSERT_TRUE(hostC.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
            << hostC.output();
        HostProcess hostA(a.args());
        ASSERT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
            << hostA.output();
        ASSERT_TRUE(hostA.readUntilCount("The leasecast resync subtask has exited.", 1))
            << hostA.output();
        EXPECT_EQ(hostA.linesHolding("(error) leasecast: Object " + large +
                                     " of class 'keyvalue' is not copied: it is larger than the " +
                                     std::to_string(kLimit) + " bytes of a replicated transaction."),
                  1u)
            << hostA.output();
        EXPECT_TRUE(a.drained("c")) << hostA.output();
        // A change after the copy reaches C as well, in a log of its own.
        const size_t sent = hostA.linesHolding("has processed file");
        a.send({"set_context=4", record("add", "k4-next", "class=c\nkey=k4-next\nvalue=next\n", 9)});
        EXPECT_TRUE(hostA.readUntilCount("has processed file", sent + 1)) << hostA.output();
        EXPECT_TRUE(a.drained("c")) << hostA.output();
        hostA.signal(SIGTERM);
        hostC.signal(SIGTERM);
        EXPECT_EQ(hostA.wait(), 0) << hostA.output();
        EXPECT_EQ(hostC.wait(), 0) << hostC.output();
        // No log of A was refused by C.
        EXPECT_EQ(hostA.output().find("refused"), std::string::npos) << hostA.output();
        EXPECT_EQ(hostC.output().find("was refused"), std::string::npos) << hostC.output();
    }
    EXPECT_EQ(c.rows(kSizes), (Lines{"k2-under|" + std::to_string(under.size()), "k3-after|5",
                                     "k4-next|4"}));
}

} // namespace
