// class_a/oodb_persistence/tests/CDBStatementFileReaderTest.cpp
#include "class_a/oodb_persistence/CDBStatementFileReader.h"

#include "class_a/oodb_persistence/tests/CatalogueTestSupport.h"
#include "class_a/standard/CNumberConversionException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qel::CDBStatementFileReader;
using qel::CDBStatementSpec;
using qel::CException;
using qel::test::expectFailure;

namespace {

const char* const kHeader = "spec_name=statements\n\n";

// A record with every required key and the given extra lines.
std::string record(const std::string& name, const std::string& extra = std::string()) {
    return "name=" + name + "\ngroup=g\narg_names=\narg_types=\nstatement=select 1\n" + extra +
           "\n";
}

class CDBStatementFileReaderTest : public qel::test::CatalogueTest {
protected:
    // Writes the catalogue "s.spec" and reads it; returns its path.
    std::string read(const std::string& content) {
        const std::string path = write("s.spec", content);
        _reader.execute(_dir.path(), "s.spec");
        return path;
    }
    CException failure(const std::string& content, uint32_t line, const std::string& message,
                       const std::string& reason) {
        const std::string path = write("s.spec", content);
        CDBStatementFileReader reader(&_controller);
        return expectRecordFailure([&] { reader.execute(_dir.path(), "s.spec"); }, path, line,
                                   message, reason);
    }

    CDBStatementFileReader _reader{&_controller};
};

TEST_F(CDBStatementFileReaderTest, TakesEveryFieldAsItStands) {
    read(std::string(kHeader) +
         "# the lease count of a type\n"
         "name = binding.count.type_tid\n"
         "group=bindings\n"
         "arg_names=TYPE,TID\n"
         "arg_types=[__DB_TYPE_LONG__],[__DB_TYPE_STRING__]\n"
         "statement=select count(*) as CNT from %TABLE% where TYPE = ? and TID = ?\n"
         "function_name=CNT\n"
         "cursor_num=12\n"
         "description=Counts = bindings\n"
         "generic_args=generic.count\n"
         "precompile=True\n"
         "\n");
    const CDBStatementSpec& spec = _reader.find("binding.count.type_tid");
    EXPECT_EQ(spec.name(), "binding.count.type_tid");
    EXPECT_EQ(spec.group(), "bindings");
    EXPECT_EQ(spec.argNames(), "TYPE,TID");
    EXPECT_EQ(spec.argTypes(), "[__DB_TYPE_LONG__],[__DB_TYPE_STRING__]");
    EXPECT_EQ(spec.statement(),
              "select count(*) as CNT from %TABLE% where TYPE = ? and TID = ?");
    EXPECT_EQ(spec.functionName(), "CNT");
    EXPECT_EQ(spec.cursorNumber(), 12u);
    EXPECT_EQ(spec.description(), "Counts = bindings");
    EXPECT_EQ(spec.genericArgs(), "generic.count");
    EXPECT_TRUE(spec.precompile());
}

TEST_F(CDBStatementFileReaderTest, EmptyValuesAndMissingOptionalKeys) {
    read(std::string(kHeader) + "name=\ngroup=\narg_names=\narg_types=\nstatement=\n\n");
    ASSERT_EQ(_reader.statements().size(), 1u);
    const CDBStatementSpec& spec = _reader.find("<undefined>");
    EXPECT_EQ(spec.name(), "<undefined>");
    EXPECT_EQ(spec.group(), "<undefined>");
    EXPECT_EQ(spec.statement(), "<undefined>");
    EXPECT_EQ(spec.argNames(), "");
    EXPECT_EQ(spec.argTypes(), "");
    EXPECT_EQ(spec.functionName(), "");
    EXPECT_EQ(spec.genericArgs(), "");
    EXPECT_EQ(spec.description(), "");
    EXPECT_EQ(spec.cursorNumber(), 0u);
    EXPECT_FALSE(spec.precompile());
}

TEST_F(CDBStatementFileReaderTest, PrecompileOnlyForTheThreeSpellingsOfTrue) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"true", true}, {"True", true},  {"TRUE", true},  {"tRUE", false},
        {"1", false},   {"yes", false},  {"", false},     {"true x", false},
    };
    std::string content = kHeader;
    for (size_t i = 0; i < cases.size(); ++i)
        content += record("s" + std::to_string(i), "cursor_num=" + std::to_string(i + 1) +
                                                       "\nprecompile=" + cases[i].first + "\n");
    read(content);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(_reader.find("s" + std::to_string(i)).precompile(), cases[i].second)
            << '"' << cases[i].first << '"';
}

TEST_F(CDBStatementFileReaderTest, FirstOfTwoEqualKeysCountsAndLaterNameWins) {
    read(std::string(kHeader) + record("a", "cursor_num=1\ncursor_num=9\nstatement=second\n") +
         record("a", "cursor_num=2\nfunction_name=later\n"));
    ASSERT_EQ(_reader.statements().size(), 1u);
    EXPECT_EQ(_reader.find("a").cursorNumber(), 2u);
    EXPECT_EQ(_reader.find("a").functionName(), "later");
}

TEST_F(CDBStatementFileReaderTest, WalksStatementsInByteOrderOfNames) {
    read(std::string(kHeader) + record("b", "cursor_num=1\n") + record("B", "cursor_num=2\n") +
         record("a.x", "cursor_num=3\n") + record("a", "cursor_num=4\n"));
    std::vector<std::string> names;
    for (const auto& [name, spec] : _reader.statements())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "a.x", "b"}));
}

TEST_F(CDBStatementFileReaderTest, FindIsExactAndCaseSensitive) {
    read(std::string(kHeader) + record("generic.all"));
    EXPECT_TRUE(_reader.has("generic.all"));
    for (const char* name : {"GENERIC.ALL", "generic.all ", "generic", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(_reader.has(name));
        CException e = expectFailure([&] { _reader.find(name); },
                                     std::string("Cannot locate sql spec file '") + name + "'.",
                                     "No such file.");
        EXPECT_EQ(e.method(), "CDBStatementFileReader::find");
        EXPECT_EQ(e.module(), "oodb_persistence");
    }
}

struct RecordFailure {
    const char* name;
    std::string content; // after the header
    uint32_t line;       // of the failing record's end, blank line included
    const char* reason;
};

TEST_F(CDBStatementFileReaderTest, RefusesRecordsWithoutARequiredKeyOrWithAnUnknownOne) {
    const RecordFailure cases[] = {
        {"no name", "group=g\narg_names=\narg_types=\nstatement=s\n\n", 7, "Missing key 'name'."},
        {"no group", "name=n\narg_names=\narg_types=\nstatement=s\n\n", 7,
         "Missing key 'group'."},
        {"no arg_names", "name=n\ngroup=g\narg_types=\nstatement=s\n\n", 7,
         "Missing key 'arg_names'."},
        {"no arg_types", "name=n\ngroup=g\narg_names=\nstatement=s\n\n", 7,
         "Missing key 'arg_types'."},
        {"no statement", "name=n\ngroup=g\narg_names=\narg_types=\n\n", 7,
         "Missing key 'statement'."},
        {"name checked first", "statement=s\n\n", 4, "Missing key 'name'."},
        {"case of keys counts", "Name=n\ngroup=g\narg_names=\narg_types=\nstatement=s\n\n", 8,
         "Missing key 'name'."},
        {"unknown key", record("n", "sql=select 2\n"), 9, "Unrecognized key 'sql'."},
        {"smallest unknown key", record("n", "zeta=1\nAlpha=2\nbeta\n"), 11,
         "Unrecognized key 'Alpha'."},
        {"after a good record", record("a", "cursor_num=1\n") + record("b", "Cursor_num=2\n"),
         16, "Unrecognized key 'Cursor_num'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CException e = failure(kHeader + c.content, c.line,
                               "Invalid record at line " + std::to_string(c.line) +
                                   " in sql statement spec file " + _dir.path("s.spec") + ".",
                               c.reason);
        EXPECT_EQ(e.method(), "CDBStatementFileReader::_processRecord");
        EXPECT_EQ(e.module(), "oodb_persistence");
        EXPECT_EQ(e.file(), "class_a/oodb_persistence/CDBStatementFileReader.cpp");
        EXPECT_EQ(e.severity(), CException::Error);
        EXPECT_EQ(e.errorCode(), 0);
    }
}

TEST_F(CDBStatementFileReaderTest, CursorNumberZeroOrMissingCountsOnce) {
    const std::string path = write("s.spec", kHeader + record("a") + record("b", "cursor_num=\n"));
    expectRecordFailure([&] { _reader.execute(_dir.path(), "s.spec"); }, path, 15,
                        "Duplicate sql cursor number at line 15 in sql statement spec file " +
                            path + ".",
                        "Cursor number 0 of statement 'b' is already taken by statement 'a' of "
                        "file " + path + ".");
}

TEST_F(CDBStatementFileReaderTest, ReplacedStatementKeepsItsCursorNumberTaken) {
    const std::string path =
        write("s.spec", kHeader + record("a", "cursor_num=1\n") + record("a", "cursor_num=2\n") +
                            record("c", "cursor_num=1\n"));
    expectRecordFailure([&] { _reader.execute(_dir.path(), "s.spec"); }, path, 23,
                        "Duplicate sql cursor number at line 23 in sql statement spec file " +
                            path + ".",
                        "Cursor number 1 of statement 'c' is already taken by statement 'a' of "
                        "file " + path + ".");
}

TEST_F(CDBStatementFileReaderTest, CursorNumbersAreUniqueAcrossIncludedFiles) {
    const std::string first = write("more/a.inc", "h=1\n\n" + record("lease.one", "cursor_num=7\n"));
    const std::string second =
        write("more/b.inc", "h=1\n\n" + record("ok", "cursor_num=8\n") +
                                record("lease.two", "cursor_num=7\n"));
    write("s.spec", "spec_name=s\ninclude=more/a.inc, more/b.inc\n\n" + record("top"));
    expectRecordFailure(
        [&] { _reader.execute(_dir.path(), "s.spec"); }, second, 16,
        "Duplicate sql cursor number at line 16 in sql statement spec file " + second + ".",
        "Cursor number 7 of statement 'lease.two' is already taken by statement 'lease.one' of "
        "file " + first + ".");
    EXPECT_TRUE(_reader.has("ok"));
}

TEST_F(CDBStatementFileReaderTest, IncludedDuplicateIsFoundFromTheTopFileToo) {
    const std::string inc =
        write("leases.inc", "h=1\n\n" + record("lease.one", "cursor_num=3\n"));
    const std::string top = write("s.spec", "spec_name=s\ninclude=leases.inc\n\n" +
                                                record("top.one", "cursor_num=3\n"));
    expectRecordFailure(
        [&] { _reader.execute(_dir.path(), "s.spec"); }, top, 10,
        "Duplicate sql cursor number at line 10 in sql statement spec file " + top + ".",
        "Cursor number 3 of statement 'top.one' is already taken by statement 'lease.one' of "
        "file " + inc + ".");
}

TEST_F(CDBStatementFileReaderTest, CursorNumberThatIsNoNumberFailsInTheConversion) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12ab", "Cannot deserialize number '12ab' from text."},
        {"-1", "Cannot deserialize number from text. (Invalid format '-1' appears signed.)"},
        {"4294967296",
         "Cannot deserialize number from text. (Value '4294967296' overflows 32 bits.)"},
        {"0x10", "Cannot deserialize number '0x10' from text."},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        const std::string path =
            write("s.spec", kHeader + record("a", "cursor_num=" + value + "\n"));
        CDBStatementFileReader reader(&_controller);
        _controller.exceptionFacade()->clear();
        expectFailure([&] { reader.execute(_dir.path(), "s.spec"); },
                      "Error processing spec file " + path + " at line 9.",
                      "Invalid record format.");
        auto& stack = _controller.exceptionFacade()->stack();
        ASSERT_EQ(stack.size(), 1u);
        EXPECT_EQ(stack.front().get()->text(), text);
    }
}

TEST_F(CDBStatementFileReaderTest, FailedRecordIsNotStored) {
    write("s.spec", kHeader + record("a", "cursor_num=1\n") + record("b", "cursor_num=2\nx=1\n"));
    EXPECT_THROW(_reader.execute(_dir.path(), "s.spec"), CException);
    EXPECT_TRUE(_reader.has("a"));
    EXPECT_FALSE(_reader.has("b"));
}

TEST_F(CDBStatementFileReaderTest, BadFilesFailInTheSpecFileReader) {
    const std::string missing = _dir.path("none.spec");
    expectFailure([&] { _reader.execute(_dir.path(), "none.spec"); },
                  "Cannot open spec file '" + missing + "'.", "No such file or directory");
    const std::string noName = write("plain.spec", "version=1\n\n" + record("a"));
    expectFailure([&] { _reader.execute(_dir.path(), "plain.spec"); },
                  "File " + noName + " is not a valid spec file.",
                  "Missing header key 'spec_name'.");
    write("leaving.spec", "spec_name=s\ninclude=../x.inc\n\n");
    expectFailure([&] { _reader.execute(_dir.path(), "leaving.spec"); },
                  "Cannot open spec file '" + _dir.path("../x.inc") + "'.",
                  "Included path leaves the spec file's folder.");
}

} // namespace
