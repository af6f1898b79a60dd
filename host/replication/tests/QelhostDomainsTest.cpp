// host/replication/tests/QelhostDomainsTest.cpp
// A binding's and a key/value's domain memberships travel to the peer: two qelhost programs
// replicating to each other, their databases read with isql once both have stopped.
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

using qel::host::test::change;
using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::Lines;
using qel::host::test::makeKnownPeers;
using qel::host::test::reached;
using qel::host::test::startBoth;

namespace {

/// The names of the domains the row of the table is a member of, as "table|name" (a space in a
/// name written as "_").
Lines memberships(HostSetup& h, const std::string& table) {
    return h.rows("'" + table +
                  "', REPLACE(n.NAME, ' ', '_') FROM qel_domain_id d JOIN qel_domain_name_id n ON n.DOMAIN_ID = "
                  "d.DOMAIN_ID WHERE d.SRC_TABLE = CAST(d.DOMAIN_ID AS VARCHAR(20)) || '_" +
                  table + "' ORDER BY n.NAME");
}

// A's changes name domains by "domains", then add one by "domains+" and remove one by
// "domains-"; B ends with the same memberships as A, by name.
TEST(QelhostDomains, MembershipsSetOnOneHostReachThePeerByName) {
    HostSetup a(1, "127.0.0.2", "sync.interval=1\n", true);
    HostSetup b(2, "127.0.0.3", "sync.interval=1\n", true);
    ASSERT_NE(a.consolePort, 0);
    makeKnownPeers(a, b);
    const std::string kv = "query=134\nquery.KCLASS=c\nquery.KKEY=k\nquery.SUBCLASS=\n";
    const std::string keyValue = "class=c\nkey=k\nvalue=v\n";
    const std::string binding = "query=131\nquery.IPADDR=10.1.2.20\n";
    const std::string lease =
        "client_id=01-00-11-22-33-44-55\nipaddr=10.1.2.20\nlease_duration=3600\nrelay=10.1.2.1\n";
    const char* const processed = "has processed file";
    {
        std::unique_ptr<HostProcess> hostA, hostB;
        ASSERT_NO_FATAL_FAILURE(startBoth(a, b, hostA, hostB));
        size_t before = hostA->linesHolding(processed);
        a.send({"set_context=4", "begin_transaction",
                change("domain", "add", 1, "query=130\nquery.NAME=Lab-a\n", "name=Lab-a\n"),
                change("domain", "add", 1, "query=130\nquery.NAME=Lab-b\n", "name=Lab-b\n"),
                change("keyvalue", "add", 1, kv, keyValue + "domains=Lab-a\n"),
                change("address_binding", "add", 1, binding, lease + "domains=Lab-a\n"),
                "end_transaction"});
        reached(*hostA, a, "b", before);
        before = hostA->linesHolding(processed);
        a.send({"set_context=4",
                change("keyvalue", "modify", 1, kv, keyValue + "domains+=Lab-b\n"),
                change("address_binding", "modify", 1, binding, lease + "domains+=Lab-b\n"),
                change("address_binding", "modify", 1, binding, lease + "domains-=Lab-a\n")});
        reached(*hostA, a, "b", before);
        hostA->signal(SIGTERM);
        hostB->signal(SIGTERM);
        EXPECT_EQ(hostA->wait(), 0) << hostA->output();
        EXPECT_EQ(hostB->wait(), 0) << hostB->output();
    }
    // A change whose text names no full list also joins the built-in domains its class joins on
    // the origin, and the peer's copy names them all.
    const Lines kvDomains = {"qel_keyvalues|Administrators", "qel_keyvalues|Lab-a",
                             "qel_keyvalues|Lab-b", "qel_keyvalues|Observers"};
    const Lines bindingDomains = {"dhcp_abindings4|Administrators", "dhcp_abindings4|All_devices",
                                  "dhcp_abindings4|Lab-b", "dhcp_abindings4|Observers"};
    for (HostSetup* h : {&a, &b}) {
        SCOPED_TRACE(h->address);
        EXPECT_EQ(memberships(*h, "qel_keyvalues"), kvDomains);
        EXPECT_EQ(memberships(*h, "dhcp_abindings4"), bindingDomains);
    }
}

} // namespace
