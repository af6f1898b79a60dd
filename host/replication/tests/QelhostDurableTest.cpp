// host/replication/tests/QelhostDurableTest.cpp
// Two qelhost processes on loopback, each the other's replication peer, and faults that keep
// changes out of a peer's log: a host killed right after its console acknowledged them, a
// storage folder on a small file system that fills. The peer gets every change with the full
// copy of the next start. isql reads both databases after the stop.
#include "class_a/standard/tests/support/Eventually.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::linesStartingWith;
using qel::host::test::record;

namespace fs = std::filesystem;

namespace {

const char* const kServing = "(info) host: Serving until SIGINT or SIGTERM.";

/// Key/value adds "<prefix><n>", in transactions of the size given.
std::vector<std::string> adds(const std::string& prefix, int count, int perTransaction) {
    std::vector<std::string> commands = {"set_context=4"};
    for (int i = 0; i < count; ++i) {
        if (i % perTransaction == 0)
            commands.push_back("begin_transaction");
        const std::string key = prefix + std::to_string(i);
        commands.push_back(record("add", key, "class=c\nkey=" + key + "\nvalue=v\n", 9));
        if (i % perTransaction == perTransaction - 1 || i + 1 == count)
            commands.push_back("end_transaction");
    }
    return commands;
}

/// Makes the pair's databases and peers; B runs, and is returned (none when that failed).
std::unique_ptr<HostProcess> pairUp(HostSetup& a, HostSetup& b) {
    if (a.consolePort == 0 || b.consolePort == 0) {
        ADD_FAILURE() << "no console port";
        return nullptr;
    }
    qel::host::test::makePeers(a, b);
    if (::testing::Test::HasFatalFailure())
        return nullptr;
    auto hostB = std::make_unique<HostProcess>(b.args());
    if (!hostB->readUntil(kServing)) {
        ADD_FAILURE() << hostB->output();
        return nullptr;
    }
    return hostB;
}

/// Changes the host's "sync.interval" setting for its next start.
void setInterval(HostSetup& h, const std::string& from, const std::string& to) {
    std::string text = h.folder.read("qel.conf");
    text.replace(text.find("sync.interval=" + from), 14 + from.size(), "sync.interval=" + to);
    h.folder.write("qel.conf", text);
}

/// Sends the commands through one console session, each acknowledged, then kills the host
/// as soon as `killWhen` returns.
void sendThenKill(HostSetup& h, HostProcess& host, const std::vector<std::string>& commands,
                  const std::function<void()>& killWhen) {
    h.send(commands);
    killWhen();
    host.signal(SIGKILL);
    EXPECT_EQ(host.wait(), -1);
}

/// A 4 MiB tmpfs of few inodes mounted over a folder, its files kept; unmounted at the end.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& dir) : _dir(dir) {
        const std::string saved = dir + ".saved";
        fs::rename(dir, saved);
        fs::create_directory(dir);
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=4m,nr_inodes=64,mode=0700") != 0) {
            reason = std::string("cannot mount a small file system: ") + std::strerror(errno);
            fs::remove(dir);
            fs::rename(saved, dir);
            return;
        }
        mounted = true;
        for (const auto& entry : fs::directory_iterator(saved))
            fs::copy(entry.path(), dir + "/" + entry.path().filename().string(),
                     fs::copy_options::recursive);
    }
    ~SmallFileSystem() {
        if (mounted)
            ::umount2(_dir.c_str(), MNT_DETACH);
    }
    /// Writes a file until no block is left, then makes empty files until no inode is left
    /// either; false when it never filled.
    bool fill() const {
        fs::create_directory(filler());
        const int fd = ::open((filler() + "/blocks").c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::string chunk(65536, 'x');
        ssize_t n = 0;
        while ((n = ::write(fd, chunk.data(), chunk.size())) > 0) {
        }
        const bool noBlocks = n == 0 || errno == ENOSPC;
        ::close(fd);
        for (int i = 0;; ++i) {
            const int empty = ::open((filler() + "/" + std::to_string(i)).c_str(),
                                     O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (empty < 0)
                return noBlocks && errno == ENOSPC;
            ::close(empty);
        }
    }
    void free() const { fs::remove_all(filler()); }
    std::string filler() const { return _dir + "/filler"; }

    bool mounted = false;
    std::string reason;

private:
    std::string _dir;
};

constexpr int kAdds = 2000;

/// Both databases hold each of the adds once.
void expectEveryAdd(HostSetup& a, HostSetup& b) {
    const std::string count = "COUNT(*) FROM qel_keyvalues WHERE KKEY STARTING WITH 'crash'";
    EXPECT_EQ(a.rows(count), Lines{std::to_string(kAdds)});
    EXPECT_EQ(b.rows(count), Lines{std::to_string(kAdds)});
}

/// How many bytes A's logs to B hold.
uintmax_t loggedBytes(const HostSetup& a) {
    std::error_code ignored;
    uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(a.folder.file("storage/sync/b"), ignored))
        if (entry.is_regular_file(ignored))
            bytes += fs::file_size(entry.path(), ignored);
    return bytes;
}

/// What A does before it is killed: its "sync.interval" meanwhile, what runs once it serves,
/// the commands its console acknowledges, and what the kill waits for after the last of them.
struct Crash {
    std::string interval = "1";
    std::function<void(HostSetup&)> before = [](HostSetup&) {};
    std::vector<std::string> commands = adds("crash", kAdds, kAdds);
    std::function<void(const HostSetup&)> killWhen = [](const HostSetup&) {};
};

/// Makes the pair, runs the crash on A, then starts A again with an interval of 1 until B has
/// taken all A's logs, and stops both; A's output after the restart (empty when the pair could
/// not be made).
std::string crashAndRestart(HostSetup& a, HostSetup& b, const Crash& crash) {
    setInterval(a, "1", crash.interval);
    std::unique_ptr<HostProcess> hostB = pairUp(a, b);
    if (!hostB)
        return {};
    {
        HostProcess hostA(a.args());
        EXPECT_TRUE(hostA.readUntil(kServing)) << hostA.output();
        crash.before(a);
        sendThenKill(a, hostA, crash.commands, [&] { crash.killWhen(a); });
    }
    setInterval(a, crash.interval, "1");
    HostProcess again(a.args());
    EXPECT_TRUE(again.readUntil(kServing)) << again.output();
    // Nothing is left for B: neither the copy nor A's own logs.
    EXPECT_TRUE(a.drained("b", 1800)) << again.output();
    again.signal(SIGTERM);
    hostB->signal(SIGTERM);
    EXPECT_EQ(again.wait(), 0) << again.output();
    EXPECT_EQ(hostB->wait(), 0) << hostB->output();
    return again.output();
}

/// After the crash B gets every add, and the restart says why B gets a copy (A's own logs,
/// sent after it, are stale there).
void expectEveryAddAfter(const Crash& crash) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    const std::string output = crashAndRestart(a, b, crash);
    expectEveryAdd(a, b);
    EXPECT_EQ(linesStartingWith(output,
                                {"(warning) leasecast: Server " + b.address + ":" +
                                 std::to_string(b.dhcpPort) + " gets a full copy before its "
                                 "logs: the host did not stop cleanly"})
                  .size(),
              1u)
        << output;
}

TEST(QelhostDurable, AHostKilledRightAfterAnAcknowledgedTransactionGivesItsPeerEveryChange) {
    // A kill at the acknowledgement, while the changes are still on their way to the log.
    expectEveryAddAfter(Crash{});
}

TEST(QelhostDurable, AHostKilledWithPartOfATransactionInItsLogGivesItsPeerEveryChange) {
    // The logged records reach B after the copy and are refused there as stale, a warning
    // each that names the record: the restarted host writes more than a pipe holds while the
    // test waits for the logs to be sent.
    Crash crash;
    crash.killWhen = [](const HostSetup& a) {
        EXPECT_TRUE(qel::test::eventually(std::chrono::seconds(60) * qel::test::timeFactor(),
                                          [&] { return loggedBytes(a) > 256 * 1024; }));
    };
    expectEveryAddAfter(crash);
}

/// Console commands that add `count` DHCPv4 bindings of 10.9.0.0/16 in one transaction.
std::vector<std::string> bindingAdds(int count) {
    std::vector<std::string> commands = {"set_context=4", "begin_transaction"};
    for (int i = 0; i < count; ++i) {
        const std::string address =
            "10.9." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        char client[24];
        std::snprintf(client, sizeof client, "01-02-00-00-%02x-%02x", i / 256, i % 256);
        commands.push_back(qel::host::test::change(
            "address_binding", "add", 9, "query=131\nquery.IPADDR=" + address + "\n",
            "client_id=" + std::string(client) + "\nipaddr=" + address +
                "\nlease_duration=3600\nrelay=10.0.0.1\n"));
    }
    commands.push_back("end_transaction");
    return commands;
}

TEST(QelhostDurable, AHostKilledRightAfterAnAcknowledgedTransactionOfBindingsGivesItsPeerEach) {
    // B writes each binding of A's full text from its fields: after the kill and the copy,
    // both databases hold the same rows.
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    Crash crash;
    crash.commands = bindingAdds(kAdds);
    crashAndRestart(a, b, crash);
    const std::string count = "COUNT(*) FROM dhcp_abindings4 WHERE IPADDR STARTING WITH '010.009.'";
    EXPECT_EQ(a.rows(count), Lines{std::to_string(kAdds)});
    EXPECT_EQ(b.rows(count), Lines{std::to_string(kAdds)});
    const std::string columns =
        "IPADDR || ' ' || CLIENT_ID || ' ' || LEASE_DURATION || ' ' || LEASE_COMMIT || ' ' || "
        "LEASE_EXPIRE || ' ' || FIXED || ' ' || RELAY || ' ' || POOL_OID || ' ' || BOOT_PROTO "
        "FROM dhcp_abindings4 ORDER BY IPADDR";
    const Lines rowsA = a.rows(columns);
    EXPECT_EQ(rowsA.size(), static_cast<size_t>(kAdds));
    EXPECT_EQ(b.rows(columns), rowsA);
}

// An add still waiting in A's log when A deletes the object and is killed at the deletion's
// acknowledgement, before the deletion reaches the log: the copy that follows the restart has
// no such object, and the add sent after it must not make it again on B.
TEST(QelhostDurable, ADeletionAcknowledgedRightBeforeAKillHoldsAgainstTheOlderAddInTheLog) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    Crash crash;
    // A's working log is not closed, so not sent, for an hour.
    crash.interval = "3600";
    crash.before = [](HostSetup& h) {
        h.send(adds("gone", 1, 1));
        EXPECT_TRUE(qel::test::eventually(std::chrono::seconds(60) * qel::test::timeFactor(),
                                          [&] { return loggedBytes(h) > 0; }));
    };
    crash.commands.insert(crash.commands.end() - 1, record("del", "gone0", "", 9));
    crashAndRestart(a, b, crash);
    const std::string gone = "COUNT(*) FROM qel_keyvalues WHERE KKEY = 'gone0'";
    EXPECT_EQ(a.rows(gone), Lines{"0"});
    EXPECT_EQ(b.rows(gone), Lines{"0"});
    expectEveryAdd(a, b);
}

TEST(QelhostDurable, ChangesAFullDiskKeptOutOfThePeersLogReachItWithTheNextStartsCopy) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    SmallFileSystem storage(a.folder.file("storage"));
    if (!storage.mounted)
        GTEST_SKIP() << storage.reason;
    std::unique_ptr<HostProcess> hostB = pairUp(a, b);
    if (!hostB)
        return;
    {
        // B's first copy is sent, then keys that are deleted while the disk is full.
        HostProcess hostA(a.args());
        ASSERT_TRUE(hostA.readUntil(kServing)) << hostA.output();
        EXPECT_TRUE(a.drained("b"));
        const size_t sent = hostA.linesHolding("has processed file");
        a.send(adds("gone", 5, 5));
        qel::host::test::reached(hostA, a, "b", sent);
        hostA.signal(SIGTERM);
        EXPECT_EQ(hostA.wait(), 0) << hostA.output();
    }
    // A's logs wait while it runs, so that its working log holds records when the disk fills.
    setInterval(a, "1", "3600");
    {
        HostProcess hostA(a.args());
        ASSERT_TRUE(hostA.readUntil(kServing)) << hostA.output();
        a.send(adds("before", 20, 20));
        const std::string working = a.folder.file("storage/sync/b/transactions.log");
        std::error_code ignored;
        EXPECT_TRUE(HostSetup::eventually([&] { return fs::file_size(working, ignored) > 0; }));
        ASSERT_TRUE(storage.fill());
        a.send(adds("full", 100, 20));
        std::vector<std::string> deletes = {"set_context=4", "begin_transaction"};
        for (int i = 0; i < 5; ++i)
            deletes.push_back(record("del", "gone" + std::to_string(i), "", 9));
        deletes.push_back("end_transaction");
        a.send(deletes);
        EXPECT_TRUE(hostA.readUntilCount("(error) leasecast: ", 1)) << hostA.output();
        // Stopped while the disk is still full: the writer has met every change by then.
        hostA.signal(SIGTERM);
        EXPECT_EQ(hostA.wait(), 0) << hostA.output();
    }
    storage.free();
    setInterval(a, "3600", "1");
    HostProcess again(a.args());
    ASSERT_TRUE(again.readUntil(kServing)) << again.output();
    a.send(adds("after", 20, 20));
    EXPECT_TRUE(a.drained("b"));
    again.signal(SIGTERM);
    hostB->signal(SIGTERM);
    EXPECT_EQ(again.wait(), 0) << again.output();
    EXPECT_EQ(hostB->wait(), 0) << hostB->output();
    const std::string count = "COUNT(*) FROM qel_keyvalues";
    EXPECT_EQ(a.rows(count), Lines{"140"});
    EXPECT_EQ(b.rows(count), Lines{"140"});
    // The deletions made while full reach B with the copy.
    const std::string gone = "COUNT(*) FROM qel_keyvalues WHERE KKEY STARTING WITH 'gone'";
    EXPECT_EQ(a.rows(gone), Lines{"0"});
    EXPECT_EQ(b.rows(gone), Lines{"0"});
}

} // namespace
