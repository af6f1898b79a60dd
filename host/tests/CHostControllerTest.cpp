// host/tests/CHostControllerTest.cpp
#include "host/CHostController.h"

#include "host/CHostChecks.h"
#include "host/tests/CRecordingLogger.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace qel;

using qel::host::CHostController;
using qel::host::CRecordingLogger;
using qel::host::test::TempFolder;

namespace fs = std::filesystem;

namespace {

// Runs the host controller inside the test process, on temporary folders and fixture plug-ins,
// with a recording logger whose lines per module show what happened and in which order. A
// controller takes its configuration file and logger first, then is started, run, stopped and
// unloaded. A second group of tests reads the documentation and the example configurations from
// the source tree and compares the keys they name with the controller's key table. The last test
// watches the process's dumpable flag, which all tests of the binary share.
TEST(CHostController, StartsWithItsFileAndMakesItsFolders) {
    TempFolder folder;
    // Left empty on purpose: the one plug-in counted in the last log line below is then the
    // controller's own system bus.
    fs::create_directory(folder.file("plugins"));
    CHostController controller(
        folder.write("qel.conf", "system.storage.path=" + folder.file("data/storage") +
                                     "\nsystem.db.path=" + folder.file("data/db") +
                                     "\nsystem.plugins=" + folder.file("plugins") + "\n"));
    CRecordingLogger recorder;
    // Has to come before start(), or the lines start() writes would go to the controller's own
    // logger.
    controller.setLogger(&recorder);
    EXPECT_EQ(controller.start(), 0);
    EXPECT_EQ(recorder.opened(), 1);
    EXPECT_TRUE(fs::is_directory(folder.file("data/storage")));
    EXPECT_TRUE(fs::exists(folder.file("data/storage/private_key.bin")));
    EXPECT_EQ(controller.databasePath(), folder.file("data/db"));
    EXPECT_TRUE(fs::is_directory(folder.file("data/db")));
    EXPECT_EQ(recorder.lines("extended").back(), "(debug) Loaded 1 plugins: system-bus.");
    controller.stopPlugins();
    controller.unloadPlugins();
}

TEST(CHostController, HandsOutTheFrameworksKeyTable) {
    // No configuration file and no start(): the key table must be complete as soon as the
    // controller exists.
    CHostController controller("");
    EXPECT_TRUE(controller.configNames()->isKey("system.storage.path"));
    EXPECT_TRUE(controller.configNames()->isKey("system.plugins"));
    // Other "system.db." keys exist, so this shows that a known prefix alone does not make a name
    // a key.
    EXPECT_FALSE(controller.configNames()->isKey("system.db.mem_start_max"));
}

TEST(CHostController, LoggerCanBeReplacedAndRestored) {
    CHostController controller("");
    CRecordingLogger recorder;
    EXPECT_EQ(controller.logger(), &controller.hostLogger());
    controller.setLogger(&recorder);
    EXPECT_EQ(controller.logger(), &recorder);
    EXPECT_EQ(controller.loggerRef(), &recorder);
    // Null does not leave the controller without a logger; it brings back the built-in one.
    controller.setLogger(nullptr);
    EXPECT_EQ(controller.logger(), &controller.hostLogger());
}

TEST(CHostController, RunsFixturePluginsInOrder) {
    TempFolder folder;
    CHostController controller(
        folder.write("qel.conf", "system.storage.path=" + folder.path() +
                                     "\nsystem.plugins=" + qel::host::test::fixturePlugin("gamma") +
                                     "," + qel::host::test::fixturePlugin("beta") + "," +
                                     qel::host::test::fixturePlugin("alpha") + "\n"));
    CRecordingLogger recorder;
    controller.setLogger(&recorder);
    controller.start();
    controller.runPlugins();
    controller.stopPlugins();
    controller.unloadPlugins();
    // The setting lists gamma, beta, alpha, and canLoad follows that list. The plug-ins initialize
    // as alpha, beta, gamma and run in an order of their own: alpha, gamma, beta. Shutdown is the
    // exact reverse of run, while stop and destruction are the reverse of initialize.
    const std::vector<std::string> expected = {
        "(info) gamma canLoad",    "(info) beta canLoad",    "(info) alpha canLoad",
        "(info) alpha initialize", "(info) beta initialize", "(info) gamma initialize",
        "(info) alpha run",        "(info) gamma run",       "(info) beta run",
        "(info) beta shutdown",    "(info) gamma shutdown",  "(info) alpha shutdown",
        "(info) gamma stop",       "(info) beta stop",       "(info) alpha stop",
        "(info) gamma destroyed",  "(info) beta destroyed",  "(info) alpha destroyed",
    };
    // One comparison of the whole list, so a call that is missing, doubled or out of place fails
    // the test.
    EXPECT_EQ(recorder.lines("fixture"), expected);
}

TEST(CHostController, OffersItsSystemBusToThePlugins) {
    TempFolder folder;
    CHostController controller(folder.write(
        "qel.conf", "system.storage.path=" + folder.path() + "\nsystem.log.levels=all" +
                        "\nsystem.plugins=" + qel::host::test::fixturePlugin("busclient") + "," +
                        qel::host::test::fixturePlugin("strangeneed") + "\n"));
    CRecordingLogger recorder;
    controller.setLogger(&recorder);
    // A plug-in that finds not what it requires ends the start, named with why.
    EXPECT_THROW(controller.start(), qel::host::CHostChecks::Refused);
    EXPECT_EQ(recorder.lines("host"),
              std::vector<std::string>{"(error) Cannot use plugin 'strangeneed'. (It requires "
                                       "'CIUnknownThing', which the initialized plugins do not all "
                                       "offer.)"});

    // The bus stands first among the initialised plug-ins; the plug-in that needs it follows.
    qel::host::CHostSystemBus* const bus = &controller.systemBus();
    EXPECT_EQ(controller.findPlugins("CISystemBusFactory"), CMasterController::PluginList{bus});
    const CMasterController::PluginList loaded = controller.loadedPlugins();
    // The refused start does not roll back what was already initialized: the bus and busclient
    // stay loaded, and the caller still has to stop and unload them.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.front(), bus);
    EXPECT_EQ(loaded.back()->name(), "busclient");
    EXPECT_EQ(controller.findPlugins("CIBusClient"), CMasterController::PluginList{loaded.back()});
    // The refused plug-in goes from canLoad straight to destroyed; it gets neither initialize,
    // shutdown nor stop.
    const std::vector<std::string> fixtures = {"(info) busclient canLoad",
                                               "(info) strangeneed canLoad",
                                               "(info) busclient initialize",
                                               "(info) strangeneed destroyed"};
    EXPECT_EQ(recorder.lines("fixture"), fixtures);
    // Searched for one line instead of compared whole, because the framework logs other lines to
    // this module during a start.
    const auto extended = recorder.lines("extended");
    EXPECT_NE(std::find(extended.begin(), extended.end(),
                        "(error) Dependency failure for plugin 'strangeneed'. This plugin "
                        "requires: 'CIUnknownThing'."),
              extended.end());

    // Unloading drops the bus from the list without a destroyer or a library; it still works.
    recorder.clear();
    // The plug-ins that did initialize can still go through the rest of their life after the
    // refused start.
    controller.runPlugins();
    controller.stopPlugins();
    controller.unloadPlugins();
    EXPECT_TRUE(controller.findPlugins("CISystemBusFactory").empty());
    EXPECT_EQ(recorder.lines("extended"),
              (std::vector<std::string>{"(verbose) Closing plugin 'busclient'.",
                                        "(verbose) Unloading plugin 'busclient'."}));
    // The pointer was taken before unloading and belongs to the controller, so it stays usable
    // here. No subscription may outlive the plug-ins.
    EXPECT_EQ(bus->subscriptions(), 0u);
    EXPECT_NE(bus->bus().get(), nullptr);
}

} // namespace

namespace {

// Shorthand the documentation uses for a key that exists in both families.
const std::string kFamilies = "ipvN.dhcpvN.";

// Adds the key, or both families' keys for a key written with "ipvN.dhcpvN.".
void addKey(std::set<std::string>& keys, const std::string& key) {
    // compare() copes with keys shorter than the prefix, which simply differ. For
    // "ipvN.dhcpvN.heartbeat.interval" the 12 characters of the prefix are cut off, and
    // "ipv4.dhcpv4.heartbeat.interval" and "ipv6.dhcpv6.heartbeat.interval" are added.
    if (key.compare(0, kFamilies.size(), kFamilies) != 0) {
        keys.insert(key);
        return;
    }
    for (const char* family : {"ipv4.dhcpv4.", "ipv6.dhcpv6."})
        keys.insert(family + key.substr(kFamilies.size()));
}

// The keys a text names in quotes or backticks ("a.b" and longer), or the keys a configuration
// file sets.
std::set<std::string> keysNamedIn(const std::string& text, bool configuration) {
    // Needs at least one dot, so a single quoted word is no key. The family prefix is an
    // alternative of its own because the capital N fits none of the character classes. The first
    // group is the key without its quotes.
    static const std::regex quoted("\"((ipvN\\.dhcpvN\\.)?[a-z][a-z0-9_]*(\\.[a-z0-9_]+)+)\"");
    static const std::regex ticked("`((ipvN\\.dhcpvN\\.)?[a-z][a-z0-9_]*(\\.[a-z0-9_]+)+)`");
    // Multiline lets ^ match at each line. A line that starts with "#" or a space does not match,
    // so settings that are commented out are not counted.
    static const std::regex setting("^([a-z0-9_]+(\\.[a-z0-9_]+)+)=", std::regex::multiline);
    std::set<std::string> keys;
    const std::vector<const std::regex*> patterns =
        configuration ? std::vector<const std::regex*>{&setting}
                      : std::vector<const std::regex*>{&quoted, &ticked};
    for (const std::regex* pattern : patterns)
        for (auto it = std::sregex_iterator(text.begin(), text.end(), *pattern);
             it != std::sregex_iterator(); ++it)
            addKey(keys, (*it)[1]);
    return keys;
}

// The first cells of the configuration page's table rows ("| `key` | default | ...").
std::vector<std::string> tableKeys(const std::string& text) {
    static const std::regex row("^\\| `([^`]+)` \\|", std::regex::multiline);
    // A vector and not a set: a key that is listed twice must still be there twice for the test
    // that looks for duplicates.
    std::vector<std::string> keys;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row);
         it != std::sregex_iterator(); ++it) {
        // One row can stand for two keys, so each row is expanded by itself and then appended.
        std::set<std::string> expanded;
        addKey(expanded, (*it)[1]);
        keys.insert(keys.end(), expanded.begin(), expanded.end());
    }
    return keys;
}

std::string readWhole(const fs::path& path) {
    // A file that cannot be opened reads as empty text; the callers notice this through missing
    // keys, not through an error here.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path& repositoryRoot() {
    // The build defines the specification folder, and the root is two levels above it.
    static const fs::path root = fs::path(QEL_DHCP_SPEC_DIR) / ".." / "..";
    return root;
}

// Every key the README, the pages under docs/ and the example configurations name, with the file
// that names it first.
std::map<std::string, std::string> keysTheDocsName() {
    const fs::path& root = repositoryRoot();
    std::map<std::string, std::string> named; // key -> where
    std::vector<fs::path> pages = {root / "README.md"};
    // Only pages directly under docs/ are read, whereas the examples below are searched with their
    // subfolders.
    for (const auto& entry : fs::directory_iterator(root / "docs"))
        if (entry.path().extension() == ".md")
            pages.push_back(entry.path());
    // emplace() keeps the first entry of a key, so the README is named before a page of docs/, and
    // a page before an example file.
    for (const fs::path& page : pages)
        for (const std::string& key : keysNamedIn(readWhole(page), false))
            named.emplace(key, page.filename().string());
    for (const auto& entry : fs::recursive_directory_iterator(root / "host" / "examples")) {
        if (entry.path().extension() != ".conf")
            continue;
        for (const std::string& key : keysNamedIn(readWhole(entry.path()), true))
            named.emplace(key, entry.path().filename().string());
    }
    return named;
}

bool isFileName(const std::string& name) {
    // Quoted file names look just like keys to the patterns: "merge.conf" has the extension
    // ".conf" and is left out. A key whose last part equals one of these is left out as well, so
    // mind the names of new keys when adding to the set.
    static const std::set<std::string> kFileNames = {
        ".conf", ".records", ".spec", ".specfile", ".bin", ".duid", ".fdb",
        ".sh",   ".log",     ".so",   ".md",       ".cpp", ".h",    ".supp"};
    return kFileNames.count(fs::path(name).extension().string()) != 0;
}

} // namespace

// Every key the README, docs/ or an example configuration names is one the host knows and one
// the configuration page's table lists; a key named without its family ("heartbeat.interval")
// stands for both families' keys. File names they quote ("merge.conf") are no keys.
TEST(CHostControllerKeys, KnowsEveryKeyTheDocsAndTheExamplesNameAndTheTableListsThem) {
    const std::map<std::string, std::string> named = keysTheDocsName();
    // A floor against passing on nothing: with a wrong root or a pattern that no longer matches,
    // the loop below would have little or nothing to check.
    ASSERT_GE(named.size(), 40u);
    const std::vector<std::string> rows =
        tableKeys(readWhole(repositoryRoot() / "docs" / "configuration.md"));
    const std::set<std::string> table(rows.begin(), rows.end());
    CHostController controller("");
    auto names = controller.configNames();
    // A key without its family counts only when both families have it; one that exists for DHCPv4
    // alone has to be written in full.
    const auto known = [&](const std::string& key) {
        return names->isKey(key) ||
               (names->isKey("ipv4.dhcpv4." + key) && names->isKey("ipv6.dhcpv6." + key));
    };
    const auto listed = [&](const std::string& key) {
        return table.count(key) != 0 ||
               (table.count("ipv4.dhcpv4." + key) != 0 && table.count("ipv6.dhcpv6." + key) != 0);
    };
    // Expectations that do not end the test, so one run reports each stray key together with the
    // file that names it.
    for (const auto& [key, where] : named) {
        if (isFileName(key))
            continue;
        EXPECT_TRUE(known(key)) << key << " (" << where << ") is no configuration name";
        EXPECT_TRUE(listed(key)) << key << " (" << where << ") is not in docs/configuration.md";
    }
}

// The configuration page's table holds each of the host's keys once and nothing else.
TEST(CHostControllerKeys, TheConfigurationTableListsExactlyTheHostsKeys) {
    const std::vector<std::string> rows =
        tableKeys(readWhole(repositoryRoot() / "docs" / "configuration.md"));
    CHostController controller("");
    auto names = controller.configNames();
    std::set<std::string> seen;
    for (const std::string& key : rows) {
        EXPECT_TRUE(names->isKey(key)) << key << " is no configuration name";
        // insert() reports false in its second member for a key already seen, which is how a
        // repeated row shows up.
        EXPECT_TRUE(seen.insert(key).second) << key << " is listed twice";
    }
    // Every row a known key, none twice: the table lacks a key exactly when the counts differ.
    EXPECT_EQ(seen.size(), names->size()) << "docs/configuration.md lacks a key the host knows";
}

// The process holds keys and passwords: no core dump unless the operator asks for one.
TEST(CHostController, MarksTheProcessNotDumpableUnlessCoreDumpsAreAsked) {
    // Covers the setting left out, switched off and switched on; the first two must behave alike.
    for (const char* setting : {"", "system.core_dumps=false\n", "system.core_dumps=true\n"}) {
        SCOPED_TRACE(setting);
        TempFolder folder;
        fs::create_directory(folder.file("plugins"));
        CHostController controller(folder.write(
            "qel.conf", std::string(setting) + "system.storage.path=" + folder.file("storage") +
                            "\nsystem.plugins=" + folder.file("plugins") + "\n"));
        CRecordingLogger recorder;
        controller.setLogger(&recorder);
        ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        // The flag belongs to the process and was just set to 1, so a 0 afterwards is the work of
        // start(). Without that reset, the 0 of one round would carry over into the next.
        EXPECT_EQ(controller.start(), 0);
        // PR_GET_DUMPABLE gives the flag as its return value. Only the third setting contains
        // "true" and expects 1.
        EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0),
                  std::string(setting).find("true") != std::string::npos ? 1 : 0);
        controller.unloadPlugins();
    }
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}
