// host/tests/QelhostDocsTest.cpp
// Every command the pages under docs/ show in a shell block is run as the page shows it, with
// this build and temporary folders in place of build/ and the example's; the performance page's
// benchmark commands name programs that are built and filters that select benchmarks.
#include "class_a/standard/tests/support/CommandOutput.h"
#include "class_a/standard/tests/support/TimeFactor.h"
#include "host/frontend/tests/support/FrontendTestSupport.h"
#include "host/tests/support/HostProcess.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace qel::host::test;

namespace fs = std::filesystem;

namespace {

const fs::path& repositoryRoot() {
    static const fs::path root = fs::path(QEL_DHCP_SPEC_DIR) / ".." / "..";
    return root;
}

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Command {
    std::string page;
    std::string text;
};

/// The commands of every "```sh" block of the pages under docs/, in page order: one a line,
/// a line ending in a backslash joined to the next, blank and "#" lines left out.
std::vector<Command> shellCommands() {
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(repositoryRoot() / "docs"))
        if (entry.path().extension() == ".md")
            pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    std::vector<Command> commands;
    for (const fs::path& page : pages) {
        std::istringstream in(readWhole(page));
        std::string line, pending;
        bool inside = false;
        while (std::getline(in, line)) {
            if (!inside) {
                inside = line == "```sh";
                continue;
            }
            if (line.rfind("```", 0) == 0) {
                inside = false;
                continue;
            }
            if (!line.empty() && line.back() == '\\') {
                pending += line.substr(0, line.size() - 1);
                continue;
            }
            line = pending + line;
            pending.clear();
            if (line.find_first_not_of(' ') == std::string::npos || line[0] == '#')
                continue;
            commands.push_back({page.filename().string(), line});
        }
    }
    return commands;
}

int exitStatus(const qel::test::CommandOutput& out) {
    return WIFEXITED(out.status) ? WEXITSTATUS(out.status) : -1;
}

using Replacements = std::vector<std::pair<std::string, std::string>>;

/// The text with every occurrence of each shown text replaced by the actual one, in turn.
std::string replaced(std::string text, const Replacements& in) {
    for (const auto& [shown, actual] : in)
        for (size_t at = text.find(shown); at != std::string::npos;
             at = text.find(shown, at + actual.size()))
            text.replace(at, shown.size(), actual);
    return text;
}

/// Runs the command in the repository's folder with the shown texts replaced by the actual ones.
qel::test::CommandOutput runAs(const std::string& command, const Replacements& in) {
    return qel::test::runCommand("cd '" + repositoryRoot().string() + "' && " +
                                 replaced(command, in) + " 2>&1");
}

/// How the test runs a kind of command: the command's pattern and what runs it.
struct Runner {
    const char* pattern;
    std::function<void(const Command&)> run;
};

TEST(QelhostDocs, RunsEveryShellCommandOfThePagesAsWritten) {
    const std::string build = buildFolder();
    TempFolder configured;
    // The host a page starts in the background, until the page stops it.
    struct {
        TempFolder folder;
        uint16_t port = 0;
        std::unique_ptr<HostProcess> host;
    } demo;
    const std::vector<Runner> runners = {
        // The walk-through's block is the one QelhostPairExample runs, step by step.
        {R"((host/examples/pair/pair\.sh (start|stop)|build/host/qelconsole --query query_state_4 127\.0\.0\.[23]:6767|build/host/qelconsole --password-file /tmp/qel-pair/console\.password 127\.0\.0\.[23]:6767 < host/examples/pair/[ab]-change\.records))",
         [](const Command& c) { EXPECT_EQ(c.page, "two-hosts.md") << c.text; }},
        // A configuration into a folder of the test's.
        {R"(cmake -S \. -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)",
         [&](const Command& c) {
             const auto out = runAs(c.text, {{"-B build", "-B '" + configured.path() + "'"}});
             EXPECT_EQ(exitStatus(out), 0) << out.text;
             EXPECT_NE(out.text.find("-- Build files have been written to: "), std::string::npos)
                 << out.text;
         }},
        // The target exists in this build, which is up to date with it (a dry run).
        {R"(cmake --build build --target \w+)",
         [&](const Command& c) {
             const auto out =
                 runAs(c.text + " -- -n", {{"--build build ", "--build '" + build + "' "}});
             EXPECT_EQ(exitStatus(out), 0) << out.text;
         }},
        // The label's tests are listed (running them here would run this test again).
        {R"(ctest --test-dir build -L \w+ --output-on-failure)",
         [&](const Command& c) {
             const auto out = runAs(c.text + " -N", {{"--test-dir build", "--test-dir '" + build + "'"}});
             EXPECT_EQ(exitStatus(out), 0) << out.text;
             std::smatch total;
             ASSERT_TRUE(std::regex_search(out.text, total, std::regex(R"(Total Tests: (\d+))")))
                 << out.text;
             EXPECT_GT(std::stoi(total[1]), 0) << out.text;
         }},
        // The example's host started in the background, with its storage and ports the test's,
        // its counters queried at once (the query waits for the host), and the host stopped.
        {R"(build/host/qelhost --config host/examples/qelhost\.conf --plugins build/plugins &)",
         [&](const Command& c) {
             ASSERT_FALSE(demo.host) << "started twice";
             ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
             demo.port = freePort(4);
             const std::string conf =
                 replaced(readWhole(repositoryRoot() / "host/examples/qelhost.conf"),
                          {{"/tmp/qelhost-demo", demo.folder.path()},
                           {"listen.port=6767", "listen.port=" + std::to_string(demo.port)},
                           {"listen.port=6547", "listen.port=" + std::to_string(freePort(6))}});
             const std::string file = demo.folder.write("qelhost.conf", conf);
             // The program and its plug-ins both of this build, not of the plain one.
             const std::string command =
                 replaced(c.text.substr(0, c.text.size() - 2),
                          {{"build/", build + "/"}, {"host/examples/qelhost.conf", file}});
             demo.host = std::make_unique<HostProcess>(
                 std::vector<std::string>{"-c", "cd '" + repositoryRoot().string() + "' && exec " +
                                                    command},
                 "/bin/sh");
         }},
        {R"(build/host/qelconsole --query query_counters_4 127\.0\.0\.1:6767)",
         [&](const Command& c) {
             ASSERT_TRUE(demo.host) << "no host started before the query";
             // A sanitizer's build starts the host with every plug-in in more than the ten
             // seconds the query asks for: there the query waits until the host serves.
             if (qel::test::timeFactor() > 1)
                 ASSERT_TRUE(demo.host->readUntilCount(
                     "(info) host: Serving until SIGINT or SIGTERM.", 1))
                     << demo.host->outputNow();
             const auto out =
                 runAs(c.text, {{"build/", build + "/"},
                                {"127.0.0.1:6767", "127.0.0.1:" + std::to_string(demo.port)}});
             EXPECT_EQ(exitStatus(out), 0) << out.text << demo.host->outputNow();
             EXPECT_TRUE(std::regex_match(
                 out.text,
                 std::regex(R"(sampled=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ(\t[a-z0-9_.]+=\d+)*\n)")))
                 << out.text;
         }},
        {R"(kill \$!)",
         [&](const Command&) {
             ASSERT_TRUE(demo.host) << "no host to stop";
             demo.host->signal(SIGTERM);
             EXPECT_EQ(demo.host->wait(), 0) << demo.host->output();
             EXPECT_EQ(linesStartingWith(demo.host->output(), {"(error)"}),
                       std::vector<std::string>{})
                 << demo.host->output();
             demo.host.reset();
         }},
    };
    const std::vector<Command> commands = shellCommands();
    ASSERT_FALSE(commands.empty());
    for (const Command& c : commands) {
        SCOPED_TRACE(c.page + ": " + c.text);
        const Runner* found = nullptr;
        for (const Runner& r : runners)
            if (std::regex_match(c.text, std::regex(r.pattern)))
                found = &r;
        if (found == nullptr) {
            ADD_FAILURE() << "no runner for this command";
            continue;
        }
        found->run(c);
    }
}

/// A benchmark command of the performance page: its variables, program and filter.
struct BenchCommand {
    std::string text;
    std::vector<std::string> variables;
    std::string program;
    std::string filter;
    bool hasFilter = false;
};

/// Every code span of the page that runs a program of build/bench/ (a span may go over a line
/// end).
std::vector<BenchCommand> benchCommands(const std::string& page) {
    std::vector<BenchCommand> commands;
    const std::regex span("`([^`]+)`");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), span);
         it != std::sregex_iterator(); ++it) {
        std::string text = (*it)[1];
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (text.find("build/bench/") == std::string::npos || text == "build/bench/")
            continue;
        BenchCommand command;
        command.text = text;
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            if (command.program.empty() && std::regex_match(word, std::regex(R"([A-Z_]+=\S*)")))
                command.variables.push_back(word);
            else if (word.rfind("build/bench/", 0) == 0)
                command.program = word;
            else if (word.rfind("--benchmark_filter=", 0) == 0) {
                command.filter = word.substr(19);
                if (command.filter.size() >= 2 && command.filter.front() == '\'' &&
                    command.filter.back() == '\'')
                    command.filter = command.filter.substr(1, command.filter.size() - 2);
                command.hasFilter = true;
            }
        }
        commands.push_back(command);
    }
    return commands;
}

TEST(QelhostDocs, NamesBuiltBenchmarksAndFiltersThatSelectSome) {
    const std::string bench = buildFolder() + "/bench";
    if (!fs::exists(bench))
        GTEST_SKIP() << "this build has no benchmarks";
    const std::vector<BenchCommand> commands =
        benchCommands(readWhole(repositoryRoot() / "docs" / "performance.md"));
    ASSERT_GE(commands.size(), 10u);
    for (const BenchCommand& c : commands) {
        SCOPED_TRACE(c.text);
        ASSERT_FALSE(c.program.empty());
        const std::string program = buildFolder() + "/" + c.program.substr(6);
        if (::access(program.c_str(), X_OK) != 0) {
            ADD_FAILURE() << program << " is not built";
            continue;
        }
        // A shell would have taken a backslash or a table's "\|" literally.
        EXPECT_EQ(c.filter.find('\\'), std::string::npos) << c.filter;
        std::string command;
        for (const std::string& v : c.variables)
            command += v + " ";
        command += "'" + program + "' --benchmark_list_tests";
        if (c.hasFilter)
            command += " --benchmark_filter='" + c.filter + "'";
        // The names on standard output; a filter that matches none is told on standard error only.
        const auto out = qel::test::runCommand(command + " 2>/dev/null");
        EXPECT_EQ(exitStatus(out), 0) << out.text;
        EXPECT_FALSE(splitLines(out.text).empty()) << "no benchmark matches '" << c.filter << "'";
    }
}

} // namespace

namespace {

/// A row of the operations page's table of record classes.
struct RecordClass {
    std::string record;
    std::string query;
    std::vector<std::string> keys;
    std::string required;
};

std::vector<std::string> commaList(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        items.push_back(item);
    }
    return items;
}

std::vector<RecordClass> recordClasses(const std::string& page) {
    std::vector<RecordClass> rows;
    const std::regex row(R"(^\| `(sync_[a-z_]+)`[^|]* \| (\d+) \| ([A-Z_, ]+) \| [^|]+ \| ([^|]+) \|$)",
                         std::regex::multiline);
    for (auto it = std::sregex_iterator(page.begin(), page.end(), row);
         it != std::sregex_iterator(); ++it)
        rows.push_back({(*it)[1], (*it)[2], commaList((*it)[3]), (*it)[4]});
    return rows;
}

} // namespace

// Each class's first required field, as the operations page lists them, is the one a record
// with nothing but its query is refused for.
TEST(QelhostDocs, RefusesARecordWithOnlyItsQueryForTheFirstRequiredFieldThePageNames) {
    TempFolder folder;
    for (const char* dir : {"plugins", "storage"})
        fs::create_directory(folder.file(dir));
    fs::create_symlink(QEL_DB_PLUGIN, folder.file("plugins/qeldatabase.so"));
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const std::string conf = folder.write(
        "qel.conf", "system.storage.path=" + folder.file("storage") + "\nsystem.db.path=" +
                        folder.file("db") + "\nsystem.db.name=records\nsystem.log.levels=error\n");
    const std::vector<RecordClass> rows =
        recordClasses(readWhole(repositoryRoot() / "docs" / "operations.md"));
    ASSERT_EQ(rows.size(), 17u);
    for (const RecordClass& row : rows) {
        SCOPED_TRACE(row.record);
        std::string record = row.record + "\n_event_operation=add\nquery=" + row.query + "\n";
        for (const std::string& key : row.keys)
            record += "query." + key + "=" + (key == "IPADDR" ? "10.0.0.5" : "1") + "\n";
        const std::string file = folder.write("one.records", record);
        HostProcess host({"--config", conf, "--plugins", folder.file("plugins"), "--records", file,
                          "--once"});
        const int status = host.wait();
        if (row.required == "none")
            continue;
        // "DHCPv4: a, b; DHCPv6: ..." lists the DHCPv4 fields first, the records' default family.
        std::string fields = row.required;
        if (fields.rfind("DHCPv4: ", 0) == 0)
            fields = fields.substr(8, fields.find(';') - 8);
        const std::string first = commaList(fields).front();
        EXPECT_EQ(status, 1) << host.output();
        const std::vector<std::string> refused =
            linesStartingWith(host.output(), {"(error) host: Cannot apply the record at line 1"});
        ASSERT_EQ(refused.size(), 1u) << host.output();
        EXPECT_NE(refused[0].find("'" + first + "'"), std::string::npos) << refused[0];
    }
}
