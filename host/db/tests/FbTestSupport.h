// host/db/tests/FbTestSupport.h
#pragma once
#include "class_a/oodb/CDBTagNames.h"
#include "class_a/oodb/CDBTagSpecs.h"
#include "class_a/standard/tests/support/CommandOutput.h"
#include "class_a/standard/tests/support/DatabaseTemplate.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbClient.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbScript.h"
#include "host/tests/HostTestSupport.h"

#include <sys/stat.h>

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
    const qel::test::CommandOutput out = qel::test::runCommand(command);
    if (out.status == -1)
        ADD_FAILURE() << "cannot run " << command;
    return out.text;
}

/// Tables of the tests beside the schema: every kind of column, and an object of three class
/// levels (fb_top over fb_middle over fb_base) with a reference of its own (OTHER_REF).
inline const char* testTables() {
    return R"sql(
CREATE TABLE fb_types (PK INTEGER NOT NULL PRIMARY KEY, I INTEGER, B BIGINT, S SMALLINT,
  D DOUBLE PRECISION, F FLOAT, V VARCHAR(64), X BLOB SUB_TYPE TEXT, FLAG SMALLINT);
CREATE SEQUENCE fb_types;
CREATE TABLE fb_base (PK INTEGER NOT NULL PRIMARY KEY, BASE_NAME VARCHAR(64));
CREATE SEQUENCE fb_base;
CREATE TABLE fb_middle (PK INTEGER NOT NULL PRIMARY KEY, MIDDLE_NAME VARCHAR(64),
  BASE_REF INTEGER);
CREATE SEQUENCE fb_middle;
CREATE TABLE fb_top (PK INTEGER NOT NULL PRIMARY KEY, TOP_NAME VARCHAR(64), MIDDLE_REF INTEGER,
  OTHER_REF INTEGER, OTHER_REF_CL VARCHAR(64));
CREATE SEQUENCE fb_top;
INSERT INTO QEL_FOREIGN_KEYS VALUES ('fb_top', 'MIDDLE_REF', 'fb_middle', 'PK', 1);
INSERT INTO QEL_FOREIGN_KEYS VALUES ('fb_middle', 'BASE_REF', 'fb_base', 'PK', 1);
INSERT INTO QEL_FOREIGN_KEYS VALUES ('fb_top', 'OTHER_REF', 'fb_types', 'PK', 0);
)sql";
}

/// Puts "<folder>/<name>.fdb" in place: a copy of a database made once per build with the
/// schema and the test tables, so that each test starts from a fresh file quickly.
inline std::string copyTestDatabase(const std::string& folder, const std::string& name) {
    const auto make = [](const qel::test::TemporaryFolder& scratch, std::string&) {
        bool created = false;
        auto db = CFbDatabase::open(scratch.path(), "template", created);
        CFbScript::run(*db, testTables(), "test tables");
        db->detach();
        return CFbDatabase::fileName(scratch.path(), "template");
    };
    const std::string file = CFbDatabase::fileName(folder, name);
    const std::string failure = qel::test::copyDatabaseTemplate(
        std::string("schema and test tables\n") + testTables(), make, file);
    if (!failure.empty())
        ADD_FAILURE() << failure;
    return file;
}

/// The standard statement entry of a tag as the default database proxy makes it.
inline CDBTagSpecs standardEntry(const std::string& tag, int32_t tableSeqNr, int32_t seqNr) {
    for (const auto& row : CDBTagNames::standardTags()) {
        if (row.tag != tag)
            continue;
        CDBTagSpec spec;
        spec.setArgNames(row.argNames);
        spec.setArgTypes(row.argTypes);
        spec.setStatement(row.statement);
        spec.setTableSeqNr(tableSeqNr);
        spec.setAccessKind(row.accessKind);
        spec.setTextMode(row.textMode);
        spec.setStatementKind(row.statementKind);
        spec.setCursorNumber(row.cursorNumber);
        spec.setTag(tag);
        CDBTagSpecs entry(tag, seqNr);
        entry.insert(tag, spec);
        return entry;
    }
    ADD_FAILURE() << "no standard tag " << tag;
    return CDBTagSpecs();
}

/// isql's "SET LIST ON" output of a query: one "NAME  value" line per column.
inline std::string isqlList(const std::string& database, const std::string& query) {
    return isql(database, "SET LIST ON;\n" + query + ";");
}

} // namespace qel::host::test
