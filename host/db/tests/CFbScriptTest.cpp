// host/db/tests/CFbScriptTest.cpp
#include "host/db/CFbScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::host {
namespace {

// Runs the script splitter over a table of cases, each pairing a script with the exact statements
// expected from it, in order and without their terminators.
struct SplitCase {
    const char* name;
    const char* script;
    std::vector<std::string> statements;
};

// In the SET TERM case the caret ends statements, so the semicolons inside the procedure body do
// not split it; the second SET TERM restores the semicolon. Neither SET TERM line nor COMMIT
// appears in the result, whereas a comment in front of a statement stays part of it.
const SplitCase kSplits[] = {
    {"plain", "CREATE TABLE a (PK INTEGER);\nCREATE SEQUENCE a;\n",
     {"CREATE TABLE a (PK INTEGER)", "CREATE SEQUENCE a"}},
    {"last without terminator", "SELECT 1 FROM RDB$DATABASE", {"SELECT 1 FROM RDB$DATABASE"}},
    {"terminator in a text", "INSERT INTO t VALUES ('a;b', 'it''s;');",
     {"INSERT INTO t VALUES ('a;b', 'it''s;')"}},
    {"terminator in a quoted name", "CREATE TABLE \"a;b\" (X INTEGER);",
     {"CREATE TABLE \"a;b\" (X INTEGER)"}},
    {"comments", "-- a; b\nCREATE SEQUENCE a; /* ; */ CREATE SEQUENCE b;\n-- end;\n",
     {"-- a; b\nCREATE SEQUENCE a", "/* ; */ CREATE SEQUENCE b"}},
    {"commit dropped", "CREATE SEQUENCE a;\ncommit ;\nCOMMIT WORK;", {"CREATE SEQUENCE a"}},
    {"set term", "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\nCOMMIT;",
     {"CREATE PROCEDURE P AS BEGIN EXIT; END"}},
    {"only comments", "-- nothing here\n/* nor here */", {}},
    {"unclosed text keeps the rest", "SELECT 'a; b", {"SELECT 'a; b"}},
};

TEST(CFbScriptStatements, SplitsAtTheTerminatorOutsideTextsAndComments) {
    for (const auto& c : kSplits)
        EXPECT_EQ(CFbScript::statements(c.script), c.statements) << c.name;
}

} // namespace
} // namespace qel::host
