// host/replication/tests/QelhostLargeScaleTest.cpp
// Two qelhost processes on loopback with both families on, each the other's replication peer,
// under loads as operators bring them: a log of many thousand changes that waited for a peer that
// was down, and a burst of transactions from several qelconsole sessions at once. Every change
// reaches the peer once; isql counts the rows of both databases after both stopped.
// QEL_LARGE_SCALE runs the burst at full scale.
#include "class_a/standard/tests/support/CommandOutput.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <string>
#include <vector>

using qel::host::test::buildFolder;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::recordsText;
using qel::host::test::splitLines;

namespace fs = std::filesystem;

namespace {

const char* const kServing = "(info) host: Serving until SIGINT or SIGTERM.";
const char* const kKeys = "KKEY FROM qel_keyvalues WHERE KCLASS = 'c' ORDER BY KKEY";
const char* const kDoubled =
    "KKEY FROM qel_keyvalues WHERE KCLASS = 'c' GROUP BY KKEY HAVING COUNT(*) > 1";

/// The console input of an operator's key/value adds "<prefix><n>", in transactions of the size
/// given: the password, then records without "_event_server", which the host stamps as its own.
std::string addsInput(const std::string& prefix, int count, int perTransaction) {
    std::vector<std::string> commands = {"set_context=4"};
    for (int i = 0; i < count; ++i) {
        if (i % perTransaction == 0)
            commands.push_back("begin_transaction");
        const std::string key = prefix + std::to_string(i);
        commands.push_back("sync_keyvalue\n_event_operation=add\nquery=134\nquery.KCLASS=c\n"
                           "query.KKEY=" +
                           key + "\nquery.SUBCLASS=\nclass=c\nkey=" + key + "\nvalue=v\n");
        if (i % perTransaction == perTransaction - 1 || i + 1 == count)
            commands.push_back("end_transaction");
    }
    return "pw\n" + recordsText(commands);
}

/// The commands of addsInput's text: one reply each.
size_t commandsOf(int count, int perTransaction) {
    return 1 + static_cast<size_t>(count) + 2 * ((count + perTransaction - 1) / perTransaction);
}

struct Session {
    int status = -1;
    Lines replies;
};

/// qelconsole sending the input file to the host, logged in as the user.
Session console(const HostSetup& host, const std::string& input, const std::string& errors,
                const std::string& user = "operator") {
    const qel::test::CommandOutput out =
        qel::test::runCommand(buildFolder() + "/host/qelconsole --user " + user + " " +
                              host.endpoint() + " <'" + input + "' 2>'" + errors + "'");
    return {WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1, splitLines(out.text)};
}

/// Polls the condition while reading what the hosts log, so that no host blocks on a full pipe.
bool whileReading(const std::vector<HostProcess*>& hosts, int tenths,
                  const std::function<bool()>& done) {
    return HostSetup::eventually(tenths, [&] {
        for (HostProcess* host : hosts)
            host->linesHolding("");
        return done();
    });
}

/// The records the host's publishers had acknowledged, summed over the files logged as sent
/// from the offset of its output on.
size_t sentRecords(const HostProcess& host, size_t from = 0) {
    const std::string marker = "(debug) leasecast: The sync publisher processed ";
    size_t sum = 0;
    const std::string& text = host.output();
    for (size_t at = text.find(marker, from); at != std::string::npos;
         at = text.find(marker, at + 1))
        sum += std::stoul(text.substr(at + marker.size()));
    return sum;
}

/// The lines of the host's output that hold any of the texts.
Lines linesWithAny(const std::string& output, const std::vector<std::string>& texts) {
    Lines found;
    for (const std::string& line : splitLines(output))
        if (std::any_of(texts.begin(), texts.end(),
                        [&](const std::string& t) { return line.find(t) != std::string::npos; }))
            found.push_back(line);
    return found;
}

/// What shows that a transaction to the peer failed or was sent twice.
const std::vector<std::string> kFailures = {"Manual intervention", "The remote end disconnected",
                                            "still applies an earlier attempt",
                                            "Command queue overflow"};
/// What shows on the origin that a change did not reach the peer's log. (The peer, stopped
/// right after a large transaction, may owe the origin a full copy: it sends the origin's
/// changes back here, and its receiver takes what it applied for 2 seconds at most.)
const std::vector<std::string> kLostChanges = {"could not take every change", "gets a full copy"};

void stop(HostProcess& host) {
    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(), 0) << host.output();
}

/// The change records in the log.
size_t recordsIn(const std::string& path) {
    std::ifstream in(path);
    size_t records = 0;
    for (std::string line; std::getline(in, line);)
        records += line.rfind("sync_", 0) == 0;
    return records;
}

/// The change records in each closed log of the peer's folder, by file name.
std::vector<std::pair<std::string, size_t>> closedLogs(const HostSetup& host,
                                                       const std::string& peer) {
    std::vector<std::pair<std::string, size_t>> logs;
    for (const auto& entry : fs::directory_iterator(host.folder.file("storage/sync/" + peer))) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name == "transactions.log")
            continue;
        logs.emplace_back(name, recordsIn(entry.path().string()));
    }
    return logs;
}

/// Rewrites a setting of the host's configuration for its next start.
void reconfigure(const HostSetup& host, const std::string& from, const std::string& to) {
    std::ifstream in(host.config);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, from.size(), to);
    std::ofstream(host.config, std::ios::trunc) << text;
}

/// Whether A's full copy for its new peer B was made and sent within two minutes. (B, started
/// first, reaches A only after its console client's query time-out.)
bool copied(HostProcess& hostA, HostProcess& hostB, const HostSetup& a) {
    return whileReading({&hostA, &hostB}, 1200, [&] {
        return hostA.linesHolding("The leasecast resync subtask has exited.") > 0 &&
               HostSetup::isDrained(a.folder.file("storage/sync/b"));
    });
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Stops both hosts, B first (it sends A's changes back to A, which does not tell B its server
/// index here); then neither logged a failed transaction, A lost no change, and each database
/// holds the keys once, B the same as A.
void stopAndCount(HostProcess& hostA, HostProcess& hostB, HostSetup& a, HostSetup& b,
                  int keys) {
    stop(hostB);
    stop(hostA);
    EXPECT_EQ(linesWithAny(hostA.output(), kFailures), Lines{}) << hostA.output();
    EXPECT_EQ(linesWithAny(hostA.output(), kLostChanges), Lines{}) << hostA.output();
    EXPECT_EQ(linesWithAny(hostB.output(), kFailures), Lines{}) << hostB.output();
    for (HostSetup* h : {&a, &b}) {
        EXPECT_EQ(h->rows("COUNT(*) FROM qel_keyvalues WHERE KCLASS = 'c'"),
                  Lines{std::to_string(keys)});
        EXPECT_EQ(h->rows(kDoubled), Lines{});
    }
    EXPECT_EQ(b.rows(kKeys), a.rows(kKeys));
}

// A's writer closes the peer's working log at each of its intervals ("sync.interval") and before
// a record would take it past the peer's transaction caps (250,000 records, 256 MiB): with an
// interval of an hour the whole load goes into one working log, which A's stop numbers. So B,
// current when it went down, is owed one log of 25,000 records (10,500 in AddressSanitizer's
// build), which it applies in one transaction once it runs again; A waits for its end as long as
// that takes, and sends it once.
TEST(QelhostLargeScale, ALogOfManyThousandRecordsWaitingForTheDownPeerReachesItWhole) {
    const int kRecords = qel::host::test::sanitizedCount(25000, 10500);
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    qel::host::test::makePeers(a, b);
    {
        // B runs first, so that A reaches it at once and gives it its full copy.
        HostProcess hostB(b.args());
        ASSERT_TRUE(hostB.readUntil(kServing)) << hostB.output();
        HostProcess hostA(a.args());
        ASSERT_TRUE(hostA.readUntil(kServing)) << hostA.output();
        ASSERT_TRUE(copied(hostA, hostB, a)) << hostA.output();
        stop(hostB);
        stop(hostA);
    }
    reconfigure(a, "sync.interval=1\n", "sync.interval=3600\n");
    const std::string input = a.folder.write("adds.in", addsInput("k", kRecords, 500));
    {
        HostProcess hostA(a.args());
        ASSERT_TRUE(hostA.readUntil(kServing)) << hostA.output();
        const auto loading = std::chrono::steady_clock::now();
        auto session = std::async(std::launch::async,
                                  [&] { return console(a, input, a.folder.file("adds.err")); });
        ASSERT_TRUE(whileReading({&hostA}, qel::host::test::applyTenths(kRecords), [&] {
            return session.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        })) << hostA.output();
        const Session sent = session.get();
        EXPECT_EQ(sent.status, 0) << a.folder.read("adds.err");
        EXPECT_EQ(sent.replies, Lines(commandsOf(kRecords, 500), "code=ack"));
        // The writer writes each change as it takes it: the stop finds every one in the log.
        EXPECT_TRUE(whileReading({&hostA}, 1200, [&] {
            return recordsIn(a.folder.file("storage/sync/b/transactions.log")) >=
                   static_cast<size_t>(kRecords);
        })) << hostA.output();
        std::cerr << "load of " << kRecords << " in the peer's log in " << secondsSince(loading)
                  << " s\n";
        stop(hostA);
    }
    const auto logs = closedLogs(a, "b");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].second, static_cast<size_t>(kRecords)) << logs[0].first;
    EXPECT_FALSE(fs::exists(a.folder.file("storage/sync/b/resync")));

    reconfigure(a, "sync.interval=3600\n", "sync.interval=1\n");
    HostProcess hostB(b.args());
    ASSERT_TRUE(hostB.readUntil(kServing)) << hostB.output();
    const auto start = std::chrono::steady_clock::now();
    HostProcess hostA(a.args());
    ASSERT_TRUE(hostA.readUntil(kServing)) << hostA.output();
    EXPECT_TRUE(whileReading({&hostA, &hostB}, qel::host::test::applyTenths(kRecords), [&] {
        return sentRecords(hostA) >= static_cast<size_t>(kRecords) &&
               HostSetup::isDrained(a.folder.file("storage/sync/b"));
    })) << hostA.output();
    std::cerr << "log of " << kRecords << " applied by the peer in " << secondsSince(start)
              << " s\n";
    // Sent once: its progress logged at each 10,000 records, and no more.
    EXPECT_EQ(hostA.linesHolding("records of file '" +
                                 a.folder.file("storage/sync/b/" + logs[0].first) + "'"),
              static_cast<size_t>(kRecords / 10000))
        << hostA.output();
    stopAndCount(hostA, hostB, a, b, kRecords);
}

// Eight operators' sessions send A transactions of 500 adds at once. No queue on A's way to B's
// log drops a change, and B applies each once: B ends with A's keys, none missing or doubled.
// QEL_LARGE_SCALE sends 300,000 adds instead of 20,000 (8,000 in AddressSanitizer's build,
// two transactions a session). Each operator logs in as a user of their
// own: the console holds one open transaction per user, and refuses another session's
// "begin_transaction" of that user meanwhile ("send it again later").
TEST(QelhostLargeScale, ABurstThroughEightConsoleSessionsReachesThePeerOnceEach) {
    constexpr int kSessions = 8;
    constexpr int kPerTransaction = 500;
    const int perSession =
        qel::host::test::scaled(qel::host::test::sanitizedCount(2500, 1000), 37500);
    const int total = kSessions * perSession;
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    qel::host::test::makePeers(a, b);
    std::vector<std::string> inputs;
    for (int s = 0; s < kSessions; ++s)
        inputs.push_back(a.folder.write("adds" + std::to_string(s) + ".in",
                                        addsInput("s" + std::to_string(s) + "k", perSession,
                                                  kPerTransaction)));
    HostProcess hostB(b.args());
    ASSERT_TRUE(hostB.readUntil(kServing)) << hostB.output();
    HostProcess hostA(a.args());
    ASSERT_TRUE(hostA.readUntil(kServing)) << hostA.output();
    ASSERT_TRUE(copied(hostA, hostB, a)) << hostA.output();
    const size_t from = hostA.output().size();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::future<Session>> sessions;
    for (int s = 0; s < kSessions; ++s)
        sessions.push_back(std::async(std::launch::async, [&, s] {
            // The console drops the oldest of more than four connections from one address that
            // have not logged in yet, as under a flood; a loaded machine can hold eight there.
            // Such a session sent nothing, and the operator starts it again. The client sees
            // the drop before its login block is sent, or after it as a login that got no
            // greeting.
            const std::string errors = a.folder.file("adds" + std::to_string(s) + ".err");
            const auto dropped = [&] {
                const std::string text = a.folder.read("adds" + std::to_string(s) + ".err");
                return text.find("The console closed the connection before the login.") !=
                           std::string::npos ||
                       text.find("The console closed the connection after the login answer, "
                                 "without a greeting.") != std::string::npos;
            };
            for (int attempt = 1;; ++attempt) {
                Session done = console(a, inputs[s], errors, "operator" + std::to_string(s));
                if (done.status == 0 || !done.replies.empty() || attempt == 10 || !dropped())
                    return done;
            }
        }));
    ASSERT_TRUE(whileReading({&hostA, &hostB}, qel::host::test::applyTenths(total), [&] {
        return std::all_of(sessions.begin(), sessions.end(), [](std::future<Session>& s) {
            return s.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    })) << hostA.output();
    const double acknowledged = secondsSince(start);
    for (int s = 0; s < kSessions; ++s) {
        const Session done = sessions[s].get();
        EXPECT_EQ(done.status, 0) << a.folder.read("adds" + std::to_string(s) + ".err");
        EXPECT_EQ(done.replies, Lines(commandsOf(perSession, kPerTransaction), "code=ack"));
    }
    EXPECT_TRUE(whileReading({&hostA, &hostB}, qel::host::test::applyTenths(total), [&] {
        return sentRecords(hostA, from) >= static_cast<size_t>(total) &&
               HostSetup::isDrained(a.folder.file("storage/sync/b"));
    })) << hostA.output();
    std::cerr << "burst of " << total << " acknowledged in " << acknowledged
              << " s, on the peer in " << secondsSince(start) << " s\n";
    stopAndCount(hostA, hostB, a, b, total);
}

} // namespace
