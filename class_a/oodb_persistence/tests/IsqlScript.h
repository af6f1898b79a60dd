// class_a/oodb_persistence/tests/IsqlScript.h
#pragma once
#include "class_a/standard/tests/support/CommandOutput.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <string>

namespace qel::test {

/// Runs the script with isql (another process) on the database file, through a script file in
/// the folder; what isql printed, errors included.
inline std::string runIsqlScript(const std::string& isql, const std::string& database,
                                 const TemporaryFolder& folder, const std::string& script) {
    const std::string input = folder.write("script.sql", script + "\n");
    const std::string command = isql + " -q -user SYSDBA -pagelength 0 '" + database + "' -i '" +
                                input + "' 2>&1";
    return runCommand(command).text;
}

} // namespace qel::test
