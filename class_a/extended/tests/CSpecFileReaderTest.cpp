#include "class_a/extended/CSpecFileReader.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qel;

using qel::CException;
using qel::CMessage;
using qel::CSpecFileReader;
using qel::test::expectFailure;

namespace {

// Keeps every record with its line count; a record holding "fail" throws, one holding
// "std" throws a standard exception.
class RecordingReader : public CSpecFileReader {
public:
    explicit RecordingReader(CMasterController* controller, const std::string& pattern = "*.inc")
        : CSpecFileReader(controller, pattern) {}

    std::vector<std::string> records;
    std::vector<uint32_t> lines;

protected:
    void _processRecord(const std::string& record, uint32_t line) override {
        if (record.find("fail") != std::string::npos)
            QEL_THROW(CException, "RecordingReader::_processRecord",
                      CMessage("Bad record '%1'.") << record, CMessage("Unknown field."));
        if (record.find("std") != std::string::npos)
            throw std::runtime_error("not ours");
        records.push_back(record);
        lines.push_back(line);
    }
};

class CSpecFileReaderTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(_dir.file(name)).parent_path());
        return _dir.write(name, content);
    }
    // The logged "(severity) text" lines of the reader.
    std::vector<std::string> logged() const { return _controller.recorder.lines("extended"); }
    // A top.spec in the folder (below the temporary one) that includes the item fails on the
    // path before it reads a record.
    void expectRefusedInclude(const std::string& folder, const std::string& item,
                              const std::string& refused) {
        const std::string base = folder.empty() ? _dir.path() : _dir.file(folder);
        write((folder.empty() ? "" : folder + "/") + "top.spec",
              "spec_name=t\ninclude=" + item + "\n\nrec=top\n");
        RecordingReader reader(&_controller);
        CException e = expectFailure([&] { reader.execute(base, "top.spec"); },
                                     "Cannot open spec file '" + refused + "'.",
                                     "Included path leaves the spec file's folder.");
        EXPECT_EQ(e.method(), "CSpecFileReader::_readFile");
        EXPECT_TRUE(reader.records.empty());
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    qel::test::TempFolder _dir;
    qel::test::TestController _controller;
};

TEST_F(CSpecFileReaderTest, HeaderFirstThenEveryRecordWithItsLineCount) {
    write("top.spec", "# a comment before the header\n"
                      "spec_name=statements\n"
                      "  # a comment inside the header\n"
                      "version = 3\n"
                      "\n"
                      "name=a\n"
                      "# a comment does not end a record\n"
                      "sql=select 1  \r\n"
                      "\n"
                      "\n"
                      "\n"
                      "name=b\n"
                      "\n");
    RecordingReader reader(&_controller);
    reader.execute(_dir.path(), "top.spec");
    EXPECT_EQ(reader.records, (std::vector<std::string>{"name=a\nsql=select 1\n", "name=b\n"}));
    EXPECT_EQ(reader.lines, (std::vector<uint32_t>{9, 13}));
    EXPECT_EQ(reader.header().get("spec_name"), "statements");
    EXPECT_EQ(reader.header().get("version"), "3");
    EXPECT_EQ(reader.header().size(), 2u);
    EXPECT_TRUE(logged().empty());
}

TEST_F(CSpecFileReaderTest, BlankFirstLineLeavesTheHeaderEmptyAndFailsAfterTheRecords) {
    const std::string path = write("top.spec", "\nspec_name=x\n\nname=a\n");
    RecordingReader reader(&_controller);
    CException e = expectFailure([&] { reader.execute(_dir.path(), "top.spec"); },
                                 "File " + path + " is not a valid spec file.",
                                 "Missing header key 'spec_name'.");
    EXPECT_EQ(e.method(), "CSpecFileReader::execute");
    EXPECT_EQ(e.module(), "extended");
    EXPECT_EQ(e.severity(), CException::Error);
    EXPECT_EQ(reader.records, (std::vector<std::string>{"spec_name=x\n", "name=a\n"}));
}

TEST_F(CSpecFileReaderTest, EmptyFileIsNotASpecFile) {
    const std::string path = write("top.spec", "");
    RecordingReader reader(&_controller);
    expectFailure([&] { reader.execute(_dir.path(), "top.spec"); },
                  "File " + path + " is not a valid spec file.", "Missing header key 'spec_name'.");
}

TEST_F(CSpecFileReaderTest, IncludedFilesAreReadBeforeTheSecondRecord) {
    const std::string top = write("top.spec", "spec_name=t\ninclude=a.inc, \"b.inc\"\n\nrec=top\n");
    write("a.inc", "rec=a-header\n\nrec=a1\n");
    write("b.inc", "spec_name=optional\ninclude=\n\nrec=b1\n\nrec=b2\n");
    RecordingReader reader(&_controller);
    reader.execute(_dir.path() + "/", "top.spec");
    EXPECT_EQ(reader.records,
              (std::vector<std::string>{"rec=a1\n", "rec=b1\n", "rec=b2\n", "rec=top\n"}));
    EXPECT_EQ(reader.header().get("spec_name"), "t") << "the top-level header is kept";
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "(debug) Including file a.inc in spec file " + top + ".",
                            "(debug) Including file b.inc in spec file " + top + ".",
                        }));
}

TEST_F(CSpecFileReaderTest, FolderItemIncludesTheMatchingFilesOnly) {
    write("top.spec", "spec_name=t\ninclude=sub\n\nrec=top\n");
    write("sub/x.inc", "h\n\nrec=x\n");
    write("sub/y.inc", "h\n\nrec=y\n");
    write("sub/z.txt", "h\n\nrec=z\n");
    std::filesystem::create_directories(_dir.file("sub/folder.inc"));
    RecordingReader reader(&_controller);
    reader.execute(_dir.path(), "top.spec");
    EXPECT_EQ(sorted(reader.records),
              (std::vector<std::string>{"rec=top\n", "rec=x\n", "rec=y\n"}));
    EXPECT_EQ(reader.records.back(), "rec=top\n");
}

TEST_F(CSpecFileReaderTest, EmptyItemIncludesTheSpecFilesOwnFolder) {
    write("top.spec", "spec_name=t\ninclude=,q.inc\n\nrec=top\n");
    write("p.inc", "h\n\nrec=p\n");
    write("q.inc", "h\n\nrec=q\n");
    RecordingReader reader(&_controller);
    reader.execute(_dir.path(), "top.spec");
    // q.inc, named again after the folder brought it in, is read once.
    EXPECT_EQ(sorted(reader.records),
              (std::vector<std::string>{"rec=p\n", "rec=q\n", "rec=top\n"}));
}

TEST_F(CSpecFileReaderTest, IncludingItselfIsSkippedWithAWarning) {
    const std::string top = write("top.spec", "spec_name=t\ninclude=top.spec,a.inc\n\nrec=top\n");
    write("a.inc", "h\n\nrec=a\n");
    RecordingReader reader(&_controller);
    reader.execute(_dir.path(), "top.spec");
    EXPECT_EQ(reader.records, (std::vector<std::string>{"rec=a\n", "rec=top\n"}));
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "(warning) Include directive for file top.spec in spec file " + top +
                                " is recursive.",
                            "(debug) Including file a.inc in spec file " + top + ".",
                        }));
}

struct CycleCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> records;
    size_t warnings;
};

const CycleCase kCycles[] = {
    {"two files",
     {{"a.spec", "spec_name=a\ninclude=b.inc\n\nrec=a\n"}, {"b.inc", "include=a.spec\n\nrec=b\n"}},
     {"rec=b\n", "rec=a\n"},
     1},
    {"three files",
     {{"a.spec", "spec_name=a\ninclude=b.inc\n\nrec=a\n"},
      {"b.inc", "include=c.inc\n\nrec=b\n"},
      {"c.inc", "include=b.inc,a.spec\n\nrec=c\n"}},
     {"rec=c\n", "rec=b\n", "rec=a\n"},
     2},
    {"own folder from an included file",
     {{"a.spec", "spec_name=a\ninclude=b.inc\n\nrec=a\n"}, {"b.inc", "include=,\n\nrec=b\n"}},
     {"rec=b\n", "rec=a\n"},
     1},
    {"through a sub-folder path",
     {{"a.spec", "spec_name=a\ninclude=sub/b.inc\n\nrec=a\n"},
      {"sub/b.inc", "include=./a.spec\n\nrec=b\n"}},
     {"rec=b\n", "rec=a\n"},
     1},
};

TEST_F(CSpecFileReaderTest, CircularIncludesAreSkippedWithAWarning) {
    for (const auto& c : kCycles) {
        SCOPED_TRACE(c.name);
        qel::test::TempFolder dir;
        for (const auto& [name, content] : c.files) {
            std::filesystem::create_directories(
                std::filesystem::path(dir.file(name)).parent_path());
            dir.write(name, content);
        }
        qel::test::TestController controller;
        RecordingReader reader(&controller);
        reader.execute(dir.path(), "a.spec");
        EXPECT_EQ(reader.records, c.records);
        size_t warnings = 0;
        for (const auto& line : controller.recorder.lines("extended")) {
            if (line.rfind("(warning) Include directive for file ", 0) == 0 && line.size() > 14 &&
                line.compare(line.size() - 14, 14, " is recursive.") == 0)
                ++warnings;
        }
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST_F(CSpecFileReaderTest, CycleWarningNamesTheRepeatedFileAndTheIncludingFile) {
    write("a.spec", "spec_name=a\ninclude=b.inc\n\nrec=a\n");
    const std::string b = write("b.inc", "include=a.spec\n\nrec=b\n");
    RecordingReader reader(&_controller);
    reader.execute(_dir.path(), "a.spec");
    const auto lines = logged();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "(warning) Include directive for file a.spec in spec file " + b + " is recursive.");
}

const char* const kEscapes[] = {
    "../outside.inc", "..",        "sub/../../x.inc", "sub/../x.inc",
    "/etc/passwd",    "\\abs.inc", "sub\\..\\x.inc",  " \"../quoted.inc\" ",
};

TEST_F(CSpecFileReaderTest, IncludesThatLeaveTheFolderAreRefused) {
    write("sub/x.inc", "h\n\nrec=x\n");
    for (const char* item : kEscapes) {
        SCOPED_TRACE(item);
        std::string trimmed = item;
        trimmed.erase(0, trimmed.find_first_not_of(" \""));
        trimmed.erase(trimmed.find_last_not_of(" \"") + 1);
        expectRefusedInclude("", item, _dir.path() + "/" + trimmed);
    }
}

// A symbolic link is judged by where it leads: the spec folder is "specs", beside "outside".
TEST_F(CSpecFileReaderTest, LinksThatLeadOutOfTheFolderAreRefused) {
    namespace fs = std::filesystem;
    write("outside/x.inc", "h\n\nrec=outside\n");
    write("specs/sub/inner.inc", "h\n\nrec=inner\n");
    fs::create_directories(_dir.file("specs/linked"));
    fs::create_symlink(_dir.file("outside/x.inc"), _dir.file("specs/file.inc"));
    fs::create_symlink("../outside/x.inc", _dir.file("specs/relative.inc"));
    fs::create_directory_symlink(_dir.file("outside"), _dir.file("specs/folder"));
    fs::create_symlink(_dir.file("outside/x.inc"), _dir.file("specs/linked/escape.inc"));
    const std::string specs = _dir.file("specs");
    struct Case {
        const char* item;
        std::string refused; // the path in the message
    };
    const Case cases[] = {
        {"file.inc", specs + "/file.inc"},
        {"relative.inc", specs + "/relative.inc"},
        {"folder", specs + "/folder"},
        {"linked", specs + "/linked/escape.inc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        expectRefusedInclude("specs", c.item, c.refused);
    }
}

TEST_F(CSpecFileReaderTest, LinksThatStayInTheFolderAreFollowed) {
    namespace fs = std::filesystem;
    write("specs/top.spec", "spec_name=t\ninclude=alias.inc,subalias\n\nrec=top\n");
    write("specs/sub/inner.inc", "h\n\nrec=inner\n");
    fs::create_symlink("sub/inner.inc", _dir.file("specs/alias.inc"));
    fs::create_directory_symlink(_dir.file("specs/sub"), _dir.file("specs/subalias"));
    // The spec folder itself reached through a link.
    fs::create_directory_symlink(_dir.file("specs"), _dir.file("door"));
    RecordingReader reader(&_controller);
    reader.execute(_dir.file("door"), "top.spec");
    // Both links lead to one file, which is read once.
    EXPECT_EQ(reader.records, (std::vector<std::string>{"rec=inner\n", "rec=top\n"}));
}

TEST_F(CSpecFileReaderTest, NamesThatOnlyLookLikeParentsAreAllowed) {
    write("top.spec", "spec_name=t\ninclude=..x.inc,sub/x..inc\n\nrec=top\n");
    write("..x.inc", "h\n\nrec=dots\n");
    write("sub/x..inc", "h\n\nrec=sub\n");
    RecordingReader reader(&_controller);
    reader.execute(_dir.path(), "top.spec");
    EXPECT_EQ(reader.records, (std::vector<std::string>{"rec=dots\n", "rec=sub\n", "rec=top\n"}));
}

TEST_F(CSpecFileReaderTest, MissingFilesFailWithTheSystemText) {
    RecordingReader reader(&_controller);
    const std::string missing = _dir.file("absent.spec");
    CException e = expectFailure([&] { reader.execute(_dir.path(), "absent.spec"); },
                                 "Cannot open spec file '" + missing + "'.",
                                 CException::systemErrorText(ENOENT));
    EXPECT_EQ(e.errorCode(), ENOENT);
    EXPECT_EQ(e.method(), "CSpecFileReader::_readFile");

    std::filesystem::create_directories(_dir.file("folder.spec"));
    e = expectFailure([&] { reader.execute(_dir.path(), "folder.spec"); },
                      "Cannot open spec file '" + _dir.file("folder.spec") + "'.",
                      CException::systemErrorText(EISDIR));
    EXPECT_EQ(e.errorCode(), EISDIR);

    write("top.spec", "spec_name=t\ninclude=a.inc,gone.inc\n\nrec=top\n");
    write("a.inc", "h\n\nrec=a\n");
    expectFailure([&] { reader.execute(_dir.path(), "top.spec"); },
                  "Cannot open spec file '" + _dir.file("gone.inc") + "'.",
                  CException::systemErrorText(ENOENT));
    EXPECT_EQ(reader.records, (std::vector<std::string>{"rec=a\n"})) << "handled records stay";
}

TEST_F(CSpecFileReaderTest, HandlerErrorIsReportedThenWrappedWithPathAndLine) {
    const std::string path =
        write("top.spec", "spec_name=t\n\nrec=1\n\nrec=2\nfail=yes\n\nrec=4\n");
    RecordingReader reader(&_controller);
    CException e = expectFailure([&] { reader.execute(_dir.path(), "top.spec"); },
                                 "Error processing spec file " + path + " at line 7.",
                                 "Invalid record format.");
    EXPECT_EQ(e.method(), "CSpecFileReader::execute");
    EXPECT_EQ(e.module(), "extended");
    EXPECT_EQ(e.errorCode(), 0);
    EXPECT_EQ(reader.records, (std::vector<std::string>{"rec=1\n"}));

    CExceptionFacade* facade = _controller.exceptionFacade();
    ASSERT_EQ(facade->count(), 1u) << "the handler's error is reported first";
    EXPECT_EQ(facade->inner().message().text(), "Bad record 'rec=2\nfail=yes\n'.");
    EXPECT_EQ(facade->inner().reason().text(), "Unknown field.");
}

TEST_F(CSpecFileReaderTest, ErrorInAnIncludedFileEndsTheWholeRead) {
    write("top.spec", "spec_name=t\ninclude=a.inc\n\nrec=top\n");
    const std::string a = write("a.inc", "h\n\nrec=a1\n\nfail\n\nrec=a3\n");
    RecordingReader reader(&_controller);
    expectFailure([&] { reader.execute(_dir.path(), "top.spec"); },
                  "Error processing spec file " + a + " at line 6.", "Invalid record format.");
    EXPECT_EQ(reader.records, (std::vector<std::string>{"rec=a1\n"}));
    EXPECT_EQ(_controller.exceptionFacade()->count(), 1u) << "wrapped once, not per level";
}

TEST_F(CSpecFileReaderTest, OtherExceptionsPassUnchanged) {
    write("top.spec", "spec_name=t\n\nstd=1\n");
    RecordingReader reader(&_controller);
    EXPECT_THROW(reader.execute(_dir.path(), "top.spec"), std::runtime_error);
    EXPECT_EQ(_controller.exceptionFacade()->count(), 0u);
}

TEST_F(CSpecFileReaderTest, EachTopLevelReadReplacesTheHeader) {
    write("one.spec", "spec_name=one\nonly_in_one=1\n");
    write("two.spec", "spec_name=two\n");
    RecordingReader reader(&_controller);
    reader.execute(_dir.path(), "one.spec");
    EXPECT_TRUE(reader.header().exists("only_in_one"));
    reader.execute(_dir.path(), "two.spec");
    EXPECT_EQ(reader.header().get("spec_name"), "two");
    EXPECT_FALSE(reader.header().exists("only_in_one"));
    EXPECT_EQ(reader.directory(), _dir.path());
    EXPECT_EQ(reader.controller(), &_controller);
}

TEST_F(CSpecFileReaderTest, AFileReachedTwiceIsReadOnce) {
    // Twelve levels of two files, each including both files of the next level: read path by
    // path, the last level would be reached 4096 times.
    constexpr int kLevels = 12;
    for (int level = 1; level <= kLevels; ++level)
        for (const char* side : {"a", "b"}) {
            const std::string name = "l" + std::to_string(level) + side + ".inc";
            const std::string next = "l" + std::to_string(level + 1);
            write(name, (level < kLevels ? "include=" + next + "a.inc, " + next + "b.inc\n"
                                         : std::string("h\n")) +
                            "\nrec=" + name + "\n");
        }
    write("top.spec", "spec_name=t\ninclude=l1a.inc,l1b.inc,l1a.inc,./l1b.inc\n\nrec=top\n");
    RecordingReader reader(&_controller);
    reader.execute(_dir.path(), "top.spec");
    ASSERT_EQ(reader.records.size(), 2u * kLevels + 1);
    EXPECT_EQ(std::set<std::string>(reader.records.begin(), reader.records.end()).size(),
              reader.records.size());
    // The deepest level comes first, once per file.
    EXPECT_EQ(reader.records.front(), "rec=l12a.inc\n");
    EXPECT_EQ(reader.records.back(), "rec=top\n");
    // A second read of the same file reads it all again.
    reader.records.clear();
    reader.execute(_dir.path(), "top.spec");
    EXPECT_EQ(reader.records.size(), 2u * kLevels + 1);
}

TEST_F(CSpecFileReaderTest, OneReadStopsAtItsFileAndByteLimits) {
    std::filesystem::create_directories(_dir.file("many"));
    for (uint32_t i = 0; i < CSpecFileReader::kMaxFiles; ++i)
        write("many/f" + std::to_string(i) + ".inc", "h\n\nrec=" + std::to_string(i) + "\n");
    write("top.spec", "spec_name=t\ninclude=many\n\nrec=top\n");
    RecordingReader reader(&_controller);
    try {
        reader.execute(_dir.path(), "top.spec");
        ADD_FAILURE() << "a read of 1001 files went through";
    } catch (CException& e) {
        EXPECT_EQ(e.reason().text(), "One read may take at most 1000 spec files.");
        EXPECT_EQ(e.message().text().rfind("Cannot open spec file '" + _dir.file("many/f"), 0), 0u)
            << e.message().text();
    }
    EXPECT_EQ(reader.records.size(), CSpecFileReader::kMaxFiles - 1);

    // Two files of 33 MiB each, sparse: the second is refused before it is read.
    const std::string big = write("big.spec", "spec_name=t\ninclude=big.inc\n\n");
    const std::string inc = write("big.inc", "h\n\n");
    for (const std::string& path : {big, inc})
        std::filesystem::resize_file(path, 33u << 20);
    RecordingReader second(&_controller);
    expectFailure([&] { second.execute(_dir.path(), "big.spec"); },
                  "Cannot open spec file '" + inc + "'.",
                  "One read may take at most 67108864 bytes of spec files.");
}

TEST_F(CSpecFileReaderTest, OnlyRegularFilesAreRead) {
    ASSERT_EQ(::mkfifo(_dir.file("pipe.spec").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(_dir.file("pipe.inc").c_str(), 0600), 0);
    write("top.spec", "spec_name=t\ninclude=pipe.inc\n\nrec=top\n");
    RecordingReader reader(&_controller);
    for (const char* name : {"pipe.spec", "top.spec"}) {
        SCOPED_TRACE(name);
        const std::string refused =
            _dir.file(std::string(name) == "top.spec" ? "pipe.inc" : "pipe.spec");
        expectFailure([&] { reader.execute(_dir.path(), name); },
                      "Cannot open spec file '" + refused + "'.", "Not a regular file.");
    }
    EXPECT_TRUE(reader.records.empty());
}

TEST_F(CSpecFileReaderTest, AbsoluteTopLevelNameStandsAlone) {
    const std::string path = write("top.spec", "spec_name=t\n\nrec=1\n");
    RecordingReader reader(&_controller);
    reader.execute("/nonexistent-folder", path);
    EXPECT_EQ(reader.records, (std::vector<std::string>{"rec=1\n"}));
}

} // namespace
