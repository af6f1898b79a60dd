// class_a/oodb_persistence/tests/support/FirebirdTestSupport.h
#pragma once
#include "class_a/oodb_persistence/tests/support/PersistenceTestSupport.h"
#include "class_a/oodb_persistence/tests/IsqlScript.h"
#include "class_a/oodb_persistence/tests/support/PluginDatabase.h"
#include "class_a/standard/tests/support/CommandOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::test {

#ifdef QEL_DB_PLUGIN
inline const char* const kFirebirdPlugin = QEL_DB_PLUGIN;
inline const char* const kFirebirdIsql = QEL_ISQL;
#else
inline const char* const kFirebirdPlugin = nullptr;
inline const char* const kFirebirdIsql = nullptr;
#endif

/// The persistence tests on the host's Firebird plug-in, loaded as the host loads it, on a
/// database in the test's folder that the script of `tables` sets up; what was stored is read
/// back with isql, another process. The database is a copy of the one the plug-in and the script
/// made once (placePluginDatabase). Skipped when the plug-in is not built.
class FirebirdTest : public PersistenceTest {
protected:
    explicit FirebirdTest(const char* tables) : _tables(tables) {}

    void SetUp() override {
        if (kFirebirdPlugin == nullptr)
            GTEST_SKIP() << "the Firebird plug-in is not built";
        _database = _dir.path("prst.fdb");
        const std::string placed =
            placePluginDatabase(kFirebirdPlugin, kFirebirdIsql, _tables, _dir);
        ASSERT_EQ(placed, "") << placed;
        CPlugin* plugin = _master.loadPlugin(kFirebirdPlugin);
        ASSERT_NE(plugin, nullptr);
        CMasterController::PluginList pass{plugin};
        _master.initializePlugins(pass);
        ASSERT_EQ(_master.findPlugins("CIDBFacadeFactory").size(), 1u);
    }
    void TearDown() override {
        closeSetUps();
        _master.unloadPlugins();
    }
    /// Closes what the test keeps open on the database, so that isql has it to itself.
    virtual void closeSetUps() = 0;

    /// Closes the set-ups and lets the test database stop waiting for the disk on each page it
    /// writes, for a test that commits a thousand records or more: what is read of them does
    /// not depend on it. The product's databases keep forced writes.
    void stopWaitingForTheDisk() {
        closeSetUps();
        const CommandOutput out =
            runCommand("gfix -user SYSDBA -write async '" + _database + "' 2>&1");
        ASSERT_EQ(out.text, "");
    }
    /// Runs the script with isql on the database file; what it printed, errors included.
    std::string isql(const std::string& script) {
        return runIsqlScript(kFirebirdIsql, _database, _dir, script);
    }
    /// The query's columns as "NAME=value", row after row, read with every set-up of this
    /// test closed.
    std::vector<std::string> rows(const std::string& query) {
        closeSetUps();
        const std::string out = isql("SET LIST ON;\n" + query + ";");
        std::vector<std::string> columns;
        size_t start = 0;
        while (start < out.size()) {
            size_t end = out.find('\n', start);
            if (end == std::string::npos)
                end = out.size();
            const std::string line = out.substr(start, end - start);
            start = end + 1;
            const size_t gap = line.find(' ');
            if (line.empty())
                continue;
            const size_t value = line.find_first_not_of(' ', gap);
            columns.push_back(line.substr(0, gap) + "=" +
                              (value == std::string::npos ? "" : line.substr(value)));
        }
        return columns;
    }

    std::string _database;

private:
    const char* _tables;
};

} // namespace qel::test
