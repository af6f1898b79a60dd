// host/tests/QelhostStartupTest.cpp
// qelhost's start-up as a child process: all or nothing, private files, stop signals at any
// stage, and what it reports of its configuration.
#include "class_a/standard/tests/support/CommandOutput.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/frontend/tests/support/FrontendTestSupport.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/support/Loopback.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace qel::host::test;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// Gives the permission bits with setuid, setgid and sticky; the mask 07777 drops the file type, so
// a private folder gives 0700. stat follows a link to its target. When stat fails, the test is
// marked as failed but goes on, and the zeroed struct makes the result 0.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets the umask while it lives.
class Umask {
public:
    // umask both sets the new mask and returns the one before, so a single call saves and replaces
    // it. The mask belongs to the whole process and passes to a child started while this object
    // lives.
    explicit Umask(mode_t mask) : _old(::umask(mask)) {}
    ~Umask() { ::umask(_old); }
    // No copies: a second object with the same _old would restore the mask a second time, perhaps
    // over one set in between.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t _old;
};

// What the tests share: two plug-in folders, a full configuration, and a way to wait for a host
// that must fail. The usual course of a test is to write a configuration below the folder, start a
// HostProcess on it, take its exit code and then compare its lines.
class QelhostStartup : public ::testing::Test {
protected:
    void SetUp() override {
        // "none" stays empty, so a host started on it finds no plug-in; "dbonly" holds a link to
        // the database plug-in alone. Tests choose between them with --plugins, which keeps the
        // set of plug-ins the same wherever the test runs.
        fs::create_directory(folder.file("none"));
        fs::create_directory(folder.file("dbonly"));
        fs::create_symlink(QEL_DB_PLUGIN, folder.file("dbonly/qeldatabase.so"));
        // The engine is loaded at run time, which the sanitizer's leak check cannot read.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    // Both families on loopback, and the console, on the given ports; storage and database
    // below the name.
    std::string config(const std::string& name, uint16_t v4, uint16_t v6, uint16_t console,
                       const std::string& more = "") {
        // The storage folder has to exist before storedPassword is handed it below, and creating
        // it creates the folder named by the test as well. A name of its own gives a host storage
        // and a database that no other host shares. What is passed in more comes last, and as the
        // first value of a key holds, it can add keys but not replace those set here.
        fs::create_directories(folder.file(name + "/storage"));
        return folder.write(
            name + "/qel.conf",
            "system.storage.path=" + folder.file(name + "/storage") +
                "\nsystem.db.path=" + folder.file(name + "/db") +
                "\nsystem.log.levels=error,warning,info\n"
                "ipv4.dhcpv4.listen.address=127.0.0.1\nipv4.dhcpv4.listen.port=" +
                std::to_string(v4) +
                "\nipv6.dhcpv6.listen.address=::1\nipv6.dhcpv6.listen.port=" + std::to_string(v6) +
                "\nrconsole.port=" + std::to_string(console) + "\nrconsole.password=" +
                storedPassword(folder.file(name + "/storage"), "pw") + "\n" + more);
    }
    // The exit code of a host that should not get to serve; one that does is stopped, so that
    // the test fails instead of waiting for ever.
    static int exitOfFailedStart(HostProcess& host) {
        // The wait ends either at the serving line or when the host's output does. A host that
        // serves after all is sent SIGTERM and then ends with 0, as the first host of the port
        // test does, so a caller that expects 1 reports a failure.
        if (host.readUntilCount("(info) host: Serving until SIGINT or SIGTERM.", 1))
            host.signal(SIGTERM);
        return host.wait();
    }
    // The host's error lines.
    static Lines errors(const std::string& output) {
        // Lines of other modules are left out, such as those starting with "(error) security: ". A
        // test that expects one of those has to filter the output itself.
        return linesStartingWith(output,
                                 {"(error) host: ", "(error) extended: ", "(error) host_db: "});
    }

    // GoogleTest makes a new fixture object for each test, so each has its own TempFolder. SetUp
    // already uses it, and the paths the tests build come from its file and write.
    TempFolder folder;
};

// One host serves on three ports while others try to start, each with exactly one of those ports
// and two free ones. Each must end with 1 and name the port it could not have, and the first host
// must be undisturbed by all of them.
TEST_F(QelhostStartup, ASecondHostOnAUsedPortFails) {
    const uint16_t v4 = freePort(4);
    const uint16_t v6 = freePort(6);
    const uint16_t console = freePort();
    HostProcess first({"--config", config("first", v4, v6, console), "--plugins",
                       folder.file("none")});
    // The wait matters: before the serving line, the first host might not hold its ports yet, and
    // a second one could get them.
    ASSERT_TRUE(first.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << first.output();
    // The reason is taken from strerror and not written out, so that the expected line has the
    // wording of the C library in use.
    const std::string inUse = std::string(" (") + std::strerror(EADDRINUSE) + ")";
    struct Case {
        const char* name;
        uint16_t v4, v6, console;
        std::string error;
    };
    // These two ports are used by two cases each. That works because exitOfFailedStart waits for a
    // host to end, and with it its sockets close, before the next case starts.
    const uint16_t freeV4 = freePort(4);
    const uint16_t freeV6 = freePort(6);
    const Case cases[] = {
        {"DHCPv4", v4, freeV6, freePort(),
         "(error) host: Cannot open the DHCP listener on 127.0.0.1:" + std::to_string(v4) + "." +
             inUse},
        {"DHCPv6", freeV4, v6, freePort(),
         "(error) host: Cannot open the DHCP listener on [::1]:" + std::to_string(v6) + "." +
             inUse},
        {"console", freeV4, freeV6, console,
         "(error) host: Cannot listen on 127.0.0.1:" + std::to_string(console) + "." + inUse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name of the case gives this host its own storage and database folders, so the port
        // is the only thing it has in common with the first.
        HostProcess second({"--config", config(std::string("second-") + c.name, c.v4, c.v6,
                                               c.console),
                            "--plugins", folder.file("none")});
        EXPECT_EQ(exitOfFailedStart(second), 1) << second.output();
        // The comparison is of the whole list: one error for the port and the closing line. A
        // second complaint, or a missing closing line, fails the test.
        EXPECT_EQ(errors(second.output()), (Lines{c.error, "(error) host: Start-up failed."}))
            << second.output();
        EXPECT_EQ(linesStartingWith(second.output(), {"(info) host: Serving"}), Lines{});
    }
    // The first host still holds its ports, and stops as usual.
    for (int family : {4, 6}) {
        // A bind from the test itself shows that the DHCP ports are still held: port v4 on the
        // IPv4 loopback address, then v6 on the IPv6 one.
        const int fd = ::socket(family == 4 ? AF_INET : AF_INET6, SOCK_DGRAM, 0);
        sockaddr_storage address{};
        const socklen_t size = loopbackAddress(family, family == 4 ? v4 : v6, address);
        // With SO_REUSEADDR set here, Linux would let two datagram sockets share the port if the
        // host's socket had the option too. The bind failing nevertheless shows that the host
        // holds the port for itself alone.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        EXPECT_NE(::bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0) << family;
        ::close(fd);
    }
    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(), 0) << first.output();
    EXPECT_EQ(errors(first.output()), Lines{}) << first.output();
}

// Each case breaks one configured part: a folder, the database, its plug-in or a DHCP options
// file. The host must then end with 1 and never report that it serves, instead of running on
// without that part.
TEST_F(QelhostStartup, FailsWhenAConfiguredPartCannotStart) {
    folder.write("file", "not a folder\n");
    // A folder that bears the name of a database file; the call makes "dbs" on the way, for the
    // two files that follow. The mode 0755 in the expected line is 0777 less a umask of 022, so
    // that text depends on the umask the test runs under.
    fs::create_directories(folder.file("dbs/folder.fdb"));
    folder.write("dbs/garbage.fdb", std::string(64 * 1024, 'g'));
    folder.write("dbs/empty.fdb", "");
    // Opening a FIFO to read normally blocks until a writer comes, and none does here. The host
    // has to notice what kind of file it is, or the case would hang.
    ASSERT_EQ(::mkfifo(folder.file("options.fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string settings;
        std::string plugins;
        Lines errors; // the host's last error lines
    };
    // system.db.name is a name without folder or suffix: "garbage" below the folder "dbs" becomes
    // dbs/garbage.fdb in the expected line. The FIFO case lists just the closing line, so the
    // lines before it are not compared.
    const Case cases[] = {
        {"storage is a file", "system.storage.path=" + folder.file("file/storage") + "\n", "none",
         {"(error) host: Cannot use the storage folder '" + folder.file("file/storage") + "'. (" +
              std::strerror(ENOTDIR) + ")",
          "(error) host: Start-up failed."}},
        {"database path is a file", "system.db.path=" + folder.file("file") + "\n", "none",
         {"(error) host: Cannot use the database folder '" + folder.file("file") +
              "'. (It is not a folder (mode 0644).)",
          "(error) host: Start-up failed."}},
        // The database is checked before anything is made.
        {"garbage database", "system.db.path=" + folder.file("dbs") + "\nsystem.db.name=garbage\n",
         "dbonly",
         {"(error) host_db: Cannot open database '" + folder.file("dbs/garbage.fdb") +
              "'. (file " + folder.file("dbs/garbage.fdb") + " is not a valid database)",
          "(error) host: Start-up failed."}},
        {"empty database", "system.db.path=" + folder.file("dbs") + "\nsystem.db.name=empty\n",
         "dbonly",
         {"(error) host_db: Cannot open database '" + folder.file("dbs/empty.fdb") +
              "'. (I/O error during \"read\" operation for file \"" +
              folder.file("dbs/empty.fdb") + "\" File size is less than expected)",
          "(error) host: Start-up failed."}},
        {"database is a folder",
         "system.db.path=" + folder.file("dbs") + "\nsystem.db.name=folder\n", "dbonly",
         {"(error) host: Cannot use the database file '" + folder.file("dbs/folder.fdb") +
              "'. (It is not a regular file (mode 0755).)",
          "(error) host: Start-up failed."}},
        {"database without its plug-in", "system.db.name=leases\n", "none",
         {"(error) host: Cannot open the database 'leases'. (No database plug-in is running.)",
          "(error) host: Start-up failed."}},
        {"options spec file is a FIFO",
         "ipv4.dhcpv4.listen.address=127.0.0.1\nipv4.dhcpv4.listen.port=" +
             std::to_string(freePort(4)) +
             "\nipv4.dhcpv4.options.specfile=" + folder.file("options.fifo") + "\n",
         "none",
         {"(error) host: Start-up failed."}},
        // A file of the root folder is named by its own path.
        {"options spec file of the root folder that is missing",
         "ipv4.dhcpv4.listen.address=127.0.0.1\nipv4.dhcpv4.listen.port=" +
             std::to_string(freePort(4)) + "\nipv4.dhcpv4.options.specfile=/nonexistent.spec\n",
         "none",
         {"(error) extended: Cannot open spec file '/nonexistent.spec'. (No such file or "
          "directory)",
          "(error) host: Start-up failed."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's settings first: the first value of a key holds.
        const std::string file =
            folder.write("part.conf", c.settings + "system.storage.path=" +
                                          folder.file("storage") + "\nsystem.db.path=" +
                                          folder.file("db") +
                                          "\nsystem.log.levels=error,warning,info\n");
        // All cases use the same storage and database folders except where their own settings name
        // others. The plug-in folder goes by the case: "dbonly" where the plug-in itself has to
        // look at the database, "none" elsewhere.
        HostProcess host({"--config", file, "--plugins", folder.file(c.plugins)});
        EXPECT_EQ(exitOfFailedStart(host), 1) << host.output();
        const Lines lines = errors(host.output());
        // This must stop the test when there are too few lines, because the next step counts back
        // from the end and would otherwise start before the beginning of the list.
        ASSERT_GE(lines.size(), c.errors.size()) << host.output();
        // Only the tail is compared. If the host printed three error lines and the case lists two,
        // the first of the three is ignored, so earlier messages may come without breaking the
        // test.
        EXPECT_EQ(Lines(lines.end() - static_cast<std::ptrdiff_t>(c.errors.size()), lines.end()),
                  c.errors)
            << host.output();
        EXPECT_EQ(linesStartingWith(host.output(), {"(info) host: Serving"}), Lines{});
    }
}

// Each case takes two runs. The first makes a sound database with its catalogues and must succeed;
// then one thing is damaged, and the second run on the same folder must refuse it with the one
// expected error.
TEST_F(QelhostStartup, FailsOnADatabaseOrCatalogueThePlugInsCannotUse) {
    const std::string header = "spec_name=sql_statements\nversion=1\n\n";
    struct Case {
        const char* name;
        std::string dropTable;  // dropped with isql after the database is made
        // An empty string means that the shipped file stays as it is. That is why the case of an
        // empty catalogue writes a single space.
        std::string statements; // written over the shipped catalogue when set
        std::string error;      // the database plug-in's error line
        std::string groups;     // written over the shipped table-group catalogue when set
    };
    const std::string db = folder.file("db/leases.fdb");
    const std::string catalogue = folder.file("db/sql_statements.spec");
    // In the case that does not prepare, column 35 follows from the text once the table's name is
    // in place: "SELECT * FROM " has 14 characters, "qel_keyvalues" 13 and " WHERE " 7, together
    // 34, so NO_SUCH_COLUMN starts at 35. Changing the statement or the table's name changes that
    // number. The last case alone gives a table-group catalogue; in the others that field is
    // empty.
    const Case cases[] = {
        {"a missing table", "QEL_KEYVALUES", "",
         "(error) host_db: Cannot open the database '" + db +
             "'. (Table 'QEL_KEYVALUES' is missing.)"},
        {"an empty catalogue", "", " ",
         "(error) extended: File " + catalogue +
             " is not a valid spec file. (Missing header key 'spec_name'.)"},
        {"a catalogue of a record without a name", "", header + "group=keyvalues\n",
         "(error) extended: Error processing spec file " + catalogue +
             " at line 5. (Invalid record format.)"},
        {"a catalogue of its header alone", "", header,
         "(error) host_db: Cannot read the statement catalogue '" + catalogue +
             "'. (It holds no statements.)"},
        {"a statement that does not prepare", "",
         header + "name=keyvalue.bad\ngroup=keyvalues\narg_names=KCLASS\n"
                  "arg_types=[__DB_TYPE_STRING__]\n"
                  "statement=SELECT * FROM <<TABLE>> WHERE NO_SUCH_COLUMN = ?\n",
         "(error) host_db: Cannot open the database '" + db +
             "'. (Statement 'keyvalue.bad' does not prepare for table 'qel_keyvalues'. (Dynamic "
             "SQL Error SQL error code = -206 Column unknown NO_SUCH_COLUMN At line 1, column "
             "35))"},
        {"a statement of an unknown group", "",
         header + "name=keyvalue.lost\ngroup=nosuch\narg_names=\narg_types=\n"
                  "statement=SELECT * FROM <<TABLE>>\n",
         "(error) host_db: Cannot open the database '" + db +
             "'. (Statement 'keyvalue.lost' names table group 'nosuch', which the table-group "
             "catalogue does not hold.)"},
        {"a table-group catalogue of a group without its tables", "", "",
         "(error) extended: Error processing spec file " +
             folder.file("db/sql_table_groups.spec") + " at line 5. (Invalid record format.)",
         "spec_name=sql_table_groups\nversion=1\n\ngroup=keyvalues\n"},
    };
    // One configuration serves both runs of every case, as the damage is done to the files below
    // "db" and not to the settings.
    const std::string file =
        folder.write("db.conf", "system.storage.path=" + folder.file("storage") +
                                    "\nsystem.db.path=" + folder.file("db") +
                                    "\nsystem.db.name=leases\nsystem.log.levels=error,warning,info\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts without a database folder, so that the first run makes the database
        // and catalogues anew. Otherwise the dropped table or the overwritten catalogue of one
        // case would still be there in the next.
        fs::remove_all(folder.file("db"));
        {
            // With --once the host starts, stops by itself and ends with 0. Waiting for it here
            // means that it no longer uses the database when the files are changed below.
            HostProcess made({"--config", file, "--plugins", folder.file("dbonly"), "--once"});
            ASSERT_EQ(made.wait(), 0) << made.output();
        }
        if (!c.dropTable.empty()) {
            // The statement goes through a script file that ends with COMMIT. Standard error is
            // joined to standard output, so an empty text means that isql had nothing to complain
            // of; a table that was not dropped would make the case pointless.
            ASSERT_EQ(qel::test::runCommand(std::string(QEL_ISQL) + " -q -user SYSDBA '" + db +
                                            "' -i '" +
                                            folder.write("drop.sql", "DROP TABLE " + c.dropTable +
                                                                         ";\nCOMMIT;\n") +
                                            "' 2>&1")
                          .text,
                      "");
        }
        // Written between the runs, over the file that the first run left in the folder. The
        // expected errors rest on the second run reading the file it finds there and not putting
        // the shipped one back.
        if (!c.statements.empty())
            folder.write("db/sql_statements.spec", c.statements);
        if (!c.groups.empty())
            folder.write("db/sql_table_groups.spec", c.groups);
        HostProcess host({"--config", file, "--plugins", folder.file("dbonly")});
        EXPECT_EQ(exitOfFailedStart(host), 1) << host.output();
        // The filter leaves out "(error) host: " lines, the closing one among them, and other
        // messages of the extended module. What remains must be exactly the one error of the case.
        const Lines lines =
            linesStartingWith(host.output(), {"(error) host_db: ", "(error) extended: File ",
                                              "(error) extended: Error processing"});
        EXPECT_EQ(lines, Lines{c.error}) << host.output();
        EXPECT_EQ(linesStartingWith(host.output(), {"(info) host: Serving"}), Lines{});
    }
}

// Takes the three ways to reach a file that is no regular one: a FIFO as the configuration, a
// folder as the configuration, and a FIFO that a spec file includes. In each the host must end by
// itself with 1 and not wait for data.
TEST_F(QelhostStartup, RefusesConfigurationAndSpecFilesThatAreNoRegularFiles) {
    ASSERT_EQ(::mkfifo(folder.file("qel.fifo").c_str(), 0600), 0);
    fs::create_directory(folder.file("qel.dir"));
    for (const char* name : {"qel.fifo", "qel.dir"}) {
        SCOPED_TRACE(name);
        HostProcess host({"--config", folder.file(name), "--plugins", folder.file("none")});
        EXPECT_EQ(host.wait(), 1) << host.output();
        // The two kinds are told apart in the message: the FIFO has the host's own wording, the
        // folder the system's text for EISDIR.
        const std::string reason =
            std::string(name) == "qel.fifo" ? "Not a regular file." : std::strerror(EISDIR);
        // The whole output is compared here. No configuration was read, so nothing but the reason
        // and the closing line may appear.
        EXPECT_EQ(splitLines(host.output()),
                  (Lines{"(error) extended: Failed to read configuration file '" +
                             folder.file(name) + "'. (" + reason + ")",
                         "(error) host: Start-up failed."}));
    }
    // A spec file that a family's options include.
    fs::create_directory(folder.file("spec"));
    ASSERT_EQ(::mkfifo(folder.file("spec/pipe.inc").c_str(), 0600), 0);
    // The include is given without a folder, yet the expected error names spec/pipe.inc: the name
    // is taken relative to the spec file that includes it. The options file itself is an ordinary
    // one, so the failure comes from the include.
    const std::string options =
        folder.write("spec/options.specfile", "spec_name=options\ninclude=pipe.inc\n\n");
    const std::string file = folder.write(
        "spec.conf", "system.storage.path=" + folder.file("storage") +
                         "\nipv4.dhcpv4.listen.address=127.0.0.1\nipv4.dhcpv4.listen.port=" +
                         std::to_string(freePort(4)) + "\nipv4.dhcpv4.options.specfile=" + options +
                         "\n");
    HostProcess host({"--config", file, "--plugins", folder.file("none")});
    EXPECT_EQ(host.wait(), 1) << host.output();
    EXPECT_EQ(linesStartingWith(host.output(), {"(error) host: Start-up failed."}).size(), 1u)
        << host.output();
    // Looks for the message anywhere in the output, with no demand on what stands before or after
    // it on its line.
    EXPECT_NE(host.output().find("Cannot open spec file '" + folder.file("spec/pipe.inc") +
                                 "'. (Not a regular file.)"),
              std::string::npos)
        << host.output();
}

// The only plug-in does not return from its initialization, so the host cannot get further by
// itself. SIGTERM and SIGINT must each end it at that stage, with the reason as the last line on
// its output and in its log file.
TEST_F(QelhostStartup, StopSignalsEndAStartUpThatHangs) {
    fs::create_directory(folder.file("hang"));
    fs::create_symlink(fixturePlugin("hanginit"), folder.file("hang/hanginit.so"));
    const std::string file =
        folder.write("qel.conf", "system.storage.path=" + folder.file("storage") +
                                     "\nsystem.log.levels=all\nsystem.log.target.file=host.log\n");
    for (const auto& [number, name] :
         {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        HostProcess host({"--config", file, "--plugins", folder.file("hang")});
        // With a limit: a host that got past the plug-in would serve and never end the pipe.
        ASSERT_TRUE(host.readUntilCount("(info) fixture: hanginit initialize", 1))
            << host.output();
        // The signal is sent only after the plug-in has printed its line. The host is then known
        // to be inside the start-up; sent earlier, it might arrive before the host has reached
        // that stage.
        host.signal(number);
        // A stop during start-up counts as a failed start and gives 1, whereas a host that is
        // already serving gives 0 for the same signal.
        EXPECT_EQ(host.wait(), 1) << host.output();
        const std::string line =
            std::string("(error) host: Received ") + name + " during start-up; stopping.";
        EXPECT_EQ(splitLines(host.output()).back(), line) << host.output();
        // Lines in the file carry a time, which is removed before comparing. Both rounds use the
        // same storage folder and log file, so only the last line is looked at, and it names the
        // signal of the present round.
        EXPECT_EQ(splitLines(withoutLogTimes(folder.read("storage/host.log"))).back(), line);
    }
}

// Nothing below "data" exists before the run, so the modes found afterwards are those that the
// host gave to what it made.
TEST_F(QelhostStartup, MakesItsFoldersAndFilesPrivateWhateverTheUmask) {
    const std::string file = folder.write(
        "qel.conf", "system.storage.path=" + folder.file("data/storage") +
                        "\nsystem.db.path=" + folder.file("data/db") +
                        "\nsystem.db.name=leases\nsystem.log.levels=all\n"
                        "system.log.target.file=host.log\n");
    {
        // Under 022, folders made with the usual modes would come out as 0755 and files as 0644.
        // Finding 0700 and 0600 therefore shows that the host restricts them itself. The host
        // inherits the mask when it is started, so this object has to come before it; the end of
        // the block restores the old mask.
        const Umask open(022);
        HostProcess host({"--config", file, "--plugins", folder.file("dbonly"), "--once"});
        ASSERT_EQ(host.wait(), 0) << host.output();
    }
    struct Case {
        const char* path;
        mode_t mode;
    };
    // "data" is in the list because the host makes it too, as the parent of the two configured
    // folders.
    for (const Case& c : {Case{"data", 0700}, Case{"data/storage", 0700}, Case{"data/db", 0700},
                          Case{"data/storage/host.log", 0600},
                          Case{"data/storage/private_key.bin", 0600},
                          Case{"data/db/leases.fdb", 0600}})
        EXPECT_EQ(modeOf(folder.file(c.path)), c.mode) << c.path;
    // Covers whatever else the run left beside the database. Only the bits of group and others are
    // tested: 0600 & 077 is 0 and passes, 0644 & 077 is 044 and fails.
    for (const auto& entry : fs::directory_iterator(folder.file("data/db")))
        EXPECT_EQ(modeOf(entry.path().string()) & 077, 0u) << entry.path();
}

TEST_F(QelhostStartup, LogsAKeySetTwiceWithBothLines) {
    const std::string file = folder.write(
        "qel.conf", "system.storage.path=" + folder.file("storage") +
                        "\nsystem.log.levels=error,warning\n\nsystem.index=1\n"
                        "system.log.levels=all\nsystem.index=2\n");
    HostProcess host({"--config", file, "--plugins", folder.file("none"), "--once"});
    ASSERT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(linesStartingWith(host.output(), {"(warning) host: Configuration key"}),
              (Lines{"(warning) host: Configuration key 'system.log.levels' is set twice, on "
                     "lines 2 and 5.",
                     "(warning) host: Configuration key 'system.index' is set twice, on lines 4 "
                     "and 6."}))
        << host.output();
    // The first value holds: no debug lines.
    EXPECT_EQ(linesStartingWith(host.output(), {"(debug)"}), Lines{});
}

} // namespace

// Every interval, count and size setting is read against its range before anything runs; a
// value out of range or no number ends the start-up naming the key and the range.
TEST_F(QelhostStartup, RefusesSettingsOutsideTheirRange) {
    struct Case {
        // The whole "key=value" line as it goes into the file, while error is the full line
        // expected back.
        const char* setting;
        std::string error;
    };
    // Builds the expected line from its three varying parts. For sync.interval, "-1" and "1 to
    // 3600" it ends in "(Value '-1' is not a number from 1 to 3600.)". The value is quoted as it
    // was written, not as a number that was read from it.
    const auto refused = [](const std::string& key, const std::string& value, const char* range) {
        return "(error) host: Cannot read setting '" + key + "'. (Value '" + value +
               "' is not a number from " + range + ".)";
    };
    // Besides the values next to a bound, some are chosen for how they might be misread.
    // 4294967297 is 2^32 + 1 and cut to 32 bits would be 1, which is in range; 2147483648 is one
    // more than a signed 32-bit number holds. "5s", "0x10" and "+3" show that a unit, a
    // hexadecimal prefix and a plus sign are refused, even where the number in them would fit.
    const Case cases[] = {
        {"sync.interval=0", refused("sync.interval", "0", "1 to 3600")},
        {"sync.interval=-1", refused("sync.interval", "-1", "1 to 3600")},
        {"sync.interval=3601", refused("sync.interval", "3601", "1 to 3600")},
        {"sync.interval=5s", refused("sync.interval", "5s", "1 to 3600")},
        {"ipv4.dhcpv4.heartbeat.interval=0",
         refused("ipv4.dhcpv4.heartbeat.interval", "0", "1 to 3600")},
        {"ipv6.dhcpv6.heartbeat.interval=4294967297",
         refused("ipv6.dhcpv6.heartbeat.interval", "4294967297", "1 to 3600")},
        {"ipv6.dhcpv6.heartbeat.max_timeout=-3",
         refused("ipv6.dhcpv6.heartbeat.max_timeout", "-3", "0 to 3600")},
        {"ipv4.dhcpv4.lbalancer.local.ds=65536",
         refused("ipv4.dhcpv4.lbalancer.local.ds", "65536", "0 to 65535")},
        {"rconsole.replication.max_bytes=x",
         refused("rconsole.replication.max_bytes", "x", "1 to 4294967295")},
        {"rconsole.replication.max_records=0",
         refused("rconsole.replication.max_records", "0", "1 to 4294967295")},
        {"sync.resync.max_records=0x10",
         refused("sync.resync.max_records", "0x10", "1 to 4294967295")},
        {"sync.resync.max_bytes=4294967296",
         refused("sync.resync.max_bytes", "4294967296", "1 to 4294967295")},
        {"system.index=abc", refused("system.index", "abc", "0 to 2147483647")},
        {"system.index=2147483648", refused("system.index", "2147483648", "0 to 2147483647")},
        {"system.db.soft_vs_hard_commit_ratio=0",
         refused("system.db.soft_vs_hard_commit_ratio", "0", "1 to 2147483647")},
        {"system.db.schema.version=+3", refused("system.db.schema.version", "+3", "1 to 2147483647")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const std::string file = folder.write(
            "range.conf", std::string(c.setting) + "\nsystem.storage.path=" +
                              folder.file("storage") + "\nsystem.db.path=" + folder.file("db") +
                              "\nsystem.log.levels=error,warning,info\n");
        // With --once, a host that wrongly took the value would stop by itself with 0 and so fail
        // the check for 1, without needing a signal.
        HostProcess host({"--config", file, "--plugins", folder.file("none"), "--once"});
        EXPECT_EQ(exitOfFailedStart(host), 1) << host.output();
        EXPECT_EQ(errors(host.output()), (Lines{c.error, "(error) host: Start-up failed."}))
            << host.output();
    }
    // An address names its key too.
    {
        const std::string file = folder.write(
            "address.conf", "ipv4.dhcpv4.listen.address=999.1.1.1\nipv4.dhcpv4.listen.port=" +
                                std::to_string(freePort(4)) + "\nsystem.storage.path=" +
                                folder.file("storage") + "\nsystem.log.levels=error\n");
        HostProcess host({"--config", file, "--plugins", folder.file("none"), "--once"});
        EXPECT_EQ(exitOfFailedStart(host), 1) << host.output();
        const Lines lines = errors(host.output());
        // Stops the test unless there are exactly two lines, so that the first can be taken by
        // index below.
        ASSERT_EQ(lines.size(), 2u) << host.output();
        EXPECT_EQ(lines[0], "(error) host: Cannot read setting 'ipv4.dhcpv4.listen.address'. "
                            "(Value '999.1.1.1' is not an IPv4 address.)")
            << host.output();
    }
    // Their bounds are taken.
    const std::string file = folder.write(
        "bounds.conf", "sync.interval=3600\nipv4.dhcpv4.heartbeat.interval=1\n"
                       "ipv6.dhcpv6.heartbeat.max_timeout=0\nipv4.dhcpv4.lbalancer.local.ds=65535\n"
                       "system.index=2147483647\nrconsole.replication.max_bytes=4294967295\n"
                       "system.storage.path=" +
                           folder.file("storage") + "\nsystem.log.levels=error,warning\n");
    // The values in this file lie on the edge of their ranges, such as 3600 for an interval, 0 for
    // a timeout and 4294967295 for a size. It guards against a check that is too strict by one,
    // which the cases above would not notice.
    HostProcess host({"--config", file, "--plugins", folder.file("none"), "--once"});
    EXPECT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(errors(host.output()), Lines{}) << host.output();
}

// The key file that the stored passwords are encrypted with: a host that has one stored never
// makes a new key in silence, and takes no key file that is not a private one of its size.
TEST_F(QelhostStartup, RefusesAKeyFileThatIsMissingOrNotAPrivateOneOfItsSize) {
    struct Case {
        const char* name;
        // Called with the path of the key file after config has made the storage folder and the
        // stored password, and before the host starts.
        std::function<void(const std::string& key)> damage;
        std::string reason; // empty: the host starts
    };
    // Each case does one thing to the key file. The last does nothing and must start, which shows
    // that the refusals come from the damage and not from the configuration they all share.
    const Case cases[] = {
        {"missing", [](const std::string& key) { fs::remove(key); },
         "The file is missing, and 'rconsole.password' is stored encrypted with its key."},
        {"2000 bytes",
         [](const std::string& key) {
             // Appends to the 1024 bytes already there: 1024 + 976 = 2000. The stream is a
             // temporary, so the file is written and closed at the end of this statement, before
             // the host reads it.
             std::ofstream(key, std::ios::app) << std::string(976, 'k');
         },
         "The file holds 2000 bytes instead of 1024."},
        {"readable by others", [](const std::string& key) { ::chmod(key.c_str(), 0644); },
         "Group or others may use the file (mode 0644); only its owner may."},
        {"writable by the group", [](const std::string& key) { ::chmod(key.c_str(), 0620); },
         "Group or others may use the file (mode 0620); only its owner may."},
        {"FIFO",
         [](const std::string& key) {
             // The key has to go first, because mkfifo does not replace an existing file. The
             // ASSERT that follows leaves only this lambda when it fails, not the test around it.
             fs::remove(key);
             ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0);
         },
         "Not a regular file."},
        {"link to /dev/zero",
         [](const std::string& key) {
             // A device that can be read without end stands behind the link. As with the FIFO, the
             // old file must be removed before the link can take its name.
             fs::remove(key);
             fs::create_symlink("/dev/zero", key);
         },
         "It is a symbolic link, and the host follows no link to its files."},
        {"private", [](const std::string&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position of the case in the array makes the name, from key-0 to key-6. Each case
        // thus has its own storage folder and key, and damage to one does not reach the next.
        const std::string name = std::string("key-") + std::to_string(&c - cases);
        // Comes before the damage, because storing the password puts the key file in the storage
        // folder; without it there would be nothing to remove, lengthen or open to others.
        const std::string file = config(name, 0, 0, 0);
        const std::string key = folder.file(name + "/storage/private_key.bin");
        c.damage(key);
        HostProcess host({"--config", file, "--plugins", folder.file("none"), "--once"});
        if (c.reason.empty()) {
            EXPECT_EQ(host.wait(), 0) << host.output();
            EXPECT_EQ(errors(host.output()), Lines{}) << host.output();
            continue;
        }
        EXPECT_EQ(exitOfFailedStart(host), 1) << host.output();
        // The controller finds a key missing; the cipher's check refuses the file it has.
        const char* module = c.reason.rfind("The file is missing", 0) == 0 ||
                                     c.reason.rfind("It is a symbolic link", 0) == 0
                                 ? "extended"
                                 : "security";
        // Takes the error lines of every module, since the fixture's errors would drop those of
        // the security module. The list must still be just the reason and the closing line.
        EXPECT_EQ(linesStartingWith(host.output(), {"(error) "}),
                  (Lines{std::string("(error) ") + module + ": Cannot use blowfish key file '" +
                             key + "'. (" + c.reason + ")",
                         "(error) host: Start-up failed."}))
            << host.output();
    }
    // With nothing encrypted yet, a missing key is made, private.
    const std::string file = folder.write(
        "fresh.conf", "system.storage.path=" + folder.file("fresh") +
                          "\nsystem.log.levels=error,warning\n");
    // The folder "fresh" does not exist yet and the file sets no password, so no stored value
    // depends on an older key. The new key must have the same size and privacy that the cases
    // above demand of an existing one.
    HostProcess host({"--config", file, "--plugins", folder.file("none"), "--once"});
    EXPECT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(fs::file_size(folder.file("fresh/private_key.bin")), 1024u);
    EXPECT_EQ(modeOf(folder.file("fresh/private_key.bin")), 0600u);
}

// What the host reads whole is a regular file within its cap, and a records file too: a device
// or a FIFO fails at once instead of being read without end or waited on.
TEST_F(QelhostStartup, RefusesFilesItReadsThatAreNoRegularFilesOrTooLong) {
    // Like /dev/zero among the arguments, this stands for an input without an end: reading it
    // would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo(folder.file("records.fifo").c_str(), 0600), 0);
    {
        // The temporary stream only creates the file, which resize_file needs to exist. The new
        // size is 2^30 + 1 = 1073741825 bytes, one more than the 1073741824 that the expected
        // message names. No data is written, and a file system that supports holes stores next to
        // nothing.
        std::ofstream(folder.file("huge.records"));
        fs::resize_file(folder.file("huge.records"), (uint64_t{1} << 30) + 1);
        std::ofstream big(folder.file("big.conf"));
        // 16 << 20 is 16777216, the whole limit of a configuration file, so the storage line
        // before the filler takes the file over it. The surrounding block closes the stream and
        // with it writes out the rest before a host reads the file.
        big << "system.storage.path=" << folder.file("storage") << '\n'
            << std::string(16 << 20, '#') << '\n';
    }
    fs::create_directories(folder.file("merging"));
    // A merge file is looked for in the storage folder under this fixed name. It is given a
    // storage folder of its own, or the cases that use the other one would fail on this FIFO and
    // not on their records file.
    ASSERT_EQ(::mkfifo(folder.file("merging/merge.conf").c_str(), 0600), 0);
    const std::string base = "system.db.path=" + folder.file("db") +
                             "\nsystem.db.name=leases\nsystem.log.levels=error,warning\n";
    const std::string plain = folder.write("plain.conf", "system.storage.path=" +
                                                             folder.file("storage") + "\n" + base);
    const std::string merging = folder.write(
        "merging.conf", "system.storage.path=" + folder.file("merging") + "\n" + base);
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--config", plain, "--records", "/dev/zero"},
         "(error) host: Cannot open file '/dev/zero'. (Not a regular file.)"},
        {{"--config", plain, "--records", folder.file("records.fifo")},
         "(error) host: Cannot open file '" + folder.file("records.fifo") +
             "'. (Not a regular file.)"},
        {{"--config", plain, "--records", folder.file("huge.records")},
         "(error) host: Cannot open file '" + folder.file("huge.records") +
             "'. (The file is longer than 1073741824 bytes.)"},
        {{"--config", folder.file("big.conf")},
         "(error) extended: Failed to read configuration file '" + folder.file("big.conf") +
             "'. (The file is longer than 16777216 bytes.)"},
        {{"--config", merging},
         "(error) extended: Cannot read merge file '" + folder.file("merging/merge.conf") +
             "'. (Not a regular file.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> arguments = c.arguments;
        // The arguments that all cases share are added to a copy, as the cases are constant. The
        // database plug-in is needed because the configurations with a records file name a
        // database.
        arguments.insert(arguments.end(), {"--plugins", folder.file("dbonly"), "--once"});
        HostProcess host(arguments);
        EXPECT_EQ(exitOfFailedStart(host), 1) << host.output();
        EXPECT_EQ(errors(host.output()), (Lines{c.error, "(error) host: Start-up failed."}))
            << host.output();
    }
}

// The console's cipher keys with at most 56 bytes of its password: a longer stored one would
// let its first 56 bytes log in alone.
TEST_F(QelhostStartup, RefusesAConsolePasswordLongerThanTheCiphersKey) {
    // 56 is the longest password that must be taken and 57 the shortest that must be refused; 71
    // shows that the refusal also holds well past the limit.
    for (const size_t length : {56u, 57u, 71u}) {
        SCOPED_TRACE(length);
        const std::string name = "long-" + std::to_string(length);
        fs::create_directories(folder.file(name));
        // The password is stored through the same folder that the host then uses as its storage.
        // Each length has its own, so nothing of one round is left for the next.
        const std::string file = folder.write(
            name + ".conf", "system.storage.path=" + folder.file(name) +
                                "\nsystem.log.levels=error,warning\nrconsole.listen_on=127.0.0.1\n"
                                "rconsole.port=" + std::to_string(freePort()) +
                                "\nrconsole.password=" +
                                storedPassword(folder.file(name), std::string(length, 'p')) + "\n");
        HostProcess host({"--config", file, "--plugins", folder.file("none"), "--once"});
        if (length == 56) {
            EXPECT_EQ(host.wait(), 0) << host.output();
            EXPECT_EQ(errors(host.output()), Lines{}) << host.output();
            continue;
        }
        EXPECT_EQ(exitOfFailedStart(host), 1) << host.output();
        // The length is found at start-up and ends it. The message names the key and the limit but
        // not the password.
        EXPECT_EQ(errors(host.output()),
                  (Lines{"(error) host: Cannot start the remote console. (The password of "
                         "'rconsole.password' has more than 56 bytes, of which only the first 56 "
                         "would count.)",
                         "(error) host: Start-up failed."}))
            << host.output();
    }
}

namespace {

// A datagram socket of the test's, bound to the address, that reads with a time limit.
class DatagramSink {
public:
    // The socket is bound at once, so a sink made before the host is started has the host's
    // datagrams queued until they are read. SOCK_CLOEXEC keeps the descriptor out of the programs
    // that the test starts.
    DatagramSink(const sockaddr* address, socklen_t size)
        : _fd(::socket(address->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        EXPECT_EQ(::bind(_fd, address, size), 0) << std::strerror(errno);
        // The second field is in microseconds: 200000 is 0.2 seconds. After that long without a
        // datagram, recv returns -1, which is what ends the loop in all; without the limit the
        // last call would block for good.
        const timeval limit{0, 200000};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~DatagramSink() { ::close(_fd); }
    DatagramSink(const DatagramSink&) = delete;
    DatagramSink& operator=(const DatagramSink&) = delete;
    /// Every datagram that came, until none comes for a fifth of a second.
    std::vector<std::string> all() {
        std::vector<std::string> out;
        // Larger than a UDP datagram can be, so none is cut short. Each recv takes one whole
        // datagram, and the vector keeps them in the order they came.
        char buffer[65536];
        for (ssize_t size; (size = ::recv(_fd, buffer, sizeof buffer, 0)) > 0;)
            out.emplace_back(buffer, static_cast<size_t>(size));
        return out;
    }

private:
    int _fd;
};

// "<PRI>" and the message of each datagram of the form (PRI its first group, the message its
// second) whose message holds one of the texts.
std::vector<std::string> messages(const std::vector<std::string>& datagrams,
                                  const std::string& form, const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    const std::regex header(form);
    for (const std::string& d : datagrams) {
        std::smatch parts;
        // The form has to match the whole datagram, and every datagram is held to it, not only
        // those that are returned. In this syntax a dot matches no line break, so a message that
        // ends in one does not match either.
        EXPECT_TRUE(std::regex_match(d, parts, header)) << d;
        // A match gives three parts, the whole and the two groups; a failed one gives none. The
        // failure is already recorded, and skipping avoids using groups that are not there.
        if (parts.size() != 3)
            continue;
        for (const std::string& text : texts)
            if (parts[2].str().find(text) != std::string::npos) {
                out.push_back("<" + parts[1].str() + ">" + parts[2].str());
                // One text is enough. Without leaving the loop, a message that holds two of the
                // texts would be listed twice.
                break;
            }
    }
    return out;
}

} // namespace

// The host's lines reach a syslog server over UDP in RFC 5424 form and the local system log:
// the host runs in a mount namespace whose /dev/log is the test's socket.
TEST_F(QelhostStartup, LogsToTheSystemLogAndASyslogServer) {
    // Mounting over /dev takes rights that an ordinary user lacks, so the test is skipped rather
    // than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a private /dev/log needs root";
    const uint16_t port = freePort(4);
    const sockaddr_in remote = loopback(port);
    DatagramSink server(reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    const std::string socketPath = folder.file("log.sock");
    // The path and its closing zero must fit in sun_path, and strcpy does not check that. Hence
    // the strict comparison: with a field of 108 bytes, at most 107 characters are allowed.
    ASSERT_LT(socketPath.size(), sizeof local.sun_path);
    std::strcpy(local.sun_path, socketPath.c_str());
    DatagramSink journal(reinterpret_cast<const sockaddr*>(&local), sizeof local);
    for (const char* dir : {"storage", "dev-upper", "dev-work"})
        fs::create_directories(folder.file(dir));
    // The targets leave out stdout, which is why the host's output must be empty later on. The
    // unknown key is there on purpose, to bring about an error line next to the info lines.
    const std::string conf = folder.write(
        "qel.conf", "system.storage.path=" + folder.file("storage") +
                        "\nsystem.log.levels=error,warning,info\n"
                        "system.log.targets=eventlog, rsyslog\nsystem.log.facility=local5\n"
                        "system.log.target.rsyslog=127.0.0.1:" + std::to_string(port) +
                        "\nsystem.log.unknown=1\n");
    // The overlay puts a writable layer of the test's over /dev, so that touch can create /dev/log
    // without changing the real folder. The test's socket is then mounted on that file, since a
    // bind mount needs an existing target. Each step runs only if the one before succeeded, and
    // exec at last replaces the shell by the host.
    const std::string script =
        "mount -t overlay overlay -o lowerdir=/dev,upperdir=" + folder.file("dev-upper") +
        ",workdir=" + folder.file("dev-work") + " /dev && touch /dev/log && mount --bind " +
        socketPath + " /dev/log && exec \"$0\" \"$@\"";
    // -m gives the command a mount namespace of its own, so the mounts are not seen outside it.
    // For sh -c, the first word after the script becomes $0, here the path of the host, and the
    // rest become $@, the host's arguments.
    HostProcess host({"-m", "/bin/sh", "-c", script, buildFolder() + "/host/qelhost", "--config",
                      conf, "--plugins", folder.file("none"), "--once"},
                     "/usr/bin/unshare");
    // unshare and the shell exec: the host keeps the process.
    const std::string pid = std::to_string(host.pid());
    ASSERT_EQ(host.wait(), 0) << host.output();
    // Neither list names the terminal.
    EXPECT_EQ(host.output(), "");
    // local5 is 21: error 21 * 8 + 3, info 21 * 8 + 6.
    const std::vector<std::string> expected = {
        "<171>(error) extended: Cannot validate configuration key 'system.log.unknown'. "
        "(Unrecognized key.)",
        "<174>(info) host: Stopping at once.", "<174>(info) host: Stopped."};
    // The second text stops in the middle of a word so that it fits both "Stopping at once." and
    // "Stopped.". Other lines must still have the right form but are not compared.
    const std::vector<std::string> texts = {"Cannot validate", "(info) host: Stopp"};
    // The process number is part of both forms, so a line from any other process would not match.
    // The same expected list serves both targets: priority, text and order must agree, and only
    // the header differs.
    EXPECT_EQ(messages(server.all(),
                       R"(<(\d+)>1 \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \S+ qelhost )" + pid +
                           R"( - - (.*))",
                       texts),
              expected);
    // syslog(3)'s form: "<PRI>Mmm dd hh:mm:ss IDENT[PID]: MSG".
    EXPECT_EQ(messages(journal.all(),
                       R"(<(\d+)>\w{3} [ \d]\d \d\d:\d\d:\d\d qelhost\[)" + pid + R"(\]: (.*))",
                       texts),
              expected);
}

// Every line reaches every target: those of the start-up checks too (the check of an existing
// database loads the plug-ins and closes them again, before the targets open), which standard
// error had at once and the file and the syslog server get first once they open.
TEST_F(QelhostStartup, EveryTargetGetsEveryLineTheChecksBeforeItsOpeningIncluded) {
    const uint16_t port = freePort(4);
    const sockaddr_in remote = loopback(port);
    DatagramSink server(reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
    fs::create_directories(folder.file("storage"));
    const std::string conf = folder.write(
        "qel.conf", "system.storage.path=" + folder.file("storage") + "\nsystem.db.path=" +
                        folder.file("db") + "\nsystem.db.name=leases\nsystem.log.levels=all\n"
                        "system.log.targets=stdout,file,rsyslog\n"
                        "system.log.target.file=qelhost.log\nsystem.log.target.rsyslog=127.0.0.1:" +
                        std::to_string(port) + "\n");
    // A run just to make the database. The check that the test is about needs an existing one,
    // which the second run then finds.
    HostProcess made({"--config", conf, "--plugins", folder.file("dbonly"), "--once"});
    ASSERT_EQ(made.wait(), 0) << made.output();
    fs::remove(folder.file("storage/qelhost.log"));
    // The result is dropped on purpose: this empties the socket of what the first run sent. With
    // the log file removed as well, both targets hold only lines of the second run when they are
    // compared.
    server.all();
    HostProcess host({"--config", conf, "--plugins", folder.file("dbonly"), "--once"});
    ASSERT_EQ(host.wait(), 0) << host.output();
    const Lines out = splitLines(host.output());
    // The plug-in must be closed twice, once after the check of the database and once when the
    // host stops. This makes sure that there were lines from before the opening of the targets;
    // without them the comparisons would prove less.
    ASSERT_EQ(linesStartingWith(host.output(), {"(verbose) extended: Closing plugin 'database'."})
                  .size(),
              2u)
        << host.output();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "(info) host: Stopped.");
    Lines file;
    for (const std::string& line : splitLines(folder.read("storage/qelhost.log")))
        file.push_back(line.substr(std::min(line.find(' '), line.size()) + 1));
    // Equal lists mean that no line is missing, doubled or out of order in the file, the early
    // ones included.
    EXPECT_EQ(file, out);
    Lines sent;
    const std::regex form(R"(<\d+>1 \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \S+ qelhost \d+ - - (.*))");
    // The host has ended by now, so whatever it sent is already waiting in the socket.
    for (const std::string& d : server.all()) {
        std::smatch parts;
        EXPECT_TRUE(std::regex_match(d, parts, form)) << d;
        // The form has one group, so a match gives two parts: the whole datagram and the message.
        // One that does not match is reported above and not added.
        if (parts.size() == 2)
            sent.push_back(parts[1].str());
    }
    EXPECT_EQ(sent, out);
}

// A log target that cannot be opened, or a bad value, ends start-up naming the key.
TEST_F(QelhostStartup, RefusesBadLogTargetsNamingTheKey) {
    fs::create_directories(folder.file("storage"));
    struct Case {
        const char* settings;
        const char* error;
    };
    // Each value is wrong in its own way: a target that does not exist, a host name where an
    // address is needed, a facility one letter away from a real one, and a file target whose file
    // name is not set at all. In the last case the error names the missing key, not the one that
    // asked for the file.
    const Case cases[] = {
        {"system.log.targets=stdout,journal\n",
         "(error) host: Cannot read setting 'system.log.targets'. (Unknown log target 'journal'; "
         "the targets are stdout, file, eventlog and rsyslog.)"},
        {"system.log.targets=rsyslog\nsystem.log.target.rsyslog=localhost:514\n",
         "(error) host: Cannot read setting 'system.log.target.rsyslog'. (Expected an address and "
         "port, as 192.0.2.1:514 or [2001:db8::1]:514, not 'localhost:514'.)"},
        {"system.log.targets=stdout,rsyslog\nsystem.log.target.rsyslog=127.0.0.1:514\n"
         "system.log.facility=daemons\n",
         "(error) host: Cannot read setting 'system.log.facility'. (Unknown syslog facility "
         "'daemons'; the facilities are kern, user, mail, daemon, auth, syslog, lpr, news, uucp, "
         "cron, authpriv, ftp and local0 to local7.)"},
        {"system.log.targets=file\n", "(error) host: Cannot read setting "
                                       "'system.log.target.file'. (The 'file' log target needs a "
                                       "file name.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string conf = folder.write(
            "qel.conf", "system.storage.path=" + folder.file("storage") + "\n" + c.settings);
        HostProcess host({"--config", conf, "--plugins", folder.file("none"), "--once"});
        // The host is waited for directly. If it took the value, --once would let it end by
        // itself, and its 0 would fail this check.
        EXPECT_EQ(host.wait(), 1);
        EXPECT_EQ(errors(host.output()), (Lines{c.error, "(error) host: Start-up failed."}))
            << host.output();
    }
}
