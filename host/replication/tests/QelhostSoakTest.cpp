// host/replication/tests/QelhostSoakTest.cpp
// Two qelhost processes on loopback, both families on, each the other's replication peer, under
// a seeded storm: rounds of random adds, modifies and deletes of 1,000 key/values and 300
// DHCPv4 bindings, their domain memberships changed among them, sent to both consoles at
// once, with transactions that delete a default domain between adds naming it (each refused
// whole), default domains deleted alone (refused) and added again (changed), and SIGKILL of either host at a random point and its restart. Once quiet, and both
// hosts drained, isql reads both databases after the stop: every table holds the same rows
// (the keys that are each host's own left out), and every key that only one host changed,
// each change acknowledged, holds that host's last change. QEL_SOAK_SEED replays a run;
// QEL_SOAK_ROUNDS sets its length.
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/standard/CEndpoint.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using qel::host::test::HostProcess;
using qel::host::test::difference;
using qel::host::test::everyTable;
using qel::host::test::HostSetup;
using qel::host::test::kHostProcessTimeout;
using qel::host::test::Lines;
using qel::host::test::makePeers;
using qel::host::test::PeerClient;

namespace fs = std::filesystem;

namespace {

const char* const kServing = "(info) host: Serving until SIGINT or SIGTERM.";
constexpr int kKeys = 1000;
constexpr int kBindings = 300;

/// Every thread's stack of a running host, for the message of a host that does not start
/// serving; empty where gdb cannot attach, cut short where it hangs.
std::string stacks(pid_t pid) {
    const std::string command = "timeout -s KILL 30 gdb -p " + std::to_string(pid) +
                                " -batch -ex 'thread apply all bt' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

/// A key/value change as the host's own console takes it: without "_event_server" it is the
/// receiving host's own. `domains` is the domain field's line, if any.
std::string keyValue(const std::string& operation, const std::string& key,
                     const std::string& value, const std::string& domains = "") {
    return "sync_keyvalue\n_event_operation=" + operation + "\nquery=134\nquery.KCLASS=c\n" +
           "query.KKEY=" + key + "\nquery.SUBCLASS=\n" +
           (operation == "del" ? ""
                               : "class=c\nkey=" + key + "\nvalue=" + value + "\n" + domains);
}

/// The address of binding n, and as its column holds it.
std::string bindingAddress(int n) {
    return "10.9." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
}
std::string bindingColumn(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "010.009.%03d.%03d", n / 250, n % 250 + 1);
    return text;
}

/// A DHCPv4 address binding's change, its lease duration the value it leaves.
std::string binding(const std::string& operation, int n, const std::string& duration,
                    const std::string& domains = "") {
    const std::string address = bindingAddress(n);
    return "sync_address_binding\n_event_operation=" + operation + "\nquery=131\nquery.IPADDR=" +
           address + "\n" +
           (operation == "del" ? ""
                               : "client_id=01-02-03-04-05-06\nipaddr=" + address +
                                     "\nlease_duration=" + duration + "\nrelay=10.0.0.1\n" +
                                     domains);
}

std::string domainDeletion(const std::string& name) {
    return "sync_domain\n_event_operation=del\nquery=130\nquery.NAME=" + name + "\n";
}

/// A default domain added again as it is built in, its description the text given.
std::string domainAdd(bool observers, const std::string& description) {
    return std::string("sync_domain\n_event_operation=add\nquery=130\nquery.NAME=") +
           (observers ? "Observers" : "All devices") + "\nname=" +
           (observers ? "Observers" : "All devices") + "\ndescription=" + description +
           "\ndomains=Administrators\ntype=" + (observers ? "user_role" : "device") + "\n";
}

/// One change of a burst: its key ("b" and the address's column for a binding; empty for what
/// is not checked), and the value it leaves (empty for a deletion).
struct Change {
    std::string key;
    std::string value;
    std::string command;
};

/// A burst's changes, each alone or in a transaction of several; a transaction that deletes a
/// default domain before an add naming it is refused whole.
struct Burst {
    std::vector<std::vector<Change>> groups;
    std::vector<bool> inTransaction;
    std::vector<bool> refused;
};

/// What a host's console did with a burst: the changes acknowledged (a transaction's once it
/// committed, in order), the keys of those whose fate is unknown, the transactions that
/// should have been refused and were acknowledged, and those refused as they should be.
struct Outcome {
    std::vector<Change> acknowledged;
    std::set<std::string> uncertain;
    int wronglyAcknowledged = 0;
    int refusedWhole = 0;
};

Outcome sendBurst(const HostSetup& h, const Burst& burst) {
    constexpr int Closed = qel::CRConsoleClient::Closed;
    Outcome out;
    size_t next = 0;
    try {
        PeerClient client("pw", "sync", kHostProcessTimeout);
        if (client.directConnect(qel::CEndpoint(h.address + ":" + std::to_string(h.consolePort))) &&
            client.sendCommand("set_context=4") == qel::CRConsoleClient::Success)
            for (; next < burst.groups.size(); ++next) {
                const auto& group = burst.groups[next];
                if (burst.inTransaction[next]) {
                    int result = client.sendCommand("begin_transaction");
                    bool applied = result == qel::CRConsoleClient::Success;
                    const bool begun = applied;
                    // Without a transaction the records would be applied one by one.
                    for (size_t n = 0; n < group.size() && applied; ++n) {
                        result = client.sendCommand(group[n].command);
                        applied = result == qel::CRConsoleClient::Success;
                    }
                    if (result == Closed)
                        break;
                    result = client.sendCommand(applied ? "end_transaction" : "abort_transaction");
                    if (result == Closed)
                        break;
                    applied = applied && result == qel::CRConsoleClient::Success;
                    if (burst.refused[next] && begun)
                        ++(applied ? out.wronglyAcknowledged : out.refusedWhole);
                    if (applied)
                        out.acknowledged.insert(out.acknowledged.end(), group.begin(), group.end());
                    else
                        for (const Change& c : group)
                            out.uncertain.insert(c.key);
                } else {
                    const int result = client.sendCommand(group[0].command);
                    if (result == Closed)
                        break;
                    // A change refused here (a modify or delete of what is not there, or one
                    // answered stale) is the host's answer; its key is left out of the check.
                    if (result == qel::CRConsoleClient::Success)
                        out.acknowledged.push_back(group[0]);
                    else
                        out.uncertain.insert(group[0].key);
                }
            }
    } catch (...) {
        // The host was killed under the client.
    }
    for (; next < burst.groups.size(); ++next)
        for (const Change& c : burst.groups[next])
            out.uncertain.insert(c.key);
    return out;
}

bool holds(const fs::path& file, const std::string& text) {
    std::ifstream in(file, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return content.find(text) != std::string::npos;
}

/// The two hosts, each the other's peer, run and killed as the round decides.
class Pair {
public:
    Pair()
        : a(1, "127.0.0.2", "sync.interval=1\n", true), b(2, "127.0.0.3", "sync.interval=1\n", true) {}
    /// A failed run keeps both hosts' folders.
    ~Pair() {
        if (::testing::Test::HasFailure())
            keep();
    }

    HostSetup& setup(int i) { return i == 0 ? a : b; }
    const std::string& peerFolder(int i) const { return i == 0 ? kB : kA; }

    /// Reads what each running host wrote, so that no host waits on a full pipe.
    void pump() {
        for (auto& h : hosts)
            if (h)
                h->linesHolding(kServing);
    }
    /// Polls the condition every 20 ms, reading the hosts' output, until it holds (true) or
    /// the seconds have passed.
    bool until(int seconds, const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            pump();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool drained(int i, int seconds = 180) {
        const fs::path dir = setup(i).folder.file("storage/sync/" + peerFolder(i));
        return until(seconds, [&] { return HostSetup::isDrained(dir); });
    }

    void start(int i) {
        hosts[i] = std::make_unique<HostProcess>(setup(i).args());
        ASSERT_TRUE(until(120, [&] { return hosts[i]->linesHolding(kServing) == 1; }))
            << state() << "\nThe stacks of host " << i + 1 << ":\n" << stacks(hosts[i]->pid());
    }
    void kill(int i) {
        hosts[i]->signal(SIGKILL);
        EXPECT_EQ(hosts[i]->wait(), -1);
        hosts[i].reset();
    }
    void stop() {
        for (auto& h : hosts)
            h->signal(SIGTERM);
        for (auto& h : hosts)
            EXPECT_EQ(h->wait(), 0) << h->output();
    }

    /// Sends a change to host i and waits until it is in the peer's log and the log has gone
    /// to the peer: everything the host logged before it has gone too.
    void settle(int i, const std::string& key) {
        HostSetup& h = setup(i);
        const fs::path dir = h.folder.file("storage/sync/" + peerFolder(i));
        ASSERT_TRUE(drained(i)) << state();
        // A file's end is acknowledged and its line written before the file is removed; the
        // line that a removed file was processed comes after the removal.
        const char* const sent = "The sync publisher processed ";
        const size_t before = hosts[i]->linesHolding(sent);
        h.send({"set_context=4", keyValue("add", key, "quiet")});
        const auto logged = [&] {
            std::error_code ignored;
            for (const auto& entry : fs::recursive_directory_iterator(dir, ignored))
                if (entry.is_regular_file(ignored) &&
                    holds(entry.path(), "query.KKEY=" + key + "\n"))
                    return true;
            return hosts[i]->linesHolding(sent) > before;
        };
        ASSERT_TRUE(until(60, logged)) << state();
        ASSERT_TRUE(drained(i)) << state();
    }

    /// Each host's sync folders and output, for a failure's message.
    std::string state() {
        std::string text;
        for (int i : {0, 1}) {
            text += "host " + std::to_string(i + 1) + " sync folder:\n";
            std::error_code ignored;
            for (const auto& entry : fs::recursive_directory_iterator(
                     setup(i).folder.file("storage/sync"), ignored))
                text += "  " + entry.path().string() +
                        (entry.is_regular_file(ignored)
                             ? " " + std::to_string(fs::file_size(entry.path(), ignored))
                             : "") +
                        "\n";
            text += "host " + std::to_string(i + 1) + " output:\n" +
                    (hosts[i] ? hosts[i]->output() : std::string("(not running)\n"));
        }
        return text;
    }

    /// Copies both hosts' folders, with each host's output, to a folder that outlives the
    /// test, and prints where.
    void keep() {
        const fs::path kept = fs::temp_directory_path() /
                              ("qel-soak-" + std::to_string(seed) + "-" + std::to_string(::getpid()));
        std::error_code ignored;
        for (int i : {0, 1}) {
            const fs::path to = kept / ("host" + std::to_string(i + 1));
            fs::create_directories(to, ignored);
            fs::copy(setup(i).folder.path(), to,
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks, ignored);
            std::ofstream(to / "output.txt") << (hosts[i] ? hosts[i]->output() : std::string());
        }
        std::printf("soak folders kept in %s\n", kept.c_str());
    }

    uint32_t seed = 0;
    HostSetup a;
    HostSetup b;
    std::unique_ptr<HostProcess> hosts[2];

private:
    const std::string kA = "a";
    const std::string kB = "b";
};

std::string envOr(const char* name, const std::string& otherwise) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : otherwise;
}

TEST(QelhostSoak, TwoHostsChangedFromBothSidesAndKilledAtRandomEndEqual) {
    const uint32_t seed = static_cast<uint32_t>(
        std::stoul(envOr("QEL_SOAK_SEED", std::to_string(std::random_device{}()))));
    const int rounds = std::stoi(envOr("QEL_SOAK_ROUNDS", "8"));
    SCOPED_TRACE("soak seed " + std::to_string(seed) + " (QEL_SOAK_SEED=" +
                 std::to_string(seed) + " replays it)");
    std::mt19937 random(seed);
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    Pair pair;
    pair.seed = seed;
    ASSERT_NE(pair.a.consolePort, 0);
    makePeers(pair.a, pair.b);
    if (HasFatalFailure())
        return;
    for (int i : {0, 1})
        pair.start(i);
    if (HasFatalFailure())
        return;

    // Per key: the hosts that changed it, and each host's last acknowledged change.
    std::map<std::string, std::set<int>> changedBy;
    std::map<std::string, std::string> lastAcknowledged;
    std::set<std::string> uncertain;
    int serial = 0;
    int kills = 0;
    size_t acknowledged = 0;
    int wronglyAcknowledged = 0;
    int refusedWhole = 0;
    const auto began = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        Burst bursts[2];
        for (int i : {0, 1})
            for (int left = 40 + below(40); left > 0;) {
                const bool transaction = below(3) == 0;
                const int size = transaction ? std::min(left, 1 + below(15)) : 1;
                std::vector<Change> group;
                for (int n = 0; n < size; ++n) {
                    const int pick = below(100);
                    const std::string op = pick < 40 ? "add" : pick < 75 ? "modify" : "del";
                    const std::string value =
                        op == "del" ? "" : "r" + std::to_string(round) + "h" +
                                               std::to_string(i) + "n" + std::to_string(serial++);
                    // A modify now and then sets or changes the object's domains.
                    const int domains = op == "modify" ? below(8) : 7;
                    if (below(4) == 0) {
                        const int number = below(kBindings);
                        const std::string duration = op == "del" ? "" : std::to_string(serial++);
                        const char* const lists[] = {"domains=Administrators,Observers\n",
                                                     "domains-=Observers\n",
                                                     "domains+=Observers\n",
                                                     "domains=Observers,All devices\n",
                                                     "", "", "", ""};
                        group.push_back({"b" + bindingColumn(number), duration,
                                         binding(op, number, duration, lists[domains])});
                        changedBy["b" + bindingColumn(number)].insert(i);
                    } else {
                        const std::string key = "k" + std::to_string(below(kKeys));
                        const char* const lists[] = {"domains=Administrators\n",
                                                     "domains+=All devices\n",
                                                     "domains-=Observers\n",
                                                     "domains=Observers,All devices\n",
                                                     "", "", "", ""};
                        group.push_back({key, value, keyValue(op, key, value, lists[domains])});
                        changedBy[key].insert(i);
                    }
                }
                // Now and then a transaction deletes a default domain between two adds that
                // name it, as a peer's log carries them: it is refused at the second add.
                const bool refused = transaction && below(6) == 0;
                if (refused) {
                    const bool ofBindings = below(2) == 0;
                    std::vector<Change> around;
                    for (int n = 0; n < 2; ++n) {
                        if (ofBindings) {
                            const int number = below(kBindings);
                            const std::string duration = std::to_string(serial++);
                            around.push_back(
                                {"b" + bindingColumn(number), duration,
                                 binding("add", number, duration,
                                         "domains=Administrators,All devices,Observers\n")});
                            changedBy["b" + bindingColumn(number)].insert(i);
                        } else {
                            const std::string key = "k" + std::to_string(below(kKeys));
                            const std::string value = "r" + std::to_string(round) + "h" +
                                                      std::to_string(i) + "n" +
                                                      std::to_string(serial++);
                            around.push_back({key, value,
                                              keyValue("add", key, value,
                                                       "domains=Administrators,Observers\n")});
                            changedBy[key].insert(i);
                        }
                    }
                    group.insert(group.begin(), around[0]);
                    group.insert(group.begin() + 1,
                                 {"", "", domainDeletion(ofBindings ? "All devices" : "Observers")});
                    group.insert(group.begin() + 2, around[1]);
                }
                bursts[i].groups.push_back(group);
                bursts[i].inTransaction.push_back(transaction);
                bursts[i].refused.push_back(refused);
                left -= size;
                // Now and then a default domain is deleted alone (refused: the built-in domains
                // stay) and added again (a change of the stored one).
                if (below(8) == 0) {
                    const bool observers = below(2) == 0;
                    bursts[i].groups.push_back(
                        {{"", "", domainDeletion(observers ? "Observers" : "All devices")}});
                    bursts[i].groups.push_back(
                        {{"", "", domainAdd(observers, "r" + std::to_string(round))}});
                    for (int n = 0; n < 2; ++n) {
                        bursts[i].inTransaction.push_back(false);
                        bursts[i].refused.push_back(false);
                    }
                }
            }
        // A host killed at a random point of the round: while the bursts are on their way, or
        // right after its last acknowledgement.
        const int victim = below(3) == 0 ? -1 : below(2);
        const int delayMs = below(600);
        Outcome outcomes[2];
        std::atomic<int> done{0};
        std::thread senders[2];
        for (int i : {0, 1})
            senders[i] = std::thread([&, i] {
                outcomes[i] = sendBurst(pair.setup(i), bursts[i]);
                ++done;
            });
        const auto sent = std::chrono::steady_clock::now();
        pair.until(300, [&] {
            if (victim >= 0 && pair.hosts[victim] &&
                std::chrono::steady_clock::now() - sent >= std::chrono::milliseconds(delayMs)) {
                pair.kill(victim);
                ++kills;
            }
            return done == 2 && (victim < 0 || !pair.hosts[victim]);
        });
        for (auto& s : senders)
            s.join();
        for (int i : {0, 1}) {
            wronglyAcknowledged += outcomes[i].wronglyAcknowledged;
            refusedWhole += outcomes[i].refusedWhole;
            acknowledged += outcomes[i].acknowledged.size();
            for (const Change& c : outcomes[i].acknowledged)
                lastAcknowledged[c.key + "@" + std::to_string(i)] = c.value;
            uncertain.insert(outcomes[i].uncertain.begin(), outcomes[i].uncertain.end());
        }
        if (victim >= 0) {
            pair.start(victim);
            if (HasFatalFailure())
                return;
        }
    }

    // Quiet: each host's last change goes to the other after everything it logged before.
    for (const auto& [host, key] : {std::pair{0, "quiet-a"}, {1, "quiet-b"}, {0, "quiet-a2"}}) {
        pair.settle(host, key);
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(pair.drained(1)) << pair.state();
    pair.stop();

    // Every table, row for row, with the columns that hold each host's own keys left out; the
    // memberships of each object by its natural key, the domains by id (only built-in domains
    // are named here); the kept changes but deletions are each host's own too (a host keeps
    // its peers' changes, not its own).
    for (const auto& [table, rows] : everyTable(pair.a, pair.b))
        EXPECT_EQ(rows.first == rows.second ? "" : difference(rows.first, rows.second), "")
            << table;
    for (const char* table : {"qel_keyvalues", "dhcp_abindings4"}) {
        const std::string query =
            std::string(table == std::string("qel_keyvalues") ? "o.KKEY" : "o.IPADDR") +
            ", d.DOMAIN_ID FROM " + table + " o JOIN qel_domain_id d ON d.SRC_PK = o.PK AND "
            "d.SRC_TABLE = CAST(d.DOMAIN_ID AS VARCHAR(12)) || '_" + table + "' ORDER BY 1, 2";
        EXPECT_EQ(difference(pair.a.rows(query), pair.b.rows(query)), "") << table;
    }
    // Every transaction that deleted a default domain before an add naming it was refused:
    // the default domains are there on both hosts.
    EXPECT_EQ(wronglyAcknowledged, 0);
    for (HostSetup* h : {&pair.a, &pair.b})
        EXPECT_EQ(h->rows("OID, NAME FROM qel_domains WHERE OID < 3 ORDER BY OID"),
                  (Lines{"0|Administrators", "1|Observers", "2|All|devices"}));

    // A key only one host changed, every change acknowledged, holds its last change.
    std::map<std::string, std::string> stored;
    for (const std::string& row :
         pair.a.rows("KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues WHERE KCLASS = 'c'")) {
        const auto bar = row.find('|');
        stored[row.substr(0, bar)] = bar == std::string::npos ? "" : row.substr(bar + 1);
    }
    for (const std::string& row : pair.a.rows("IPADDR, LEASE_DURATION FROM dhcp_abindings4")) {
        const auto bar = row.find('|');
        stored["b" + row.substr(0, bar)] = row.substr(bar + 1);
    }
    int checked = 0;
    for (const auto& [key, by] : changedBy) {
        if (by.size() != 1 || uncertain.count(key) != 0)
            continue;
        const auto last = lastAcknowledged.find(key + "@" + std::to_string(*by.begin()));
        if (last == lastAcknowledged.end())
            continue;
        ++checked;
        const auto found = stored.find(key);
        EXPECT_EQ(found == stored.end() ? "" : found->second, last->second) << key;
    }
    EXPECT_GT(checked, 0);
    std::printf("soak seed %u: %d rounds, %d kills, %zu changes acknowledged, %d transactions "
                "refused whole, %zu objects, %d keys checked, %lld s\n",
                seed, rounds, kills, acknowledged, refusedWhole, stored.size(), checked,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::steady_clock::now() - began)
                                           .count()));
}

} // namespace
