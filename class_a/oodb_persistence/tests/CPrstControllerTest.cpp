// class_a/oodb_persistence/tests/CPrstControllerTest.cpp
#include "class_a/oodb_persistence/CPrstController.h"

#include "class_a/oodb_persistence/CDBStatementFileReader.h"
#include "class_a/oodb_persistence/CDBTableGroupFileReader.h"
#include "class_a/oodb_persistence/tests/CatalogueTestSupport.h"
#include "class_a/oodb_persistence/tests/RecordingFacade.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qel;
using namespace qel::test;

namespace {

// Checks how CPrstController reads its statement and table group catalogues, shares and replaces
// its facade, and passes settings on to it. The fixture points system.db.path at its own folder,
// so a test first writes the spec files there and then builds the controller, whose constructor
// reads both files and throws when one is missing or faulty. RecordingFacade counts its
// destructions and records the calls and configuration it gets, while log entries are read back
// from the fixture's _controller.
const char* const kStatements = "spec_name=s\n\n"
                                "name=generic.count\ngroup=all\narg_names=\narg_types=\n"
                                "statement=select 1\ncursor_num=1\n\n";
// The asterisk lets the group contain tables it does not list by name, which is why DHCP4_POOL is
// found in it.
const char* const kGroups = "spec_name=g\n\ngroup=all\ntables=*\n\n";

class CPrstControllerTest : public qel::test::CatalogueTest {
protected:
    // Set before a test builds its controller, because the constructor needs the path. A test that
    // wants another folder sets the key again first.
    CPrstControllerTest() { set("system.db.path", _dir.path()); }
    void set(const std::string& key, const std::string& value) {
        _controller.settings().set(key, value);
    }
    std::vector<std::string> logged() const {
        std::vector<std::string> lines;
        for (const auto& e : _controller.recorder.entries)
            lines.push_back(e.text);
        return lines;
    }
};

TEST_F(CPrstControllerTest, ReadsBothCataloguesFromTheDatabaseFolderByDefault) {
    write("sql_statements.spec", kStatements);
    write("sql_table_groups.spec", kGroups);
    set("system.db.name", "leases");
    CPrstController controller(&_controller);
    EXPECT_EQ(controller.statementReader().find("generic.count").cursorNumber(), 1u);
    EXPECT_TRUE(controller.tableGroupReader().find("all").contains("DHCP4_POOL"));
    EXPECT_EQ(controller.databaseName(), "leases");
    EXPECT_EQ(controller.masterController(), &_controller);
    // Construction only loads the catalogues: no meta factory, session or facade exists until one
    // is given.
    EXPECT_EQ(controller.metaFactory(), nullptr);
    EXPECT_EQ(controller.dbSession(), nullptr);
    EXPECT_FALSE(controller.hasFacade());
    EXPECT_EQ(CPrstController::defaultBatchSize, 50);
}

TEST_F(CPrstControllerTest, TakesTheCatalogueNamesFromTheConfiguration) {
    // Both configured names are relative and are looked up below system.db.path, a subfolder
    // included.
    write("stmts/mine.spec", kStatements);
    write("groups.spec", kGroups);
    set("system.db.statements.file", "stmts/mine.spec");
    set("system.db.table_groups.file", "groups.spec");
    CPrstController controller(&_controller);
    EXPECT_TRUE(controller.statementReader().has("generic.count"));
    EXPECT_TRUE(controller.tableGroupReader().hasGroup("all"));
    EXPECT_EQ(controller.databaseName(), "") << "no system.db.name";
}

TEST_F(CPrstControllerTest, AFaultyCatalogueEndsTheConstruction) {
    // Neither file exists yet and the failure names the statement file, so that catalogue is read
    // first.
    expectFailure([&] { CPrstController controller(&_controller); },
                  "Cannot open spec file '" + _dir.path("sql_statements.spec") + "'.",
                  "No such file or directory");
    // Once the statements can be read, the failure moves on to the group file.
    write("sql_statements.spec", kStatements);
    expectFailure([&] { CPrstController controller(&_controller); },
                  "Cannot open spec file '" + _dir.path("sql_table_groups.spec") + "'.",
                  "No such file or directory");
    const std::string groups =
        write("sql_table_groups.spec", "spec_name=g\n\ngroup=all\ntables=*\nstatement=x\n\n");
    expectRecordFailure([&] { CPrstController controller(&_controller); }, groups, 6,
                        "Invalid record at line 6 in table group file.",
                        "Unrecognized key 'statement'.");
}

TEST_F(CPrstControllerTest, FacadeIsSharedAndReplacedUnderItsOwnCount) {
    write("sql_statements.spec", kStatements);
    write("sql_table_groups.spec", kGroups);
    int deaths = 0;
    CDBFacadePtr kept;
    {
        CPrstController controller(&_controller);
        // A null facade is accepted and leaves the controller without one.
        controller.setFacade(nullptr);
        EXPECT_FALSE(controller.hasFacade());
        controller.setFacade(std::make_unique<RecordingFacade>(&deaths));
        ASSERT_TRUE(controller.hasFacade());
        CDBFacadePtr first = controller.facade();
        CDBFacadePtr second = controller.facade();
        EXPECT_EQ(first, second);
        controller.setFacade(std::make_unique<RecordingFacade>(&deaths));
        EXPECT_NE(controller.facade(), first);
        EXPECT_EQ(deaths, 0) << "the copies still hold the first facade";
        // The replaced facade has two holders left, first and second. Clearing first drops one,
        // and assigning the still null kept to second drops the other, so the facade dies only at
        // that point.
        first = CDBFacadePtr(nullptr);
        second = kept;
        EXPECT_EQ(deaths, 1);
        // The current facade now has two holders, the controller and kept, so the end of the block
        // releases just one of them.
        kept = controller.facade();
    }
    EXPECT_EQ(deaths, 1) << "a copy outlives the controller";
    kept = CDBFacadePtr(nullptr);
    EXPECT_EQ(deaths, 2);
}

TEST_F(CPrstControllerTest, HandsTheFacadeOnlyTheDatabaseSettingsAndLogsNothing) {
    write("sql_statements.spec", kStatements);
    write("sql_table_groups.spec", kGroups);
    set("system.db.name", "leases");
    set("system.db.password", "db-secret");
    set("system.dbx", "not ours");
    set("rconsole.password", "AB-CD-EF-01");
    set("system.storage.path", "/var/lib/qel");
    CPrstController controller(&_controller);
    // Without a facade the call throws; it does not quietly do nothing.
    expectFailure([&] { controller.configureFacade(); }, "Cannot dereference pointer.",
                  "Pointee is null.");

    auto owned = std::make_unique<RecordingFacade>();
    // The plain pointer is taken before the move empties owned, and stays valid as long as the
    // controller keeps this facade.
    RecordingFacade* facade = owned.get();
    controller.setFacade(std::move(owned));
    controller.configureFacade();
    EXPECT_EQ(facade->calls, (std::vector<std::string>{"setConfiguration"}));
    // The prefix includes the dot, so system.dbx is left out. The path was set first but comes
    // last: the lines are in key order, not in the order of setting.
    EXPECT_EQ(facade->configuration.string(), "system.db.name=leases\n"
                                              "system.db.password=db-secret\n"
                                              "system.db.path=" + _dir.path() + "\n");
    // A line here is already a failure by the check below; the loop also shows whether it gives
    // away a password.
    for (const std::string& line : logged()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("AB-CD-EF-01"), std::string::npos) << line;
    }
    EXPECT_TRUE(logged().empty());
}

TEST_F(CPrstControllerTest, ShippedCataloguesReadAndNameKnownGroupsOnly) {
    set("system.db.path", QEL_CATALOGUE_DIR);
    CPrstController controller(&_controller);
    EXPECT_EQ(controller.statementReader().header().get("spec_name"), "sql_statements");
    EXPECT_EQ(controller.tableGroupReader().header().get("spec_name"), "sql_table_groups");
    // Ties the two shipped files together: a statement with a new group needs that group in the
    // group file as well.
    for (const auto& [name, spec] : controller.statementReader().statements())
        EXPECT_TRUE(controller.tableGroupReader().hasGroup(spec.group()))
            << name << " names the group " << spec.group();
    EXPECT_TRUE(logged().empty());
}

} // namespace
