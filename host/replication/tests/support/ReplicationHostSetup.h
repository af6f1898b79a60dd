// host/replication/tests/support/ReplicationHostSetup.h
#pragma once
// One qelhost's folders, plug-ins and configuration for the tests that run hosts replicating
// to each other, and the change records they send to a host's console.
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/standard/CEndpoint.h"
#include "class_a/standard/tests/support/CommandOutput.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/frontend/tests/support/FrontendTestSupport.h"
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace qel::host::test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

/// Both families' option and vendor definitions, as the example configuration names them.
std::string definitionFiles();

/// One host's folders, plug-ins and configuration: DHCPv4 on the host's loopback address and,
/// with both families on as the example configuration has them, DHCPv6 on ::1.
class HostSetup {
public:
    /// The host's server index, and the loopback address its console and DHCP front end use.
    explicit HostSetup(int index = 1, const std::string& address = "127.0.0.1",
                       const std::string& more = "", bool bothFamilies = false);
    /// Puts the host's database on a Firebird server ("host/port"), logged in as the user, at
    /// the same path on the server's machine; rows and isql go to it there.
    void useServer(const std::string& hostname, const std::string& user,
                   const std::string& password);
    /// Links one more plug-in library into the host's plug-in folder.
    void addPlugin(const std::string& name, const std::string& path) const;
    std::vector<std::string> args(bool once = false) const;
    std::string database() const;
    /// Where the host's DHCP front end listens.
    std::string endpoint() const;
    /// The rows of the query, columns joined by "|".
    Lines rows(const std::string& query);
    /// What isql printed for the statements.
    std::string isql(const std::string& statements) const;
    /// Sends the commands to the host's console, each acknowledged.
    void send(const std::vector<std::string>& commands);
    /// True once nothing for the peer's folder waits to be sent: the working log is empty and
    /// no closed log is left (within the tenths of a second).
    bool drained(const std::string& peerFolder, int tenths = 1200) const;
    /// Whether the peer folder holds nothing but an empty working log.
    static bool isDrained(const fs::path& dir);
    /// Polls the condition every 100 ms; false when it did not hold within the tenths of a
    /// second, times the build's time factor.
    static bool eventually(int tenths, const std::function<bool()>& done);
    static bool eventually(const std::function<bool()>& done) { return eventually(1200, done); }

    int index;
    std::string address;
    TempFolder folder;
    uint16_t consolePort = 0;
    uint16_t dhcpPort = 0;
    uint16_t dhcp6Port = 0;
    std::string config;
    /// How isql logs in, and what it opens.
    std::string isqlLogin = "-user SYSDBA";
    std::string isqlDatabase;
};

std::string record(const std::string& operation, const std::string& key, const std::string& fields,
                   int server = 2);

/// Commands as a records file holds them: each ended by a blank line.
std::string recordsText(const std::vector<std::string>& commands);

std::string change(const std::string& recordClass, const std::string& operation, int server,
                   const std::string& query, const std::string& object = "");

/// The console commands that add the key/value records "k1000" on (class "c", value "v") of the
/// server, in transactions of 20; the last transaction is left open.
std::vector<std::string> keyValueCommands(int count, int server);

/// The isql statements that make the host an enabled replication peer of every class, with its
/// log folder and the console login "sync"/"pw".
std::string peerRow(const HostSetup& peer, const std::string& folder);

/// A change made on a host has reached its peer once that host's publisher had one more log
/// acknowledged and nothing for the peer waits any more (the databases are the hosts' own
/// while they run). A peer that was down may take the console client's query time-out to be
/// reached again.
void reached(HostProcess& from, HostSetup& setup, const std::string& peer, size_t before,
             int seconds = 30);

/// A console session of its own to the host, logged in as the user with the peers' password;
/// null when it cannot connect. A peer has one transaction at a time per login name.
std::unique_ptr<PeerClient> consoleSession(const HostSetup& h, const std::string& user);
/// The session's answer to the command: "ack", or "nak: " and the message.
std::string consoleReply(PeerClient& peer, const std::string& command);

/// Makes each host's database with a first run, the hosts side by side; false, and a failure,
/// when one does not end with status 0.
bool firstRuns(const std::vector<HostSetup*>& hosts);
/// Makes each host's database with a first run, then runs the first host, the source, alone
/// until it serves, sends its console the commands (its records) and stops it: hosts that a
/// test then makes peers of a source that holds records. A fatal failure when a host does not
/// run or stop cleanly.
void withRecords(const std::vector<HostSetup*>& hosts, const std::vector<std::string>& commands);

/// Makes each database with a first run, then names each host the other's peer. Both
/// families' contexts store the built-in domains at once on a new database: each is kept once.
void makePeers(HostSetup& a, HostSetup& b);

/// makePeers, and each host holds its peer's log folder, as after an earlier run: neither owes
/// the other the first full copy, whose ticks a fresh pair's first changes wait behind.
void makeKnownPeers(HostSetup& a, HostSetup& b);

/// The rows only one host holds, each marked with that host.
std::string difference(const Lines& a, const Lines& b);
/// The rows of every user table of both hosts' databases, under the table's name, with the
/// columns that hold each host's own keys left out and text blobs read as text.
std::map<std::string, std::pair<Lines, Lines>> everyTable(HostSetup& a, HostSetup& b);
/// The tables whose rows differ between the hosts, each with its difference; empty when every
/// table is equal.
std::string unequalTables(HostSetup& a, HostSetup& b);
/// The memberships rows that name a domain the host does not hold, as "table|domain id".
Lines danglingMemberships(HostSetup& h);

/// Starts a host's program; a host started after its peer serves may wait for its console
/// client's query time-out before it first reaches the peer.
std::unique_ptr<HostProcess> started(HostSetup& h);
/// Waits until the host serves; a fatal failure when it does not.
void serves(HostProcess& host);
/// Stops both hosts' programs with SIGTERM, each expected to end with status 0.
void stopBoth(HostProcess& a, HostProcess& b);
/// Starts both hosts' programs, one right after the other, and waits until each serves; a fatal
/// failure when one does not.
void startBoth(HostSetup& a, HostSetup& b, std::unique_ptr<HostProcess>& hostA,
               std::unique_ptr<HostProcess>& hostB);

/// Whether QEL_LARGE_SCALE (set, and not "0") asks the two-host tests for their full-scale
/// counts, which take a host many minutes to apply.
bool largeScale();
/// The count of a two-host test: `full` when QEL_LARGE_SCALE asks for it, else `usual`.
int scaled(int usual, int full);
/// The count of a large copy or load: `smaller` in AddressSanitizer's build, which applies
/// records several times slower, else `usual`. A count past 10,000 still reaches the first
/// progress line of each side.
int sanitizedCount(int usual, int smaller);
/// The tenths of a second a host may take to apply the records: a minute, and a second for
/// every hundred of them.
int applyTenths(int records);

} // namespace qel::host::test
