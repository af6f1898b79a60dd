// class_a/oodb_persistence/tests/support/PluginDatabase.h
#pragma once
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/oodb_persistence/tests/IsqlScript.h"
#include "class_a/standard/tests/support/DatabaseTemplate.h"

#include <string>

namespace qel::test {

/// Puts "prst.fdb" in the folder: the database that the plug-in makes where the database is
/// missing (beside the catalogues it ships) with the script then run on it by isql, copied
/// from the one made for the script in this build. Returns "" or what failed.
inline std::string placePluginDatabase(const char* plugin, const char* isql,
                                       const std::string& script, const TemporaryFolder& folder) {
    const auto make = [&](const TemporaryFolder& scratch, std::string& failure) -> std::string {
        {
            TestController master;
            master.settings().set("system.db.path", scratch.path());
            master.settings().set("system.db.name", "prst");
            CPlugin* loaded = master.loadPlugin(plugin);
            if (loaded == nullptr) {
                failure = std::string("cannot load ") + plugin;
                return "";
            }
            CMasterController::PluginList pass{loaded};
            master.initializePlugins(pass);
            master.unloadPlugins();
        }
        const std::string made = scratch.path("prst.fdb");
        failure = runIsqlScript(isql, made, scratch, script);
        return failure.empty() ? made : "";
    };
    return copyDatabaseTemplate(std::string("plug-in database\n") + script, make,
                                folder.path("prst.fdb"));
}

} // namespace qel::test
