// host/tests/CHostControllerTest.cpp
#include "host/CHostController.h"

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

using qel::host::CHostController;
using qel::host::CRecordingLogger;
using qel::host::test::TempFolder;

namespace fs = std::filesystem;

namespace {

TEST(CHostController, StartsWithItsFileAndMakesItsFolders) {
    TempFolder folder;
    fs::create_directory(folder.file("plugins"));
    CHostController controller(
        folder.write("qel.conf", "system.storage.path=" + folder.file("data/storage") +
                                     "\nsystem.db.path=" + folder.file("data/db") +
                                     "\nsystem.plugins=" + folder.file("plugins") + "\n"));
    CRecordingLogger recorder;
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
    CHostController controller("");
    EXPECT_TRUE(controller.configNames()->isKey("system.storage.path"));
    EXPECT_TRUE(controller.configNames()->isKey("system.plugins"));
    EXPECT_FALSE(controller.configNames()->isKey("system.db.mem_start_max"));
}

TEST(CHostController, LoggerCanBeReplacedAndRestored) {
    CHostController controller("");
    CRecordingLogger recorder;
    EXPECT_EQ(controller.logger(), &controller.hostLogger());
    controller.setLogger(&recorder);
    EXPECT_EQ(controller.logger(), &recorder);
    EXPECT_EQ(controller.loggerRef(), &recorder);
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
    const std::vector<std::string> expected = {
        "(info) gamma canLoad",    "(info) beta canLoad",    "(info) alpha canLoad",
        "(info) alpha initialize", "(info) beta initialize", "(info) gamma initialize",
        "(info) alpha run",        "(info) gamma run",       "(info) beta run",
        "(info) beta shutdown",    "(info) gamma shutdown",  "(info) alpha shutdown",
        "(info) gamma stop",       "(info) beta stop",       "(info) alpha stop",
        "(info) gamma destroyed",  "(info) beta destroyed",  "(info) alpha destroyed",
    };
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
    controller.start();

    // The bus stands first among the initialised plug-ins; the plug-in that needs it follows.
    qel::host::CHostSystemBus* const bus = &controller.systemBus();
    EXPECT_EQ(controller.findPlugins("CISystemBusFactory"), CMasterController::PluginList{bus});
    const CMasterController::PluginList loaded = controller.loadedPlugins();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.front(), bus);
    EXPECT_EQ(loaded.back()->name(), "busclient");
    EXPECT_EQ(controller.findPlugins("CIBusClient"), CMasterController::PluginList{loaded.back()});
    const std::vector<std::string> fixtures = {"(info) busclient canLoad",
                                               "(info) strangeneed canLoad",
                                               "(info) busclient initialize",
                                               "(info) strangeneed destroyed"};
    EXPECT_EQ(recorder.lines("fixture"), fixtures);
    const auto extended = recorder.lines("extended");
    EXPECT_NE(std::find(extended.begin(), extended.end(),
                        "(error) Dependency failure for plugin 'strangeneed'. This plugin "
                        "requires: 'CIUnknownThing'."),
              extended.end());

    // Unloading drops the bus from the list without a destroyer or a library; it still works.
    recorder.clear();
    controller.runPlugins();
    controller.stopPlugins();
    controller.unloadPlugins();
    EXPECT_TRUE(controller.findPlugins("CISystemBusFactory").empty());
    EXPECT_EQ(recorder.lines("extended"),
              (std::vector<std::string>{"(verbose) Closing plugin 'busclient'.",
                                        "(verbose) Unloading plugin 'busclient'."}));
    EXPECT_EQ(bus->subscriptions(), 0u);
    EXPECT_NE(bus->bus().get(), nullptr);
}

} // namespace

namespace {

// The quoted keys of a text ("a.b" and longer), and the keys the configuration files set.
std::set<std::string> keysNamedIn(const std::string& text, bool configuration) {
    static const std::regex quoted("\"([a-z0-9_]+(\\.[a-z0-9_]+)+)\"");
    static const std::regex setting("^([a-z0-9_]+(\\.[a-z0-9_]+)+)=", std::regex::multiline);
    std::set<std::string> keys;
    const std::regex& pattern = configuration ? setting : quoted;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        keys.insert((*it)[1]);
    return keys;
}

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Every key the README or an example configuration names is one the host knows; a key named
// without its family ("heartbeat.interval") is known in both families. File names the README
// quotes ("merge.conf") are no keys.
TEST(CHostControllerKeys, KnowsEveryKeyTheReadmeAndTheExamplesName) {
    const fs::path root = fs::path(QEL_DHCP_SPEC_DIR) / ".." / "..";
    std::map<std::string, std::string> named; // key -> where
    for (const std::string& key : keysNamedIn(readWhole(root / "README.md"), false))
        named.emplace(key, "README.md");
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "host" / "examples")) {
        if (entry.path().extension() != ".conf")
            continue;
        ++files;
        for (const std::string& key : keysNamedIn(readWhole(entry.path()), true))
            named.emplace(key, entry.path().filename().string());
    }
    ASSERT_GE(files, 3u);
    ASSERT_GE(named.size(), 20u);
    static const std::set<std::string> kFileNames = {".conf", ".records", ".spec", ".bin", ".duid",
                                                     ".fdb",  ".sh",      ".log",  ".so"};
    CHostController controller("");
    auto names = controller.configNames();
    for (const auto& [key, where] : named) {
        if (kFileNames.count(fs::path(key).extension().string()) != 0)
            continue;
        const bool known = names->isKey(key) || (names->isKey("ipv4.dhcpv4." + key) &&
                                                 names->isKey("ipv6.dhcpv6." + key));
        EXPECT_TRUE(known) << key << " (" << where << ")";
    }
}

// The process holds keys and passwords: no core dump unless the operator asks for one.
TEST(CHostController, MarksTheProcessNotDumpableUnlessCoreDumpsAreAsked) {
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
        EXPECT_EQ(controller.start(), 0);
        EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0),
                  std::string(setting).find("true") != std::string::npos ? 1 : 0);
        controller.unloadPlugins();
    }
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}
