// host/replication/tests/QelhostHeartbeatTest.cpp
// Two qelhost processes on 127.0.0.2 and 127.0.0.3 with the database, replication and heartbeat
// plug-ins and both families on, each the other's replication peer and heartbeat target in both
// families. Each host's mode is read the way its peer reads it: a "query_state_4" or
// "query_state_6" datagram to the family's DHCP port, answered with its mode and index.
// Heartbeat ticks are kInterval apart.
#include "host/replication/tests/support/ReplicationHostSetup.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::linesStartingWith;
using qel::host::test::record;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr seconds kInterval{2};

/// One host with the heartbeat plug-in beside the database and replication ones, both families
/// ticking every kInterval.
struct Host : HostSetup {
    Host(int index, const std::string& address)
        : HostSetup(index, address,
                    "ipv4.dhcpv4.heartbeat.interval=" + std::to_string(kInterval.count()) +
                        "\nipv6.dhcpv6.heartbeat.interval=" + std::to_string(kInterval.count()) +
                        "\n") {
        addPlugin("pulsewire.so", QEL_PULSEWIRE_PLUGIN);
        // DHCPv6 listens on ::1 unless the common set-up chose already.
        if (setting("ipv6.dhcpv6.listen.port").empty())
            std::ofstream(config, std::ios::app)
                << "ipv6.dhcpv6.listen.address=::1\nipv6.dhcpv6.listen.port="
                << qel::host::test::freePort() << "\n";
        address6 = setting("ipv6.dhcpv6.listen.address");
        dhcpPort6 = static_cast<uint16_t>(std::stoi(setting("ipv6.dhcpv6.listen.port")));
    }
    /// The last value of the key in the host's configuration file.
    std::string setting(const std::string& key) const {
        std::ifstream in(config);
        std::string line;
        std::string value;
        while (std::getline(in, line))
            if (line.rfind(key + "=", 0) == 0)
                value = line.substr(key.size() + 1);
        return value;
    }
    std::string endpoint6() const { return "[" + address6 + "]:" + std::to_string(dhcpPort6); }
    /// Makes the database, then names the other host as replication peer and heartbeat target.
    void namePeer(const Host& other, const std::string& dir) {
        HostProcess once(args(true));
        ASSERT_EQ(once.wait(), 0) << once.output();
        EXPECT_EQ(isql("INSERT INTO qel_rep_peers (PK, OID, MOD_TIME, TARGET, LOG_DIR, "
                       "CONSOLE_USER, CONSOLE_PASS, CLASSES, HBMONITOR, ENABLED) VALUES (900001, "
                       "900001, 0, '" +
                       other.endpoint() + "', '" + dir + "', 'sync', 'pw', 'keyvalue', '" +
                       other.endpoint() + "," + other.endpoint6() + "', 1);\nCOMMIT;"),
                  "");
        // The peer was in step before: its folder exists, so no full copy is owed to it.
        fs::create_directories(folder.file("storage/sync/" + dir));
        fs::permissions(folder.file("storage/sync"), fs::perms::owner_all);
        fs::permissions(folder.file("storage/sync/" + dir), fs::perms::owner_all);
    }
    /// What the host answers to the family's heartbeat query; empty when it does not answer.
    std::string mode(int family = 4) const {
        const int s = ::socket(family == 6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
        sockaddr_storage to{};
        socklen_t length = 0;
        if (family == 6) {
            auto* to6 = reinterpret_cast<sockaddr_in6*>(&to);
            to6->sin6_family = AF_INET6;
            to6->sin6_port = htons(dhcpPort6);
            ::inet_pton(AF_INET6, address6.c_str(), &to6->sin6_addr);
            length = sizeof *to6;
        } else {
            auto* to4 = reinterpret_cast<sockaddr_in*>(&to);
            to4->sin_family = AF_INET;
            to4->sin_port = htons(dhcpPort);
            ::inet_pton(AF_INET, address.c_str(), &to4->sin_addr);
            length = sizeof *to4;
        }
        const std::string query = "query_state_" + std::to_string(family);
        ::sendto(s, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&to), length);
        std::string answer;
        pollfd p{s, POLLIN, 0};
        if (::poll(&p, 1, 300) > 0) {
            char buffer[256];
            const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            if (n > 0)
                answer.assign(buffer, static_cast<size_t>(n));
        }
        ::close(s);
        return answer;
    }
    std::string answer(const std::string& mode) const {
        return "mode=" + mode + "\nindex=" + std::to_string(index);
    }
    /// Whether both families answer with the mode.
    bool inMode(const std::string& wanted) const {
        return mode(4) == answer(wanted) && mode(6) == answer(wanted);
    }

    std::string address6;
    uint16_t dhcpPort6 = 0;
};

/// A running host whose output so far can be waited for, line by line, while it runs.
class Running {
public:
    explicit Running(const Host& host) : _process(host.args()) {}
    /// Signals the process and waits for it; its exit status (-1 when killed).
    int stop(int signal) {
        _process.signal(signal);
        return _process.wait();
    }
    /// Everything the host wrote; complete once it is stopped.
    const std::string& output() const { return _process.output(); }
    /// Waits until at least `count` lines start with the text; false when the host ended or
    /// the limit passed first.
    bool waitForLines(const std::string& start, size_t count, Clock::duration limit) {
        return waitUntil([&] { return this->count(start) >= count; }, limit);
    }
    /// How many lines written so far start with the text.
    size_t count(const std::string& start) {
        return linesStartingWith(_process.outputNow(), {start}).size();
    }
    /// Calls check until it holds, again each time the host writes (the heartbeat writes some
    /// lines at every tick); false when the host ended or the limit passed first.
    template <class CHECK>
    bool waitUntil(CHECK check, Clock::duration limit) {
        const auto deadline = Clock::now() + limit;
        while (!check())
            if (!_process.readMore(deadline))
                return false;
        return true;
    }

private:
    HostProcess _process;
};

std::string switching(const std::string& from, const std::string& to) {
    return "(audit) pulsewire: The pulsewire manager is switching from mode '" + from +
           "' to mode '" + to + "'.";
}

const std::string kSwitching = "(audit) pulsewire: The pulsewire manager is switching";

/// The heartbeat's switches in the output, in order.
Lines switches(const std::string& output) {
    return linesStartingWith(output, {kSwitching});
}

/// Waits until the host answers with the mode in both families.
bool waitForMode(Running& running, const Host& host, const std::string& mode,
                 Clock::duration limit) {
    return running.waitUntil([&] { return host.inMode(mode); }, limit);
}

/// How long after the start the host's families took to switch from standby to servicing, as
/// the switch lines it writes from now on tell (one a family); a family that did not within the
/// limit is given the limit.
std::vector<Clock::duration> timesToServicing(Running& running, Clock::time_point start,
                                              Clock::duration limit) {
    const std::string line = switching("standby", "servicing");
    const size_t before = running.count(line);
    std::vector<Clock::duration> times;
    for (size_t families = 1; families <= 2; ++families)
        times.push_back(running.waitForLines(line, before + families, start + limit - Clock::now())
                            ? Clock::now() - start
                            : limit);
    return times;
}

/// The heartbeat's alive rule: a peer counts as alive until three intervals after its last
/// answer, checked at each tick, so a takeover comes at most four intervals after the last
/// answer, which was at most an interval before the stop. The switch line may lag by a read.
void expectTakeoverBound(const std::vector<Clock::duration>& times, const char* how) {
    for (size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(std::string(how) + (i == 0 ? " first family" : " second family"));
        EXPECT_GE(times[i], 2 * kInterval);
        EXPECT_LE(times[i], 4 * kInterval + milliseconds(1000));
    }
}

/// Waits until the host answers the heartbeat query at all, in both families.
bool waitForAnswer(Running& running, const Host& host, Clock::duration limit) {
    return running.waitUntil([&] { return !host.mode(4).empty() && !host.mode(6).empty(); },
                             limit);
}

/// The line that the host's heartbeat writes for the peer at each tick of the family.
std::string tick(const Host& peer, int family) {
    return "(debug) pulsewire: Remote peer " + (family == 6 ? peer.endpoint6() : peer.endpoint()) +
           " in mode ";
}

/// True when the first host services and the second stands by in both families, and both stay
/// so for two intervals: until each family of each host has ticked three more times (the first
/// may come at once), neither host switched.
bool staysSettled(Running& servicingRun, const Host& servicing, Running& standbyRun,
                  const Host& standby) {
    struct Ticks {
        Running& running;
        std::string line;
        size_t before;
    };
    std::vector<Ticks> ticks;
    for (int family : {4, 6}) {
        ticks.push_back({servicingRun, tick(standby, family), 0});
        ticks.push_back({standbyRun, tick(servicing, family), 0});
    }
    for (Ticks& t : ticks)
        t.before = t.running.count(t.line);
    const size_t switchesBefore = servicingRun.count(kSwitching) + standbyRun.count(kSwitching);
    if (!servicing.inMode("servicing") || !standby.inMode("standby"))
        return false;
    for (const Ticks& t : ticks)
        if (!t.running.waitForLines(t.line, t.before + 3, 10 * kInterval))
            return false;
    return servicingRun.count(kSwitching) + standbyRun.count(kSwitching) == switchesBefore &&
           servicing.inMode("servicing") && standby.inMode("standby");
}

/// Errors of the heartbeat and the host, and replication errors other than a link to a peer
/// that is not running yet or went away.
Lines errors(const std::string& output) {
    Lines out;
    for (const std::string& line :
         linesStartingWith(output, {"(error) pulsewire", "(error) host", "(error) leasecast"}))
        if (line.rfind("(error) leasecast: Failed to send command '", 0) != 0 &&
            line.rfind("(error) leasecast: Failed to initiate synchronization with server '", 0) !=
                0)
            out.push_back(line);
    return out;
}

class QelhostHeartbeat : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(a.consolePort, 0);
        a.namePeer(b, "b");
        b.namePeer(a, "a");
    }

    Host a{1, "127.0.0.2"};
    Host b{2, "127.0.0.3"};
};

// A starts first, B joins: A, with the lower index, services and B stands by, in both families.
// A killed, B takes over within the bound; A back yields to B at its first tick; B stopped
// cleanly, A takes over again within the bound.
TEST_F(QelhostHeartbeat, OneServicesAndTheOtherTakesOverWhenItStops) {
    auto hostA = std::make_unique<Running>(a);
    ASSERT_TRUE(waitForAnswer(*hostA, a, seconds(60)));
    Running hostB(b);
    // A decides by its fifth tick, B at its first tick after A services.
    ASSERT_TRUE(waitForMode(hostB, b, "standby", seconds(60)));
    EXPECT_TRUE(a.inMode("servicing"));
    EXPECT_TRUE(staysSettled(*hostA, a, hostB, b));

    // A killed: B's families take over within the bound.
    const auto killed = Clock::now();
    EXPECT_EQ(hostA->stop(SIGKILL), -1);
    expectTakeoverBound(timesToServicing(hostB, killed, 10 * kInterval), "SIGKILL");
    // The answer changes right after the switch line.
    ASSERT_TRUE(waitForMode(hostB, b, "servicing", 2 * kInterval));
    const std::string outputA = hostA->output();

    // A back: B services, so A stands by at its first tick.
    hostA = std::make_unique<Running>(a);
    ASSERT_TRUE(waitForMode(*hostA, a, "standby", seconds(60)));
    EXPECT_TRUE(staysSettled(hostB, b, *hostA, a));

    // B stopped cleanly: A takes over the same way.
    const auto stopped = Clock::now();
    EXPECT_EQ(hostB.stop(SIGTERM), 0) << hostB.output();
    expectTakeoverBound(timesToServicing(*hostA, stopped, 10 * kInterval), "SIGTERM");
    ASSERT_TRUE(waitForMode(*hostA, a, "servicing", 2 * kInterval));
    EXPECT_EQ(hostA->stop(SIGTERM), 0) << hostA->output();

    // Each family switches on its own, with the same lines.
    const Lines toServicing = {switching("init", "servicing"), switching("init", "servicing")};
    const Lines standbyThenServicing = {switching("init", "standby"), switching("init", "standby"),
                                        switching("standby", "servicing"),
                                        switching("standby", "servicing")};
    EXPECT_EQ(switches(outputA), toServicing) << outputA;
    EXPECT_EQ(switches(hostB.output()), standbyThenServicing) << hostB.output();
    EXPECT_EQ(switches(hostA->output()), standbyThenServicing) << hostA->output();
    for (const std::string* out : {&outputA, &hostB.output(), &hostA->output()}) {
        EXPECT_EQ(errors(*out), Lines{}) << *out;
        EXPECT_EQ(linesStartingWith(*out, {"(debug) pulsewire: The pulsewire manager is not "
                                           "monitoring any targets."}),
                  Lines{})
            << *out;
    }
    const std::string monitoring =
        "(audit) pulsewire: The pulsewire manager is monitoring server '" + a.endpoint() + "'.";
    EXPECT_EQ(linesStartingWith(hostB.output(),
                                {"(audit) pulsewire: The pulsewire manager is monitoring"}),
              (Lines{monitoring, monitoring}));
}

// Once B has learnt A's index from A's heartbeat answers, what A changes reaches B and stops
// there: B's writer skips A for every such record and sends A nothing.
TEST_F(QelhostHeartbeat, TheLearntIndexStopsChangesGoingBackToTheirOrigin) {
    Running hostA(a);
    ASSERT_TRUE(waitForAnswer(hostA, a, seconds(60)));
    Running hostB(b);
    // B stands by because it heard A servicing: the index went onto B's bus with that answer,
    // ahead of every change B applies from now on.
    ASSERT_TRUE(waitForMode(hostB, b, "standby", seconds(60)));
    // Each change that B applies from A is skipped by B's writer, which logs it; the database
    // itself can be read only once its host has stopped. The writer closes its log each
    // "sync.interval" (5 s) and the publisher sends it. The change follows once the adds have
    // reached B: A's receiver reads each object as it is when it comes to its event, so a
    // change made before would reach B inside the add, and B would have nothing to apply.
    const std::string skip = "(debug) leasecast: Skipping event change for class 'keyvalue' to "
                             "target " +
                             a.endpoint() + " (server id 1). The target originated this event.";
    a.send({"set_context=4", "begin_transaction",
            record("add", "a", "class=c\nkey=a\nvalue=one\n", a.index),
            record("add", "b", "class=c\nkey=b\nvalue=two\n", a.index), "end_transaction"});
    // A's publisher tried B's console before B ran: the first log goes at its next attempt.
    ASSERT_TRUE(hostB.waitForLines(skip, 2, seconds(180)));
    a.send({"set_context=4", record("modify", "a", "class=c\nkey=a\nvalue=changed\n", a.index)});
    ASSERT_TRUE(hostB.waitForLines(skip, 3, seconds(120)));
    EXPECT_TRUE(hostA.waitForLines("(debug) leasecast: The sync publisher processed", 2,
                                   seconds(120)));
    EXPECT_EQ(hostA.stop(SIGTERM), 0) << hostA.output();
    EXPECT_EQ(hostB.stop(SIGTERM), 0) << hostB.output();
    const std::string rows =
        "SELECT KKEY, CAST(KVALUE AS VARCHAR(40)) FROM qel_keyvalues ORDER BY KKEY;";
    EXPECT_NE(b.isql(rows).find("changed"), std::string::npos) << b.isql(rows);
    EXPECT_EQ(b.isql(rows), a.isql(rows));

    EXPECT_EQ(linesStartingWith(hostB.output(), {skip}).size(), 3u) << hostB.output();
    EXPECT_EQ(
        linesStartingWith(hostB.output(), {"(debug) leasecast: The sync publisher processed"}),
        Lines{})
        << hostB.output();
    EXPECT_EQ(errors(hostA.output()), Lines{}) << hostA.output();
    EXPECT_EQ(errors(hostB.output()), Lines{}) << hostB.output();
}

} // namespace
