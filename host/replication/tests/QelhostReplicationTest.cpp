// host/replication/tests/QelhostReplicationTest.cpp
// The qelhost program with the database and replication plug-ins, as a child process: the
// replication tasks run on its DHCP contexts, and its console applies what a peer sends to
// its database, read back by isql.
#include "class_a/prst_generic/CPasswordHash.h"
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/tests/support/CommandOutput.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using qel::host::test::change;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::kHostProcessTimeout;
using qel::host::test::linesStartingWith;
using qel::host::test::makeKnownPeers;
using qel::host::test::makePeers;
using qel::host::test::PeerClient;
using qel::host::test::reached;
using qel::host::test::record;
using qel::host::test::serves;
using qel::host::test::startBoth;
using qel::host::test::started;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

TEST(QelhostReplication, RunsTheReplicationTasksAndAppliesWhatAPeerSends) {
    HostSetup setup(1, "127.0.0.1", "", true);
    ASSERT_NE(setup.consolePort, 0);
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    {
        PeerClient peer("pw", "sync", kHostProcessTimeout);
        ASSERT_TRUE(
            peer.directConnect(qel::CEndpoint("127.0.0.1:" + std::to_string(setup.consolePort))))
            << host.output();
        // One transaction, applied at its end; then one record outside any.
        const std::vector<std::string> commands = {
            "set_context=4",
            "begin_transaction",
            // The sender's domain ids are its own: they are not applied here.
            record("add", "a", "class=c\ndomains=0,1\nkey=a\nvalue=first\n"),
            record("add", "b", "class=c\nkey=b\nvalue=second\n"),
            record("modify", "a", "class=c\nkey=a\nvalue=changed\n"),
            "end_transaction",
            record("del", "b", ""),
        };
        for (const std::string& command : commands)
            EXPECT_EQ(peer.sendCommand(command), qel::CRConsoleClient::Success) << command << "\n"
                                                                                << peer.message();
        // A transaction the peer aborts leaves nothing; what the host does not keep is refused.
        EXPECT_EQ(peer.sendCommand("begin_transaction"), qel::CRConsoleClient::Success);
        EXPECT_EQ(peer.sendCommand(record("add", "x", "class=c\nkey=x\nvalue=lost\n")),
                  qel::CRConsoleClient::Success);
        EXPECT_EQ(peer.sendCommand("abort_transaction"), qel::CRConsoleClient::Success);
        EXPECT_EQ(peer.sendCommand("sync_user_access_control\n_event_operation=add\nquery=2\n"
                                   "query.OID=16\n"),
                  qel::CRConsoleClient::Refused);
        EXPECT_EQ(peer.message(), "Cannot apply a record of class 'user_access_control'. (This "
                                  "host does not keep records of that class.)");
    }
    host.signal(SIGTERM);
    ASSERT_EQ(host.wait(), 0) << host.output();
    const std::string& out = host.output();
    // The replication plug-in's tasks ran on the DHCP contexts, a receiver for each family, and
    // stopped with them.
    EXPECT_EQ(linesStartingWith(out, {"(debug) leasecast: The leasecast"}),
              (Lines{"(debug) leasecast: The leasecast writer is running.",
                     "(debug) leasecast: The leasecast resync is running.",
                     "(debug) leasecast: The leasecast receiver is running.",
                     "(debug) leasecast: The leasecast receiver is running.",
                     "(debug) leasecast: The leasecast receiver has exited.",
                     "(debug) leasecast: The leasecast receiver has exited.",
                     "(debug) leasecast: The leasecast writer has exited.",
                     "(debug) leasecast: The leasecast resync has exited."}))
        << out;
    // The receiver may read "b" only after its deletion, which it skips; nothing fails.
    EXPECT_EQ(linesStartingWith(out, {"(error)"}), Lines{}) << out;
    EXPECT_EQ(setup.rows("KCLASS, KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues "
                         "ORDER BY KKEY"),
              Lines{"c|a|changed"});
}

// The errors of a host of two that replicate to each other, but for the link to the other
// dropping (one killed, then both stopped at once), or, once the other is gone, a login refused
// by whatever program other tests run took over its ports (the records needed every real login).
Lines unexpectedErrors(const std::string& output) {
    const char* const dropped[] = {
        "(error) rconsole_base: Failed to login to remote server '",
        "(error) leasecast: Failed to send command '",
        "(error) leasecast: Failed to initiate synchronization with server ",
        "(error) rconsole_base: Can't communicate with the server.",
        "(error) rconsole_base: Cannot connect to server ",
        "(error) rconsole_base: Cannot connect. (The QEL DHCP service is not running on the "
        "remote server.)"};
    Lines errors;
    for (const std::string& line :
         linesStartingWith(output, {"(error) leasecast", "(error) host", "(error) rconsole_base"}))
        if (std::none_of(std::begin(dropped), std::end(dropped),
                         [&](const char* d) { return line.rfind(d, 0) == 0; }))
            errors.push_back(line);
    return errors;
}

/// The rows of each query, in one text per host.
Lines tableState(HostSetup& h, std::initializer_list<const char*> queries) {
    Lines all;
    for (const char* query : queries)
        for (const std::string& row : h.rows(query))
            all.push_back(row);
    return all;
}

/// B is killed; what A then sends reaches B once it runs again. Both hosts stop cleanly and
/// log nothing but the dropped link; the processes' output is returned.
std::vector<std::string> killBThenCatchUp(HostSetup& a, HostSetup& b, HostProcess& hostA,
                                          HostProcess& hostB,
                                          const std::vector<std::string>& whileDown) {
    hostB.signal(SIGKILL);
    EXPECT_EQ(hostB.wait(), -1);
    const size_t before = hostA.linesHolding("has processed file");
    a.send(whileDown);
    HostProcess again(b.args());
    EXPECT_TRUE(again.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << again.output();
    reached(hostA, a, "b", before, 120);
    EXPECT_TRUE(b.drained("a"));
    hostA.signal(SIGTERM);
    again.signal(SIGTERM);
    EXPECT_EQ(hostA.wait(), 0) << hostA.output();
    EXPECT_EQ(again.wait(), 0) << again.output();
    std::vector<std::string> outputs;
    for (HostProcess* h : {&hostA, &again}) {
        EXPECT_EQ(unexpectedErrors(h->output()), Lines{}) << h->output();
        outputs.push_back(h->output());
    }
    return outputs;
}

TEST(QelhostReplication, ACommandFromAHostWithoutADatabaseIsRefused) {
    // Without the database plug-in the console applies nothing. The replication plug-in,
    // which needs it, would end the start for what it lacks: it is not there either.
    HostSetup setup;
    fs::remove(setup.folder.file("plugins/qeldatabase.so"));
    fs::remove(setup.folder.file("plugins/leasecast.so"));
    // A database that the configuration names must open; this host names none.
    std::string text = setup.folder.read("qel.conf");
    text.erase(text.find("system.db.name=peer\n"), std::string("system.db.name=peer\n").size());
    setup.folder.write("qel.conf", text);
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    {
        PeerClient peer("pw", "sync", kHostProcessTimeout);
        ASSERT_TRUE(
            peer.directConnect(qel::CEndpoint("127.0.0.1:" + std::to_string(setup.consolePort))));
        EXPECT_EQ(peer.sendCommand("begin_transaction"), qel::CRConsoleClient::Refused);
        EXPECT_EQ(peer.message(), "not supported");
    }
    host.signal(SIGTERM);
    ASSERT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(linesStartingWith(host.output(), {"(info) leasecast: "}), Lines{}) << host.output();
}

// Two hosts on loopback, each with its own database, storage and index, each the other's
// replication peer. A change applied on a host with its own index stands for one made there.
// Each host changes its own objects, one host after the other: without the peers' indexes a
// change also goes back to its origin, where it changes nothing. Each step waits until the
// other database shows it.
TEST(QelhostReplication, TwoHostsReplicateEachOthersChanges) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    // A fresh pair: the first copies run while the changes are made.
    makePeers(a, b);
    // Every table the test changes, in one text per host.
    const auto state = [](HostSetup& h) {
        return tableState(
            h, {"'kv', KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY",
                "'user', NAME, DESCRIPTION FROM qel_user_accounts ORDER BY NAME",
                "'policy', NAME, DESCRIPTION FROM dhcp_policies4 ORDER BY NAME",
                "'rule', CONDITION, PRI FROM qel_rule4 ORDER BY CONDITION"});
    };
    const char* const processed = "has processed file";
    const std::string user = "query=130\nquery.NAME=dee\n";
    const std::string policy = "query=130\nquery.NAME=gold\n";
    const std::string rule = "query=136\nquery.CONDITION=[mac]\n";
    {
        std::unique_ptr<HostProcess> hostA, hostB;
        ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
        size_t before = hostA->linesHolding(processed);
        a.send({"set_context=4", "begin_transaction",
                record("add", "a", "class=c\nkey=a\nvalue=from-a\n", 1),
                record("add", "b", "class=c\nkey=b\nvalue=from-a\n", 1),
                change("user_account", "add", 1, user, "description=from-a\nname=dee\n"),
                change("policy", "add", 1, policy, "description=from-a\nname=gold\n"),
                change("rule", "add", 1, rule, "condition=[mac]\npri=1\n"), "end_transaction"});
        reached(*hostA, a, "b", before);
        // B changes what it got from A (its echo back to A changes nothing there).
        before = hostB->linesHolding(processed);
        b.send({"set_context=4", record("add", "c", "class=c\nkey=c\nvalue=from-b\n", 2),
                record("modify", "a", "class=c\nkey=a\nvalue=changed-on-b\n", 2),
                change("user_account", "modify", 2, user, "description=changed-on-b\nname=dee\n"),
                change("rule", "modify", 2, rule, "condition=[mac]\npri=7\n")});
        reached(*hostB, b, "a", before);
        EXPECT_TRUE(a.drained("b"));
        before = hostA->linesHolding(processed);
        a.send({record("del", "b", "", 1), change("policy", "del", 1, policy)});
        reached(*hostA, a, "b", before);
        EXPECT_TRUE(b.drained("a"));
        killBThenCatchUp(a, b, *hostA, *hostB,
                         {record("add", "d", "class=c\nkey=d\nvalue=while-b-was-down\n", 1),
                          change("rule", "del", 1, rule)});
    }
    const Lines expected = {"kv|a|changed-on-b", "kv|c|from-b", "kv|d|while-b-was-down",
                            "user|dee|changed-on-b"};
    EXPECT_EQ(state(a), expected);
    EXPECT_EQ(state(b), expected);
}

// Every replicated class, both families' records among them, each way between two hosts.
// Two hosts on loopback, each with its own database, storage and index, each the other's
// replication peer, both families on. A change applied on a host with its own index stands for
// one made there. Each host changes its own objects, one host after the other: without the
// peers' indexes a change also goes back to its origin, where it changes nothing. Each step
// waits until the other database shows it; at the end both databases hold every record once.
TEST(QelhostReplication, TwoHostsReplicateEveryClassOfBothFamilies) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    // A fresh pair: the first copies run while the changes are made.
    makePeers(a, b);
    // Every table the test changes, in one text per host: the rows, then how many of each.
    const auto state = [](HostSetup& h) {
        return tableState(
            h, {"'kv', KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY",
                "'user', NAME, DESCRIPTION FROM qel_user_accounts ORDER BY NAME",
                "'device', NAME, DESCRIPTION FROM qel_accounts ORDER BY NAME",
                "'domain', NAME FROM qel_domains WHERE NAME IN ('Lab', 'Ops') ORDER BY NAME",
                "'user_acl', COUNT(*) FROM qel_user_access_control",
                "'device_acl', COUNT(*) FROM qel_access_control",
                "'policy', NAME, DESCRIPTION FROM dhcp_policies4 ORDER BY NAME",
                "'rule', CONDITION, PRI FROM qel_rule4 ORDER BY CONDITION",
                "'pool4', NAME, DESCRIPTION FROM dhcp_apools4 ORDER BY NAME",
                "'pool6', NAME, DESCRIPTION FROM dhcp_apools6 ORDER BY NAME",
                "'binding4', CLIENT_ID, LEASE_DURATION FROM dhcp_abindings4 ORDER BY CLIENT_ID",
                "'binding6', CLIENT_ID, IAID FROM dhcp_abindings6 ORDER BY CLIENT_ID"});
    };
    const char* const processed = "has processed file";
    const std::string user = "query=130\nquery.NAME=dee\n";
    const std::string device = "query=129\nquery.ACLASS=device4\nquery.NAME=cable-7\n";
    const std::string policy = "query=130\nquery.NAME=gold\n";
    const std::string rule = "query=136\nquery.CONDITION=[mac]\n";
    const std::string pool4 = "query=130\nquery.NAME=office\n";
    const std::string pool6 = "query=130\nquery.NAME=lab6\n";
    const auto binding4 = [](const std::string& address, const std::string& client, int duration) {
        return "client_id=" + client + "\nipaddr=" + address +
               "\nlease_duration=" + std::to_string(duration) + "\nrelay=10.1.2.1\n";
    };
    const auto binding6 = [](const std::string& address, const std::string& duid, int iaid) {
        return "client_id=" + duid + "\niaid=" + std::to_string(iaid) +
               "\niatype=iana\nipaddr=" + address + "\nlease_duration=3600\nrelay=2001:db8::1\n";
    };
    const std::string pool6Fields =
        "name=lab6\npref_lt=1800\nprefix_len=64\nrangestart=2001:db8::10\n"
        "rangestop=2001:db8::ff\nrelay=2001:db8::1\nvalid_lt=3600\n";
    {
        std::unique_ptr<HostProcess> hostA, hostB;
        ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
        size_t before = hostA->linesHolding(processed);
        a.send({"set_context=4", "begin_transaction",
                record("add", "a", "class=c\nkey=a\nvalue=from-a\n", 1),
                record("add", "b", "class=c\nkey=b\nvalue=from-a\n", 1),
                change("domain", "add", 1, "query=130\nquery.NAME=Lab\n", "name=Lab\n"),
                change("user_role", "add", 1, "query=130\nquery.NAME=Ops\n", "name=Ops\n"),
                // The operator sets the password in clear at the origin; its stored form travels.
                change("user_account", "add", 1, user,
                       "acl=Ops\ndescription=from-a\nname=dee\npass=set on a\n"),
                change("account", "add", 1, device,
                       "acl=Lab\nclass=device4\ndescription=from-a\nname=cable-7\n"),
                change("policy", "add", 1, policy, "description=from-a\nname=gold\n"),
                change("rule", "add", 1, rule, "condition=[mac]\npri=1\n"),
                change("address_pool", "add", 1, pool4,
                       "description=from-a\nname=office\nprefix_len=24\nrangestart=10.1.2.10\n"
                       "rangestop=10.1.2.200\nrelay=10.1.2.1\nvalid_lt=3600\n"),
                change("address_binding", "add", 1, "query=131\nquery.IPADDR=10.1.2.20\n",
                       binding4("10.1.2.20", "01-00-11-22-33-44-55", 3600)),
                "end_transaction", "set_context=6", "begin_transaction",
                change("address_pool", "add", 1, pool6, "description=from-a\n" + pool6Fields),
                change("address_binding", "add", 1, "query=131\nquery.IPADDR=2001:db8::20\n",
                       binding6("2001:db8::20", "00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-55", 7)),
                "end_transaction"});
        reached(*hostA, a, "b", before);
        // B changes what it got from A and makes bindings of its own, in both families (its
        // echo back to A changes nothing there).
        before = hostB->linesHolding(processed);
        b.send(
            {"set_context=4", record("add", "c", "class=c\nkey=c\nvalue=from-b\n", 2),
             record("modify", "a", "class=c\nkey=a\nvalue=changed-on-b\n", 2),
             change("user_account", "modify", 2, user,
                    "acl=Ops\ndescription=changed-on-b\nname=dee\npass=**********\n"),
             change("rule", "modify", 2, rule, "condition=[mac]\npri=7\n"),
             change("address_binding", "add", 2, "query=131\nquery.IPADDR=10.1.2.21\n",
                    binding4("10.1.2.21", "01-00-11-22-33-44-66", 600)),
             "set_context=6",
             change("address_pool", "modify", 2, pool6, "description=changed-on-b\n" + pool6Fields),
             change("address_binding", "add", 2, "query=131\nquery.IPADDR=2001:db8::21\n",
                    binding6("2001:db8::21", "00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-66", 9))});
        reached(*hostB, b, "a", before);
        EXPECT_TRUE(a.drained("b"));
        before = hostA->linesHolding(processed);
        a.send({"set_context=4", record("del", "b", "", 1), change("policy", "del", 1, policy)});
        reached(*hostA, a, "b", before);
        EXPECT_TRUE(b.drained("a"));
        const std::vector<std::string> outputs = killBThenCatchUp(
            a, b, *hostA, *hostB,
            {"set_context=4", record("add", "d", "class=c\nkey=d\nvalue=while-b-was-down\n", 1),
             change("rule", "del", 1, rule)});
        // The stored password form travels only in the peers' logs, never in a log line.
        for (const std::string& output : outputs)
            EXPECT_EQ(output.find("$y$"), std::string::npos) << output;
    }
    const Lines expected = {"kv|a|changed-on-b",
                            "kv|c|from-b",
                            "kv|d|while-b-was-down",
                            "user|dee|changed-on-b",
                            "device|cable-7|from-a",
                            "domain|Lab",
                            "domain|Ops",
                            "user_acl|1",
                            "device_acl|1",
                            "pool4|office|from-a",
                            "pool6|lab6|changed-on-b",
                            "binding4|01-00-11-22-33-44-55|3600",
                            "binding4|01-00-11-22-33-44-66|600",
                            "binding6|00-01-00-01-2B-3C-4D-5E-00-11-22-33-44-55|7",
                            "binding6|00-01-00-01-2B-3C-4D-5E-00-11-22-33-44-66|9"};
    EXPECT_EQ(state(a), expected);
    EXPECT_EQ(state(b), expected);
    // The user logs in on either host with the password set on A.
    for (HostSetup* h : {&a, &b}) {
        const Lines stored = h->rows("PASS FROM qel_user_accounts WHERE NAME = 'dee'");
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(qel::CPasswordHash::verify("set on a", stored[0])) << stored[0];
        EXPECT_FALSE(qel::CPasswordHash::verify("**********", stored[0]));
    }
}

// A host whose peer never answers stops at once: the publisher's wait on the peer is
// cancelled, and the log it could not send stays for the next run.
TEST(QelhostReplication, AHostWhosePeerIsDownStopsPromptlyAndKeepsItsLog) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    {
        HostProcess once(a.args(true));
        ASSERT_EQ(once.wait(), 0) << once.output();
    }
    // The peer's query port takes the datagram and nobody answers it.
    HostSetup b(2, "127.0.0.3");
    EXPECT_EQ(a.isql("INSERT INTO qel_rep_peers (PK, OID, MOD_TIME, TARGET, LOG_DIR, "
                     "CONSOLE_USER, CONSOLE_PASS, CLASSES, ENABLED) VALUES (900001, 900001, 0, '" +
                     b.address + ":" + std::to_string(b.dhcpPort) +
                     "', 'b', 'sync', 'pw', '*', 1);\nCOMMIT;"),
              "");
    HostProcess host(a.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    a.send({"set_context=4", record("add", "a", "class=c\nkey=a\nvalue=kept\n", 1)});
    // The record waits in a closed log while the publisher tries the peer. (The folder also
    // holds the new peer's full copy, in a folder of its own.)
    const fs::path dir = a.folder.file("storage/sync/b");
    const auto closedLogs = [&] {
        std::string text;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(dir, ignored))
            if (entry.is_regular_file(ignored) && entry.path().filename() != "transactions.log")
                text += a.folder.read("storage/sync/b/" + entry.path().filename().string());
        return text;
    };
    EXPECT_TRUE(HostSetup::eventually(
        300, [&] { return closedLogs().find("value=kept\n") != std::string::npos; }));
    const auto before = std::chrono::steady_clock::now();
    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(), 0) << host.output();
    // Far below the console client's 60-second time-outs.
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              std::chrono::seconds(10) * qel::test::timeFactor());
    const std::string kept = closedLogs();
    EXPECT_NE(kept.find("value=kept\n"), std::string::npos) << kept;
}

/// Stops a host with SIGTERM, as an operator does; it logged nothing but dropped links.
void stopped(HostProcess& host) {
    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(unexpectedErrors(host.output()), Lines{}) << host.output();
}

/// The key/value rows of a host, key and value joined by "|".
Lines keyValues(HostSetup& h) {
    return h.rows("KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY");
}

/// Both hosts run and A adds Y, which reaches B, as do the first full copies; then the other host
/// stops, and `changing` (A or B) applies its change of Y, which waits in its log, and stops too.
/// Returns once the clock is past that change's stored time (times have whole seconds), so that a
/// change made next is the later one.
void changeWhileThePeerIsDown(HostSetup& a, HostSetup& b, HostSetup& changing,
                              const std::string& change) {
    const bool onA = &changing == &a;
    {
        auto hostA = started(a);
        auto hostB = started(b);
        serves(*hostA);
        serves(*hostB);
        const size_t before = hostA->linesHolding("has processed file");
        a.send({"set_context=4", record("add", "y", "class=c\nkey=y\nvalue=first\n", 1)});
        reached(*hostA, a, "b", before);
        // B's first full copy has reached A too: none is left to send later.
        EXPECT_TRUE(b.drained("a"));
        stopped(onA ? *hostB : *hostA);
        changing.send({"set_context=4", change});
        stopped(onA ? *hostA : *hostB);
    }
    const Lines modified = changing.rows("MOD_TIME FROM qel_keyvalues WHERE KKEY = 'y'");
    ASSERT_EQ(modified.size(), 1u);
    const int64_t changedAt = std::stoll(modified[0]);
    ASSERT_TRUE(HostSetup::eventually(30, [&] { return qel::CTimeT::now() > changedAt; }));
}

/// What the deleting plug-in reads in the host's environment: "CLASS/KEY" of the key/value it
/// deletes as the host starts.
const char* const kDeleteKeyValue = "QEL_TEST_DELETE_KEYVALUE";

/// Starts a host whose deleting plug-in deletes key/value "c/y".
std::unique_ptr<HostProcess> deleting(HostSetup& h) {
    ::setenv(kDeleteKeyValue, "c/y", 1);
    auto host = started(h);
    ::unsetenv(kDeleteKeyValue);
    return host;
}

/// Applies the records with "qelhost --records" on a host that is not running.
void load(HostSetup& h, const std::vector<std::string>& records) {
    std::vector<std::string> args = h.args(true);
    args.push_back("--records");
    args.push_back(h.folder.write("load.records", qel::host::test::recordsText(records)));
    HostProcess once(args);
    EXPECT_EQ(once.wait(), 0) << once.output();
}

/// Starts a host whose clock is the seconds behind (negative) or ahead of this one's: it runs with
/// the test-support library that moves the C library's clock preloaded.
std::unique_ptr<HostProcess> startedWithClockOffset(HostSetup& h, int seconds) {
    ::setenv("LD_PRELOAD", QEL_CLOCK_OFFSET_PRELOAD, 1);
    ::setenv("QEL_TEST_CLOCK_OFFSET", std::to_string(seconds).c_str(), 1);
    // A sanitized host wants its run-time library first, ahead of the preloaded one.
    const std::string sanitizer = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    ::setenv("ASAN_OPTIONS", (sanitizer + ":verify_asan_link_order=0").c_str(), 1);
    auto host = started(h);
    ::setenv("ASAN_OPTIONS", sanitizer.c_str(), 1);
    ::unsetenv("QEL_TEST_CLOCK_OFFSET");
    ::unsetenv("LD_PRELOAD");
    return host;
}

/// Makes the hosts each other's peers and runs both until each has sent its first full copy.
void exchangeFirstCopies(HostSetup& a, HostSetup& b) {
    EXPECT_EQ(a.isql(qel::host::test::peerRow(b, "b")), "");
    EXPECT_EQ(b.isql(qel::host::test::peerRow(a, "a")), "");
    auto hostA = started(a);
    auto hostB = started(b);
    serves(*hostA);
    serves(*hostB);
    for (HostProcess* h : {hostA.get(), hostB.get()})
        ASSERT_TRUE(h->readUntilCount("The leasecast resync subtask has exited.", 1))
            << h->output();
    EXPECT_TRUE(a.drained("b"));
    EXPECT_TRUE(b.drained("a"));
    stopped(*hostA);
    stopped(*hostB);
}

/// Sends each host its change, one right after the other; returns once each reached the peer.
void bothChange(HostSetup& a, HostSetup& b, HostProcess& hostA, HostProcess& hostB,
                const std::string& onA, const std::string& onB) {
    const size_t beforeA = hostA.linesHolding("has processed file");
    const size_t beforeB = hostB.linesHolding("has processed file");
    a.send({"set_context=4", onA});
    b.send({"set_context=4", onB});
    reached(hostA, a, "b", beforeA);
    reached(hostB, b, "a", beforeB);
}

// Two hosts that change one object at the same time (times have whole seconds) end with the
// same value: the change of the lower server index, on both.
TEST(QelhostReplication, ChangesMadeInOneSecondOnBothHostsEndWithTheLowerServersValue) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    makeKnownPeers(a, b);
    const std::string at = "_event_time=" + qel::CTimeT::now().dateUTC() + "\n";
    {
        auto hostA = started(a);
        auto hostB = started(b);
        serves(*hostA);
        serves(*hostB);
        bothChange(a, b, *hostA, *hostB,
                   record("add", "x", at + "class=c\nkey=x\nvalue=from-a\n", 1),
                   record("add", "x", at + "class=c\nkey=x\nvalue=from-b\n", 2));
        stopped(*hostA);
        stopped(*hostB);
    }
    EXPECT_EQ(keyValues(a), Lines{"x|from-a"});
    EXPECT_EQ(keyValues(b), Lines{"x|from-a"});
}

// B's clock is 30 seconds behind A's. A change B makes after it has A's change is the later on
// both hosts, and so is B's deletion after it: B stamps each one second past the stored change,
// not with its own clock.
TEST(QelhostReplication, AHostWhoseClockIsBehindStampsItsChangeAfterTheStoredOne) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    makeKnownPeers(a, b);
    {
        auto hostA = started(a);
        auto hostB = startedWithClockOffset(b, -30);
        serves(*hostA);
        serves(*hostB);
        size_t before = hostA->linesHolding("has processed file");
        a.send({"set_context=4", record("add", "x", "class=c\nkey=x\nvalue=from-a\n", 1)});
        reached(*hostA, a, "b", before);
        before = hostB->linesHolding("has processed file");
        b.send({"set_context=4", record("modify", "x", "class=c\nkey=x\nvalue=from-b\n", 2)});
        reached(*hostB, b, "a", before);
        // B's deletion comes after it too.
        before = hostB->linesHolding("has processed file");
        b.send({"set_context=4", record("add", "z", "class=c\nkey=z\nvalue=from-b\n", 2),
                record("del", "x", "", 2)});
        reached(*hostB, b, "a", before);
        stopped(*hostA);
        stopped(*hostB);
    }
    EXPECT_EQ(keyValues(a), Lines{"z|from-b"});
    EXPECT_EQ(keyValues(b), Lines{"z|from-b"});
    // Z, new on B, carries B's own clock.
    const Lines stamped = b.rows("MOD_TIME FROM qel_keyvalues");
    ASSERT_EQ(stamped.size(), 1u);
    EXPECT_LE(std::stoll(stamped[0]), qel::CTimeT::now().value() - 25);
}

// While A's changes cannot reach B, A modifies Y, then B deletes it: once the hosts talk again
// the deletion, the later change, holds on both, and B keeps it among its deletions.
TEST(QelhostReplication, ADeletionHoldsAgainstAnOlderChangeThatArrivesAfterIt) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    makeKnownPeers(a, b);
    ASSERT_NO_FATAL_FAILURE(changeWhileThePeerIsDown(
        a, b, a, record("modify", "y", "class=c\nkey=y\nvalue=changed-on-a\n", 1)));
    ASSERT_EQ(keyValues(a), Lines{"y|changed-on-a"});
    // B deletes Y in a later second than A's change.
    {
        auto hostB = started(b);
        serves(*hostB);
        b.send({"set_context=4", record("del", "y", "", 2)});
        auto hostA = started(a);
        serves(*hostA);
        // A's change reaches B after B's deletion.
        reached(*hostA, a, "b", 0, 120);
        // B's deletion, tried while A was down, reaches A once A is back.
        reached(*hostB, b, "a", 0, 120);
        stopped(*hostA);
        stopped(*hostB);
    }
    EXPECT_EQ(keyValues(a), Lines{});
    EXPECT_EQ(keyValues(b), Lines{});
    EXPECT_EQ(b.rows("RCLASS, SERVER FROM qel_sync_changes WHERE DELETED = 1"),
              Lines{"keyvalue|2"});
    EXPECT_EQ(a.rows("RCLASS, SERVER FROM qel_sync_changes WHERE DELETED = 1"),
              Lines{"keyvalue|2"});
}

// Two hosts that become each other's peers exchange full copies. Each copied object carries
// its own last change: X, changed later on B, stays B's on both; Y, deleted on A after both
// had it, is deleted on B by the deletion A's copy carries, and B's copy does not bring it back.
TEST(QelhostReplication, AFullCopyCarriesEachObjectsOwnLastChangeAndTheKeptDeletions) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    const int64_t t = qel::CTimeT::now().value() - 600;
    const auto at = [](int64_t time) {
        return "_event_time=" + qel::CTimeT(time).dateUTC() + "\n";
    };
    load(a, {"set_context=4", record("add", "x", at(t) + "class=c\nkey=x\nvalue=older-on-a\n", 1),
             record("add", "y", at(t) + "class=c\nkey=y\nvalue=both\n", 1),
             record("del", "y", at(t + 60), 1)});
    load(b,
         {"set_context=4", record("add", "x", at(t + 30) + "class=c\nkey=x\nvalue=newer-on-b\n", 2),
          record("add", "y", at(t) + "class=c\nkey=y\nvalue=both\n", 1)});
    ASSERT_EQ(keyValues(a), Lines{"x|older-on-a"});
    ASSERT_NO_FATAL_FAILURE(exchangeFirstCopies(a, b));
    EXPECT_EQ(keyValues(a), Lines{"x|newer-on-b"});
    EXPECT_EQ(keyValues(b), Lines{"x|newer-on-b"});
    EXPECT_EQ(b.rows("MOD_TIME FROM qel_keyvalues"), Lines{std::to_string(t + 30)});
    EXPECT_EQ(a.rows("MOD_TIME FROM qel_keyvalues"), Lines{std::to_string(t + 30)});
}

} // namespace

// Once the hosts have their copies, B adds X while A is down; A, started before B's change
// reaches it, deletes X, which it does not have. The deletion deletes nothing and is no peer's: B's
// add, when it comes, holds on both hosts (a deletion kept only on A would call it stale there and
// leave the hosts apart).
TEST(QelhostReplication, ADeletionOfWhatTheHostDoesNotHaveLeavesThePeersChange) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    makeKnownPeers(a, b);
    const auto ownChange = [](const std::string& operation, const std::string& fields) {
        return "sync_keyvalue\n_event_operation=" + operation +
               "\nquery=134\nquery.KCLASS=c\nquery.KKEY=x\nquery.SUBCLASS=\n" + fields;
    };
    {
        // The first full copies go each way.
        auto hostA = started(a);
        auto hostB = started(b);
        serves(*hostA);
        serves(*hostB);
        EXPECT_TRUE(a.drained("b"));
        EXPECT_TRUE(b.drained("a"));
        stopped(*hostA);
        stopped(*hostB);
    }
    {
        auto hostB = started(b);
        serves(*hostB);
        b.send({"set_context=4", ownChange("add", "class=c\nkey=x\nvalue=from-b\n")});
        stopped(*hostB);
    }
    const Lines added = b.rows("MOD_TIME FROM qel_keyvalues WHERE KKEY = 'x'");
    ASSERT_EQ(added.size(), 1u);
    // A deletes in a later second than B's add (times have whole seconds).
    const int64_t addedAt = std::stoll(added[0]);
    ASSERT_TRUE(HostSetup::eventually(30, [&] { return qel::CTimeT::now() > addedAt; }));
    {
        auto hostA = started(a);
        serves(*hostA);
        a.send({"set_context=4", ownChange("del", "")});
        auto hostB = started(b);
        serves(*hostB);
        reached(*hostB, b, "a", 0);
        stopped(*hostA);
        stopped(*hostB);
    }
    EXPECT_EQ(keyValues(a), Lines{"x|from-b"});
    EXPECT_EQ(keyValues(b), Lines{"x|from-b"});
}

// A deletion a plug-in makes in its own work (not through the console) is remembered as the
// console's are. While A is down, B changes Y; A, started later, deletes Y in a plug-in: once
// the hosts talk again, B's older change is stale on A and A's deletion holds on both.
TEST(QelhostReplication, APlugInsDeletionHoldsAgainstAnOlderChangeThatArrivesAfterIt) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    a.addPlugin("deleter.so", QEL_DELETER_PLUGIN);
    makeKnownPeers(a, b);
    ASSERT_NO_FATAL_FAILURE(changeWhileThePeerIsDown(
        a, b, b, record("modify", "y", "class=c\nkey=y\nvalue=changed-on-b\n", 2)));
    ASSERT_EQ(keyValues(b), Lines{"y|changed-on-b"});
    // A's plug-in deletes Y as A starts, in a later second than B's change.
    {
        auto hostA = deleting(a);
        serves(*hostA);
        EXPECT_EQ(hostA->linesHolding("(info) deleter: Deleted key/value 'c/y'."), 1u)
            << hostA->output();
        auto hostB = started(b);
        serves(*hostB);
        // B's change reaches A after A's deletion.
        reached(*hostB, b, "a", 0, 120);
        // A tried B while B was down, and reaches it within seconds of its console answering.
        reached(*hostA, a, "b", 0, 120);
        // A answered B's change stale; applied, it would go on to B, which refuses it there.
        EXPECT_EQ(hostB->linesHolding("rejected command 'sync_keyvalue\\x0A_event_operation="
                                      "modify\\x0A_event_server=2\\x0A"),
                  1u)
            << hostB->output();
        EXPECT_EQ(hostA->linesHolding("rejected command 'sync_keyvalue"), 0u) << hostA->output();
        stopped(*hostA);
        stopped(*hostB);
    }
    EXPECT_EQ(keyValues(a), Lines{});
    EXPECT_EQ(keyValues(b), Lines{});
    for (HostSetup* h : {&a, &b})
        EXPECT_EQ(h->rows("RCLASS, FAMILY, SERVER FROM qel_sync_changes WHERE DELETED = 1"),
                  Lines{"keyvalue|0|1"});
}

// A full copy carries a plug-in's deletion: B, which had Y when A's plug-in deleted it, loses
// it with A's first copy, and B's copy does not bring it back to A.
TEST(QelhostReplication, AFullCopyCarriesAPlugInsDeletionToAPeerThatMissedIt) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    a.addPlugin("deleter.so", QEL_DELETER_PLUGIN);
    const std::string at = "_event_time=" + qel::CTimeT(qel::CTimeT::now().value() - 600).dateUTC();
    const std::string y = record("add", "y", at + "\nclass=c\nkey=y\nvalue=both\n", 1);
    // A's plug-in deletes Y as soon as A runs, before A has any peer.
    ::setenv(kDeleteKeyValue, "c/y", 1);
    load(a, {"set_context=4", y});
    ::unsetenv(kDeleteKeyValue);
    load(b, {"set_context=4", y});
    ASSERT_EQ(keyValues(a), Lines{});
    ASSERT_EQ(keyValues(b), Lines{"y|both"});
    ASSERT_NO_FATAL_FAILURE(exchangeFirstCopies(a, b));
    EXPECT_EQ(keyValues(a), Lines{});
    EXPECT_EQ(keyValues(b), Lines{});
}
