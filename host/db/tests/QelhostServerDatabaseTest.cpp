// host/db/tests/QelhostServerDatabaseTest.cpp
// qelhost with its database on a Firebird server of the test's own: made there at the first
// start and found at the next, the page size and cache it is told, and start-up refused, naming
// the server and the reason, when the server cannot be used.
#include "class_a/standard/tests/support/CommandOutput.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/tests/support/FbServerProcess.h"
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The shared ground of the server tests: a scratch folder with the plug-in link, the storage
// folder and the configuration, and a Firebird server that lives as long as one test. A test
// writes its settings with config(), turns them into a command line with hostArgs(), runs the real
// program and compares its log lines and exit status with what it expects.
class QelhostServerDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder given to "--plugins" holds a link to the database plug-in and nothing else,
        // so the log lines compared below do not depend on other plug-ins.
        fs::create_directory(_folder.file("dbonly"));
        fs::create_symlink(QEL_DB_PLUGIN, _folder.file("dbonly/qeldatabase.so"));
        fs::create_directory(_folder.file("storage"));
        // The engine is loaded at run time, which the sanitizer's leak check cannot read.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs against
        // a server that did not come up.
        ASSERT_TRUE(_server.start());
    }

    // A host whose database "leases" lies in the server's data folder, logged in as the
    // server's user with the password; the settings given first hold.
    std::string config(const std::string& more, const std::string& password) {
        // What is passed in "more" stands ahead of the defaults, and that is how a test overrides
        // one: "system.db.name=bare" placed here wins over "leases" further down. Each setting in
        // it must end with a newline, or it would run into "system.storage.path". The file name is
        // fixed, so one test has one current configuration at a time.
        return _folder.write(
            "qel.conf", more + "system.storage.path=" + _folder.file("storage") +
                            "\nsystem.db.path=" + _server.dataFolder() +
                            "\nsystem.db.name=leases\nsystem.db.hostname=" + _server.hostname() +
                            "\nsystem.db.user=" + FbServerProcess::kUser +
                            "\nsystem.db.password=" +
                            storedPassword(_folder.file("storage"), password) +
                            "\nsystem.log.levels=error,warning,info\nrconsole.port=0\n");
    }
    std::string config(const std::string& more = "") { return config(more, _server.password()); }

    // With "once" the host ends by itself after its start, so wait() returns without a signal.
    // Without it the host serves until the test sends SIGTERM.
    std::vector<std::string> hostArgs(const std::string& file, bool once) {
        std::vector<std::string> args = {"--config", file, "--plugins", _folder.file("dbonly")};
        if (once)
            args.push_back("--once");
        return args;
    }
    // The server runs on this machine, so the test can look at this path directly, for example to
    // see that no file was made; address() is the same file as the host's log names it.
    std::string file() const { return _server.dataFolder() + "/leases.fdb"; }
    std::string address() const { return _server.address(file()); }

    // Comparing this list with an empty one proves that no error was logged, and shows the
    // offending lines when there were some.
    static Lines errors(const std::string& output) {
        return linesStartingWith(output, {"(error) "});
    }

    TempFolder _folder;
    FbServerProcess _server;
};

// Runs the same configuration twice: the first start has to make the database and the second has
// to find it, with the schema then read through the server.
TEST_F(QelhostServerDatabase, CreatesTheDatabaseOnTheServerAndFindsItOnTheNextStart) {
    // The password's stored form as the operator makes it: with the password tool, on the
    // host's configuration before the database keys are in it.
    const std::string bare = _folder.write(
        "tool.conf", "system.storage.path=" + _folder.file("storage") + "\n");
    // The password goes in on standard input, inside single quotes for the shell, so it must not
    // contain one itself. Errors are joined to the output so that a failure of the tool shows in
    // the assertion's message.
    const qel::test::CommandOutput tool = qel::test::runCommand(
        "echo '" + _server.password() + "' | " + QEL_HOST_PROGRAM + " --password --config " +
        bare + " 2>&1");
    ASSERT_EQ(tool.status, 0) << tool.text;
    // The stored form is the first line printed; without a newline, find() gives npos and the
    // whole text is taken.
    const std::string stored = tool.text.substr(0, tool.text.find('\n'));
    // The tool's own result precedes the one that config() makes, so it is the tool's form that
    // the host has to decrypt with the key in the storage folder.
    const std::string conf = config("system.db.password=" + stored + "\n");
    // The order matters: "leases" does not exist before the first pass, and the second pass relies
    // on the file the first one left.
    for (const char* verb : {"Created", "Opened"}) {
        SCOPED_TRACE(verb);
        HostProcess host(hostArgs(conf, true), QEL_HOST_PROGRAM);
        EXPECT_EQ(host.wait(), 0) << host.output();
        // Both messages are filtered for and the result must be a single line, so a second start
        // that made the database anew, or logged both, would fail.
        EXPECT_EQ(linesStartingWith(host.output(), {"(info) host_db: Created database",
                                                    "(info) host_db: Opened database"}),
                  Lines{std::string("(info) host_db: ") + verb + " database '" + address() +
                        "'."})
            << host.output();
        EXPECT_EQ(errors(host.output()), Lines{}) << host.output();
    }
    // The server holds the schema, as its own client sees it.
    EXPECT_EQ(_server.isql(file(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE "
                                   "RDB$RELATION_NAME = 'QEL_KEYVALUES';"),
              "\n                    1 \n\n");
}

// Runs "--check" twice with one configuration: before the database exists, when it must not make
// it, and while a host has it open, when it must not be turned away.
TEST_F(QelhostServerDatabase, ChecksTheDatabaseOnTheServerBesideARunningHost) {
    const std::string conf = config();
    const auto check = [&] {
        return runProgram({"--check", "--config", conf, "--plugins", _folder.file("dbonly")});
    };
    const ProgramRun before = check();
    EXPECT_EQ(before.status, 0) << before.err;
    // The whole error output is compared, so an extra warning fails the test too; the times are
    // removed because they differ from run to run.
    EXPECT_EQ(splitLines(withoutLogTimes(before.err)),
              Lines{"(info) host_db: The database '" + address() +
                    "' does not exist yet; the first start makes it."});
    // The check made nothing on the server.
    EXPECT_FALSE(fs::exists(file()));
    HostProcess host(hostArgs(conf, false), QEL_HOST_PROGRAM);
    // The second check must wait for this line. Started earlier, it could still find no database
    // and report the first message again.
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    const ProgramRun beside = check();
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(splitLines(withoutLogTimes(beside.err)),
              Lines{"(info) host_db: Checked the database '" + address() + "'."});
    // The host must still end in good order after another process has looked at its database.
    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(), 0) << host.output();
}

// Neither value is read from the host's log: the server's monitoring table is asked, which shows
// what the engine really uses.
TEST_F(QelhostServerDatabase, GivesTheNewDatabaseItsPageSizeAndTheServerItsCache) {
    // Both values lie within the accepted ones, 8192 or 16384 for the page size and 50 to 1048576
    // for the buffers. Together they make a cache of 16384 * 2048 bytes, which is 32 MiB.
    HostProcess host(hostArgs(config("system.db.page_size=16384\nsystem.db.cache_buffers=2048\n"),
                              false),
                     QEL_HOST_PROGRAM);
    // The host runs without "--once" because the cache size is looked up while it is attached.
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    // While the host is attached its cache is the database's on the server.
    EXPECT_EQ(_server.isql(file(), "SELECT MON$PAGE_SIZE, MON$PAGE_BUFFERS FROM MON$DATABASE;"),
              "\n        16384             2048 \n\n");
    host.signal(SIGTERM);
    EXPECT_EQ(host.wait(), 0) << host.output();
}

// Goes through a table of settings that must each stop the start with exactly one error line, exit
// status 1 and no word of serving.
TEST_F(QelhostServerDatabase, RefusesToStartWhenTheServerCannotBeUsed) {
    {
        // One good start first puts "leases" in place, so the login cases that follow fail for the
        // login and not for want of a database.
        HostProcess made(hostArgs(config(), true), QEL_HOST_PROGRAM);
        ASSERT_EQ(made.wait(), 0) << made.output();
    }
    // This server is never started; it only lends a host name and port where no server of the test
    // answers.
    FbServerProcess stopped;
    // Firebird gives the same answer for an unknown user and for a wrong password, so both cases
    // expect this text.
    const std::string refusedLogin = "Your user name and password are not defined. Ask your "
                                     "database administrator to set up a Firebird login.";
    // A valid database without the host's tables, in the same data folder, so that
    // "system.db.name=bare" is enough to select it. An empty result means that it was made.
    const std::string bare = _server.dataFolder() + "/bare.fdb";
    ASSERT_EQ(_server.createEmpty(bare), "");
    // One start to be refused: "settings" go ahead of the defaults, "password" is stored in
    // encrypted form, and "error" is the one line expected.
    struct Case {
        const char* name;
        std::string settings;
        std::string password;
        std::string error;
        bool withoutKeyFile = false;
    };
    // The limits are tried one step outside: 49 and 1048577 for a cache of 50 to 1048576, and
    // 65536 for a port that ends at 65535. An empty "system.db.user=" counts as given, so it hides
    // the default user further down.
    const Case cases[] = {
        {"a missing key file", "", _server.password(),
         "(error) extended: Cannot use blowfish key file '" +
             _folder.file("storage/private_key.bin") +
             "'. (The file is missing, and 'system.db.password' is stored encrypted with its "
             "key.)",
         true},
        {"a wrong user", "system.db.user=NOBODY\n", _server.password(),
         "(error) host_db: Cannot open database '" + address() + "'. (" + refusedLogin + ")"},
        {"a wrong password", "", "not-the-password",
         "(error) host_db: Cannot open database '" + address() + "'. (" + refusedLogin + ")"},
        {"no server", "system.db.hostname=" + stopped.hostname() + "\n", _server.password(),
         "(error) host_db: Cannot open database '" + stopped.address(file()) +
             "'. (Unable to complete network request to host \"127.0.0.1\". Failed to establish "
             "a connection.)"},
        {"a database without the tables", "system.db.name=bare\n", _server.password(),
         "(error) host_db: Cannot open the database '" + _server.address(bare) +
             "'. (Table 'QEL_SECURED_OBJECT' is missing.)"},
        {"no user", "system.db.user=\n", _server.password(),
         "(error) host_db: Cannot open the database on server '" + _server.hostname() +
             "'. (No user is set in 'system.db.user'.)"},
        {"a password in clear", "system.db.password=host-secret\n", _server.password(),
         "(error) host: Cannot read setting 'system.db.password'. (Value '**********' is not the "
         "stored form that 'qelhost --password' prints.)"},
        {"a server name with a path", "system.db.hostname=127.0.0.1:/etc/passwd\n",
         _server.password(),
         "(error) host_db: Cannot read setting 'system.db.hostname'. (Value "
         "'127.0.0.1:/etc/passwd' is not a host name or address with an optional '/port' from 1 "
         "to 65535.)"},
        {"a port out of range", "system.db.hostname=127.0.0.1/65536\n", _server.password(),
         "(error) host_db: Cannot read setting 'system.db.hostname'. (Value '127.0.0.1/65536' is "
         "not a host name or address with an optional '/port' from 1 to 65535.)"},
        {"a cache too small", "system.db.cache_buffers=49\n", _server.password(),
         "(error) host: Cannot read setting 'system.db.cache_buffers'. (Value '49' is not a "
         "number from 50 to 1048576.)"},
        {"a cache too large", "system.db.cache_buffers=1048577\n", _server.password(),
         "(error) host: Cannot read setting 'system.db.cache_buffers'. (Value '1048577' is not "
         "a number from 50 to 1048576.)"},
        {"a page size the engine lacks", "system.db.page_size=1024\n", _server.password(),
         "(error) host: Cannot read setting 'system.db.page_size'. (Value '1024' is not 8192 "
         "or 16384.)"},
        {"a page too small for the indexes", "system.db.page_size=4096\n", _server.password(),
         "(error) host: Cannot read setting 'system.db.page_size'. (Value '4096' is not 8192 "
         "or 16384.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The configuration has to be written before the key file is removed, since the password
        // in it is encrypted with that key.
        const std::string conf = config(c.settings, c.password);
        if (c.withoutKeyFile)
            fs::remove(_folder.file("storage/private_key.bin"));
        HostProcess host(hostArgs(conf, false), QEL_HOST_PROGRAM);
        // A host that comes up against expectation is stopped here; otherwise wait() would hang
        // instead of the case failing on its exit status.
        if (host.readUntilCount("(info) host: Serving until SIGINT or SIGTERM.", 1))
            host.signal(SIGTERM);
        EXPECT_EQ(host.wait(), 1) << host.output();
        // The host checks the settings' forms before the database plug-in reads them.
        EXPECT_EQ(linesStartingWith(host.output(), {"(error) host_db: ", "(error) extended: Cannot",
                                                    "(error) host: Cannot read"}),
                  Lines{c.error})
            << host.output();
        // A host that logged the error but went on to serve would be caught here.
        EXPECT_EQ(linesStartingWith(host.output(), {"(info) host: Serving"}), Lines{});
        // Every start fails alike: no key file is left in place of the missing one.
        if (c.withoutKeyFile)
            EXPECT_FALSE(fs::exists(_folder.file("storage/private_key.bin")));
    }
}

// The embedded database reads the same page size key.
TEST(QelhostEmbeddedDatabase, GivesTheNewDatabaseItsPageSize) {
    // No "system.db.hostname" is set here, so the engine runs inside the host and the file lies in
    // the test's own folder.
    TempFolder folder;
    fs::create_directory(folder.file("dbonly"));
    fs::create_symlink(QEL_DB_PLUGIN, folder.file("dbonly/qeldatabase.so"));
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const std::string conf = folder.write(
        "qel.conf", "system.storage.path=" + folder.file("storage") + "\nsystem.db.path=" +
                        folder.file("db") + "\nsystem.db.name=leases\nsystem.db.page_size=16384\n"
                        "system.db.cache_buffers=500\nsystem.log.levels=error,warning,info\n"
                        "rconsole.port=0\n");
    HostProcess host({"--config", conf, "--plugins", folder.file("dbonly"), "--once"},
                     QEL_HOST_PROGRAM);
    // The host must have ended, and let go of the file, before isql opens it below.
    ASSERT_EQ(host.wait(), 0) << host.output();
    // The size is read back from the finished file by a separate program. Its errors are joined to
    // the output, so a failed query shows up in the comparison.
    EXPECT_EQ(qel::test::runCommand(std::string(QEL_ISQL) + " -q -pagelength 0 -user SYSDBA '" +
                                    folder.file("db/leases.fdb") + "' -i '" +
                                    folder.write("size.sql",
                                                 "SELECT MON$PAGE_SIZE FROM MON$DATABASE;\n") +
                                    "' 2>&1")
                  .text,
              "\n        16384 \n\n");
}

} // namespace
} // namespace qel::host::test
