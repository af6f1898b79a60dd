// host/replication/tests/QelhostFullCopyTest.cpp
// A host of many key/value records or DHCPv4 bindings gets a new replication peer: the full copy
// reaches the peer whole, the peer's memory stays within a bound set by the copy's file, both
// sides log their progress, a SIGTERM in the middle of the copy stops the source promptly, and a
// copy that stops before its end leaves the peer nothing of it.
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "platform/Sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using qel::host::test::change;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::keyValueCommands;
using qel::host::test::Lines;
using qel::host::test::peerRow;
using qel::host::test::withRecords;

namespace fs = std::filesystem;

namespace {

// Enough that a copy which keeps every record it writes until the end, or looks each one up among
// all written before it, runs out of its deadline or its memory; QEL_LARGE_SCALE copies 300,000.
// AddressSanitizer's build, which checks no memory bound, copies 10,500.
const int kKeyValues = qel::host::test::scaled(qel::host::test::sanitizedCount(15000, 10500),
                                               300000);

/// The peak resident memory of the process in kB, from its status file.
long peakKB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

/// The size of the largest closed log in the folder.
uintmax_t largestLog(const std::string& folder) {
    uintmax_t largest = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        largest = std::max(largest, entry.file_size());
    return largest;
}

/// The isql statements that add `count - 1` copies of the table's one row, each with the next
/// key and object id and the columns `varied` gives it (SQL of :i, the copy's number from 1),
/// the rest of the first's (its secured object among them, found by its primary key).
std::string copiesSQL(const std::string& table, int count,
                      const std::vector<std::pair<std::string, std::string>>& varied,
                      const std::vector<std::string>& same) {
    std::string columns = "PK, OID";
    std::string values = ":pk + :i, :oid + 16 * :i";
    for (const auto& [column, value] : varied) {
        columns += ", " + column;
        values += ", " + value;
    }
    for (const std::string& column : same) {
        columns += ", " + column;
        values += ", " + column;
    }
    return "SET TERM ^ ;\nEXECUTE BLOCK AS\n  DECLARE i INTEGER = 1;\n  DECLARE pk BIGINT;\n"
           "  DECLARE oid BIGINT;\nBEGIN\n  SELECT PK, OID FROM " +
           table + " INTO :pk, :oid;\n  WHILE (i < " + std::to_string(count) +
           ") DO BEGIN\n    INSERT INTO " + table + " (" + columns + ")\n      SELECT " + values +
           " FROM " + table +
           " WHERE PK = :pk;\n    i = i + 1;\n  END\nEND^\nSET TERM ; ^\nCOMMIT;\n";
}

/// A host of `count` key/value records, the first made through its console and the rest
/// written straight into its database as copies of it.
struct KeyValues {
    static std::vector<std::string> first() {
        std::vector<std::string> commands = keyValueCommands(1, 9);
        commands.push_back("end_transaction");
        return commands;
    }
    static std::string copies(int count) {
        return copiesSQL(
            "qel_keyvalues", count, {{"KKEY", "'k' || (1000 + :i)"}, {"KVALUE", "'v' || :i"}},
            {"MOD_TIME", "SECURED_REF", "SECURED_REF_CL", "KCLASS", "SUBCLASS", "ENABLED"});
    }
    static constexpr const char* table = "qel_keyvalues";
    static constexpr const char* values =
        "KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY";
};

/// A host of `count` DHCPv4 address bindings as a server keeps them: each in the pool "net-0",
/// with its client's host name, its relay and a lease of an hour; the first made through its
/// console, the copies the i-th with the address 10.<n / 65536>.<n / 256 % 256>.<n % 256> of
/// n = i + 1 and the client identifier 01-<two digits>-<two digits>-<two digits> of n.
struct Bindings {
    static std::vector<std::string> first() {
        return {"set_context=4", "begin_transaction",
                change("address_pool", "add", 9, "query=130\nquery.NAME=net-0\n",
                       "name=net-0\nprefix_len=12\nrangestart=10.0.0.1\nrangestop=10.15.255.254\n"
                       "relay=10.0.0.1\nvalid_lt=3600\n"),
                change("address_binding", "add", 9, "query=131\nquery.IPADDR=10.0.0.1\n",
                       "client_id=01-00-00-01\nipaddr=10.0.0.1\nlease_duration=3600\n"
                       "relay=10.0.0.1\nsource_pool=net-0\noption host-name=\"pc-1\"\n"),
                "end_transaction"};
    }
    static std::string copies(int count) {
        const std::string n = "(:i + 1)";
        const auto part = [](const std::string& of) {
            return "LPAD(CAST(" + of + " AS VARCHAR(3)), 3, '0')";
        };
        const std::string digits = "LPAD(CAST(MOD(" + n + ", 1000000) AS VARCHAR(6)), 6, '0')";
        return copiesSQL(
            "dhcp_abindings4", count,
            {{"IPADDR", "'010.' || " + part(n + " / 65536") + " || '.' || " +
                            part("MOD(" + n + " / 256, 256)") + " || '.' || " +
                            part("MOD(" + n + ", 256)")},
             {"CLIENT_ID", "'01-' || SUBSTRING(" + digits + " FROM 1 FOR 2) || '-' || SUBSTRING(" +
                               digits + " FROM 3 FOR 2) || '-' || SUBSTRING(" + digits +
                               " FROM 5 FOR 2)"}},
            {"MOD_TIME", "SECURED_REF", "SECURED_REF_CL", "BOOT_PROTO", "FIXED", "TID_TYPE", "TID",
             "RELAY", "LEASE_COMMIT", "LEASE_EXPIRE", "POOL_OID", "POLICIES", "LEASE_DURATION",
             "ACCOUNT_OID"});
    }
    static constexpr const char* table = "dhcp_abindings4";
    static constexpr const char* values =
        "IPADDR, CLIENT_ID, LEASE_DURATION, POOL_OID FROM dhcp_abindings4 ORDER BY IPADDR";
};

/// A host of `count` records of the kind, and a peer that does not know it yet.
struct Pair {
    template <class KIND>
    Pair(KIND, int count, const std::string& moreC = "")
        : a(1, "127.0.0.2", "sync.interval=1\n"), c(3, "127.0.0.4", "sync.interval=1\n" + moreC) {
        withRecords({&a, &c}, KIND::first());
        const std::string out = a.isql(KIND::copies(count));
        EXPECT_EQ(a.rows(std::string("COUNT(*) FROM ") + KIND::table), Lines{std::to_string(count)})
            << out;
        // C becomes A's peer while C is down, so that the copy waits in A's "resync" folder.
        EXPECT_EQ(a.isql(peerRow(c, "c")), "");
    }
    explicit Pair(int count, const std::string& moreC = "") : Pair(KeyValues(), count, moreC) {}
    HostSetup a;
    HostSetup c;
};

/// The new peer's copy of `count` records of the kind: it arrives whole, both sides log their
/// progress, and the peer's peak memory grows by less than `bound` times the copy's file.
template <class KIND>
void copyWithinBoundedMemory(int count, double bound) {
    Pair pair(KIND(), count);
    const std::string resync = pair.a.folder.file("storage/sync/c/resync");
    HostProcess hostA(pair.a.args());
    ASSERT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostA.output();
    ASSERT_TRUE(hostA.readUntilCount("The leasecast resync subtask has exited.", 1,
                                     std::max(120000, 100 * qel::host::test::applyTenths(count))))
        << hostA.output();
    const uintmax_t fileBytes = largestLog(resync);
    const auto start = std::chrono::steady_clock::now();
    HostProcess hostC(pair.c.args());
    ASSERT_TRUE(hostC.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostC.output();
    const long before = peakKB(hostC.pid());
    ASSERT_TRUE(HostSetup::eventually(std::max(1800, qel::host::test::applyTenths(count)), [&] {
        hostA.linesHolding("");
        hostC.linesHolding("");
        return !fs::exists(resync);
    })) << hostA.output();
    const long after = peakKB(hostC.pid());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cerr << "copy of " << count << " " << KIND::table << " in " << seconds << " s, file "
              << fileBytes << " bytes, peak " << before << " -> " << after << " kB\n";
    // Both sides show how far the copy has gone, now and then rather than per record: once for
    // every 10,000 records of a file, or of a transaction.
    const size_t progress = static_cast<size_t>(count) / 10000;
    const size_t sent = hostA.linesHolding("(info) leasecast: The sync publisher has sent ");
    EXPECT_GE(sent, 1u) << hostA.output();
    EXPECT_LE(sent, progress) << hostA.output();
    EXPECT_GE(hostC.linesHolding("(info) host: Applied 10000 records of a replication peer's "
                                 "open transaction."),
              1u)
        << hostC.output();
    const size_t applied = hostC.linesHolding("records of a replication peer's open transaction.");
    EXPECT_GE(applied, 1u) << hostC.output();
    EXPECT_LE(applied, progress) << hostC.output();
    // Every change the peer applied reached its bus's subscribers: none was refused for want
    // of room in a subscriber's queue.
    EXPECT_EQ(hostC.linesHolding("Command queue overflow."), 0u) << hostC.output();
    // The peer's growth is what it holds at once (its database's pages, the events of a
    // committed file waiting for its receiver, a few bytes of each), not every object it wrote
    // nor a query specification per event.
#if !defined(QEL_ASAN_BUILD) && !defined(QEL_TSAN_BUILD)
    EXPECT_LT(static_cast<double>(after - before) * 1024, bound * static_cast<double>(fileBytes));
#else
    static_cast<void>(bound);
#endif
    hostA.signal(SIGTERM);
    hostC.signal(SIGTERM);
    EXPECT_EQ(hostA.wait(), 0) << hostA.output();
    EXPECT_EQ(hostC.wait(), 0) << hostC.output();
    EXPECT_EQ(pair.c.rows(std::string("COUNT(*) FROM ") + KIND::table),
              Lines{std::to_string(count)});
    EXPECT_EQ(pair.c.rows(KIND::values), pair.a.rows(KIND::values));
#if defined(QEL_ASAN_BUILD) || defined(QEL_TSAN_BUILD)
    GTEST_SKIP() << "The memory bound is not checked: the sanitizer's allocator keeps freed "
                    "memory resident and its shadow grows with every byte the host touches.";
#endif
}

/// Each test copies thousands of records.
class QelhostFullCopy : public ::testing::Test {};

#if defined(QEL_TSAN_BUILD)
// The stop tests check their stop there, and leave the copy sent again to the other builds.
const char* const kSentTwice =
    "The copy is not sent again: a copy of this size sent twice takes the sanitizer's build "
    "longer than its time-out, each copy of memory in the database engine being checked against "
    "the suppressions there.";
#endif

/// The count an environment variable gives, else the usual one.
int countOr(const char* variable, int usual) {
    const char* text = std::getenv(variable);
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : usual;
}

// QEL_COPY_KEYVALUES sets the count (100,000, say, measured by hand).
TEST_F(QelhostFullCopy, ALargeCopyReachesTheNewPeerWholeWithinBoundedMemory) {
    copyWithinBoundedMemory<KeyValues>(countOr("QEL_COPY_KEYVALUES", kKeyValues), 14.5);
}

// A copy of DHCPv4 bindings as a server keeps them, 12,000 of them (10,500 in AddressSanitizer's
// build) or QEL_COPY_BINDINGS (a million, say, measured by hand).
TEST_F(QelhostFullCopy, ACopyOfBindingsReachesTheNewPeerWholeWithinBoundedMemory) {
    copyWithinBoundedMemory<Bindings>(
        countOr("QEL_COPY_BINDINGS", qel::host::test::sanitizedCount(12000, 10500)), 10.5);
}

// A SIGTERM while the copy is on its way stops the source within 10 s, and the source sends the
// copy again once it runs: the peer ends with every record once.
TEST_F(QelhostFullCopy, ASigtermWhileCopyingStopsTheSourcePromptlyAndTheCopyIsSentAgain) {
    constexpr int kKeys = 11000;
    Pair pair(kKeys);
    const std::string resync = pair.a.folder.file("storage/sync/c/resync");
    // C serves before A starts each time, so that A reaches it at once instead of after its
    // console client's query time-out.
    {
        HostProcess hostC(pair.c.args());
        ASSERT_TRUE(hostC.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
            << hostC.output();
        HostProcess hostA(pair.a.args());
        ASSERT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
            << hostA.output();
        ASSERT_TRUE(
            hostA.readUntilCount("(info) leasecast: The sync publisher has sent ", 1, 180000))
            << hostA.output();
        const auto signalled = std::chrono::steady_clock::now();
        hostA.signal(SIGTERM);
        EXPECT_EQ(hostA.wait(), 0) << hostA.output();
        EXPECT_LT(std::chrono::steady_clock::now() - signalled,
                  std::chrono::seconds(10) * qel::test::timeFactor())
            << hostA.output();
        hostC.signal(SIGTERM);
        EXPECT_EQ(hostC.wait(), 0) << hostC.output();
    }
    ASSERT_TRUE(fs::is_directory(resync));
#if defined(QEL_TSAN_BUILD)
    GTEST_SKIP() << kSentTwice;
#endif
    HostProcess hostC(pair.c.args());
    ASSERT_TRUE(hostC.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostC.output();
    HostProcess hostA(pair.a.args());
    ASSERT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostA.output();
    ASSERT_TRUE(HostSetup::eventually(1800, [&] { return !fs::exists(resync); })) << hostA.output();
    hostA.signal(SIGTERM);
    hostC.signal(SIGTERM);
    EXPECT_EQ(hostA.wait(), 0) << hostA.output();
    EXPECT_EQ(hostC.wait(), 0) << hostC.output();
    EXPECT_EQ(pair.c.rows("COUNT(*) FROM qel_keyvalues"), Lines{std::to_string(kKeys)});
}

/// Both hosts serve (C started first, so that A reaches it at once) and C has applied 10,000
/// records of A's copy, which is open still.
::testing::AssertionResult appliedPart(HostProcess& hostC, HostProcess& hostA) {
    const std::string serving = "(info) host: Serving until SIGINT or SIGTERM.";
    if (!hostC.readUntil(serving))
        return ::testing::AssertionFailure() << hostC.output();
    if (!hostA.readUntil(serving))
        return ::testing::AssertionFailure() << hostA.output();
    if (!hostC.readUntilCount("(info) host: Applied 10000 records of a replication peer's open "
                              "transaction.",
                              1, 180000))
        return ::testing::AssertionFailure() << hostC.output();
    return ::testing::AssertionSuccess();
}

// A copy that ends before its end (the peer stopped with SIGTERM after applying 10,000 of its
// records, or one of its last records failing) leaves the peer no row of it: the transaction is
// rolled back as a whole, as the peer's database shows afterwards.
TEST_F(QelhostFullCopy, ACopyStoppedBeforeItsEndLeavesThePeerNoRowOfIt) {
    constexpr int kKeys = 11000;
    Pair pair(kKeys);
    const std::string resync = pair.a.folder.file("storage/sync/c/resync");
    {
        HostProcess hostC(pair.c.args());
        HostProcess hostA(pair.a.args());
        ASSERT_TRUE(appliedPart(hostC, hostA));
        hostC.signal(SIGTERM);
        EXPECT_EQ(hostC.wait(), 0) << hostC.output();
        hostA.signal(SIGTERM);
        EXPECT_EQ(hostA.wait(), 0) << hostA.output();
    }
    EXPECT_EQ(pair.c.rows("COUNT(*) FROM qel_keyvalues"), Lines{"0"});
#if defined(QEL_TSAN_BUILD)
    GTEST_SKIP() << kSentTwice;
#endif
    // A sends the copy anew, made again once it runs; while C is down, a record that C refuses
    // when it applies it (a key/value without its value) is put before the copy's last record.
    HostProcess hostA(pair.a.args());
    ASSERT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostA.output();
    ASSERT_TRUE(hostA.readUntilCount("The leasecast resync subtask has exited.", 1, 180000))
        << hostA.output();
    fs::path log;
    for (const auto& entry : fs::directory_iterator(resync))
        if (log.empty() || entry.file_size() > fs::file_size(log))
            log = entry.path();
    std::string text;
    {
        std::ifstream in(log);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t last = text.rfind("\n\nsync_keyvalue\n");
    ASSERT_NE(last, std::string::npos) << log;
    text.insert(last + 2, "sync_keyvalue\n_event_operation=add\n_event_server=1\nquery=134\n"
                          "query.KCLASS=c\nquery.KKEY=bad\nquery.SUBCLASS=\nclass=c\nkey=bad\n\n");
    {
        std::ofstream out(log, std::ios::trunc);
        out << text;
    }
    HostProcess hostC(pair.c.args());
    ASSERT_TRUE(hostC.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostC.output();
    ASSERT_TRUE(hostA.readUntilCount("query.KKEY=bad", 1, 180000)) << hostA.output();
    EXPECT_GE(hostC.linesHolding("(info) host: Applied 10000 records of a replication peer's "
                                 "open transaction."),
              1u)
        << hostC.output();
    hostA.signal(SIGTERM);
    hostC.signal(SIGTERM);
    EXPECT_EQ(hostA.wait(), 0) << hostA.output();
    EXPECT_EQ(hostC.wait(), 0) << hostC.output();
    EXPECT_EQ(pair.c.rows("COUNT(*) FROM qel_keyvalues"), Lines{"0"});
}

} // namespace
