// host/replication/tests/QelhostPeerFolderTest.cpp
// Two replication peers writing into one log folder would each send a part of the changes: a
// database that holds two such peers does not start, and the console refuses a peer whose log
// folder another stored peer has, naming both. Rows are set up and read with isql.
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/standard/CEndpoint.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/replication/tests/support/ReplicationHostSetup.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using qel::host::test::HostProcess;
using qel::host::test::HostSetup;
using qel::host::test::kHostProcessTimeout;
using qel::host::test::Lines;
using qel::host::test::PeerClient;

namespace {

/// The isql statement that stores a peer as a tool or an older host could, bypassing the
/// record's own checks.
std::string peerInsert(int pk, const std::string& target, const std::string& logDir) {
    const std::string id = std::to_string(pk);
    return "INSERT INTO qel_rep_peers (PK, OID, MOD_TIME, TARGET, LOG_DIR, CONSOLE_USER, "
           "CONSOLE_PASS, CLASSES, ENABLED) VALUES (" +
           id + ", " + id + ", 0, '" + target + "', '" + logDir + "', 'sync', 'pw', '*', 1);\n";
}

/// A peer record as an operator's console client sends it.
std::string peerRecord(const std::string& target, const std::string& logDir) {
    return "sync_replicate_peer\n_event_operation=add\nquery=130\nquery.TARGET=" + target +
           "\ntarget=" + target + "\nclasses=*\nconsole_user=sync\nconsole_pass=pw\nhb_monitor=" +
           target + "\nlogdir=" + logDir + "\nenabled=true\n";
}

std::string sameFolder(const std::string& first, const std::string& second,
                       const std::string& folder) {
    return "Replication peers '" + first + "' and '" + second + "' have the same log folder '" +
           folder + "'.";
}

} // namespace

// Peers stored one at a time (by a tool, or by a host before the console checked) can share a
// folder: the host does not start, naming both, until one of them has a folder of its own.
TEST(QelhostPeerFolder, ADatabaseHoldingTwoPeersOfOneLogFolderDoesNotStart) {
    struct Case {
        const char* name;
        std::string firstFolder;
        std::string secondFolder;
        std::string shared;
    };
    const Case cases[] = {
        {"the same folder stored", "shared", "shared", "shared"},
        {"no folder stored: the target names it", "", "127.0.0.9_6767", "127.0.0.9_6767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostSetup setup;
        {
            HostProcess made(setup.args(true));
            ASSERT_EQ(made.wait(), 0) << made.output();
        }
        ASSERT_EQ(setup.isql(peerInsert(900001, "127.0.0.9:6767", c.firstFolder) +
                             peerInsert(900002, "127.0.0.8:6767", c.secondFolder) + "COMMIT;"),
                  "");
        HostProcess host(setup.args());
        if (host.readUntilCount("(info) host: Serving until SIGINT or SIGTERM.", 1))
            host.signal(SIGTERM);
        EXPECT_EQ(host.wait(), 1) << host.output();
        EXPECT_NE(host.output().find("(error) host_db: Cannot open the database '" +
                                     setup.database() + "'. (" +
                                     sameFolder("127.0.0.9:6767", "127.0.0.8:6767", c.shared) +
                                     ")"),
                  std::string::npos)
            << host.output();
        EXPECT_EQ(host.output().find("Serving until"), std::string::npos) << host.output();

        // With a folder of its own, the host starts.
        ASSERT_EQ(setup.isql("UPDATE qel_rep_peers SET LOG_DIR = 'own' WHERE PK = 900002;\n"
                             "COMMIT;"),
                  "");
        HostProcess mended(setup.args(true));
        EXPECT_EQ(mended.wait(), 0) << mended.output();
    }
}

// At run time, the console refuses a peer whose log folder a stored peer has, alone or in a
// transaction that stores both, and the replication plug-in never meets it.
TEST(QelhostPeerFolder, TheConsoleRefusesAPeerWhoseLogFolderIsTakenNamingBoth) {
    HostSetup setup;
    {
        HostProcess made(setup.args(true));
        ASSERT_EQ(made.wait(), 0) << made.output();
    }
    // A peer stored without a folder writes into the one its target names.
    ASSERT_EQ(setup.isql(peerInsert(900001, "127.0.0.5:6767", "") + "COMMIT;"), "");
    HostProcess host(setup.args());
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    PeerClient peer("pw", "sync", kHostProcessTimeout);
    ASSERT_TRUE(peer.directConnect(
        qel::CEndpoint(setup.address + ":" + std::to_string(setup.consolePort))));
    ASSERT_EQ(peer.sendCommand("set_context=4"), qel::CRConsoleClient::Success) << peer.message();
    ASSERT_EQ(peer.sendCommand(peerRecord("127.0.0.9:6767", "shared")),
              qel::CRConsoleClient::Success)
        << peer.message();

    struct Refusal {
        const char* name;
        const char* owner; ///< the peer whose folder it is
        const char* target;
        const char* folder;
        bool inTransaction; ///< the owner is sent first in the same transaction
    };
    const Refusal cases[] = {
        {"the folder of a peer the console stored", "127.0.0.9:6767", "127.0.0.8:6767", "shared",
         false},
        {"the folder a peer stored without one writes into", "127.0.0.5:6767", "127.0.0.4:6767",
         "127.0.0.5_6767", false},
        {"the folder of a peer sent before it in its transaction", "127.0.0.7:6767",
         "127.0.0.6:6767", "pair", true},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inTransaction) {
            EXPECT_EQ(peer.sendCommand("begin_transaction"), qel::CRConsoleClient::Success);
            EXPECT_EQ(peer.sendCommand(peerRecord(c.owner, c.folder)),
                      qel::CRConsoleClient::Success)
                << peer.message();
        }
        EXPECT_EQ(peer.sendCommand(peerRecord(c.target, c.folder)), qel::CRConsoleClient::Refused);
        EXPECT_NE(peer.message().find(sameFolder(c.owner, c.target, c.folder)), std::string::npos)
            << peer.message();
        // The refused transaction stores nothing.
        if (c.inTransaction) {
            EXPECT_EQ(peer.sendCommand("abort_transaction"), qel::CRConsoleClient::Success);
        }
    }

    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(host.output().find("Cannot add replication peer"), std::string::npos)
        << host.output();
    EXPECT_EQ(setup.rows("TARGET, LOG_DIR FROM qel_rep_peers ORDER BY TARGET"),
              (Lines{"127.0.0.5:6767", "127.0.0.9:6767|shared"}));
}
