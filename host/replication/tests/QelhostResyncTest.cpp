// host/replication/tests/QelhostResyncTest.cpp
// A host with records gets a new replication peer, a third qelhost: the new peer first gets a
// full copy, one closed log per class in its "resync" folder, and only then the changes made
// since; a copy that fails starts again by itself once the cause is gone.
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/FbServerProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using qel::host::test::change;
using qel::host::test::FbServerProcess;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::keyValueCommands;
using qel::host::test::Lines;
using qel::host::test::linesStartingWith;
using qel::host::test::peerRow;
using qel::host::test::record;
using qel::host::test::withRecords;

namespace fs = std::filesystem;

namespace {

constexpr int kKeyValues = 120;

// The record class of each class the source holds here, and the table its rows are in.
// The built-in domains and groups are in every new database, alike: the copy leaves them out.
const std::map<std::string, std::string> kTables = {
    {"domain", "qel_domains"},     {"domain_group", "qel_domain_groups"},
    {"keyvalue", "qel_keyvalues"}, {"user_account", "qel_user_accounts"},
    {"policy", "dhcp_policies4"},  {"rule", "qel_rule4"},
    {"account", "qel_accounts"},
};

/// The records of each class in the closed logs of a folder, and each log's classes.
struct Dumped {
    std::map<std::string, size_t> records;
    std::vector<std::string> fileClasses;
};

Dumped dumped(const std::string& folder) {
    Dumped out;
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(folder))
        logs.push_back(entry.path());
    std::sort(logs.begin(), logs.end());
    for (const fs::path& log : logs) {
        EXPECT_NE(log.filename(), "transactions.log");
        std::ifstream in(log);
        std::string line;
        std::string classes;
        while (std::getline(in, line)) {
            if (line.rfind("sync_", 0) != 0)
                continue;
            const std::string name = line.substr(5);
            ++out.records[name];
            if (classes.find("|" + name + "|") == std::string::npos)
                classes += "|" + name + "|";
        }
        out.fileClasses.push_back(classes);
    }
    return out;
}

// Both families on, as operators run them: the records kept once for both are copied once.
TEST(QelhostResync, ANewPeerGetsAFullCopyBeforeTheChangesMadeSince) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup c(3, "127.0.0.4", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    // The source's records, made through its console, in transactions of 20, each applied well
    // within the console's time-outs.
    std::vector<std::string> commands = keyValueCommands(kKeyValues, 9);
    commands.push_back(change("user_account", "add", 9, "query=130\nquery.NAME=dee\n",
                              "description=d\nname=dee\n"));
    // A device account in a domain of its own: its access list travels with it.
    commands.push_back(change("domain", "add", 9, "query=130\nquery.NAME=Lab\n", "name=Lab\n"));
    commands.push_back(change("account", "add", 9,
                              "query=129\nquery.ACLASS=device4\nquery.NAME=cable-7\n",
                              "acl=Lab\nclass=device4\ndescription=c\nname=cable-7\n"));
    commands.push_back(change("policy", "add", 9, "query=130\nquery.NAME=gold\n",
                              "description=p\nname=gold\n"));
    commands.push_back(change("rule", "add", 9, "query=136\nquery.CONDITION=[mac]\n",
                              "condition=[mac]\npri=1\n"));
    commands.push_back("end_transaction");
    ASSERT_NO_FATAL_FAILURE(withRecords({&a, &c}, commands));
    std::map<std::string, size_t> counts;
    for (const auto& [recordClass, table] : kTables) {
        const Lines rows = a.rows("COUNT(*) FROM " + table);
        ASSERT_EQ(rows.size(), 1u) << table;
        counts[recordClass] = std::stoul(rows[0]);
    }
    EXPECT_EQ(counts["keyvalue"], static_cast<size_t>(kKeyValues));
    // The built-in domains and groups, which every host stores alike, stay out of the copy.
    std::map<std::string, size_t> copied = counts;
    copied["domain"] -= 3;
    copied["domain_group"] -= 3;
    for (auto it = copied.begin(); it != copied.end();)
        it = it->second == 0 ? copied.erase(it) : std::next(it);
    // C becomes A's peer while C is down, so that the copy waits in A's "resync" folder.
    EXPECT_EQ(a.isql(peerRow(c, "c")), "");
    const std::string resync = a.folder.file("storage/sync/c/resync");
    HostProcess hostA(a.args());
    ASSERT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostA.output();
    // One job a family: the DHCPv4 one with the generic records, then the DHCPv6 one.
    ASSERT_TRUE(hostA.readUntilCount("The leasecast resync subtask has exited.", 2))
        << hostA.output();
    // One closed log per class, each with as many records as the source has rows.
    const Dumped copy = dumped(resync);
    EXPECT_EQ(copy.records, copied);
    EXPECT_EQ(copy.fileClasses.size(), copied.size());
    for (const std::string& classes : copy.fileClasses)
        EXPECT_EQ(std::count(classes.begin(), classes.end(), '|'), 2) << classes;
    // A change made after the copy waits behind it: sent first, it would be overwritten.
    a.send({record("modify", "k1000", "class=c\nkey=k1000\nvalue=after-the-copy\n", 9),
            record("add", "late", "class=c\nkey=late\nvalue=new\n", 9)});
    const std::string peerFolder = a.folder.file("storage/sync/c");
    EXPECT_TRUE(HostSetup::eventually([&] {
        for (const auto& entry : fs::directory_iterator(peerFolder))
            if (entry.path().filename() != "transactions.log" && entry.is_regular_file())
                return true;
        return false;
    }));
    EXPECT_TRUE(fs::is_directory(resync));
    {
        HostProcess hostC(c.args());
        ASSERT_TRUE(hostC.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
            << hostC.output();
        // The copy's logs, then the ordinary one, each acknowledged.
        EXPECT_TRUE(hostA.readUntilCount("has processed file", copied.size() + 1, 180000))
            << hostA.output();
        EXPECT_TRUE(a.drained("c"));
        // The empty "resync" folder goes at a later tick.
        EXPECT_TRUE(HostSetup::eventually([&] { return !fs::exists(resync); }));
        hostA.signal(SIGTERM);
        hostC.signal(SIGTERM);
        EXPECT_EQ(hostA.wait(), 0) << hostA.output();
        EXPECT_EQ(hostC.wait(), 0) << hostC.output();
        // A could not reach C until it ran; nothing else fails.
        for (HostProcess* h : {&hostA, &hostC}) {
            Lines errors;
            for (const std::string& line :
                 linesStartingWith(h->output(), {"(error) leasecast", "(error) host"}))
                if (line.rfind("(error) leasecast: Failed to initiate synchronization with "
                               "server '" +
                                   c.address,
                               0) != 0)
                    errors.push_back(line);
            EXPECT_EQ(errors, Lines{}) << h->output();
        }
    }
    for (const auto& [recordClass, table] : kTables) {
        const size_t expected = counts[recordClass] + (recordClass == "keyvalue" ? 1 : 0);
        EXPECT_EQ(c.rows("COUNT(*) FROM " + table), Lines{std::to_string(expected)}) << table;
    }
    const std::string values =
        "KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY";
    EXPECT_EQ(c.rows(values), a.rows(values));
    EXPECT_EQ(c.rows("CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues WHERE KKEY = 'k1000'"),
              Lines{"after-the-copy"});
    for (const char* query :
         {"NAME FROM qel_domains ORDER BY NAME", "NAME FROM qel_domain_groups ORDER BY NAME",
          "NAME, DESCRIPTION FROM qel_user_accounts ORDER BY NAME",
          "NAME, DESCRIPTION FROM qel_accounts ORDER BY NAME",
          "NAME, DESCRIPTION FROM dhcp_policies4 ORDER BY NAME",
          "CONDITION, PRI FROM qel_rule4 ORDER BY CONDITION"})
        EXPECT_EQ(c.rows(query), a.rows(query)) << query;
    // The device account's entry names its domain on C too.
    const std::string entries = "A.NAME, D.NAME FROM qel_access_control E JOIN qel_accounts A "
                                "ON A.OID = E.ACCESS_ID JOIN qel_domains D ON D.OID = E.DOMAIN_ID";
    EXPECT_EQ(a.rows(entries), (Lines{"cable-7|Lab"}));
    EXPECT_EQ(c.rows(entries), a.rows(entries));
}

// A copy that breaks off (the source's database, on a server, lacks a record a key/value's
// domain list names) keeps the peer's folder and starts again by itself: once the database is
// mended, without a restart, the next attempt copies everything and the peer ends as the source.
TEST(QelhostResync, AFailedCopyStartsAgainByItselfAndThePeerEndsEqual) {
    FbServerProcess server;
    ASSERT_TRUE(server.start());
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n");
    HostSetup c(3, "127.0.0.4", "sync.interval=1\n");
    a.useServer(server.hostname(), FbServerProcess::kUser, server.password());
    std::vector<std::string> commands = keyValueCommands(30, 9);
    commands.push_back("end_transaction");
    ASSERT_NO_FATAL_FAILURE(withRecords({&a, &c}, commands));
    const std::string link = "UPDATE qel_domain_mships_links SET DEST_ATTR_REF = DEST_ATTR_REF "
                             "%1 100000 WHERE PK = (SELECT MAX(PK) FROM qel_domain_mships_links);";
    const auto moved = [&](const char* sign) {
        std::string statement = link;
        statement.replace(statement.find("%1"), 2, sign);
        return a.isql(statement);
    };
    ASSERT_EQ(moved("+"), "");
    EXPECT_EQ(a.isql(peerRow(c, "c")), "");
    const std::string resync = a.folder.file("storage/sync/c/resync");
    HostProcess hostA(a.args());
    ASSERT_TRUE(hostA.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << hostA.output();
    ASSERT_TRUE(hostA.readUntilCount("(error) leasecast: The re-sync directory '" + resync +
                                         "' is kept: the copy is incomplete and starts again in "
                                         "30 seconds.",
                                     1))
        << hostA.output();
    EXPECT_EQ(hostA.linesHolding("(error) leasecast: The re-sync of replication peer '" +
                                 c.address),
              1u)
        << hostA.output();
    // Mended while the host runs: the next attempt makes the whole copy.
    ASSERT_EQ(moved("-"), "");
    ASSERT_TRUE(hostA.readUntilCount("(info) leasecast: The re-sync of replication peer '" +
                                         c.address + ":" + std::to_string(c.dhcpPort) +
                                         "' starts again.",
                                     1, 120000))
        << hostA.output();
    {
        HostProcess hostC(c.args());
        ASSERT_TRUE(hostC.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
            << hostC.output();
        EXPECT_TRUE(HostSetup::eventually(1800, [&] {
            hostA.linesHolding("");
            return !fs::exists(resync);
        })) << hostA.output();
        EXPECT_TRUE(a.drained("c"));
        hostC.signal(SIGTERM);
        EXPECT_EQ(hostC.wait(), 0) << hostC.output();
    }
    hostA.signal(SIGTERM);
    EXPECT_EQ(hostA.wait(), 0) << hostA.output();
    const std::string values =
        "KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY";
    EXPECT_EQ(a.rows(values).size(), 30u);
    EXPECT_EQ(c.rows(values), a.rows(values));
}

} // namespace
