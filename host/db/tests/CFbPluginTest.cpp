// host/db/tests/CFbPluginTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "host/db/CFbPlugin.h"
#include "class_a/standard/tests/support/CommandOutput.h"

#include "class_a/extended/tests/support/TestController.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "host/db/tests/FbTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace qel::host {
namespace {

using test::TempFolder;

// Starts the database plug-in in three ways: as an object made in the test, as a shared library
// loaded through the test controller, and inside the host program run as its own process. The
// fixture gives each test a folder of its own and a controller whose settings point at that folder
// and the database name demo. What a start did is then checked on disk, in the recorded log lines
// and through the facades handed out. In each test the plug-in gets its controller before
// initialize() runs.
class CFbPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        _controller.settings().set("system.db.path", _folder.path());
        _controller.settings().set("system.db.name", "demo");
    }

    qel::test::TestController _controller;
    TempFolder _folder;
};

TEST_F(CFbPluginTest, CreatesTheDatabaseOnTheFirstStartAndOpensItOnTheNext) {
    const std::string file = _folder.file("demo.fdb");
    // Each pass makes a new plug-in, and the first one is destroyed before the second starts.
    // Folder and controller are shared by both passes, so the second start finds the file the
    // first one left.
    for (const char* verb : {"Created", "Opened"}) {
        CFbPlugin plugin;
        plugin.setController(&_controller);
        EXPECT_EQ(plugin.initialize(), 0);
        EXPECT_EQ(plugin.databaseFile(), file);
        const auto lines = _controller.recorder.lines("host_db");
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            std::string("(info) ") + verb + " database '" + file + "'."),
                  lines.end())
            << verb;
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits from st_mode. What remains must be read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The shipped catalogues were put beside it once, for the persistence layer to read.
    const auto lines = _controller.recorder.lines("host_db");
    // Counted after both starts: exactly one line shows that the second start found the catalogue
    // in place and did not install it again.
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(),
                   "(info) Installed catalogue '" + _folder.path() + "/sql_statements.spec'."),
        1);
    EXPECT_NE(_folder.read("sql_table_groups.spec").find("spec_name=sql_table_groups"),
              std::string::npos);
    // Nothing of the configuration shows in the log but the file's name.
    for (const auto& line : _controller.recorder.lines("host_db"))
        EXPECT_EQ(line.find("system.db"), std::string::npos) << line;
}

TEST_F(CFbPluginTest, LeavesCataloguesThatAreThereAsTheyAre) {
    _folder.write("sql_statements.spec", "spec_name=sql_statements\nversion=7\n");
    // The link's target does not exist, so a plug-in that opened the link for writing would create
    // the file elsewhere. Both obstacles have to be in place before initialize().
    std::filesystem::create_symlink(_folder.file("elsewhere"),
                                    _folder.file("sql_table_groups.spec"));
    CFbPlugin plugin;
    plugin.setController(&_controller);
    // Kept as it is, and a catalogue without statements fails the start.
    EXPECT_THROW(plugin.initialize(), qel::CException);
    EXPECT_EQ(_folder.read("sql_statements.spec"), "spec_name=sql_statements\nversion=7\n");
    // A link in the catalogue's place is not written through.
    EXPECT_FALSE(_folder.exists("elsewhere"));
}

TEST_F(CFbPluginTest, NamesItsInterfacesAndHandsOutFacades) {
    CFbPlugin plugin;
    plugin.setController(&_controller);
    EXPECT_EQ(plugin.interfaces(), "CIDBFacadeFactory,CIDatabaseInit,CPlugin");
    EXPECT_TRUE(plugin.implements("CIDBFacadeFactory"));
    EXPECT_TRUE(plugin.implements("CIDatabaseInit"));
    EXPECT_EQ(plugin.name(), "database");
    std::unique_ptr<CIDBFacade> facade = plugin.facade();
    ASSERT_NE(facade, nullptr);
    // The plug-in's own initialize() is not called in this test: the facade is given the database
    // name and folder directly and opens the database itself.
    EXPECT_TRUE(facade->initDatabase("demo", _folder.path(), 30, false));
    // The database is new, so the first number drawn for this table is 1.
    EXPECT_EQ(facade->nextSequence("qel_domains"), 1);
}

TEST_F(CFbPluginTest, RefusesToStartWithoutADatabaseName) {
    // Replaces the name SetUp() stored, and has to come before initialize(); the folder stays set
    // and shows up in the expected message.
    _controller.settings().set("system.db.name", "");
    CFbPlugin plugin;
    plugin.setController(&_controller);
    qel::test::expectFailure([&] { plugin.initialize(); },
                             "Cannot open the database in '" + _folder.path() + "'.",
                             "The configuration names no database (\"system.db.name\").");
}

// The library as the host loads it: records its facade made stay usable after it is unloaded.
TEST_F(CFbPluginTest, LoadsAsALibraryWhoseRecordsOutliveTheUnload) {
    CPlugin* plugin = _controller.loadPlugin(QEL_DB_PLUGIN);
    ASSERT_NE(plugin, nullptr);
    // The library's object is reached through its CPlugin base, so the cast goes sideways to the
    // factory interface and gives null if the object does not implement it.
    auto* factory = dynamic_cast<CIDBFacadeFactory*>(plugin);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(plugin->initialize(), 0);
    // Declared outside the block so that the record survives both the facade and the unload.
    CDBClonePtr record;
    {
        std::unique_ptr<CIDBFacade> facade = factory->facade();
        ASSERT_TRUE(facade->initDatabase("demo", _folder.path(), 30, false));
        record = facade->newRecord(false, "qel_domains", 0);
        (*record)["NAME"] = "kept";
        EXPECT_TRUE(facade->commitClone(record, kPrstDBMode));
    }
    // The facade went out of scope with the block above. Its destructor has to run while the
    // library is still loaded, so the unload must not move into that block.
    _controller.unloadPlugin(plugin);
    EXPECT_EQ(record->get("NAME"), "kept");
    EXPECT_EQ(record->tableName(), "qel_domains");
    // Releases the record explicitly while the library is unloaded, so that its destruction is
    // exercised here too.
    record.reset();
}

// `make demo`: qelhost with the example configuration's database keys and this plug-in.
TEST_F(CFbPluginTest, TheHostCreatesTheDatabaseOnItsFirstRunAndOpensItOnTheNext) {
    const std::string plugins = _folder.file("plugins");
    std::filesystem::create_directory(plugins);
    // The plug-in folder holds just this one copy, so the host is offered no other plug-in.
    std::filesystem::copy_file(QEL_DB_PLUGIN, plugins + "/libqeldatabase.so");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // host process reads the file.
    std::ofstream(_folder.file("qelhost.conf"))
        << "system.index=0\nsystem.storage.path=" << _folder.file("storage")
        << "\nsystem.db.path=" << _folder.file("db") << "\nsystem.db.name=example\n"
        << "system.log.levels=error,warning,info\nrconsole.port=0\n";
    const std::string file = _folder.file("db") + "/example.fdb";
    for (const char* verb : {"Created", "Opened"}) {
        // The engine is loaded at run time there, which the sanitizer's leak check cannot read.
        const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 ") + QEL_HOST_PROGRAM +
                                    " --config " + _folder.file("qelhost.conf") + " --plugins " +
                                    plugins + " --once 2>&1";
        // Each pass is a separate process, so the second can report Opened only because of what
        // the first left on disk. The command merges standard error into the text searched here.
        const qel::test::CommandOutput run = qel::test::runCommand(command);
        const std::string& out = run.text;
        EXPECT_EQ(run.status, 0) << out;
        EXPECT_NE(out.find(std::string(verb) + " database '" + file + "'."), std::string::npos)
            << out;
    }
}

} // namespace
} // namespace qel::host
