// host/tests/QelhostCheckTest.cpp
// "qelhost --check" runs every start-up check, makes and changes nothing, binds nothing and
// names every problem, also beside a running host on the same configuration; "--version",
// "--help" and a wrong command line.
#include "class_a/standard/tests/support/CommandOutput.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/frontend/tests/support/FrontendTestSupport.h"
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/FolderTree.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace qel::host::test;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

const std::string kUsage =
    "usage: qelhost --config FILE [--plugins DIR] [--records FILE] [--once]\n"
    "       qelhost --check --config FILE [--plugins DIR]\n"
    "       qelhost --password --config FILE [--plugins DIR]\n"
    "       qelhost --version | --help\n";

// A value the build wrote into host/generated/QelBuildInfo.h.
std::string buildInfo(const std::string& name) {
    std::ifstream in(buildFolder() + "/host/generated/QelBuildInfo.h");
    std::string line;
    const std::string start = "#define " + name + " \"";
    while (std::getline(in, line))
        if (line.rfind(start, 0) == 0)
            return line.substr(start.size(), line.size() - start.size() - 1);
    return "(not built)";
}

TEST(QelhostCommandLine, PrintsItsVersionAndUsageAndRefusesAWrongOne) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const std::string version =
        "qelhost " + buildInfo("QEL_VERSION") + " (commit " + buildInfo("QEL_COMMIT") + ")\n";
    const Case cases[] = {
        {{"--version"}, 0, version, ""},
        {{"-v"}, 0, version, ""},
        {{"--help"}, 0, kUsage, ""},
        {{"-h"}, 0, kUsage, ""},
        {{"--bogus"}, 2, "", kUsage},
        {{}, 2, "", kUsage},
        {{"--version", "--config", "x.conf"}, 2, "", kUsage},
        {{"--help", "--once"}, 2, "", kUsage},
        {{"--check"}, 2, "", kUsage},
        {{"--check", "--config", "x.conf", "--once"}, 2, "", kUsage},
        {{"--check", "--config", "x.conf", "--records", "r"}, 2, "", kUsage},
        {{"--check", "--password", "--config", "x.conf"}, 2, "", kUsage},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    // The commit is the one the build read, and says when the files differed from it.
    EXPECT_TRUE(
        std::regex_match(buildInfo("QEL_COMMIT"), std::regex("[0-9a-f]{40}(-modified)?|unknown")))
        << buildInfo("QEL_COMMIT");
}

class QelhostCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is loaded at run time, which the sanitizer's leak check cannot read.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        fs::create_directories(folder.file("plugins"));
        fs::create_symlink(QEL_DB_PLUGIN, folder.file("plugins/qeldatabase.so"));
        fs::create_directories(folder.file("storage"));
        ::chmod(folder.file("storage").c_str(), 0700);
        v4 = freePort(4);
        console = freePort();
        password = storedPassword(folder.file("storage"), "pw");
    }
    // A host's whole configuration, both the running one and the checked ones.
    std::string config(const std::string& name, const std::string& more = "") {
        return folder.write(name, more + "system.storage.path=" + folder.file("storage") +
                                      "\nsystem.db.path=" + folder.file("db") +
                                      "\nsystem.db.name=leases\n"
                                      "system.log.levels=error,warning,info\n"
                                      "system.log.target.file=qelhost.log\n"
                                      "ipv4.dhcpv4.listen.address=127.0.0.1\n"
                                      "ipv4.dhcpv4.listen.port=" +
                                      std::to_string(v4) +
                                      "\nrconsole.port=" + std::to_string(console) +
                                      "\nrconsole.password=" + password + "\n");
    }
    ProgramRun check(const std::string& file, const std::string& plugins = "plugins") {
        return runProgram({"--check", "--config", file, "--plugins", folder.file(plugins)});
    }
    std::string passed(const std::string& file) {
        return "The configuration '" + file + "' passed every start-up check.\n";
    }
    std::string database() { return folder.file("db/leases.fdb"); }

    TempFolder folder;
    uint16_t v4 = 0;
    uint16_t console = 0;
    std::string password;
};

TEST_F(QelhostCheck, MakesNothingWhereAStartWouldMakeEverything) {
    const std::string file = config("qel.conf");
    const Lines before = folderTree(folder.path());
    const ProgramRun run = check(file);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, passed(file));
    EXPECT_EQ(splitLines(withoutLogTimes(run.err)),
              Lines{"(info) host_db: The database '" + database() +
                    "' does not exist yet; the first start makes it."});
    EXPECT_EQ(folderTree(folder.path()), before);
}

TEST_F(QelhostCheck, ChecksTheDatabaseAndChangesNothingOfIt) {
    const std::string file = config("qel.conf");
    {
        HostProcess made({"--config", file, "--plugins", folder.file("plugins"), "--once"});
        ASSERT_EQ(made.wait(), 0) << made.output();
    }
    const Lines before = folderTree(folder.path());
    const ProgramRun run = check(file);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, passed(file));
    EXPECT_EQ(splitLines(withoutLogTimes(run.err)),
              Lines{"(info) host_db: Checked the database '" + database() + "'."});
    EXPECT_EQ(folderTree(folder.path()), before);

    // A table the plug-ins need is missing: named as a start names it, and nothing changes.
    ASSERT_EQ(qel::test::runCommand(
                  std::string(QEL_ISQL) + " -q -user SYSDBA '" + database() + "' -i '" +
                  folder.write("drop.sql", "DROP TABLE QEL_KEYVALUES;\nCOMMIT;\n") + "' 2>&1")
                  .text,
              "");
    const Lines damaged = folderTree(folder.path());
    const ProgramRun refused = check(file);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "The configuration '" + file + "' failed 1 start-up check.\n");
    const std::string reason =
        "Cannot open the database '" + database() + "'. (Table 'QEL_KEYVALUES' is missing.)";
    EXPECT_EQ(splitLines(withoutLogTimes(refused.err)),
              (Lines{"(error) host_db: " + reason,
                     "(error) extended: Failed to initialize plugin 'database'.",
                     "(error) host: Cannot use plugin 'database'. (" + reason + ")"}));
    EXPECT_EQ(folderTree(folder.path()), damaged);
}

// The running host's own log grows while it serves, a slow build's later lines included: of that
// file only its name and mode are compared. The checks write nothing to it (checked apart).
Lines besideTheRunningLog(Lines tree) {
    for (std::string& entry : tree)
        if (entry.rfind("storage/qelhost.log ", 0) == 0)
            entry = entry.substr(0, entry.find(' ', entry.find(' ') + 1));
    return tree;
}

// Beside a running host on the same configuration: its ports stay its own, the database it has
// open is not checked (and said so), nothing changes, and every problem of a configuration
// with five of them is named.
// A key the host does not know (a misspelling leaves the setting it meant at its default) is
// one problem of the check each, where a start logs it and goes on.
TEST_F(QelhostCheck, CountsEachUnknownKeyAsAProblem) {
    const std::string file = config("misspelt.conf", "rconsole.prot=7000\nsystem.indx=1\n");
    const ProgramRun run = check(file);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "The configuration '" + file + "' failed 2 start-up checks.\n");
    EXPECT_EQ(linesStartingWith(withoutLogTimes(run.err), {"(error) "}),
              (Lines{"(error) extended: Cannot validate configuration key 'rconsole.prot'. "
                     "(Unrecognized key.)",
                     "(error) extended: Cannot validate configuration key 'system.indx'. "
                     "(Unrecognized key.)"}))
        << run.err;
    const ProgramRun good = check(config("good.conf"));
    EXPECT_EQ(good.status, 0) << good.err;
}

TEST_F(QelhostCheck, RunsBesideARunningHostAndNamesEveryProblem) {
    const std::string file = config("qel.conf");
    HostProcess running({"--config", file, "--plugins", folder.file("plugins")});
    ASSERT_TRUE(running.readUntilEach({"(info) host: Serving until SIGINT or SIGTERM.",
                                       "(info) host: DHCPv4 front end reads the stored records."}))
        << running.output();
    const Lines before = besideTheRunningLog(folderTree(folder.path()));
    const std::string inUse = "(warning) host_db: The database '" + database() +
                              "' is open in another process (a running host): its tables, "
                              "replication peers and statements are not checked.";
    {
        const ProgramRun run = check(file);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, passed(file));
        EXPECT_EQ(splitLines(withoutLogTimes(run.err)), Lines{inUse});
        EXPECT_EQ(besideTheRunningLog(folderTree(folder.path())), before);
    }
    fs::create_directories(folder.file("faulty"));
    fs::create_symlink(QEL_DB_PLUGIN, folder.file("faulty/qeldatabase.so"));
    fs::create_symlink(fixturePlugin("throwinit"), folder.file("faulty/throwinit.so"));
    const std::string faulty = folder.write(
        "faulty.conf",
        "sync.interval=0\nsystem.log.levels=loud\nrconsole.port=" + std::to_string(freePort()) +
            "\nrconsole.password=\nipv4.dhcpv4.listen.address=999.1.1.1\n" +
            folder.read("qel.conf"));
    const Lines unchanged = besideTheRunningLog(folderTree(folder.path()));
    const ProgramRun run = check(faulty, "faulty");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "The configuration '" + faulty + "' failed 5 start-up checks.\n");
    EXPECT_EQ(
        linesStartingWith(withoutLogTimes(run.err), {"(error) ", "(warning) host_db"}),
        // Each setting once, though several checks read it.
        (Lines{"(error) host: Cannot read setting 'system.log.levels'. (Value 'loud' is not a "
               "comma list of error, warning, info, audit, debug, verbose and all.)",
               "(error) host: Cannot read setting 'sync.interval'. (Value '0' is not a number "
               "from 1 to 3600.)",
               "(error) host: Cannot read setting 'ipv4.dhcpv4.listen.address'. (Value "
               "'999.1.1.1' is not an IPv4 address.)",
               "(error) host: Cannot start the remote console. (No administrator password is set "
               "in 'rconsole.password'.)",
               // Ready plug-ins initialise in the reverse of their order.
               "(error) fixture: Cannot initialize fixture 'throwinit'. (Thrown on purpose.)",
               "(error) extended: Failed to initialize plugin 'throwinit'.", inUse,
               "(error) host: Cannot use plugin 'throwinit'. (Cannot initialize fixture "
               "'throwinit'. (Thrown on purpose.))"}));
    EXPECT_EQ(besideTheRunningLog(folderTree(folder.path())), unchanged);
    const std::string log = folder.read("storage/qelhost.log");
    for (const char* checks : {"are not checked", "Cannot read setting", "throwinit"})
        EXPECT_EQ(log.find(checks), std::string::npos) << log;
    // The running host was not disturbed.
    running.signal(SIGTERM);
    EXPECT_EQ(running.wait(), 0) << running.output();
    EXPECT_EQ(linesStartingWith(running.output(), {"(error) "}), Lines{}) << running.output();
}

} // namespace
