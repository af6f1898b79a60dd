// host/replication/tests/QelhostPairExampleTest.cpp
// The two-host example as docs/two-hosts.md walks through it, its commands read from the page:
// host/examples/pair/pair.sh starts hosts a and b, qelconsole reads their heartbeat state and
// makes a change on each, the change reaches the other host, and the script stops the pair. The
// databases are read with isql once the hosts are stopped (they are the hosts' own while they run).
#include "class_a/standard/tests/support/CommandOutput.h"
#include "class_a/standard/tests/support/TimeFactor.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

using qel::host::test::buildFolder;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::splitLines;
using qel::host::test::TempFolder;

namespace fs = std::filesystem;

namespace {

const std::string kExample = QEL_PAIR_EXAMPLE_DIR;

struct Outcome {
    int status;
    std::string out;
};

/// The example's hosts listen on fixed addresses and ports, so the tests that start them take
/// turns across processes (the test runner runs tests side by side): the first pair a process
/// makes waits for the lock, which the process then holds until it exits.
void takeTheExamplesAddresses() {
    static const int held = [] {
        const std::string path = (fs::temp_directory_path() / "qel-pair-example.lock").string();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd != -1)
            while (::flock(fd, LOCK_EX) == -1 && errno == EINTR) {
            }
        return fd;
    }();
    (void)held;
}

class Pair {
public:
    /// A pair that never starts its hosts (only stops what its folder names) binds nothing and
    /// need not take its turn.
    enum Addresses { Takes, TakesNone };
    explicit Pair(Addresses addresses = Takes) {
        if (addresses == Takes)
            takeTheExamplesAddresses();
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    ~Pair() { script("stop"); }

    Outcome script(const std::string& command) const {
        return shell("sh '" + kExample + "/pair.sh' " + command);
    }
    /// A command of the walk-through, run in the repository's folder with this build and this
    /// pair's folder where the page names build/ and /tmp/qel-pair.
    Outcome step(std::string command) const {
        for (const auto& [shown, actual] :
             {std::pair<std::string, std::string>{"/tmp/qel-pair", folder.path()},
              {"build/", buildFolder() + "/"}})
            for (size_t at = command.find(shown); at != std::string::npos;
                 at = command.find(shown, at)) {
                // Only a path that starts a word: "build/" inside another path stays.
                if (at != 0 && command[at - 1] != ' ') {
                    at += shown.size();
                    continue;
                }
                command.replace(at, shown.size(), actual);
                at += actual.size();
            }
        return shell(command);
    }
    /// Lines of the host's log that hold the text.
    size_t logged(const std::string& host, const std::string& text) const {
        size_t count = 0;
        for (const std::string& line : splitLines(folder.read(host + "/stderr.log")))
            count += line.find(text) != std::string::npos;
        return count;
    }
    /// Nothing waits in the host's folder for its peer: no closed log, no full copy, an empty
    /// working log.
    bool drained(const std::string& host, const std::string& peer) const {
        return HostSetup::isDrained(folder.file(host + "/storage/sync/" + peer));
    }
    Lines rows(const std::string& host, const std::string& query) const {
        const std::string script =
            folder.write("query.sql", "SET HEADING OFF;\nSELECT " + query + ";\n");
        Lines found;
        for (const std::string& line :
             splitLines(qel::test::runCommand(
                            std::string(QEL_ISQL) + " -q -user SYSDBA -pagelength 0 '" +
                            folder.file(host + "/db/pair.fdb") + "' -i '" + script + "' 2>&1")
                            .text))
            if (line.find_first_not_of(' ') != std::string::npos)
                found.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        return found;
    }

    TempFolder folder;
    /// The folder of the hosts' configurations and peer records, if not the example's.
    std::string configurations;

private:
    Outcome shell(const std::string& command) const {
        const std::string conf =
            configurations.empty() ? "" : "QEL_PAIR_CONF='" + configurations + "' ";
        const qel::test::CommandOutput out = qel::test::runCommand(
            "cd '" + kExample + "/../../..' && " + conf + "QEL_PAIR_DIR='" + folder.path() +
            "' QEL_BUILD='" + buildFolder() + "' " + command + " 2>&1");
        return {WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1, out.text};
    }
};

/// Polls the condition until it holds or the minutes (times the build's time factor) pass; each
/// look may itself take a while (a query that gets no answer waits ten seconds).
bool within(int minutes, const std::function<bool()>& done) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::minutes(minutes) * qel::test::timeFactor();
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return done();
}

/// The lines of the page's first "sh" block.
Lines walkThrough() {
    std::ifstream in(kExample + "/../../../docs/two-hosts.md", std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t begin = page.find("```sh\n");
    const size_t end = begin == std::string::npos ? begin : page.find("```", begin + 6);
    if (end == std::string::npos)
        return {};
    return splitLines(page.substr(begin + 6, end - begin - 6));
}

TEST(QelhostPairExample, StartsThePairAndEachHostsChangeReachesTheOther) {
    const Lines steps = walkThrough();
    // Start, each host's heartbeat state, each host's change, stop.
    ASSERT_EQ(steps.size(), 6u);
    Pair pair;
    const Outcome started = pair.step(steps[0]);
    ASSERT_EQ(started.status, 0) << started.out;
    EXPECT_EQ(started.out, "host a runs on 127.0.0.2:6767\nhost b runs on 127.0.0.3:6767\n"
                           "host a is in servicing\nhost b is in standby\n");
    struct stat secret {};
    ASSERT_EQ(::stat(pair.folder.file("console.password").c_str(), &secret), 0);
    EXPECT_EQ(secret.st_mode & 0777, 0600u);
    // The applied peer records held the console password in clear.
    for (const char* host : {"a", "b"})
        EXPECT_FALSE(fs::exists(pair.folder.file(std::string(host) + "/peer.records"))) << host;

    // a (index 1) services, b stands by, in both families: the page's queries of DHCPv4 and
    // the same of DHCPv6.
    const std::string query6 = "build/host/qelconsole --query query_state_6 ";
    for (const auto& [a, b, family] :
         {std::tuple<std::string, std::string, std::string>{steps[1], steps[2], "4"},
          {query6 + "[::1]:6548", query6 + "[::1]:6549", "6"}}) {
        SCOPED_TRACE(family);
        // pair.sh returned once the pair settled: the queries right after it answer so.
        EXPECT_EQ(pair.step(a).out, "mode=servicing\tindex=1\n");
        EXPECT_EQ(pair.step(b).out, "mode=standby\tindex=2\n");
    }
    // The first start's full copies are through before the changes are made.
    EXPECT_TRUE(within(2, [&] { return pair.drained("a", "b") && pair.drained("b", "a"); }));

    for (const auto& [host, address, peer, change] :
         {std::tuple<std::string, std::string, std::string, std::string>{"a", "127.0.0.2", "b",
                                                                         steps[3]},
          {"b", "127.0.0.3", "a", steps[4]}}) {
        SCOPED_TRACE(host);
        const std::string skipped =
            "Skipping event change for class 'keyvalue' to target " + address + ":6767";
        const size_t sent = pair.logged(host, "has processed file");
        const size_t echoes = pair.logged(peer, skipped);
        const Outcome changed = pair.step(change);
        EXPECT_EQ(changed.status, 0) << changed.out;
        EXPECT_EQ(changed.out, "code=ack\n");
        EXPECT_TRUE(within(2, [&, &host = host, &peer = peer] {
            return pair.logged(host, "has processed file") > sent && pair.drained(host, peer);
        })) << pair.folder.read(host + "/stderr.log");
        // The records name no origin: each is its host's own change, which the peer does not
        // send back.
        EXPECT_TRUE(within(1, [&, &peer = peer] { return pair.logged(peer, skipped) > echoes; }))
            << pair.folder.read(peer + "/stderr.log");
    }

    const Outcome stopped = pair.step(steps[5]);
    EXPECT_EQ(stopped.status, 0) << stopped.out;
    EXPECT_EQ(stopped.out, "host a stopped\nhost b stopped\n");
    for (const char* host : {"a", "b"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(pair.rows(host, "KKEY || '=' || CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues "
                                  "WHERE KCLASS = 'example' ORDER BY KKEY"),
                  (Lines{"answer=hello from b", "greeting=hello from a"}));
        // The peer's console password is kept encrypted.
        const Lines peers = pair.rows(host, "TARGET || ' ' || CONSOLE_PASS FROM qel_rep_peers");
        ASSERT_EQ(peers.size(), 1u);
        EXPECT_NE(peers[0].find(" enc:"), std::string::npos) << peers[0];
        EXPECT_EQ(pair.logged(host, "(error) host"), 0u)
            << pair.folder.read(std::string(host) + "/stderr.log");
    }
    // A second start keeps the first one's log lines.
    const Outcome again = pair.script("start");
    ASSERT_EQ(again.status, 0) << again.out;
    for (const char* host : {"a", "b"}) {
        EXPECT_EQ(pair.logged(host, "(info) host: Storage in '"), 2u) << host;
        EXPECT_FALSE(fs::exists(pair.folder.file(std::string(host) + "/peer.records"))) << host;
    }
}

// A planned restart of host b, as an operator makes it: b stopped with SIGTERM while a has a
// change for it, then "pair.sh start", which starts b alone. Host a logs b's leaving at warning
// level once and its return at info level once, and not one error line; the script returns
// once b answers, without a query's whole wait for a host that is not up yet.
TEST(QelhostPairExample, APeerRestartIsOneWarningAndOneInfoLineOnTheOtherHost) {
    const Lines steps = walkThrough();
    ASSERT_EQ(steps.size(), 6u);
    Pair pair;
    const Outcome started = pair.script("start");
    ASSERT_EQ(started.status, 0) << started.out;
    ASSERT_TRUE(within(2, [&] { return pair.drained("a", "b") && pair.drained("b", "a"); }));
    const size_t from = splitLines(pair.folder.read("a/stderr.log")).size();

    const pid_t b = std::stoi(pair.folder.read("b/qelhost.pid"));
    ASSERT_EQ(::kill(b, SIGTERM), 0);
    // Gone, or a zombie that nobody reaps here.
    ASSERT_TRUE(within(1, [&] {
        std::ifstream stat("/proc/" + std::to_string(b) + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z";
    }));
    const std::string target = "127.0.0.3:6767";
    const size_t failed =
        pair.logged("a", "Failed to initiate synchronization with server '" + target + "'.");
    const Outcome changed = pair.step(steps[3]);
    ASSERT_EQ(changed.status, 0) << changed.out;
    // a tried b and found it away before b starts again.
    ASSERT_TRUE(within(1, [&] {
        return pair.logged("a", "Failed to initiate synchronization with server '" + target +
                                    "'.") > failed;
    })) << pair.folder.read("a/stderr.log");

    const auto restarting = std::chrono::steady_clock::now();
    const Outcome restarted = pair.script("start");
    const auto took = std::chrono::steady_clock::now() - restarting;
    ASSERT_EQ(restarted.status, 0) << restarted.out;
    EXPECT_EQ(restarted.out, "host a runs on 127.0.0.2:6767\nhost b runs on 127.0.0.3:6767\n"
                             "host a is in servicing\nhost b is in standby\n");
    const std::string back = "(info) leasecast: Replication peer " + target + " is back.";
    EXPECT_TRUE(within(2, [&] { return pair.logged("a", back) == 1 && pair.drained("a", "b"); }))
        << pair.folder.read("a/stderr.log");
    const Outcome stopped = pair.script("stop");
    EXPECT_EQ(stopped.status, 0) << stopped.out;

    Lines errors, warnings;
    const Lines lines = splitLines(pair.folder.read("a/stderr.log"));
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string line =
            lines[i].substr(std::min(lines[i].find(" ("), lines[i].size()) + 1);
        if (line.rfind("(error)", 0) == 0)
            errors.push_back(line);
        if (line.rfind("(warning) leasecast", 0) == 0 ||
            line.rfind("(warning) rconsole_base", 0) == 0)
            warnings.push_back(line);
    }
    EXPECT_EQ(errors, Lines{}) << pair.folder.read("a/stderr.log");
    ASSERT_EQ(warnings.size(), 1u) << pair.folder.read("a/stderr.log");
    EXPECT_EQ(warnings[0].rfind("(warning) leasecast: Replication peer " + target +
                                    " disconnected; resending from file '",
                                0),
              0u)
        << warnings[0];
    EXPECT_EQ(pair.logged("a", back), 1u);
    EXPECT_EQ(pair.rows("b", "KKEY || '=' || CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues "
                             "WHERE KCLASS = 'example' ORDER BY KKEY"),
              Lines{"greeting=hello from a"});
    // b answers within a second or two of its start; a query's whole wait is ten seconds.
    EXPECT_LT(took, std::chrono::seconds(9) * qel::test::timeFactor()) << restarted.out;
}

// A second pair whose configurations name other addresses and ports runs beside the example's:
// the script waits for and names the addresses each host's configuration gives.
TEST(QelhostPairExample, ASecondPairRunsBesideTheFirstOnTheAddressesItsConfigurationsName) {
    Pair first;
    Pair second;
    const std::vector<std::pair<std::string, std::string>> moved = {
        {"127.0.0.2", "127.0.0.4"}, {"127.0.0.3", "127.0.0.5"}, {"=7002", "=7004"},
        {"=7003", "=7005"},         {"6548", "6550"},           {"6549", "6551"}};
    TempFolder configurations;
    for (const char* name : {"a.conf", "b.conf", "a.records", "b.records"}) {
        std::ifstream in(kExample + "/" + name, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& [from, to] : moved)
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
                text.replace(at, from.size(), to);
                at += to.size();
            }
        configurations.write(name, text);
    }
    second.configurations = configurations.path();

    // The two pairs start and settle at the same time.
    std::future<Outcome> starting =
        std::async(std::launch::async, [&] { return second.script("start"); });
    const Outcome one = first.script("start");
    const Outcome two = starting.get();
    ASSERT_EQ(one.status, 0) << one.out;
    ASSERT_EQ(two.status, 0) << two.out;
    EXPECT_EQ(two.out, "host a runs on 127.0.0.4:6767\nhost b runs on 127.0.0.5:6767\n"
                       "host a is in servicing\nhost b is in standby\n");
    // Each pair's hosts watch each other: in each pair a services and b stands by.
    const std::string query = "build/host/qelconsole --query query_state_4 ";
    for (const auto& [pair, a, b] :
         {std::tuple<const Pair*, std::string, std::string>{&first, "127.0.0.2", "127.0.0.3"},
          {&second, "127.0.0.4", "127.0.0.5"}}) {
        SCOPED_TRACE(a);
        EXPECT_TRUE(within(2, [&, pair = pair, &a = a, &b = b] {
            return pair->step(query + a + ":6767").out == "mode=servicing\tindex=1\n" &&
                   pair->step(query + b + ":6767").out == "mode=standby\tindex=2\n";
        }));
    }
    const Outcome stopped = second.script("stop");
    EXPECT_EQ(stopped.out, "host a stopped\nhost b stopped\n");
    EXPECT_EQ(first.step(query + "127.0.0.2:6767").out, "mode=servicing\tindex=1\n");
}

// A pid file left by a host that died may name another process by now: stop leaves that process
// alone and drops the file.
TEST(QelhostPairExample, StopLeavesAProcessThatAStalePidFileNamesAlone) {
    Pair pair(Pair::TakesNone);
    const pid_t other = ::fork();
    ASSERT_NE(other, -1);
    if (other == 0) {
        ::execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    fs::create_directories(pair.folder.file("a"));
    pair.folder.write("a/qelhost.pid", std::to_string(other) + "\n");

    const Outcome stopped = pair.script("stop");
    int status = 0;
    EXPECT_EQ(::waitpid(other, &status, WNOHANG), 0) << "the other process was stopped";
    EXPECT_EQ(stopped.status, 0) << stopped.out;
    EXPECT_EQ(stopped.out, "");
    EXPECT_FALSE(fs::exists(pair.folder.file("a/qelhost.pid")));
    ::kill(other, SIGKILL);
    ::waitpid(other, &status, 0);
}

} // namespace
