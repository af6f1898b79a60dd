// host/db/tests/FbTestSupport.h
#pragma once
#include "host/db/CFbClient.h"
#include "host/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace qel::host::test {

/// Runs isql-fb on the database with the script on its input, as another process that sees
/// only what was committed; returns what it printed (errors included).
inline std::string isql(const std::string& database, const std::string& script) {
    // The same lock folder as this process, so that the two engines know of each other.
    CFbClient::instance();
    TempFolder folder;
    const std::string input = folder.write("script.sql", script + "\n");
    const std::string command = std::string(QEL_ISQL) + " -q -user SYSDBA -pagelength 0 '" +
                                database + "' -i '" + input + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), got);
        ::pclose(pipe);
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    return out;
}

/// isql's "SET LIST ON" output of a query: one "NAME  value" line per column.
inline std::string isqlList(const std::string& database, const std::string& query) {
    return isql(database, "SET LIST ON;\n" + query + ";");
}

} // namespace qel::host::test
