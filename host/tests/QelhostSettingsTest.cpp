// host/tests/QelhostSettingsTest.cpp
// qelhost's check of its settings at start, as a child process: every refused value names its
// key, its value (masked, cut to 200 bytes) and what it must be, and ends the start-up with
// exit code 1 before the database or any plug-in opens.
#include "host/tests/support/HostProcess.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace qel::host::test;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// What one run of the host left behind; the tests' worker threads fill these and the main thread
// compares them afterwards.
struct Started {
    int exitCode;
    std::string output;
};

// Each test gets a fixture of its own, hence a fresh folder. start() may be called from several
// threads at a time as long as their names differ.
class QelhostSettings : public ::testing::Test {
protected:
    // Runs before the test body and so before its worker threads exist: setenv must not run while
    // other threads read the environment. The 1 replaces a value that is already set.
    void SetUp() override {
        fs::create_directory(folder.file("none"));
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    }
    // Starts the host once with the settings first (the first line of a key holds), a storage
    // folder of its own below the name and no plug-in.
    Started start(const std::string& name, const std::string& settings) {
        // Unlike a plain create, this accepts a folder that exists, which the test of good values
        // needs: it starts five times under the one name "good".
        fs::create_directories(folder.file(name));
        // The test's lines come before the common ones because the first line of a key holds: a
        // case with "system.log.levels=bogus" is judged by that value, not by the "error,warning"
        // added below it.
        const std::string file =
            folder.write(name + "/qel.conf", settings + "\nsystem.storage.path=" +
                                                 folder.file(name + "/storage") +
                                                 "\nsystem.log.levels=error,warning\n");
        // With --once the host ends by itself after a good start-up too, so the wait below needs
        // no signal in either outcome.
        HostProcess host({"--config", file, "--plugins", folder.file("none"), "--once"});
        // The process is waited for before its output is asked for, so that the text covers the
        // run up to its end.
        const int code = host.wait();
        return {code, host.output()};
    }
    // The prefix stops before the name of the source, so lines of "extended:" count as well as
    // those of "host:". Warnings are dropped and can't fail a comparison.
    static Lines errors(const std::string& output) {
        return linesStartingWith(output, {"(error) "});
    }

    // Shared by the workers of a test: each start writes below its own name, such as "case12", and
    // they have just the empty "none" in common.
    TempFolder folder;
};

// Builds the whole log line, since the first test compares for equality. The reason brings its own
// full stop: for rconsole.port and 99999 the line ends in "(Value '99999' is not a number from 0
// to 65535.)".
std::string refused(const std::string& key, const std::string& reason) {
    return "(error) host: Cannot read setting '" + key + "'. (" + reason + ")";
}

// The range is the text of the message, not two numbers, so a changed limit in the host has to be
// changed in the callers' literals too. An empty value shows as ''.
std::string notANumber(const std::string& value, const char* range) {
    return "Value '" + value + "' is not a number from " + range + ".";
}

// The same ten asterisks stand for "zz" and for "00-11-22", so the mask does not give away the
// length of the value.
const std::string kMask = "**********";

// Gives count octets joined by dashes: the first is "a0", so the loop starts at 1, and
// hexOctets(3) is "a0-0f-0f". A count below 1 still gives "a0".
std::string hexOctets(int count) {
    std::string text = "a0";
    for (int i = 1; i < count; ++i)
        text += "-0f";
    return text;
}

// Collects the cases, runs a host for each on six threads, then compares on the main thread.
TEST_F(QelhostSettings, RefusesEverySettingThatIsNotWhatItMustBe) {
    struct Case {
        // One or more lines of the file; a case may hold several keys, or line ends of its own.
        std::string settings;
        // In the order the host logs them. The comparison is exact, so an error too many fails the
        // case just as a missing one does.
        Lines errors; // before "Start-up failed."
    };
    // The loop below makes 2 keys times 8 values, 16 cases. "past" is the upper bound plus one,
    // "2abc" finds a parser that stops at the first letter, and 12345678901234567890 does not fit
    // a signed 64-bit integer.
    std::vector<Case> cases;
    // The two settings that stopped replication in silence, with every form of a bad number.
    for (const auto& [key, range, past] :
         {std::tuple<std::string, const char*, const char*>{"sync.tombstone.days", "1 to 36500",
                                                            "36501"},
          {"rconsole.transaction.timeout", "1 to 86400", "86401"}})
        for (const std::string& value : Lines{"0", past, "abc", "2abc", "+2", "0x10",
                                              "12345678901234567890", ""})
            cases.push_back({key + "=" + value, {refused(key, notANumber(value, range))}});
    // A 1 MiB number is quoted by its first 200 bytes and its length.
    cases.push_back({"sync.interval=" + std::string(1 << 20, '7'),
                     {refused("sync.interval", "Value '" + std::string(200, '7') +
                                                   "...' (1048576 bytes) is not a number from "
                                                   "1 to 3600.")}});
    const std::string endpoints = "is not a comma list of addresses and endpoints (address:port, "
                                  "[IPv6 address]:port); names are not looked up.";
    // Used where the level list itself is refused: the (error) lines are expected there all the
    // same, so they must come out without a valid list.
    const std::string levels = "is not a comma list of error, warning, info, audit, debug, "
                               "verbose and all.";
    // An empty value is refused for many keys here, but not for rconsole.password, which the next
    // test gives empty and expects to be taken.
    const Case more[] = {
        {"rconsole.listen_on=bogus", {refused("rconsole.listen_on", "Value 'bogus' " + endpoints)}},
        {"rconsole.listen_on=127.0.0.1,localhost:99",
         {refused("rconsole.listen_on", "Value '127.0.0.1,localhost:99' " + endpoints)}},
        {"rconsole.listen_on=", {refused("rconsole.listen_on", "Value '' " + endpoints)}},
        {"rconsole.port=99999", {refused("rconsole.port", notANumber("99999", "0 to 65535"))}},
        {"rconsole.port=", {refused("rconsole.port", notANumber("", "0 to 65535"))}},
        {"rconsole.password=zz",
         {refused("rconsole.password", "Value '" + kMask +
                                           "' is not the stored form that 'qelhost --password' "
                                           "prints.")}},
        {"rconsole.password=00-11-22",
         {refused("rconsole.password", "Value '" + kMask +
                                           "' is not the stored form that 'qelhost --password' "
                                           "prints.")}},
        {"ipv6.dhcpv6.server.duid=zz",
         {refused("ipv6.dhcpv6.server.duid", "Value 'zz' is not hex octets 'xx-xx-...'.")}},
        {"system.log.levels=bogus", {refused("system.log.levels", "Value 'bogus' " + levels)}},
        {"system.log.levels=", {refused("system.log.levels", "Value '' " + levels)}},
        {"rconsole.encryption=",
         {refused("rconsole.encryption",
                  "Value '' is neither 'clear' nor 'blowfish' (the default).")}},
        {"rconsole.private_key_file=",
         {refused("rconsole.private_key_file", "Value '' is not a file name.")}},
        {"ipv4.dhcpv4.listen.address=",
         {refused("ipv4.dhcpv4.listen.address", "Value '' is not an IPv4 address.")}},
        {"ipv4.dhcpv4.listen.address=::1",
         {refused("ipv4.dhcpv4.listen.address", "Value '::1' is not an IPv4 address.")}},
        {"ipv6.dhcpv6.listen.address=127.0.0.1",
         {refused("ipv6.dhcpv6.listen.address", "Value '127.0.0.1' is not an IPv6 address.")}},
        {"system.core_dumps=",
         {refused("system.core_dumps", "Value '' is neither 'true' nor 'false'.")}},
        {"system.core_dumps=maybe",
         {refused("system.core_dumps", "Value 'maybe' is neither 'true' nor 'false'.")}},
        {"ipv4.dhcpv4.sync.db.shared_connections=maybe",
         {refused("ipv4.dhcpv4.sync.db.shared_connections",
                  "Value 'maybe' is neither 'true' nor 'false'.")}},
        {"system.shared_key=zz-zz",
         {refused("system.shared_key", "Value 'zz-zz' is not hex octets 'xx-xx-...'.")}},
        {"ipv4.dhcpv4.lbalancer.local.hba=" + std::string(94, 'f') + "-f0",
         {refused("ipv4.dhcpv4.lbalancer.local.hba",
                  "Value '" + std::string(94, 'f') + "-f0' is not 32 hex octets 'xx-xx-...'.")}},
        {"ipv6.dhcpv6.lq.sources.allowed=::1,bogus",
         {refused("ipv6.dhcpv6.lq.sources.allowed",
                  "Value '::1,bogus' is not a comma list of addresses.")}},
        {"ipv4.dhcpv4.lq.sources.allowed=127.0.0.1,",
         {refused("ipv4.dhcpv4.lq.sources.allowed",
                  "Value '127.0.0.1,' is not a comma list of addresses.")}},
        {"ipv6.dhcpv6.lq.sources.allowed=::1,,::2",
         {refused("ipv6.dhcpv6.lq.sources.allowed",
                  "Value '::1,,::2' is not a comma list of addresses.")}},
        {"system.priv.chroot_path=/proc/nonexistent",
         {refused("system.priv.chroot_path",
                  "Value '/proc/nonexistent' is not the absolute path of a folder that exists.")}},
        {"system.msg.locale=" + std::string(1 << 20, 'x'),
         {refused("system.msg.locale",
                  "Value '" + std::string(200, 'x') +
                      "...' (1048576 bytes) is not a comma list of at most 16 locale names "
                      "(language_territory, as en_US) of at most 64 bytes each.")}},
        {"system.msg.locale=en_US,../../etc",
         {refused("system.msg.locale",
                  "Value 'en_US,../../etc' is not a comma list of at most 16 locale names "
                  "(language_territory, as en_US) of at most 64 bytes each.")}},
        {"ipv4.dhcpv4.lq.options.allowed=82/1,x",
         {refused("ipv4.dhcpv4.lq.options.allowed",
                  "Value '82/1,x' is not a comma list of option numbers and tag paths (43/1).")}},
        // An unknown key is quoted by its first 200 bytes too.
        {std::string(1 << 20, 'k') + "=1\nsync.interval=0",
         {"(error) extended: Cannot validate configuration key '" + std::string(200, 'k') +
              "...' (1048576 bytes). (Unrecognized key.)",
          refused("sync.interval", notANumber("0", "1 to 3600"))}},
        // Every problem is named, in the configuration page's order, not only the first.
        {"sync.interval=0\nrconsole.port=x\nsystem.index=-1",
         {refused("system.index", notANumber("-1", "0 to 2147483647")),
          refused("rconsole.port", notANumber("x", "0 to 65535")),
          refused("sync.interval", notANumber("0", "1 to 3600"))}},
        // A file whose lines end in carriage returns alone reads as lines: the stored password
        // among them is neither the value of another key nor shown.
        {"system.index=1\rrconsole.password=00-11-22\rsync.tombstone.days=x\r",
         {refused("rconsole.password", "Value '" + kMask +
                                           "' is not the stored form that 'qelhost --password' "
                                           "prints."),
          refused("sync.tombstone.days", notANumber("x", "1 to 36500"))}},
    };
    // Add cases above this point: the results are sized from the final count and matched to the
    // cases by index.
    cases.insert(cases.end(), std::begin(more), std::end(more));
    // Sized in full before the threads start, so each writes to an element of its own and no lock
    // is needed; growing the vector while they run would move the elements under them.
    std::vector<Started> results(cases.size());
    // Hands out the indexes: each increment gives a number to one thread alone. Every worker draws
    // one number past the end before it stops, so with six of them it finishes at cases.size() +
    // 6.
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w)
        workers.emplace_back([&] {
            // A worker takes its next case as soon as its host has ended, so a slow start holds up
            // one thread and not the others.
            for (size_t i = next++; i < cases.size(); i = next++)
                results[i] = start("case" + std::to_string(i), cases[i].settings);
        });
    // The results may be read only after the joins, and a thread still joinable when the vector is
    // destroyed would end the test program.
    for (std::thread& worker : workers)
        worker.join();
    // Checked in the order of the cases, whatever order the hosts ended in, so failures are
    // reported in the same order on each run.
    for (size_t i = 0; i < cases.size(); ++i) {
        // Cut because some settings are longer than 1 MiB; a shorter text is taken whole.
        SCOPED_TRACE(cases[i].settings.substr(0, 120));
        EXPECT_EQ(results[i].exitCode, 1) << results[i].output.substr(0, 4000);
        Lines expected = cases[i].errors;
        // The closing line is common to the cases, so it is added here. As the lists must be
        // equal, it has to be the last error and come once.
        expected.push_back("(error) host: Start-up failed.");
        EXPECT_EQ(errors(results[i].output), expected) << results[i].output.substr(0, 4000);
        // Nothing quoted whole: no line of the log passes the bound.
        for (const std::string& line : splitLines(results[i].output))
            EXPECT_LT(line.size(), 1000u);
        // The stored password of two cases must not appear anywhere in the output, at any level,
        // not just in the line that refuses it.
        EXPECT_EQ(results[i].output.find("00-11-22"), std::string::npos);
    }
}

// The counterpart of the refusals: bounds such as 1 and 36500, mixed case, blanks after commas and
// the empty values that are allowed. The starts run one after another because they share a folder.
TEST_F(QelhostSettings, TakesBooleansInAnyCaseAndValuesAtTheirBounds) {
    for (const std::string& settings : Lines{
             "system.core_dumps=FALSE\nipv4.dhcpv4.sync.db.shared_connections=True",
          "ipv6.dhcpv6.sync.db.shared_connections=tRuE\nsync.tombstone.days=36500\n"
          "rconsole.transaction.timeout=86400",
          "sync.tombstone.days=1\nrconsole.transaction.timeout=1\nrconsole.listen_on=127.0.0.1, "
          "[::1]:7000, ::1, 127.0.0.2:7001\nsystem.shared_key=00-11\nrconsole.password=",
          "ipv4.dhcpv4.lq.sources.allowed=\nipv6.dhcpv6.lq.options.allowed=\n"
          "ipv4.dhcpv4.lbalancer.local.hba=" + hexOctets(32) +
              "\nipv6.dhcpv6.server.duid=00-01-02",
          "system.msg.locale=en_US, de_DE.UTF-8@euro\nsystem.priv.chroot_path=/\n"
          "ipv6.dhcpv6.lq.sources.allowed=::1, ::2"}) {
        SCOPED_TRACE(settings);
        const Started started = start("good", settings);
        EXPECT_EQ(started.exitCode, 0) << started.output;
        // Looks at errors alone; a warning does not fail a good start.
        EXPECT_EQ(errors(started.output), Lines{}) << started.output;
    }
}

// The rows of the configuration page's tables: key, default, range, meaning.
struct Row {
    // Holds the real key, with the page's family placeholder already replaced.
    std::string key;
    // The cell's text as written: "1 to 36500", or words such as "a folder".
    std::string range;
    std::string meaning;
};

// A page that can't be opened gives an empty text and so no rows, without an exception; the
// caller's minimum count turns that into a failure.
std::vector<Row> configurationRows() {
    std::ifstream in(fs::path(QEL_DHCP_SPEC_DIR) / ".." / ".." / "docs" / "configuration.md");
    // The parentheses around the first iterator keep the line from being read as the declaration
    // of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Multiline lets ^ and $ match at each line of the page. The groups are key, default, range
    // and meaning; the default is matched but not kept. A heading without backquotes does not
    // match, and the last cell may contain a "|".
    static const std::regex row("^\\| `([^`]+)` \\| ([^|]*) \\| ([^|]*) \\| (.*) \\|$",
                                std::regex::multiline);
    std::vector<Row> rows;
    // The iterator refers to both the text and the expression, so the two must outlive the loop.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row);
         it != std::sregex_iterator(); ++it) {
        const std::string key = (*it)[1];
        const std::string family = "ipvN.dhcpvN.";
        // True only for a match at position 0. One row of the page stands for two keys:
        // "ipvN.dhcpvN.listen.address" becomes "ipv4.dhcpv4.listen.address" and
        // "ipv6.dhcpv6.listen.address".
        if (key.rfind(family, 0) == 0) {
            rows.push_back({"ipv4.dhcpv4." + key.substr(family.size()), (*it)[3], (*it)[4]});
            rows.push_back({"ipv6.dhcpv6." + key.substr(family.size()), (*it)[3], (*it)[4]});
        } else {
            rows.push_back({key, (*it)[3], (*it)[4]});
        }
    }
    return rows;
}

// Each key of docs/configuration.md set to a value past its range, one that is no number and
// an empty one: the host refuses each naming the key, unless the page says the key takes it (a
// key nothing reads, a folder, file or name that any text can be, an empty value the page
// gives a meaning).
TEST_F(QelhostSettings, RefusesWhatTheConfigurationPageDoesNotAllowForEveryKey) {
    const std::vector<Row> rows = configurationRows();
    // Guards against a test that passes because it checks nothing, as when the table's layout
    // changes and the expression no longer matches.
    ASSERT_GE(rows.size(), 70u);
    struct Probe {
        std::string key;
        std::string value;
    };
    std::vector<Probe> probes;
    // Must match the whole cell; a range with further words counts as text and is probed with
    // "99999x" instead.
    static const std::regex numeric("^([0-9]+) to ([0-9]+)$");
    for (const Row& row : rows) {
        if (row.meaning.rfind("not read", 0) == 0)
            continue;
        std::smatch bounds;
        // The bounds point into row.range, which lives on in rows, and are read below only after a
        // match.
        const bool number = std::regex_match(row.range, bounds, numeric);
        // Decided by how the range cell begins, so rewording those first words on the page changes
        // which probes are made.
        const bool anyText = !number && (row.range.rfind("a folder", 0) == 0 ||
                                         row.range.rfind("a file", 0) == 0 ||
                                         row.range.rfind("a name", 0) == 0 ||
                                         row.range.rfind("a host name", 0) == 0 ||
                                         row.range.rfind("a locale", 0) == 0 ||
                                         row.range.rfind("a comma list of files", 0) == 0);
        // One past the upper bound: "1 to 3600" gives 3601, and "0 to 2147483647" gives
        // 2147483648, which the 64-bit sum holds.
        if (number)
            probes.push_back({row.key, std::to_string(std::stoull(bounds[2].str()) + 1)});
        else if (!anyText)
            probes.push_back({row.key, "99999x"});
        // A checked key thus gets two bad values and, unless the page explains "empty:", an empty
        // one; a key that takes any text gets at most the empty one.
        if (!anyText)
            probes.push_back({row.key, "abc"});
        // The page says what an empty value means where one is taken ("empty: ...").
        if (row.meaning.find("empty:") == std::string::npos)
            probes.push_back({row.key, ""});
    }
    ASSERT_GE(probes.size(), 100u);
    std::vector<Started> results(probes.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&] {
            // The index makes the folder's name unique, as hosts running side by side must not
            // share a configuration file or storage.
            for (size_t i = next++; i < probes.size(); i = next++)
                results[i] = start("probe" + std::to_string(i), probes[i].key + "=" + probes[i].value);
        });
    for (std::thread& worker : workers)
        worker.join();
    for (size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE(probes[i].key + "=" + probes[i].value);
        EXPECT_EQ(results[i].exitCode, 1) << results[i].output;
        const Lines lines = errors(results[i].output);
        // Must come before lines[0], which an empty list does not have. As an ASSERT it also ends
        // the test, leaving the later probes unchecked.
        ASSERT_FALSE(lines.empty()) << results[i].output;
        // Compares the start of the first error only, up to the opening parenthesis: the key must
        // match in full, while the wording of the reason is left to the first test.
        EXPECT_EQ(lines[0].rfind("(error) host: Cannot read setting '" + probes[i].key + "'. (", 0),
                  0u)
            << results[i].output;
    }
}

} // namespace
