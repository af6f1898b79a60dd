// host/replication/tests/support/ReplicationHostSetup.cpp
#include "host/replication/tests/support/ReplicationHostSetup.h"

#include "class_a/standard/tests/support/Eventually.h"
#include "class_a/standard/tests/support/TimeFactor.h"
#include "platform/Sanitizers.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace qel::host::test {

// Both families are named even for a host that listens on DHCPv4 alone. For "4" the first line is
// "ipv4.dhcpv4.options.specfile=", then the directory and "/options4.specfile".
std::string definitionFiles() {
    const std::string dhcp = std::string(QEL_DHCP_SPEC_DIR) + "/";
    std::string text;
    for (const char* family : {"4", "6"}) {
        const std::string prefix = family[0] == '4' ? "ipv4.dhcpv4." : "ipv6.dhcpv6.";
        text += prefix + "options.specfile=" + dhcp + "options" + family + ".specfile\n" + prefix +
                "vendors.specfile=" + dhcp + "vendors" + family + ".specfile\n";
    }
    return text;
}

// Lays out a folder of the host's own with plug-in links, storage and configuration. It starts no
// process and only names the database, so firstRuns() comes before the first query.
HostSetup::HostSetup(int index, const std::string& address, const std::string& more,
                     bool bothFamilies)
    : index(index), address(address) {
    fs::create_directory(folder.file("plugins"));
    fs::create_symlink(QEL_DB_PLUGIN, folder.file("plugins/qeldatabase.so"));
    fs::create_symlink(QEL_LEASECAST_PLUGIN, folder.file("plugins/leasecast.so"));
    fs::create_directory(folder.file("storage"));
    consolePort = freePort();
    dhcpPort = freePort();
    // Port 0 stands for no DHCPv6: the listen lines for that family are then left out of the
    // configuration.
    dhcp6Port = bothFamilies ? freePort(6) : 0;
    const std::string family6 = bothFamilies
                                    ? "ipv6.dhcpv6.listen.address=::1\nipv6.dhcpv6.listen.port=" +
                                          std::to_string(dhcp6Port) + "\n"
                                    : "";
    // The caller's lines come last. As the first value of a key holds, they can add keys such as
    // sync.interval but not replace one set here.
    config = folder.write(
        "qel.conf", "system.index=" + std::to_string(index) + "\nsystem.storage.path=" +
                        folder.file("storage") + "\nsystem.db.path=" + folder.file("db") +
                        "\nsystem.db.name=peer\nsystem.log.levels=all\nrconsole.port=" +
                        std::to_string(consolePort) + "\nrconsole.listen_on=" + address +
                        "\nrconsole.password=" + storedPassword(folder.file("storage"), "pw") +
                        "\nipv4.dhcpv4.listen.address=" + address + "\nipv4.dhcpv4.listen.port=" +
                        std::to_string(dhcpPort) + "\n" + family6 + definitionFiles() + more);
    // The engine is loaded at run time there, which the sanitizer's leak check cannot read.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
}

// Moves the host and the isql helpers to a database server. A host gets the new settings only if
// it is started after this call.
void HostSetup::useServer(const std::string& hostname, const std::string& user,
                          const std::string& password) {
    std::ifstream in(config);
    // The old text is read whole before the write below replaces the same file.
    const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first value of a key holds.
    config = folder.write("qel.conf", "system.db.hostname=" + hostname + "\nsystem.db.user=" +
                                          user + "\nsystem.db.password=" +
                                          storedPassword(folder.file("storage"), password) +
                                          "\n" + rest);
    // The login goes through a shell inside single quotes, so the password must not contain one.
    isqlLogin = "-user " + user + " -password '" + password + "'";
    // Firebird's "host:path" form. Once this is set, rows() and isql() go through the server
    // instead of opening the database file by its path.
    isqlDatabase = hostname + ":" + database();
}

void HostSetup::addPlugin(const std::string& name, const std::string& path) const {
    fs::create_symlink(path, folder.file("plugins/" + name));
}

// With "--once" the host ends by itself, which firstRuns() relies on when it waits without a
// signal. Otherwise it serves until SIGINT or SIGTERM.
std::vector<std::string> HostSetup::args(bool once) const {
    std::vector<std::string> out = {"--config", config, "--plugins", folder.file("plugins")};
    if (once)
        out.push_back("--once");
    return out;
}

// Has to agree with system.db.path and system.db.name in the configuration that the constructor
// writes.
std::string HostSetup::database() const {
    return folder.file("db") + "/peer.fdb";
}

// The same address and port that peerRow() stores as a peer's TARGET.
std::string HostSetup::endpoint() const {
    return address + ":" + std::to_string(dhcpPort);
}

// The query comes without SELECT and without the closing semicolon. Each printed line becomes one
// row, its cells joined by "|": "k1   c1   7" gives "k1|c1|7". A value with a blank inside is
// split in two, and an empty one disappears, moving later cells to the left. Errors are read as
// rows too, so a failed query shows up in a comparison.
Lines HostSetup::rows(const std::string& query) {
    const std::string script =
        folder.write("query.sql", "SET HEADING OFF;\nSELECT " + query + ";\n");
    const qel::test::CommandOutput out =
        qel::test::runCommand(std::string(QEL_ISQL) + " -q " + isqlLogin + " -pagelength 0 '" +
                              (isqlDatabase.empty() ? database() : isqlDatabase) + "' -i '" +
                              script + "' 2>&1");
    Lines found;
    for (const std::string& line : splitLines(out.text)) {
        std::string row;
        std::string cell;
        bool any = false;
        // isql pads its columns with blanks; a cell is what stands between them.
        for (size_t i = 0; i <= line.size(); ++i) {
            // The loop runs one step past the last character so that a cell reaching the end of
            // the line is closed as well.
            if (i == line.size() || line[i] == ' ') {
                if (!cell.empty()) {
                    row += (any ? "|" : "") + cell;
                    any = true;
                    cell.clear();
                }
            } else {
                cell += line[i];
            }
        }
        // Lines that are empty or all blanks give no row, so the size of the result counts real
        // rows.
        if (any)
            found.push_back(row);
    }
    return found;
}

// Returns isql's output with its errors, unparsed. Statements like INSERT print nothing when they
// succeed, so callers compare the result with "".
std::string HostSetup::isql(const std::string& statements) const {
    const std::string script = folder.write("script.sql", statements + "\n");
    return qel::test::runCommand(std::string(QEL_ISQL) + " -q " + isqlLogin + " '" +
                                 (isqlDatabase.empty() ? database() : isqlDatabase) + "' -i '" +
                                 script + "' 2>&1")
        .text;
}

// Sends the commands in order over one console session. A refused command fails the test but does
// not stop the rest. The ASSERT leaves only this function, so a caller that must not go on wraps
// the call in ASSERT_NO_FATAL_FAILURE.
void HostSetup::send(const std::vector<std::string>& commands) {
    const std::unique_ptr<PeerClient> session = consoleSession(*this, "sync");
    ASSERT_NE(session, nullptr);
    PeerClient& peer = *session;
    for (const std::string& command : commands) {
        // The host's own peer logs in as the same user: a transaction of its that is being
        // applied holds this one back until it ends.
        int result = peer.sendCommand(command);
        // Only begin_transaction is repeated, and only while the host answers that it should be
        // sent again later. 600 tries with 100 ms between them allow at least a minute; another
        // refusal goes straight to the check below.
        for (int tries = 0;
             command == "begin_transaction" && result != qel::CRConsoleClient::Success &&
             tries < 600 && peer.message().find("send it again later") != std::string::npos;
             ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            result = peer.sendCommand(command);
        }
        EXPECT_EQ(result, qel::CRConsoleClient::Success) << command << "\n" << peer.message();
    }
}

// Waits for the log folder named by LOG_DIR in the peer's row, for the given tenths of a second.
bool HostSetup::drained(const std::string& peerFolder, int tenths) const {
    const fs::path dir = folder.file("storage/sync/" + peerFolder);
    return eventually(tenths, [&] { return isDrained(dir); });
}

// A missing folder counts as not drained, so a wait cannot end before the host has made it.
// Drained means that nothing is left there but, at most, an empty transactions.log.
bool HostSetup::isDrained(const fs::path& dir) {
    std::error_code ignored;
    if (!fs::is_directory(dir, ignored))
        return false;
    // If the log disappears between listing and measuring, file_size returns its error value,
    // which is not 0. The folder then counts as not drained and the next poll decides.
    for (const auto& entry : fs::directory_iterator(dir, ignored))
        if (entry.path().filename() != "transactions.log" ||
            fs::file_size(entry.path(), ignored) != 0)
            return false;
    return true;
}

// 300 tenths are 30 seconds when the time factor is 1.
bool HostSetup::eventually(int tenths, const std::function<bool()>& done) {
    return qel::test::eventually(std::chrono::milliseconds(100) * tenths * qel::test::timeFactor(),
                                 done);
}

// A change to the key/value of class "c" with an empty subclass. The query lines name the object
// and the fields follow directly, so each field line brings its own newline.
std::string record(const std::string& operation, const std::string& key, const std::string& fields,
                   int server) {
    return "sync_keyvalue\n_event_operation=" + operation +
           "\n_event_server=" + std::to_string(server) +
           "\nquery=134\nquery.KCLASS=c\nquery.KKEY=" + key + "\nquery.SUBCLASS=\n" + fields;
}

// A blank line ends each command. A record that already ends in a newline gets one more, while a
// bare word such as "begin_transaction" gets two.
std::string recordsText(const std::vector<std::string>& commands) {
    std::string text;
    for (const std::string& c : commands)
        text += c + (!c.empty() && c.back() == '\n' ? "\n" : "\n\n");
    return text;
}

// The general form of record(). Query and object are joined without a separator, so the query has
// to end in a newline.
std::string change(const std::string& recordClass, const std::string& operation, int server,
                   const std::string& query, const std::string& object) {
    return "sync_" + recordClass + "\n_event_operation=" + operation +
           "\n_event_server=" + std::to_string(server) + "\n" + query + object;
}

// Adds keys from "k1000" upwards in transactions of 20. The last transaction is left open for the
// caller to extend and end: 45 records make two closed ones and an open one with 5, and 40 leave
// an open one that is empty.
std::vector<std::string> keyValueCommands(int count, int server) {
    std::vector<std::string> commands = {"set_context=4", "begin_transaction"};
    for (int i = 0; i < count; ++i) {
        const std::string key = "k" + std::to_string(1000 + i);
        commands.push_back(record("add", key, "class=c\nkey=" + key + "\nvalue=v\n", server));
        if (i % 20 == 19) {
            commands.push_back("end_transaction");
            commands.push_back("begin_transaction");
        }
    }
    return commands;
}

// TARGET is the peer's DHCPv4 port, not its console port. The password is the one the constructor
// stores for the console. PK and OID are fixed, so a second peer on the same host needs another
// number in their place.
std::string peerRow(const HostSetup& peer, const std::string& folder) {
    return "INSERT INTO qel_rep_peers (PK, OID, MOD_TIME, TARGET, LOG_DIR, CONSOLE_USER, "
           "CONSOLE_PASS, CLASSES, ENABLED) VALUES (900001, 900001, 0, '" +
           peer.address + ":" + std::to_string(peer.dhcpPort) + "', '" + folder +
           "', 'sync', 'pw', '*', 1);\nCOMMIT;";
}

// The caller counts the "has processed file" lines before making the change; counted later, the
// awaited line may already be included. The log line and the empty folder each get the full time,
// so the wait can last twice the seconds given.
void reached(HostProcess& from, HostSetup& setup, const std::string& peer, size_t before,
             int seconds) {
    EXPECT_TRUE(from.readUntilCount("has processed file", before + 1, seconds * 1000))
        << from.output();
    EXPECT_TRUE(setup.drained(peer, seconds * 10));
}

// Returns null when the connection fails, which callers check before they use the session.
std::unique_ptr<PeerClient> consoleSession(const HostSetup& h, const std::string& user) {
    auto peer = std::make_unique<PeerClient>("pw", user, kHostProcessTimeout);
    if (!peer->directConnect(qel::CEndpoint(h.address + ":" + std::to_string(h.consolePort))))
        return nullptr;
    return peer;
}

std::string consoleReply(PeerClient& peer, const std::string& command) {
    return peer.sendCommand(command) == qel::CRConsoleClient::Success ? "ack"
                                                                      : "nak: " + peer.message();
}

// The hosts are all started before the first wait, so their runs overlap. A failed run does not
// end the loop: each process is still waited for and its output reported.
bool firstRuns(const std::vector<HostSetup*>& hosts) {
    std::vector<std::unique_ptr<HostProcess>> runs;
    for (const HostSetup* h : hosts)
        runs.push_back(std::make_unique<HostProcess>(h->args(true)));
    bool ran = true;
    for (const std::unique_ptr<HostProcess>& once : runs) {
        const int status = once->wait();
        EXPECT_EQ(status, 0) << once->output();
        ran = ran && status == 0;
    }
    return ran;
}

// Each host gets its first run, but only the front one is given the records. It is stopped again
// afterwards, so the records lie in its database before a test starts it anew. The commands must
// end their own transaction.
void withRecords(const std::vector<HostSetup*>& hosts, const std::vector<std::string>& commands) {
    ASSERT_FALSE(hosts.empty());
    ASSERT_TRUE(firstRuns(hosts));
    HostSetup& source = *hosts.front();
    HostProcess host(source.args());
    ASSERT_NO_FATAL_FAILURE(serves(host));
    ASSERT_NO_FATAL_FAILURE(source.send(commands));
    host.signal(SIGTERM);
    ASSERT_EQ(host.wait(), 0) << host.output();
}

void makePeers(HostSetup& a, HostSetup& b) {
    ASSERT_TRUE(firstRuns({&a, &b}));
    for (HostSetup* h : {&a, &b}) {
        // Checked before any replication, so that a duplicate found later cannot have come from
        // the first run.
        EXPECT_EQ(h->rows("DOMAIN_ID FROM qel_domain_name_id GROUP BY DOMAIN_ID "
                          "HAVING COUNT(*) > 1"),
                  Lines{});
        EXPECT_EQ(h->rows("NAME FROM qel_domains GROUP BY NAME HAVING COUNT(*) > 1"), Lines{});
    }
    // Written while both hosts are stopped. Host a logs its changes for b in the folder "b", the
    // name to give to a.drained().
    EXPECT_EQ(a.isql(peerRow(b, "b")), "");
    EXPECT_EQ(b.isql(peerRow(a, "a")), "");
}

void makeKnownPeers(HostSetup& a, HostSetup& b) {
    ASSERT_NO_FATAL_FAILURE(makePeers(a, b));
    // A peer whose log folder the host holds is one it has sent its changes to before.
    for (const auto& [h, peer] : {std::pair<HostSetup*, const char*>{&a, "b"}, {&b, "a"}})
        for (const std::string& folder : {h->folder.file("storage/sync"),
                                          h->folder.file("storage/sync/" + std::string(peer))}) {
            // create_directory makes a single level, so "sync" stands before the peer's folder in
            // the list. A folder that is already there is no error.
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms::owner_all);
            ASSERT_TRUE(fs::is_directory(folder)) << folder;
        }
}

// Compares as sets: order and repeats are lost, so lists that differ only in how often a row
// occurs give an empty text. "Host 1" and "host 2" are simply the first and second argument.
std::string difference(const Lines& a, const Lines& b) {
    const std::set<std::string> onA(a.begin(), a.end());
    const std::set<std::string> onB(b.begin(), b.end());
    std::string text;
    for (const std::string& row : onA)
        if (onB.count(row) == 0)
            text += "only on host 1: " + row + "\n";
    for (const std::string& row : onB)
        if (onA.count(row) == 0)
            text += "only on host 2: " + row + "\n";
    return text;
}

/// A column that holds a host's own key: the row's, or another row's it refers to (a
/// memberships record's list of links among them).
namespace {

// The endings include the underscore, so "DOMAIN_ID" matches none of them and stays among the
// compared columns. The size check keeps a name shorter than the ending from wrapping the position
// below zero.
bool ownKey(const std::string& column) {
    const auto endsWith = [&](const char* end) {
        const std::string tail(end);
        return column.size() >= tail.size() &&
               column.compare(column.size() - tail.size(), tail.size(), tail) == 0;
    };
    return column == "PK" || column == "OID" || column == "DOM_LIST" || endsWith("_PK") || endsWith("_REF") ||
           endsWith("_OID") || endsWith("_REF_CL");
}

} // namespace

// Maps each table to its rows on both hosts, without the hosts' own keys. The columns are read
// from the first host and used for both, so a column that only the second has goes unnoticed.
std::map<std::string, std::pair<Lines, Lines>> everyTable(HostSetup& a, HostSetup& b) {
    std::map<std::string, std::vector<std::string>> columns;
    for (const std::string& row :
         a.rows("TRIM(r.RDB$RELATION_NAME) || '|' || TRIM(f.RDB$FIELD_NAME) || '|' || "
                "t.RDB$FIELD_TYPE FROM RDB$RELATIONS r JOIN RDB$RELATION_FIELDS f ON "
                "f.RDB$RELATION_NAME = r.RDB$RELATION_NAME JOIN RDB$FIELDS t ON t.RDB$FIELD_NAME "
                "= f.RDB$FIELD_SOURCE WHERE r.RDB$SYSTEM_FLAG = 0 AND r.RDB$VIEW_BLR IS NULL "
                "ORDER BY r.RDB$RELATION_NAME, f.RDB$FIELD_POSITION")) {
        // The query puts the "|" between the parts itself. In "QEL_DOMAINS|NAME|37" the bars are
        // at 11 and 16, which gives the table, the column and the type.
        const auto first = row.find('|');
        const auto second = row.find('|', first + 1);
        const std::string table = row.substr(0, first);
        const std::string column = row.substr(first + 1, second - first - 1);
        // A table made up of such columns alone never enters the map and is not compared.
        if (ownKey(column))
            continue;
        // A blob (type 261) is listed by its id, which is each database's own.
        columns[table].push_back(row.substr(second + 1) == "261"
                                     ? "CAST(" + column + " AS VARCHAR(8000))"
                                     : column);
    }
    std::map<std::string, std::pair<Lines, Lines>> rows;
    for (const auto& [table, list] : columns) {
        std::string select;
        for (const std::string& column : list)
            select += (select.empty() ? "" : ", ") + column;
        std::string where;
        // A host keeps its peers' changes, not its own: only the deletions are the same.
        if (table == "QEL_SYNC_CHANGES")
            where = " WHERE DELETED = 1";
        // Each host's own peers, which do not replicate.
        if (table == "QEL_REP_PEERS")
            continue;
        // Sorting by each selected column makes equal contents come out in equal order, whatever
        // order the two databases stored them in.
        const std::string query = select + " FROM " + table + where + " ORDER BY " + select;
        rows[table] = {a.rows(query), b.rows(query)};
    }
    return rows;
}

// Empty when the tables match. The lists are compared with order and repeats, so a table whose
// rows differ only in their number is still named, with no rows listed under it.
std::string unequalTables(HostSetup& a, HostSetup& b) {
    std::string text;
    for (const auto& [table, rows] : everyTable(a, b))
        if (rows.first != rows.second)
            text += table + ":\n" + difference(rows.first, rows.second);
    return text;
}

// Memberships whose domain does not exist on the same host. everyTable() leaves out OID, so such a
// broken link would not show there. A null DOMAIN_ID equals nothing and is listed too.
Lines danglingMemberships(HostSetup& h) {
    return h.rows("d.SRC_TABLE, d.DOMAIN_ID FROM qel_domain_id d WHERE NOT EXISTS (SELECT 1 FROM "
                  "qel_domains o WHERE o.OID = d.DOMAIN_ID) ORDER BY 1, 2");
}

// Returns as soon as the process is created; serves() must pass before the host is sent commands.
std::unique_ptr<HostProcess> started(HostSetup& h) {
    return std::make_unique<HostProcess>(h.args());
}

// Waits for the exact log line. The ASSERT ends only this function, hence the
// ASSERT_NO_FATAL_FAILURE around its calls.
void serves(HostProcess& host) {
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
}

// Both are started before either is waited for, so a host may come up while its peer is not yet
// serving. The caller owns both processes even when a wait fails.
void startBoth(HostSetup& a, HostSetup& b, std::unique_ptr<HostProcess>& hostA,
               std::unique_ptr<HostProcess>& hostB) {
    hostA = started(a);
    hostB = started(b);
    ASSERT_NO_FATAL_FAILURE(serves(*hostA));
    ASSERT_NO_FATAL_FAILURE(serves(*hostB));
}

// Both get the signal before the first wait, so they shut down at the same time.
void stopBoth(HostProcess& a, HostProcess& b) {
    a.signal(SIGTERM);
    b.signal(SIGTERM);
    EXPECT_EQ(a.wait(), 0) << a.output();
    EXPECT_EQ(b.wait(), 0) << b.output();
}

// Unset, empty and "0" mean no. Any other value means yes, even "false".
bool largeScale() {
    const char* value = std::getenv("QEL_LARGE_SCALE");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

int scaled(int usual, int full) {
    return largeScale() ? full : usual;
}

// The casts keep the parameter that the build does not use from raising a warning.
int sanitizedCount(int usual, int smaller) {
#if defined(QEL_ASAN_BUILD)
    static_cast<void>(usual);
    return smaller;
#else
    static_cast<void>(smaller);
    return usual;
#endif
}

// In tenths of a second, as drained() takes them: a minute plus one second for each full hundred
// records. 2500 records give 10 * (60 + 25) = 850, or 85 seconds; fewer than 100 add nothing.
int applyTenths(int records) {
    return 10 * (60 + records / 100);
}

} // namespace qel::host::test
