// host/tests/QelhostPluginsTest.cpp
// qelhost's plug-ins at start-up: the framework loads them and logs and unloads those that
// fail, and the host then ends its start-up with exit code 1, naming each plug-in that could
// not be created, initialised or given what it requires with the reason, exception texts
// included; one that declines, or a file that is no library, does not end it.
#include "host/tests/HostTestSupport.h"
#include "host/tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace qel::host::test;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

struct Case {
    const char* name;
    std::vector<std::string> fixtures; // linked into the case's plug-ins folder
    std::string settings;
    // The error lines with "%P%" for the plug-ins folder and "%D%" for the database folder;
    // the exit code follows from them.
    Lines errors;
};

const char* const kFailed = "(error) host: Start-up failed.";

const Case kCases[] = {
    {"a creator that throws",
     {"alpha", "throwcreator"},
     "",
     {"(error) extended: Failed to create plugin '%P%/throwcreator.so'. (Created nothing on "
      "purpose.)",
      "(error) host: Cannot use plugin '%P%/throwcreator.so'. (Created nothing on purpose.)",
      kFailed}},
    {"a creator that says why it made nothing",
     {"failcreator"},
     "",
     {"(error) extended: Failed to create plugin '%P%/failcreator.so'. (Cannot create fixture "
      "'failcreator'. (Refused on purpose.))",
      "(error) host: Cannot use plugin '%P%/failcreator.so'. (Cannot create fixture "
      "'failcreator'. (Refused on purpose.))",
      kFailed}},
    {"a library without a creator",
     {"nocreator"},
     "",
     {"(error) extended: Failed to resolve creator for plugin '%P%/nocreator.so'.",
      "(error) host: Cannot use plugin '%P%/nocreator.so'. (The library has no plugin creator "
      "('pluginCreator').)",
      kFailed}},
    {"an initialize that throws",
     {"alpha", "throwinit"},
     "",
     {"(error) fixture: Cannot initialize fixture 'throwinit'. (Thrown on purpose.)",
      "(error) extended: Failed to initialize plugin 'throwinit'.",
      "(error) host: Cannot use plugin 'throwinit'. (Cannot initialize fixture 'throwinit'. "
      "(Thrown on purpose.))",
      kFailed}},
    {"an initialize that fails",
     {"failinit"},
     "",
     {"(error) extended: Failed to initialize plugin 'failinit'.",
      "(error) host: Cannot use plugin 'failinit'. (Its initialization failed (result -1).)",
      kFailed}},
    {"requirements no plug-in offers",
     {"alpha", "beta", "strangeneed"},
     "",
     {"(error) extended: Dependency failure for plugin 'strangeneed'. This plugin requires: "
      "'CIUnknownThing'.",
      "(error) host: Cannot use plugin 'strangeneed'. (It requires 'CIUnknownThing', which the "
      "initialized plugins do not all offer.)",
      kFailed}},
    {"every failure is named",
     {"throwcreator", "failinit", "lonely"},
     "",
     {"(error) extended: Failed to create plugin '%P%/throwcreator.so'. (Created nothing on "
      "purpose.)",
      "(error) extended: Failed to initialize plugin 'failinit'.",
      "(error) extended: Dependency failure for plugin 'lonely'. This plugin requires: "
      "' CIAlpha'.",
      "(error) host: Cannot use plugin '%P%/throwcreator.so'. (Created nothing on purpose.)",
      "(error) host: Cannot use plugin 'failinit'. (Its initialization failed (result -1).)",
      "(error) host: Cannot use plugin 'lonely'. (It requires ' CIAlpha', which the "
      "initialized plugins do not all offer.)",
      kFailed}},
    {"the database plug-in without a database name",
     {"database"},
     "",
     {"(error) host_db: Cannot open the database in '%D%'. (The configuration names no "
      "database (\"system.db.name\").)",
      "(error) extended: Failed to initialize plugin 'database'.",
      "(error) host: Cannot use plugin 'database'. (Cannot open the database in '%D%'. (The "
      "configuration names no database (\"system.db.name\").))",
      kFailed}},
    {"the database plug-in with an empty database name",
     {"database"},
     "system.db.name=\n",
     {"(error) host_db: Cannot open the database in '%D%'. (The configuration names no "
      "database (\"system.db.name\").)",
      "(error) extended: Failed to initialize plugin 'database'.",
      "(error) host: Cannot use plugin 'database'. (Cannot open the database in '%D%'. (The "
      "configuration names no database (\"system.db.name\").))",
      kFailed}},
    {"a plug-in that declines", {"alpha", "quitinit"}, "", {}},
    {"plug-ins refused beside another", {"alpha", "picky"}, "", {}},
    {"every plug-in there", {"alpha", "beta", "gamma"}, "", {}},
};

std::string with(std::string line, const std::string& plugins, const std::string& database) {
    for (const auto& [mark, value] : {std::pair{"%P%", plugins}, std::pair{"%D%", database}})
        for (size_t at = line.find(mark); at != std::string::npos; at = line.find(mark))
            line.replace(at, 3, value);
    return line;
}

TEST(QelhostPlugins, EndTheStartWhenAPluginCannotBeCreatedInitialisedOrMeetItsNeeds) {
    TempFolder folder;
    // The engine is loaded at run time, which the sanitizer's leak check cannot read.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string name = "case-" + std::to_string(index++);
        const std::string plugins = folder.file(name + "/plugins");
        fs::create_directories(plugins);
        for (const std::string& fixture : c.fixtures)
            fs::create_symlink(fixture == "database" ? std::string(QEL_DB_PLUGIN)
                                                     : fixturePlugin(fixture),
                               plugins + "/" + fixture + ".so");
        const std::string database = folder.file(name + "/db");
        const std::string config = folder.write(
            name + "/qel.conf",
            c.settings + "system.storage.path=" + folder.file(name + "/storage") +
                "\nsystem.db.path=" + database + "\nsystem.log.levels=error,warning,info\n");
        HostProcess host({"--config", config, "--plugins", plugins, "--once"});
        const int status = host.wait();
        Lines expected;
        for (const std::string& line : c.errors)
            expected.push_back(with(line, plugins, database));
        EXPECT_EQ(linesStartingWith(host.output(), {"(error) "}), expected) << host.output();
        EXPECT_EQ(status, expected.empty() ? 0 : 1) << host.output();
        EXPECT_EQ(linesStartingWith(host.output(), {"(info) host: Stopping at once."}).size(),
                  expected.empty() ? 1u : 0u)
            << host.output();
    }
}

// A file in the plug-ins folder that is no library the system loads, or a link that leads
// nowhere or to itself, is logged and left out, as it was; the rest loads.
TEST(QelhostPlugins, LogsWhatIsNoLibraryAndLoadsTheRest) {
    TempFolder folder;
    const std::string plugins = folder.file("plugins");
    fs::create_directories(plugins);
    fs::create_symlink(fixturePlugin("alpha"), plugins + "/alpha.so");
    folder.write("plugins/junk.so", "not a library\n");
    fs::create_symlink(plugins + "/loop-b.so", plugins + "/loop-a.so");
    fs::create_symlink(plugins + "/loop-a.so", plugins + "/loop-b.so");
    fs::create_symlink(plugins + "/nothing.so", plugins + "/dangling.so");
    const std::string config =
        folder.write("qel.conf", "system.storage.path=" + folder.file("storage") +
                                     "\nsystem.log.levels=error,warning,info\n");
    HostProcess host({"--config", config, "--plugins", plugins, "--once"});
    EXPECT_EQ(host.wait(), 0) << host.output();
    const Lines errors = linesStartingWith(host.output(), {"(error) "});
    ASSERT_EQ(errors.size(), 4u) << host.output();
    EXPECT_EQ(errors[0], "(error) host: Cannot load plugin '" + plugins +
                             "/dangling.so'. (No such file or directory)");
    EXPECT_EQ(errors[1], "(error) host: Cannot load plugin '" + plugins +
                             "/loop-a.so'. (Too many levels of symbolic links)");
    EXPECT_EQ(errors[2], "(error) host: Cannot load plugin '" + plugins +
                             "/loop-b.so'. (Too many levels of symbolic links)");
    EXPECT_EQ(errors[3].rfind("(error) extended: Failed to load plugin '" + plugins +
                                  "/junk.so' with error '",
                              0),
              0u)
        << errors[3];
    EXPECT_EQ(linesStartingWith(host.output(), {"(info) fixture: alpha run"}).size(), 1u);
}

} // namespace
