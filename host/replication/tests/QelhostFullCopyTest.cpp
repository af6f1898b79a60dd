// host/replication/tests/QelhostFullCopyTest.cpp
// A host of many key/value records gets a new replication peer: the full copy reaches the peer
// whole, the peer's memory stays within a bound set by the copy's file, both sides log their
// progress, and a SIGTERM in the middle of the copy stops the source promptly.
#include "host/replication/tests/support/ReplicationHostSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::keyValueCommands;
using qel::host::test::Lines;
using qel::host::test::peerRow;

namespace fs = std::filesystem;

namespace {

// Enough that a copy which keeps every record it writes until the end, or looks each one up among
// all written before it, runs out of its deadline or its memory; QEL_LARGE_SCALE copies 300,000.
const int kKeyValues = qel::host::test::scaled(15000, 300000);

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

/// A host of `count` key/value records, the first made through its console and the rest
/// written straight into its database as copies of it, and a peer that does not know it yet.
struct Pair {
    explicit Pair(int count, const std::string& moreC = "")
        : a(1, "127.0.0.2", "sync.interval=1\n"), c(3, "127.0.0.4", "sync.interval=1\n" + moreC) {
        for (HostSetup* h : {&a, &c}) {
            HostProcess once(h->args(true));
            EXPECT_EQ(once.wait(), 0) << once.output();
        }
        {
            HostProcess hostA(a.args());
            EXPECT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
                << hostA.output();
            std::vector<std::string> commands = keyValueCommands(1, 9);
            commands.push_back("end_transaction");
            a.send(commands);
            hostA.signal(SIGTERM);
            EXPECT_EQ(hostA.wait(), 0) << hostA.output();
        }
        // Each copy shares the first's secured object, found by its primary key.
        const std::string out = a.isql(
            "SET TERM ^ ;\nEXECUTE BLOCK AS\n  DECLARE i INTEGER = 1;\n  DECLARE pk BIGINT;\n"
            "  DECLARE oid BIGINT;\nBEGIN\n  SELECT PK, OID FROM qel_keyvalues INTO :pk, :oid;\n"
            "  WHILE (i < " +
            std::to_string(count) +
            ") DO BEGIN\n    INSERT INTO qel_keyvalues (PK, OID, MOD_TIME, SECURED_REF, "
            "SECURED_REF_CL, KCLASS, SUBCLASS, KKEY, KVALUE, ENABLED)\n      SELECT :pk + :i, :oid + "
            "16 * :i, MOD_TIME, SECURED_REF, SECURED_REF_CL, KCLASS, SUBCLASS, 'k' || (1000 + :i), "
            "'v' || :i, ENABLED FROM qel_keyvalues WHERE PK = :pk;\n    i = i + 1;\n  END\n"
            "END^\nSET TERM ; ^\nCOMMIT;\n");
        EXPECT_EQ(a.rows("COUNT(*) FROM qel_keyvalues"), Lines{std::to_string(count)}) << out;
        // C becomes A's peer while C is down, so that the copy waits in A's "resync" folder.
        EXPECT_EQ(a.isql(peerRow(c, "c")), "");
    }
    HostSetup a;
    HostSetup c;
};

TEST(QelhostFullCopy, ALargeCopyReachesTheNewPeerWholeWithinBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "A copy of this size takes the sanitizer's build longer than its time-out: "
                    "the console applies a fraction of its records a second there.";
#endif
    Pair pair(kKeyValues);
    const std::string resync = pair.a.folder.file("storage/sync/c/resync");
    HostProcess hostA(pair.a.args());
    ASSERT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostA.output();
    ASSERT_TRUE(hostA.readUntilCount("The leasecast resync subtask has exited.", 1,
                                     std::max(120000, 100 * qel::host::test::applyTenths(kKeyValues))))
        << hostA.output();
    const uintmax_t fileBytes = largestLog(resync);
    const auto start = std::chrono::steady_clock::now();
    HostProcess hostC(pair.c.args());
    ASSERT_TRUE(hostC.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostC.output();
    const long before = peakKB(hostC.pid());
    ASSERT_TRUE(HostSetup::eventually(std::max(1800, qel::host::test::applyTenths(kKeyValues)),
                                      [&] {
                                          hostA.linesHolding("");
                                          hostC.linesHolding("");
                                          return !fs::exists(resync);
                                      }))
        << hostA.output();
    const long after = peakKB(hostC.pid());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cerr << "copy of " << kKeyValues << " in " << seconds << " s, file " << fileBytes
              << " bytes, peak " << before << " -> " << after << " kB\n";
    // Both sides show how far the copy has gone, now and then rather than per record: once for
    // every 10,000 records of a file, or of a transaction.
    const size_t progress = static_cast<size_t>(kKeyValues) / 10000;
    const size_t sent = hostA.linesHolding("(info) leasecast: The sync publisher has sent ");
    EXPECT_GE(sent, 1u) << hostA.output();
    EXPECT_LE(sent, progress) << hostA.output();
    EXPECT_GE(hostC.linesHolding("(info) host: Applied 10000 records of a replication peer's "
                                 "open transaction."),
              1u)
        << hostC.output();
    const size_t applied =
        hostC.linesHolding("records of a replication peer's open transaction.");
    EXPECT_GE(applied, 1u) << hostC.output();
    EXPECT_LE(applied, progress) << hostC.output();
    // The peer holds about the copy's file while applying it, not every object it wrote.
    EXPECT_LT(static_cast<uintmax_t>(after - before) * 1024, 22 * fileBytes);
    hostA.signal(SIGTERM);
    hostC.signal(SIGTERM);
    EXPECT_EQ(hostA.wait(), 0) << hostA.output();
    EXPECT_EQ(hostC.wait(), 0) << hostC.output();
    EXPECT_EQ(pair.c.rows("COUNT(*) FROM qel_keyvalues"), Lines{std::to_string(kKeyValues)});
    const std::string values = "KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY";
    EXPECT_EQ(pair.c.rows(values), pair.a.rows(values));
}

// A SIGTERM while the copy is on its way stops the source within 10 s, and the source sends the
// copy again once it runs: the peer ends with every record once.
TEST(QelhostFullCopy, ASigtermWhileCopyingStopsTheSourcePromptlyAndTheCopyIsSentAgain) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "A copy of this size takes the sanitizer's build longer than its time-out: "
                    "the console applies a fraction of its records a second there.";
#endif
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
        ASSERT_TRUE(hostA.readUntilCount("(info) leasecast: The sync publisher has sent ", 1,
                                         180000))
            << hostA.output();
        const auto signalled = std::chrono::steady_clock::now();
        hostA.signal(SIGTERM);
        EXPECT_EQ(hostA.wait(), 0) << hostA.output();
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10))
            << hostA.output();
        hostC.signal(SIGTERM);
        EXPECT_EQ(hostC.wait(), 0) << hostC.output();
    }
    ASSERT_TRUE(fs::is_directory(resync));
    HostProcess hostC(pair.c.args());
    ASSERT_TRUE(hostC.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostC.output();
    HostProcess hostA(pair.a.args());
    ASSERT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostA.output();
    ASSERT_TRUE(HostSetup::eventually(1800, [&] { return !fs::exists(resync); }))
        << hostA.output();
    hostA.signal(SIGTERM);
    hostC.signal(SIGTERM);
    EXPECT_EQ(hostA.wait(), 0) << hostA.output();
    EXPECT_EQ(hostC.wait(), 0) << hostC.output();
    EXPECT_EQ(pair.c.rows("COUNT(*) FROM qel_keyvalues"), Lines{std::to_string(kKeys)});
}

} // namespace
