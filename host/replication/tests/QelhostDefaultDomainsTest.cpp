// host/replication/tests/QelhostDefaultDomainsTest.cpp
// The built-in domains that new records join (Observers, All devices) stay on both hosts of a
// pair, whatever form their deletion takes, and the records added after it name only domains
// that both hosts hold: two qelhost programs replicating to each other, both families on, their
// databases read with isql once both have stopped.
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "class_a/standard/CTimeT.h"
#include "host/tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using qel::host::test::change;
using qel::host::test::consoleReply;
using qel::host::test::consoleSession;
using qel::host::test::danglingMemberships;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::makeKnownPeers;
using qel::host::test::PeerClient;
using qel::host::test::reached;
using qel::host::test::serves;
using qel::host::test::started;
using qel::host::test::startBoth;
using qel::host::test::stopBoth;
using qel::host::test::unequalTables;

namespace {

/// One console session's answers to the commands: "ack", or "nak: " and the message.
std::vector<std::string> answers(HostSetup& h, const std::vector<std::string>& commands) {
    const std::unique_ptr<PeerClient> peer = consoleSession(h, "sync");
    if (peer == nullptr)
        return {"no session"};
    std::vector<std::string> out;
    for (const std::string& command : commands)
        out.push_back(consoleReply(*peer, command));
    return out;
}

std::string keyValue(const std::string& operation, int server, const std::string& key) {
    return change("keyvalue", operation, server,
                  "query=134\nquery.KCLASS=c\nquery.KKEY=" + key + "\nquery.SUBCLASS=\n",
                  "class=c\nkey=" + key + "\nvalue=v\n");
}

/// As host B's log carries B's change: its server and time.
std::string fromB(const std::string& record, const qel::CTimeT& time) {
    const size_t line = record.find('\n', record.find("_event_server="));
    return record.substr(0, line + 1) + "_event_time=" + time.dateUTC() + record.substr(line);
}

std::string domainDeletion(int server, const std::string& name) {
    return change("domain", "del", server, "query=130\nquery.NAME=" + name + "\n");
}

std::string binding4(const std::string& address) {
    return change("address_binding", "add", 1, "query=131\nquery.IPADDR=" + address + "\n",
                  "client_id=01-00-11-22-33-44-55\nipaddr=" + address +
                      "\nlease_duration=3600\nrelay=10.1.2.1\n");
}

std::string binding6(const std::string& address) {
    return change("address_binding", "add", 1, "query=131\nquery.IPADDR=" + address + "\n",
                  "client_id=00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-55\niaid=7\niatype=iana\n"
                  "ipaddr=" + address + "\nlease_duration=3600\nrelay=2001:db8::1\n");
}

const char* const kObserversKept =
    "nak: Cannot delete domain 'Observers'. (The built-in domains (Administrators, Observers, All "
    "devices) are never deleted: new records join them.)";
const char* const kAllDevicesKept =
    "nak: Cannot delete domain 'All devices'. (The built-in domains (Administrators, Observers, "
    "All devices) are never deleted: new records join them.)";

/// Both stopped hosts hold the built-in domains, no membership of a missing domain, the keys
/// of class "c", and every table equal.
void inLine(HostSetup& a, HostSetup& b, const Lines& keys) {
    for (HostSetup* h : {&a, &b}) {
        SCOPED_TRACE(h->address);
        EXPECT_EQ(danglingMemberships(*h), Lines{});
        EXPECT_EQ(h->rows("OID, NAME FROM qel_domains WHERE OID < 3 ORDER BY OID"),
                  (Lines{"0|Administrators", "1|Observers", "2|All|devices"}));
        EXPECT_EQ(h->rows("KKEY FROM qel_keyvalues WHERE KCLASS = 'c' ORDER BY KKEY"), keys);
    }
    EXPECT_EQ(unequalTables(a, b), "");
}

/// One form of a default domain's deletion and the adds after it: each session's host (0 for
/// A, 1 for B), its commands and the answers they get.
struct Form {
    const char* name;
    std::vector<int> hosts;
    std::vector<std::vector<std::string>> sessions;
    std::vector<std::vector<std::string>> expected;
};

// Each form on host A: its deletion is refused, the adds after it join the built-in domains
// both hosts hold, and a change made on A afterwards still reaches B. Once both have stopped,
// no membership on either host names a missing domain and every table is equal.
TEST(QelhostDefaultDomains, NoDeletionFormLeavesAMembershipOfAMissingDomain) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    makeKnownPeers(a, b);
    // B's own change reaches B as B made it, and A as B's log carries it.
    const qel::CTimeT madeOnB(qel::CTimeT::now().value() - 5);
    const Form forms[] = {
        {"in one transaction",
         {0},
         {{"set_context=4", "begin_transaction", domainDeletion(1, "Observers"),
           keyValue("add", 1, "one"), "abort_transaction", keyValue("add", 1, "one")}},
         {{"ack", "ack", kObserversKept,
           "nak: The transaction was refused at an earlier record.", "ack", "ack"}}},
        {"as a peer's change",
         {1, 0},
         {{"set_context=4", fromB(keyValue("add", 2, "peer"), madeOnB)},
          {"set_context=4", fromB(domainDeletion(2, "Observers"), madeOnB),
           fromB(keyValue("add", 2, "peer"), madeOnB)}},
         {{"ack", "ack"}, {"ack", kObserversKept, "ack"}}},
        {"then a modify of a new key",
         {0},
         {{"set_context=4", domainDeletion(1, "Observers"), keyValue("modify", 1, "modified")}},
         {{"ack", kObserversKept, "ack"}}},
        {"then an add in a later session",
         {0, 0},
         {{"set_context=4", domainDeletion(1, "Observers")},
          {"set_context=4", keyValue("add", 1, "later")}},
         {{"ack", kObserversKept}, {"ack", "ack"}}},
        {"of All devices, then a binding of each family",
         {0},
         {{"set_context=4", domainDeletion(1, "All devices"), binding4("10.1.7.20"),
           "set_context=6", binding6("2001:db8::720")}},
         {{"ack", kAllDevicesKept, "ack", "ack", "ack"}}},
    };
    const char* const processed = "has processed file";
    {
        std::unique_ptr<HostProcess> hostA, hostB;
        ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
        for (const Form& form : forms) {
            SCOPED_TRACE(form.name);
            for (size_t i = 0; i < form.sessions.size(); ++i)
                EXPECT_EQ(answers(form.hosts[i] == 0 ? a : b, form.sessions[i]),
                          form.expected[i]);
        }
        // A change after them all reaches B.
        const size_t before = hostA->linesHolding(processed);
        a.send({"set_context=4", keyValue("add", 1, "after")});
        reached(*hostA, a, "b", before);
        EXPECT_EQ(hostA->linesHolding("Semantic error"), 0u) << hostA->output();
        stopBoth(*hostA, *hostB);
    }
    inLine(a, b, {"after", "later", "modified", "one", "peer"});
}

// A log that the peer refuses (here an older host's deletion of a built-in domain) holds the
// peer's stream, and the host says at error level which record of which file and what to do;
// done as the operations guide says (the host stopped, the record taken out of the file, the
// host started again), the pair is back in line: the log goes, a later change follows it, and
// every table ends equal.
TEST(QelhostDefaultDomains, ARefusedRecordTakenOutOfItsLogBringsThePairBackInLine) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    makeKnownPeers(a, b);
    const char* const processed = "has processed file";
    const std::string log = a.folder.file("storage/sync/b") + "/900000000000-transactions.log";
    const std::string refused = "sync_domain\n_event_operation=del\n_event_server=1\n_event_time=" +
                                qel::CTimeT(qel::CTimeT::now().value() - 5).dateUTC() +
                                "\nquery=130\nquery.NAME=Observers\n";
    const std::string kept = keyValue("add", 1, "kept");
    {
        std::unique_ptr<HostProcess> hostA, hostB;
        ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
        size_t before = hostA->linesHolding(processed);
        a.send({"set_context=4", kept});
        reached(*hostA, a, "b", before);
        // The record ends at line 9, the blank line after it.
        std::ofstream(log) << "set_context=4\n\n" << refused << "\n";
        ASSERT_TRUE(hostA->readUntilCount("at line number 9 in file '" + log +
                                              "'. Manual intervention is required before "
                                              "synchronization can continue.",
                                          1, 60000))
            << hostA->output();
        ASSERT_TRUE(hostA->readUntilCount("waits at the record on line 9 of '" + log +
                                              "', which it refused for the reason above: mend "
                                              "that on server ",
                                          1, 10000))
            << hostA->output();
        EXPECT_GE(hostA->linesHolding("The remote server responded with error: Cannot delete "
                                      "domain 'Observers'."),
                  1u)
            << hostA->output();
        // The steps: stop the host, take the record out of its file, start the host again.
        hostA->signal(SIGTERM);
        EXPECT_EQ(hostA->wait(), 0) << hostA->output();
        std::string text;
        {
            std::ifstream in(log);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const size_t at = text.find(refused);
        ASSERT_NE(at, std::string::npos) << text;
        text.erase(at, refused.size() + 1);
        std::ofstream(log, std::ios::trunc) << text;
        hostA = started(a);
        ASSERT_NO_FATAL_FAILURE(serves(*hostA));
        before = hostA->linesHolding(processed);
        a.send({"set_context=4", keyValue("add", 1, "after")});
        reached(*hostA, a, "b", before);
        EXPECT_FALSE(std::ifstream(log).good());
        stopBoth(*hostA, *hostB);
    }
    inLine(a, b, {"after", "kept"});
}

} // namespace
