// class_a/extended/tests/CMasterControllerPluginsTest.cpp
#include "class_a/extended/CMasterController.h"

#include "class_a/extended/tests/support/TestController.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

using namespace qel;

using namespace qel::test;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

/// The folder of the fixture plug-in libraries, beside the test program.
std::string fixtureFolder() {
    // Starts from the program's own path, so the tests can be run from any working folder.
    return fs::path(qel::platform::executablePath()).parent_path().string() + "/test-plugins";
}

std::string fixture(const std::string& name) {
    return fixtureFolder() + "/" + name + ".so";
}

/// A comma list of fixture paths.
std::string fixtures(const std::vector<std::string>& names) {
    // The comma is put before every name but the first, so the list has no empty entry at its
    // start or end: two names give "path1,path2".
    std::string list;
    for (const auto& n : names)
        list += (list.empty() ? "" : ",") + fixture(n);
    return list;
}

// Keeps the order of the list, since most checks below compare order as well as content.
std::vector<std::string> names(const CMasterController::PluginList& plugins) {
    std::vector<std::string> out;
    for (CPlugin* p : plugins)
        out.push_back(p->name());
    return out;
}

// The two lines a complete unloading logs: closing comes before the plug-in object is destroyed,
// unloading before its library is let go. A plug-in that cannot be destroyed does not get as far
// as the second line.
Lines unloading(const std::string& name) {
    return {"(verbose) Closing plugin '" + name + "'.",
            "(verbose) Unloading plugin '" + name + "'."};
}

// Joins expected log parts in order. The left side is taken by value, so appending to it leaves
// the caller's lines as they were.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Only the fixture traces of one operation, e.g. "alpha initialize" for "initialize".
Lines traces(const TestController& controller, const std::string& operation) {
    Lines out;
    for (const auto& line : controller.recorder.lines("fixture")) {
        const std::string suffix = " " + operation;
        // The space in the suffix makes the operation match as a whole word, and the size check
        // leaves room for a name. For "(info) alpha initialize", 23 characters, the cut drops the
        // 7 of "(info) " and the 11 of " initialize" and leaves the 5 of "alpha". This relies on
        // traces being logged at the info level.
        if (line.size() > suffix.size() &&
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(line.substr(7, line.size() - 7 - suffix.size()));
    }
    return out;
}

bool mapped(const std::string& path) {
    // RTLD_NOLOAD loads nothing: it gives a handle only if the library is already in the process.
    // That handle adds a reference, so it must be closed again or the check itself would keep the
    // library mapped.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

class CMasterControllerPlugins : public ::testing::Test {
protected:
    // Stops a test at once when the fixtures have not been built; otherwise each one would fail
    // with misleading loader errors.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fixture("alpha")))
            << "fixture plug-ins missing in " << fixtureFolder();
    }
    // Stops before unloading, since stopping runs code inside the libraries. It also runs after
    // tests that have already unloaded everything, so both calls must cope with an empty list.
    void TearDown() override {
        controller.stopPlugins();
        controller.unloadPlugins();
    }

    // Goes through the configuration, as the host would, so splitting and trimming of the setting
    // are tested too.
    void load(const std::string& list) {
        controller.settings().set("system.plugins", list);
        controller.loadPlugins(controller.config());
    }
    Lines log() const { return controller.recorder.lines("extended"); }
    // Drops the entries so far, so that later checks see only what follows. The recorded batch
    // counts and sizes are not reset.
    void forget() { controller.recorder.entries.clear(); }

    TestController controller;
};

// canLoad is asked in list order, but initialize waits until a plug-in's requirements are met,
// which turns this list round. loadedPlugins() keeps the order of initialisation, and the later
// steps build on that order.
TEST_F(CMasterControllerPlugins, InitialiseInTheOrderTheirRequirementsAllow) {
    load(fixtures({"gamma", "beta", "alpha"}));
    EXPECT_EQ(traces(controller, "canLoad"), (Lines{"gamma", "beta", "alpha"}));
    EXPECT_EQ(traces(controller, "initialize"), (Lines{"alpha", "beta", "gamma"}));
    EXPECT_EQ(names(controller.loadedPlugins()), (Lines{"alpha", "beta", "gamma"}));
    // A clean start logs nothing. The streamed front() is evaluated only when the check fails, so
    // it is not called on an empty list.
    EXPECT_TRUE(log().empty()) << log().front();
}

TEST_F(CMasterControllerPlugins, ReadyPluginsOfOnePassInitialiseInReverseListOrder) {
    // alpha and throwstop are ready in the first pass; beta needs alpha, which is initialised
    // only in that pass, so beta waits for the next one.
    load(fixtures({"alpha", "beta", "throwstop"}));
    EXPECT_EQ(traces(controller, "initialize"), (Lines{"throwstop", "alpha", "beta"}));
}

// Both plug-ins whose initialize does not succeed are destroyed and their libraries released. Only
// failinit logs an error; quitinit declines and gets just the two unloading lines. The order is
// the reverse of the list, as all three are ready in the same pass.
TEST_F(CMasterControllerPlugins, InitializeResultsDecideWhatStays) {
    load(fixtures({"failinit", "quitinit", "alpha"}));
    EXPECT_EQ(traces(controller, "initialize"), (Lines{"alpha", "quitinit", "failinit"}));
    EXPECT_EQ(names(controller.loadedPlugins()), (Lines{"alpha"}));
    EXPECT_EQ(log(), unloading("quitinit") +
                         Lines{"(error) Failed to initialize plugin 'failinit'."} +
                         unloading("failinit"));
    EXPECT_EQ(traces(controller, "destroyed"), (Lines{"quitinit", "failinit"}));
    EXPECT_FALSE(mapped(fixture("failinit")));
    EXPECT_TRUE(mapped(fixture("alpha")));
}

TEST_F(CMasterControllerPlugins, AThrowingInitializeIsThatPluginsFailureOnly) {
    load(fixtures({"throwinit", "alpha"}));
    EXPECT_EQ(names(controller.loadedPlugins()), (Lines{"alpha"}));
    EXPECT_EQ(traces(controller, "initialize"), (Lines{"alpha", "throwinit"}));
    EXPECT_EQ(traces(controller, "destroyed"), (Lines{"throwinit"}));
    // log() keeps only lines of module "extended". The exception is logged under module "fixture",
    // so it does not show up here and is looked for separately below.
    EXPECT_EQ(log(),
              Lines{"(error) Failed to initialize plugin 'throwinit'."} + unloading("throwinit"));
    // The exception itself reaches the logger through the thread's facade.
    ASSERT_EQ(controller.recorder.batchSizes, std::vector<size_t>{1});
    // The checks in the loop run only for batch entries; without this flag the test would pass if
    // there were none.
    bool found = false;
    for (const auto& e : controller.recorder.entries)
        if (e.batch == 1) {
            found = true;
            EXPECT_EQ(e.text, "Cannot initialize fixture 'throwinit'. (Thrown on purpose.)");
            EXPECT_EQ(e.module, "fixture");
        }
    EXPECT_TRUE(found);
}

// loopa and loopb wait for each other and lonely asks for a name nobody offers, so none of them
// ever becomes ready. They must be given up after alpha is in, without an endless wait, and are
// reported in list order.
TEST_F(CMasterControllerPlugins, UnmetRequirementsEndInDependencyFailures) {
    load(fixtures({"loopa", "loopb", "lonely", "alpha"}));
    EXPECT_EQ(names(controller.loadedPlugins()), (Lines{"alpha"}));
    // Required items are matched as written: " CIAlpha" is not "CIAlpha".
    EXPECT_EQ(log(),
              Lines{"(error) Dependency failure for plugin 'loopa'. This plugin requires: "
                    "'CILoopB'."} +
                  unloading("loopa") +
                  Lines{"(error) Dependency failure for plugin 'loopb'. This plugin requires: "
                        "'CILoopA'."} +
                  unloading("loopb") +
                  Lines{"(error) Dependency failure for plugin 'lonely'. This plugin requires: "
                        "' CIAlpha'."} +
                  unloading("lonely"));
    EXPECT_EQ(traces(controller, "initialize"), (Lines{"alpha"}));
}

// A refusal is a choice and not an error, so only the unloading lines are logged. picky is
// destroyed without having been initialised, and alpha is still asked and loaded.
TEST_F(CMasterControllerPlugins, ARefusalInCanLoadUnloadsThePlugin) {
    load(fixtures({"picky", "alpha"}));
    EXPECT_EQ(traces(controller, "canLoad"), (Lines{"picky", "alpha"}));
    EXPECT_EQ(traces(controller, "initialize"), (Lines{"alpha"}));
    EXPECT_EQ(traces(controller, "destroyed"), (Lines{"picky"}));
    EXPECT_EQ(log(), unloading("picky"));
    EXPECT_FALSE(mapped(fixture("picky")));
}

TEST_F(CMasterControllerPlugins, CanLoadSeesOnlyThePluginsStillInThePass) {
    // picky refuses beside alpha; alone it loads.
    load(fixtures({"picky"}));
    EXPECT_EQ(names(controller.loadedPlugins()), (Lines{"picky"}));
}

// Three orders are in play. Running sorts by start key and keeps initialisation order for equal
// keys, so alpha and gamma go before beta. Shutdown reverses the run order: beta, gamma, alpha.
// Stop reverses the initialisation order: gamma, beta, alpha.
TEST_F(CMasterControllerPlugins, RunInStartKeyOrderAndStopTheOtherWayRound) {
    // Start keys: alpha 0, beta 5, gamma 0.
    load(fixtures({"alpha", "beta", "gamma"}));
    ASSERT_EQ(names(controller.loadedPlugins()), (Lines{"alpha", "beta", "gamma"}));
    controller.runPlugins();
    EXPECT_EQ(traces(controller, "run"), (Lines{"alpha", "gamma", "beta"}));
    controller.stopPlugins();
    EXPECT_EQ(traces(controller, "shutdown"), (Lines{"beta", "gamma", "alpha"}));
    EXPECT_EQ(traces(controller, "stop"), (Lines{"gamma", "beta", "alpha"}));
    // Stopping leaves the plug-ins loaded; only unloadPlugins() empties the list.
    EXPECT_EQ(names(controller.loadedPlugins()), (Lines{"alpha", "beta", "gamma"}));
    // Every shutdown comes before the first stop.
    const Lines all = controller.recorder.lines("fixture");
    // The last six traces are three shutdowns and three stops, so the fourth from the end is the
    // last shutdown and the third from the end the first stop.
    EXPECT_EQ(all[all.size() - 4], "(info) alpha shutdown");
    EXPECT_EQ(all[all.size() - 3], "(info) gamma stop");
    forget();
    controller.unloadPlugins();
    // Unloading goes in reverse order of initialisation, so a plug-in goes before the ones it may
    // depend on.
    EXPECT_EQ(log(), unloading("gamma") + unloading("beta") + unloading("alpha"));
    EXPECT_EQ(traces(controller, "destroyed"), (Lines{"gamma", "beta", "alpha"}));
    EXPECT_TRUE(controller.loadedPlugins().empty());
    EXPECT_FALSE(mapped(fixture("alpha")));
}

// Throwing from run and returning a failure are treated alike: the plug-in is stopped, then
// unloaded, and the next one in key order still runs.
TEST_F(CMasterControllerPlugins, AFailedRunStopsAndUnloadsThatPlugin) {
    // Start keys: alpha 0, throwrun 1, failrun 2.
    load(fixtures({"failrun", "alpha", "throwrun"}));
    forget();
    controller.runPlugins();
    EXPECT_EQ(traces(controller, "run"), (Lines{"alpha", "throwrun", "failrun"}));
    EXPECT_EQ(log(),
              Lines{"(error) Failed to run plugin 'throwrun'. This plugin will be unloaded."} +
                  unloading("throwrun") +
                  Lines{"(error) Failed to run plugin 'failrun'. This plugin will be unloaded."} +
                  unloading("failrun"));
    // Only the failed ones are stopped; alpha stays loaded and running.
    EXPECT_EQ(traces(controller, "stop"), (Lines{"throwrun", "failrun"}));
    EXPECT_EQ(names(controller.loadedPlugins()), (Lines{"alpha"}));
}

// Initialisation went throwstop, alpha, so stopping goes alpha, throwstop. The exception does not
// leave stopPlugins(); it reaches the logger as a batch of one.
TEST_F(CMasterControllerPlugins, AThrowingStopDoesNotKeepTheOthersRunning) {
    load(fixtures({"alpha", "throwstop"}));
    controller.runPlugins();
    controller.stopPlugins();
    EXPECT_EQ(traces(controller, "stop"), (Lines{"alpha", "throwstop"}));
    ASSERT_EQ(controller.recorder.batchSizes, std::vector<size_t>{1});
}

// Four entries fail at different steps: no valid library, no creator symbol, no file, and a
// creator that returns nothing. Each costs one log line, in list order, and alpha at the end must
// still load.
TEST_F(CMasterControllerPlugins, BadLibrariesAreReportedAndTheRestLoads) {
    TempFolder folder;
    const std::string broken = folder.write("broken.so", "not a library\n");
    const std::string missing = folder.file("missing.so");
    load(broken + "," + fixture("nocreator") + "," + missing + "," + fixture("nullcreator") + "," +
         fixture("alpha"));
    EXPECT_EQ(names(controller.loadedPlugins()), (Lines{"alpha"}));
    const Lines lines = log();
    ASSERT_EQ(lines.size(), 4u);
    const std::string brokenStart = "(error) Failed to load plugin '" + broken + "' with error '";
    // The system's error text varies, so only the start of the line is compared; rfind from
    // position 0 is a test for a prefix.
    EXPECT_EQ(lines[0].rfind(brokenStart, 0), 0u) << lines[0];
    // The 2 stands for the closing "'." of the line, so a longer line proves that some error text
    // lies between the quotes.
    EXPECT_GT(lines[0].size(), brokenStart.size() + 2) << lines[0];
    EXPECT_EQ(lines[1],
              "(error) Failed to resolve creator for plugin '" + fixture("nocreator") + "'.");
    EXPECT_EQ(lines[2].rfind("(error) Failed to load plugin '" + missing + "' with error '", 0), 0u)
        << lines[2];
    EXPECT_EQ(lines[3], "(error) Failed to create plugin '" + fixture("nullcreator") + "'.");
    for (const auto& e : controller.recorder.entries)
        EXPECT_EQ(e.code, 0) << e.text;
}

// Each plug-in that could not be loaded, created, initialised or given what it requires is
// kept with why, its exception's text included, for the host to end its start-up; one that
// declines (a positive result, or refusing to load beside another) is no failure.
TEST_F(CMasterControllerPlugins, KeepsEveryFailureWithItsReason) {
    struct Case {
        const char* fixture;
        std::string logged; // the loader's line
        std::string plugin; // the failure's name; empty for none
        std::string reason;
    };
    // A failure is named by its library path as long as no plug-in object exists, as for the four
    // creator cases, and by the plug-in's own name after that. The log line and the kept reason
    // can differ: for throwinit the line gives no cause, while the reason holds the exception's
    // text.
    const Case cases[] = {
        {"throwcreator",
         "(error) Failed to create plugin '" + fixture("throwcreator") +
             "'. (Created nothing on purpose.)",
         fixture("throwcreator"), "Created nothing on purpose."},
        {"failcreator",
         "(error) Failed to create plugin '" + fixture("failcreator") +
             "'. (Cannot create fixture 'failcreator'. (Refused on purpose.))",
         fixture("failcreator"), "Cannot create fixture 'failcreator'. (Refused on purpose.)"},
        {"nullcreator", "(error) Failed to create plugin '" + fixture("nullcreator") + "'.",
         fixture("nullcreator"), "Its creator made no plugin."},
        {"nocreator",
         "(error) Failed to resolve creator for plugin '" + fixture("nocreator") + "'.",
         fixture("nocreator"), "The library has no plugin creator ('pluginCreator')."},
        {"throwinit", "(error) Failed to initialize plugin 'throwinit'.", "throwinit",
         "Cannot initialize fixture 'throwinit'. (Thrown on purpose.)"},
        {"failinit", "(error) Failed to initialize plugin 'failinit'.", "failinit",
         "Its initialization failed (result -1)."},
        {"lonely",
         "(error) Dependency failure for plugin 'lonely'. This plugin requires: ' CIAlpha'.",
         "lonely", "It requires ' CIAlpha', which the initialized plugins do not all offer."},
        {"quitinit", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A controller of its own per case, so that the failures of one case are not counted in
        // the next.
        TestController one;
        one.settings().set("system.plugins", fixture(c.fixture));
        one.loadPlugins(one.config());
        // Keeps only the error lines, as failures after creation also log the verbose unloading
        // lines. The lambda is called on the spot, so the result can be const.
        const Lines errors = [&] {
            Lines out;
            for (const auto& line : one.recorder.lines("extended"))
                if (line.rfind("(error) ", 0) == 0)
                    out.push_back(line);
            return out;
        }();
        EXPECT_EQ(errors, c.logged.empty() ? Lines{} : Lines{c.logged});
        if (c.plugin.empty()) {
            EXPECT_TRUE(one.pluginFailures().empty());
        } else {
            ASSERT_EQ(one.pluginFailures().size(), 1u);
            EXPECT_EQ(one.pluginFailures()[0].plugin, c.plugin);
            EXPECT_EQ(one.pluginFailures()[0].reason, c.reason);
        }
        // TearDown looks after the fixture's controller only, so this local one is cleaned up
        // here.
        one.stopPlugins();
        one.unloadPlugins();
    }
}

// dlopen searches the system's library folders for a name without a slash. An entry has to be
// taken as a file path instead, so this one must fail although such a library can be found.
TEST_F(CMasterControllerPlugins, ABareNameIsAFileNotASearchOfTheSystemsLibraries) {
    // The C library's math part is on the system's search path but not in the working folder.
    ASSERT_FALSE(fs::exists("libm.so.6"));
    load("libm.so.6");
    const Lines lines = log();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("(error) Failed to load plugin 'libm.so.6' with error '", 0), 0u)
        << lines[0];
}

// The plug-in leaves the list but is neither destroyed nor has its library closed. The object
// still needs the library's code, so unmapping it would leave a virtual table that points nowhere.
TEST_F(CMasterControllerPlugins, APluginWithoutDestroyerStaysLoaded) {
    load(fixtures({"nodestroyer"}));
    ASSERT_EQ(names(controller.loadedPlugins()), (Lines{"nodestroyer"}));
    // Fetched before unloading, because the list is empty afterwards and the object could no
    // longer be reached.
    CPlugin* plugin = controller.loadedPlugins().front();
    forget();
    controller.unloadPlugins();
    EXPECT_EQ(log(), (Lines{"(error) Failed to resolve destroyer for plugin 'nodestroyer'."}));
    EXPECT_TRUE(controller.loadedPlugins().empty());
    EXPECT_TRUE(mapped(fixture("nodestroyer")));
    EXPECT_TRUE(traces(controller, "destroyed").empty());
    // Nobody else can delete it now; its code is still mapped.
    delete plugin;
}

// A destroyer or a name that throws costs that plug-in its library, not the others theirs.
TEST_F(CMasterControllerPlugins, AThrowingDestroyerOrNameDoesNotStopTheUnloading) {
    load(fixtures({"alpha", "throwdestroy", "throwname", "beta"}));
    // The first three are ready in the first pass and initialise in reverse list order; beta needs
    // alpha and follows in the next. name() of throwname still works at this point.
    ASSERT_EQ(names(controller.loadedPlugins()),
              (Lines{"throwname", "throwdestroy", "alpha", "beta"}));
    controller.runPlugins();
    controller.stopPlugins();
    forget();
    controller.unloadPlugins();
    // When its name cannot be asked for during unloading, the plug-in is logged under its library
    // path.
    const std::string unnamed = fixture("throwname");
    // Reverse order of initialisation again. throwdestroy has no "Unloading" line because its
    // library is kept.
    const Lines expected = unloading("beta") + unloading("alpha") +
                           Lines{"(verbose) Closing plugin 'throwdestroy'.",
                                 "(error) Failed to destroy plugin 'throwdestroy'."} +
                           unloading(unnamed);
    EXPECT_EQ(log(), expected);
    EXPECT_TRUE(controller.loadedPlugins().empty());
    EXPECT_EQ(traces(controller, "destroyed"),
              (Lines{"beta", "alpha", "throwdestroy", "throwname"}));
    // The destroyer's own failure reaches the log; its library stays, as its state is unknown.
    Lines errors;
    for (const auto& line : controller.recorder.lines("fixture"))
        if (line.rfind("(error) ", 0) == 0)
            errors.push_back(line);
    EXPECT_EQ(errors, Lines{"(error) Cannot destroy fixture 'throwdestroy'. (Thrown on purpose.)"});
    EXPECT_TRUE(mapped(fixture("throwdestroy")));
}

// Repeats are found by comparing the text as written, while loading uses the trimmed path. The
// padded entry and the first plain one therefore both load alpha, the second plain one gives the
// warning, the empty entry is skipped silently, and beta loads last.
TEST_F(CMasterControllerPlugins, EntriesAreTrimmedForLoadingAndLoadedOncePerText) {
    const std::string alpha = fixture("alpha");
    load("  " + alpha + " ," + alpha + "," + alpha + ",," + fixture("beta"));
    // The padded entry is a text of its own; the plain one repeats only once.
    EXPECT_EQ(names(controller.loadedPlugins()), (Lines{"alpha", "alpha", "beta"}));
    EXPECT_EQ(log(), (Lines{"(warning) Plugin '" + alpha + "' is already loaded."}));
}

// Only a loaded entry is remembered. The second attempt must give the same error line again and
// not the "already loaded" warning.
TEST_F(CMasterControllerPlugins, AFailedEntryIsTriedAgain) {
    TempFolder folder;
    const std::string broken = folder.write("broken.so", "");
    load(broken + "," + broken);
    const Lines lines = log();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
}

// The setting holds back only the closing of the library; the plug-in object is still destroyed.
// The library then stays mapped for the rest of the process, so no other test may expect quitinit
// to be gone.
TEST_F(CMasterControllerPlugins, KeptLibrariesStayMapped) {
    controller.setKeepLibrariesLoaded(true);
    load(fixtures({"quitinit"}));
    EXPECT_TRUE(traces(controller, "destroyed") == Lines{"quitinit"});
    EXPECT_TRUE(mapped(fixture("quitinit")));
}

// Each plug-in answers to "CPlugin" and to its own interface, and results come in initialisation
// order. An empty name finds nothing.
TEST_F(CMasterControllerPlugins, FindsInitialisedPluginsByInterface) {
    load(fixtures({"gamma", "beta", "alpha"}));
    EXPECT_EQ(names(controller.findPlugins("CPlugin")), (Lines{"alpha", "beta", "gamma"}));
    EXPECT_EQ(names(controller.findPlugins("CIBeta")), (Lines{"beta"}));
    EXPECT_EQ(names(controller.findPlugins("CIGamma")), (Lines{"gamma"}));
    EXPECT_TRUE(controller.findPlugins("CIDelta").empty());
    EXPECT_TRUE(controller.findPlugins("").empty());
    // Every item of the comma list must be offered by some plug-in in the given list, so an empty
    // list is met. A trailing comma adds no item. A blank or a doubled comma does: " CIBeta" and
    // the empty name are offered by nobody, so those lists are not met.
    EXPECT_TRUE(controller._requirementsMet("CIAlpha,CIGamma", controller.loadedPlugins()));
    EXPECT_TRUE(controller._requirementsMet("", controller.loadedPlugins()));
    EXPECT_FALSE(controller._requirementsMet("CIAlpha,CIDelta", controller.loadedPlugins()));
    EXPECT_TRUE(controller._requirementsMet("CIAlpha,", controller.loadedPlugins()));
    EXPECT_FALSE(controller._requirementsMet("CIAlpha, CIBeta", controller.loadedPlugins()));
    EXPECT_FALSE(controller._requirementsMet("CIAlpha,,CIBeta", controller.loadedPlugins()));
}

// An empty list is reported too, which leaves the full stop straight after the colon. Names come
// in initialisation order, here alpha first although beta is listed first.
TEST_F(CMasterControllerPlugins, ReportsTheLoadedPlugins) {
    controller.logLoadedPlugins();
    load(fixtures({"beta", "alpha"}));
    controller.logLoadedPlugins();
    EXPECT_EQ(log(),
              (Lines{"(debug) Loaded 0 plugins: .", "(debug) Loaded 2 plugins: alpha, beta."}));
}

TEST_F(CMasterControllerPlugins, LoadsTheProgramsPluginFolderByDefault) {
    // "absent" is a marker for leaving the setting out altogether; the empty string sets it to
    // nothing. Both must lead to the folder "plugins" beside the program file.
    for (const char* setting : {"absent", ""}) {
        TempFolder folder;
        fs::create_directory(folder.file("plugins"));
        // A link puts the real fixture into the temporary folder without copying it.
        fs::create_symlink(fixture("alpha"), folder.file("plugins/alpha.so"));
        TestController local;
        local.programFile = folder.file("qelhost");
        if (std::string(setting) != "absent")
            local.settings().set("system.plugins", setting);
        local.loadPlugins(local.config());
        EXPECT_EQ(names(local.loadedPlugins()), (Lines{"alpha"})) << setting;
        EXPECT_EQ(local.recorder.lines("extended"),
                  (Lines{"(debug) Scanning for plugins in '" + folder.file("plugins") + "'.",
                         "(debug) Found 1 available plugins."}));
        // This controller is not the fixture's, so TearDown would not unload its plug-in.
        local.unloadPlugins();
    }
}

class CMasterControllerExpand : public ::testing::Test {
protected:
    // The files are empty because expansion goes by name and kind and loads nothing. Three of them
    // should be found; "UPPER.SO", "notes.txt", "so" and the folder "folder.so" are there to be
    // passed over.
    void SetUp() override {
        fs::create_directory(folder.file("plugins"));
        fs::create_directory(folder.file("empty"));
        for (const char* name : {"zeta.so", "alpha.so", "mid.so", "UPPER.SO", "notes.txt", "so"})
            folder.write(std::string("plugins/") + name, "");
        fs::create_directory(folder.file("plugins/folder.so"));
    }

    TempFolder folder;
    TestController controller;
};

TEST_F(CMasterControllerExpand, FoldersBecomeTheirLibrariesSortedByName) {
    const std::string dir = folder.file("plugins");
    struct Case {
        std::string list;
        std::string expanded;
    };
    const std::string libs = dir + "/alpha.so," + dir + "/mid.so," + dir + "/zeta.so";
    // A folder is replaced in place by its libraries, and an empty one vanishes together with its
    // comma. The leading blank makes " " + dir the name of no folder, so it is kept as written. An
    // empty entry survives between two others but not at the start or end: "a.so,,b.so" stays,
    // ",a.so" becomes "a.so". A file named directly is not held to the lower-case suffix.
    const Case cases[] = {
        {"", ""},
        {dir, libs},
        {"first.so," + dir + ",last", "first.so," + libs + ",last"},
        {folder.file("empty"), ""},
        {folder.file("empty") + ",x.so", "x.so"},
        // Not folders: kept as they are, blanks and empty entries included.
        {" " + dir, " " + dir},
        {"a.so,,b.so", "a.so,,b.so"},
        {",a.so", "a.so"},
        {"a.so,", "a.so"},
        {folder.file("plugins/UPPER.SO"), folder.file("plugins/UPPER.SO")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controller.expandPluginList(c.list), c.expanded) << '"' << c.list << '"';
}

// Each folder logs its own pair of lines in list order, and a count of 0 is logged as well, so an
// empty folder can be told from one that was not scanned.
TEST_F(CMasterControllerExpand, LogsEachScanWithItsCount) {
    controller.expandPluginList(folder.file("plugins") + "," + folder.file("empty"));
    EXPECT_EQ(controller.recorder.lines("extended"),
              (Lines{"(debug) Scanning for plugins in '" + folder.file("plugins") + "'.",
                     "(debug) Found 3 available plugins.",
                     "(debug) Scanning for plugins in '" + folder.file("empty") + "'.",
                     "(debug) Found 0 available plugins."}));
}

} // namespace
