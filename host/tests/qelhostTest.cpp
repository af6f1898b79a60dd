// host/tests/qelhostTest.cpp
// The qelhost program end to end, as a child process with the fixture plug-ins.
#include "class_a/rconsole_base/CRConsoleClient.h"
#include "class_a/standard/CEndpoint.h"
#include "host/console/tests/support/ConsoleTestSupport.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <netinet/in.h>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using qel::host::test::fixturePlugin;
using qel::host::test::freePort;
using qel::host::test::HostProcess;
using qel::host::test::kHostProcessTimeout;
using qel::host::test::linesStartingWith;
using qel::host::test::LogTimeStripper;
using qel::host::test::PeerClient;
using qel::host::test::splitLines;
using qel::host::test::storedPassword;
using qel::host::test::TempFolder;
using qel::host::test::withoutLogTimes;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Connects to the loopback port and reads up to `want` bytes (two seconds at most); -1 when
/// the connection is refused.
ssize_t connectAndRead(uint16_t port, size_t want) {
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{2, 0};
    ::setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(handle);
        return -1;
    }
    std::string data(want, '\0');
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(handle, data.data() + got, want - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(handle);
    return static_cast<ssize_t>(got);
}

class QelhostProgram : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder.file("plugins"));
        for (const char* name : {"gamma", "beta", "alpha", "failrun"})
            fs::create_symlink(fixturePlugin(name),
                               folder.file(std::string("plugins/") + name + ".so"));
        folder.write("plugins/junk.so", "not a library\n");
        config = folder.write("qel.conf", "system.storage.path=" + folder.file("storage") +
                                              "\nsystem.db.path=" + folder.file("db") +
                                              "\nsystem.log.levels=all\n"
                                              "system.log.target.file=host.log\n");
    }
    std::string plugin(const std::string& name) const {
        return folder.file("plugins/" + name + ".so");
    }
    // The loader's and the host's lines, without the line of the file that is no library.
    Lines hostLines(const std::string& text) const {
        Lines out;
        for (const auto& line : splitLines(text))
            if (line.find(" extended: ") != std::string::npos ||
                line.find(" host: ") != std::string::npos)
                if (line.find(plugin("junk")) == std::string::npos)
                    out.push_back(line);
        return out;
    }
    Lines unloading(const std::string& name) const {
        return {"(verbose) extended: Closing plugin '" + name + "'.",
                "(verbose) extended: Unloading plugin '" + name + "'."};
    }
    Lines stopping() const {
        return unloading("gamma") + unloading("beta") + unloading("alpha") +
               Lines{"(info) host: Stopped."};
    }
    Lines startup() const {
        return Lines{"(debug) extended: Scanning for plugins in '" + folder.file("plugins") + "'.",
                     "(debug) extended: Found 5 available plugins.",
                     "(debug) extended: Loaded 5 plugins: system-bus, failrun, alpha, beta, gamma.",
                     "(info) host: Storage in '" + folder.file("storage") + "', database in '" +
                         folder.file("db") + "'.",
                     "(error) extended: Failed to run plugin 'failrun'. This plugin will be "
                     "unloaded."} +
               unloading("failrun");
    }

    TempFolder folder;
    std::string config;
};

// The UTC time that leads the line, when the line starts with a real time in the form
// "2026-12-30T17:01:02.345Z ".
std::optional<std::chrono::system_clock::time_point> lineTime(const std::string& line) {
    static const std::regex form(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )");
    if (!std::regex_search(line, form))
        return std::nullopt;
    std::tm utc{};
    int milliseconds = 0;
    std::sscanf(line.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d", &utc.tm_year, &utc.tm_mon,
                &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &milliseconds);
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    const std::tm given = utc;
    const std::time_t seconds = ::timegm(&utc);
    // timegm carries a field out of its range into the next: then the fields differ.
    if (given.tm_mon != utc.tm_mon || given.tm_mday != utc.tm_mday ||
        given.tm_hour != utc.tm_hour || given.tm_min != utc.tm_min || given.tm_sec != utc.tm_sec)
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds) +
           std::chrono::milliseconds(milliseconds);
}

TEST_F(QelhostProgram, EachLogLineStartsWithItsUtcTimeInMilliseconds) {
    // Milliseconds are cut, not rounded: the run's start is taken to its millisecond.
    const auto start =
        std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    HostProcess host({"--config", config, "--plugins", folder.file("plugins"), "--once"});
    ASSERT_EQ(host.wait(), 0) << host.rawOutput();
    const auto end = std::chrono::system_clock::now();
    for (const std::string& raw : {host.rawOutput(), folder.read("storage/host.log")}) {
        const Lines lines = splitLines(raw);
        ASSERT_GE(lines.size(), 3u) << raw;
        for (const std::string& line : lines) {
            const auto time = lineTime(line);
            ASSERT_TRUE(time.has_value()) << line;
            EXPECT_GE(*time, start) << line;
            EXPECT_LE(*time, end) << line;
            EXPECT_EQ(line[25], '(') << line;
        }
    }
    EXPECT_EQ(splitLines(host.output()).back(), "(info) host: Stopped.");
}

TEST(HostLogLines, TestsStripOnlyALeadingTimeOfTheHostsForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-30T17:01:02.345Z (info) host: x\n", "(info) host: x\n"},
        {"2026-12-30T17:01:02.345Z (info) a\n2026-12-30T17:01:02.346Z (error) b",
         "(info) a\n(error) b"},
        // Only the form itself, at the start of a line, with its one space.
        {"2026-12-30T17:01:02.345Z(info) x\n", "2026-12-30T17:01:02.345Z(info) x\n"},
        {"2026-12-30T17:01:02.345Z  (info) x", " (info) x"},
        {"2026-12-30T17:01:02.34Z (info) x", "2026-12-30T17:01:02.34Z (info) x"},
        {"2026-12-30T17:01:02.3456Z (info) x", "2026-12-30T17:01:02.3456Z (info) x"},
        {"2026-12-30 17:01:02.345Z (info) x", "2026-12-30 17:01:02.345Z (info) x"},
        {"2026-12-30T17:01:02.345 (info) x", "2026-12-30T17:01:02.345 (info) x"},
        {"2026-12-30T17:01:02.345+00:00 (info) x", "2026-12-30T17:01:02.345+00:00 (info) x"},
        {"(info) a 2026-12-30T17:01:02.345Z b", "(info) a 2026-12-30T17:01:02.345Z b"},
        {" 2026-12-30T17:01:02.345Z (info) x", " 2026-12-30T17:01:02.345Z (info) x"},
        {"(info) host: no time\n", "(info) host: no time\n"},
        {"", ""},
    };
    for (const auto& [text, kept] : cases) {
        EXPECT_EQ(withoutLogTimes(text), kept) << text;
        // However the pipe cuts the text, the kept lines are the same.
        const std::string whole = text;
        for (size_t cut = 0; cut <= whole.size(); ++cut) {
            LogTimeStripper stripper;
            std::string out;
            stripper.add(std::string_view(whole).substr(0, cut), out);
            stripper.add(std::string_view(whole).substr(cut), out);
            stripper.finish(out);
            EXPECT_EQ(out, kept) << text << " cut at " << cut;
            EXPECT_EQ(stripper.raw(), whole);
        }
    }
}

TEST_F(QelhostProgram, RunsOnceThroughTheWholeLifeCycle) {
    HostProcess host({"--config", config, "--plugins", folder.file("plugins"), "--once"});
    ASSERT_EQ(host.wait(), 0) << host.output();
    const Lines expected = startup() + Lines{"(info) host: Stopping at once."} + stopping();
    EXPECT_EQ(hostLines(host.output()), expected) << host.output();
    // The log file holds the same lines as standard error, with the same times.
    EXPECT_EQ(folder.read("storage/host.log"), host.rawOutput());
    const Lines junk =
        linesStartingWith(host.output(), {"(error) extended: Failed to load plugin '" +
                                          plugin("junk") + "' with error '"});
    EXPECT_EQ(junk.size(), 1u) << host.output();
    EXPECT_TRUE(fs::is_directory(folder.file("db")));
    EXPECT_EQ(fs::file_size(folder.file("storage/private_key.bin")), 1024u);
    // The fixtures ran and stopped in their order.
    EXPECT_EQ(
        linesStartingWith(host.output(), {"(info) fixture: alpha run", "(info) fixture: gamma run",
                                          "(info) fixture: beta run"}),
        (Lines{"(info) fixture: alpha run", "(info) fixture: gamma run",
               "(info) fixture: beta run"}));
}

TEST_F(QelhostProgram, ServesUntilAStopSignal) {
    for (const auto& [number, name] :
         {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        HostProcess host({"--config", config, "--plugins", folder.file("plugins")});
        ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM."))
            << host.output();
        host.signal(number);
        ASSERT_EQ(host.wait(), 0) << host.output();
        const Lines expected = startup() +
                               Lines{"(info) host: Serving until SIGINT or SIGTERM.",
                                     std::string("(info) host: Received ") + name + "; stopping."} +
                               stopping();
        EXPECT_EQ(hostLines(host.output()), expected) << name;
    }
}

TEST_F(QelhostProgram, APluginThatThrowsAtUnloadDoesNotAbortTheHost) {
    fs::create_directory(folder.file("unruly"));
    for (const char* name : {"alpha", "throwdestroy", "throwname"})
        fs::create_symlink(fixturePlugin(name), folder.file(std::string("unruly/") + name + ".so"));
    HostProcess host({"--config", config, "--plugins", folder.file("unruly"), "--once"});
    ASSERT_EQ(host.wait(), 0) << host.output();
    const std::string unnamed = folder.file("unruly/throwname.so");
    const Lines expected = Lines{"(info) host: Stopping at once."} + unloading("alpha") +
                           Lines{"(verbose) extended: Closing plugin 'throwdestroy'.",
                                 "(error) extended: Failed to destroy plugin 'throwdestroy'."} +
                           unloading(unnamed) + Lines{"(info) host: Stopped."};
    const Lines lines = hostLines(host.output());
    ASSERT_GE(lines.size(), expected.size()) << host.output();
    EXPECT_EQ(Lines(lines.end() - static_cast<std::ptrdiff_t>(expected.size()), lines.end()),
              expected)
        << host.output();
    EXPECT_EQ(
        linesStartingWith(host.output(), {"(error) fixture: "}),
        Lines{"(error) fixture: Cannot destroy fixture 'throwdestroy'. (Thrown on purpose.)"});
    // The log was closed in order: the file holds every line of standard error.
    EXPECT_EQ(folder.read("storage/host.log"), host.rawOutput());
}

TEST_F(QelhostProgram, ReportsEveryUnknownConfigurationKeyAndStillRuns) {
    const std::string misspelt =
        folder.write("misspelt.conf", "system.storage.path=" + folder.file("storage") +
                                          "\nsystem.indx=1\nrconsole.prot=4464\nSystem.Index=2\n"
                                          "system.db.mem_start_max=9\nsystem.log.levels=all\n");
    HostProcess host({"--config", misspelt, "--plugins", folder.file("none"), "--once"});
    ASSERT_EQ(host.wait(), 0) << host.output();
    const Lines expected = {
        "(error) extended: Cannot validate configuration key 'System.Index'. (Unrecognized key.)",
        "(error) extended: Cannot validate configuration key 'rconsole.prot'. (Unrecognized key.)",
        "(error) extended: Cannot validate configuration key 'system.db.mem_start_max'. "
        "(Unrecognized key.)",
        "(error) extended: Cannot validate configuration key 'system.indx'. (Unrecognized key.)"};
    EXPECT_EQ(linesStartingWith(host.output(), {"(error) extended: Cannot validate"}), expected)
        << host.output();
    EXPECT_EQ(linesStartingWith(host.output(), {"(info) host: Stopped."}).size(), 1u);

    // A start-up that fails later still names the keys, which may well be the cause.
    const std::string failing =
        folder.write("failing.conf", "system.storage.path=" + folder.file("storage") +
                                         "\nsystem.indx=1\nsystem.log.levels=loud\n");
    HostProcess failed({"--config", failing, "--once"});
    EXPECT_EQ(failed.wait(), 1);
    EXPECT_EQ(splitLines(failed.output()),
              (Lines{"(error) extended: Cannot validate configuration key 'system.indx'. "
                     "(Unrecognized key.)",
                     "(error) host: Cannot read setting 'system.log.levels'. (Value 'loud' is not "
                     "a comma list of error, warning, info, audit, debug, verbose and all.)",
                     "(error) host: Start-up failed."}));
}

TEST_F(QelhostProgram, ReportsAMissingConfigurationFile) {
    HostProcess host({"--config", folder.file("absent.conf"), "--once"});
    EXPECT_EQ(host.wait(), 1);
    EXPECT_EQ(splitLines(host.output()),
              (Lines{"(error) extended: Failed to read configuration file '" +
                         folder.file("absent.conf") + "'. (" + std::strerror(ENOENT) + ")",
                     "(error) host: Start-up failed."}));
}

TEST_F(QelhostProgram, ReportsABadLogLevelSetting) {
    const std::string bad = folder.write(
        "bad.conf", "system.storage.path=" + folder.file("storage") + "\nsystem.log.levels=loud\n");
    HostProcess host({"--config", bad, "--once"});
    EXPECT_EQ(host.wait(), 1);
    EXPECT_EQ(splitLines(host.output()),
              (Lines{"(error) host: Cannot read setting 'system.log.levels'. (Value 'loud' is "
                     "not a comma list of error, warning, info, audit, debug, verbose and all.)",
                     "(error) host: Start-up failed."}));
}

TEST_F(QelhostProgram, RefusesABadCommandLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--once"},
        {"--config"},
        {"--config", config, "--verbose"},
        {"--plugins", "x"},
        {"--config", config, "--records"},
        {"--config", config, "--config", config},
        {"--password"},
        {"--password", "--config", config, "--records", "x"},
        {"--password", "--config", config, "--plugins", "x", "--once"}};
    for (const auto& args : cases) {
        HostProcess host(args);
        EXPECT_EQ(host.wait(), 2) << args.size();
        EXPECT_EQ(host.output(), "usage: qelhost --config FILE [--plugins DIR] [--records FILE] "
                                 "[--once]\n       qelhost --check --config FILE [--plugins DIR]\n"
                                 "       qelhost --password --config FILE [--plugins DIR]\n"
                                 "       qelhost --version | --help\n");
    }
}

TEST_F(QelhostProgram, OpensTheRemoteConsoleWhenAPortIsSet) {
    const uint16_t port = freePort();
    ASSERT_NE(port, 0);
    fs::create_directory(folder.file("storage"));
    const std::string withConsole = folder.write(
        "console.conf", "system.storage.path=" + folder.file("storage") +
                            "\nsystem.log.levels=all\nrconsole.port=" + std::to_string(port) +
                            "\nrconsole.password=" + storedPassword(folder.file("storage"), "pw") +
                            "\n");
    HostProcess host({"--config", withConsole, "--plugins", folder.file("none")});
    const std::string listening =
        "(info) host: Remote console listening on port " + std::to_string(port) + ".";
    ASSERT_TRUE(host.readUntil(listening)) << host.output();
    // A connection gets the whole login block.
    EXPECT_EQ(connectAndRead(port, 1024), 1024) << host.output();
    // A peer logs in, and every command is refused: nothing here would apply it.
    {
        PeerClient peer("pw", "peer", kHostProcessTimeout);
        ASSERT_TRUE(peer.directConnect(qel::CEndpoint("127.0.0.1:" + std::to_string(port))));
        EXPECT_EQ(peer.sendCommand("begin_transaction"), qel::CRConsoleClient::Refused);
        EXPECT_EQ(peer.message(), "not supported");
    }
    ASSERT_TRUE(host.readUntil("(info) host: Serving until SIGINT or SIGTERM.")) << host.output();
    host.signal(SIGTERM);
    ASSERT_EQ(host.wait(), 0) << host.output();
    EXPECT_EQ(connectAndRead(port, 1), -1) << "still listening after the host stopped";
}

TEST_F(QelhostProgram, FailsToStartWithAConsoleItCannotOpen) {
    const uint16_t port = freePort();
    ASSERT_NE(port, 0);
    fs::create_directory(folder.file("storage"));
    const std::string p = std::to_string(port);
    const std::string password = storedPassword(folder.file("storage"), "pw");
    struct Case {
        const char* name;
        std::string settings;
        std::string error;
    };
    const Case cases[] = {
        {"no password", "rconsole.port=" + p + "\n",
         "(error) host: Cannot start the remote console. (No administrator password is set in "
         "'rconsole.password'.)"},
        {"port beyond 65535",
         "rconsole.port=" + std::to_string(port + 65536) + "\nrconsole.password=" + password + "\n",
         "(error) host: Cannot read setting 'rconsole.port'. (Value '" +
             std::to_string(port + 65536) + "' is not a number from 0 to 65535.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            folder.write("console.conf", "system.storage.path=" + folder.file("storage") +
                                             "\nsystem.log.levels=all\n" + c.settings);
        HostProcess host({"--config", file, "--plugins", folder.file("none")});
        ASSERT_EQ(host.wait(), 1) << host.output();
        EXPECT_EQ(connectAndRead(port, 1), -1) << "a console listens";
        EXPECT_EQ(linesStartingWith(host.output(),
                                    {"(error) host: ", "(info) host: Remote console",
                                     "(info) host: Serving"}),
                  (Lines{c.error, "(error) host: Start-up failed."}))
            << host.output();
    }
}

} // namespace
