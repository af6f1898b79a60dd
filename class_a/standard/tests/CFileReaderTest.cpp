// class_a/standard/tests/CFileReaderTest.cpp
#include "class_a/standard/CFileReader.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace qel;

using qel::test::expectFailure;

namespace {

// Runs a recording subclass of CFileReader over small files and compares the records it receives,
// the running line counts and the order of the begin, end and abort hooks. The fixture gives each
// test its own temporary directory, into which the test writes its input before calling execute.
// The subclass can also throw or cancel from inside the record handler, which drives the failure
// and cancellation paths. File splitting and path joining are table driven, so a new rule there
// usually needs just a new row. The path and field tests touch no files and do without the
// fixture.
struct Record {
    std::string text;
    uint32_t line;
    bool operator==(const Record& o) const { return text == o.text && line == o.line; }
};

// Line feeds are printed as a visible \n so that a failed comparison shows each record on one
// line, for example {"a=1\n", 2}. GoogleTest finds this operator through the namespace of Record,
// so the two must stay together.
std::ostream& operator<<(std::ostream& os, const Record& r) {
    std::string shown;
    for (char c : r.text)
        shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    return os << "{\"" << shown << "\", " << r.line << "}";
}

// Collects what the reader hands over, and the hooks in the order they were called.
class RecordingReader : public CFileReader {
public:
    std::vector<Record> records;
    std::vector<std::string> hooks;
    size_t cancelAfter = 0; // cancel once this many records were seen (0: never)
    size_t failAt = 0;      // throw from this record on (1-based; 0: never)
    bool failWithStd = false;

    void begin() override { hooks.push_back("begin"); }
    void end() override { hooks.push_back("end"); }
    void abort() override { hooks.push_back("abort"); }

    using CFileReader::_fullPath;

protected:
    // The record is stored before either check, so a record that makes the handler throw still
    // appears in records. The failure check comes first and wins when both limits are reached by
    // the same record.
    void _processRecord(const std::string& record, uint32_t line) override {
        records.push_back({record, line});
        // With failAt = 2 the first record passes, since 1 >= 2 is false, and the second one
        // throws. The count runs over records, so clearing that vector also restarts both limits.
        if (failAt != 0 && records.size() >= failAt) {
            if (failWithStd)
                throw std::runtime_error("not ours");
            QEL_THROW(qel::CException, "RecordingReader::_processRecord",
                      qel::CMessage("Bad record at %1.") << line, qel::CMessage("Test."));
        }
        if (cancelAfter != 0 && records.size() >= cancelAfter)
            setCancelled(true);
    }
};

class CFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qel-filereader-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place, which is why it gets the string's
        // own writable buffer. _dir is set only after success, because ASSERT_NE leaves SetUp on
        // failure.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    void write(const std::string& name, const std::string& content) {
        // Binary mode writes the CRLF cases byte for byte. Opening truncates an earlier file of
        // the same name, and the stream closes when write returns, so the content is on disk
        // before a reader opens it.
        std::ofstream out(_dir / name, std::ios::binary);
        out << content;
    }

    std::filesystem::path _dir;
};

// The number in each expected record is the count of lines read when that record was handed over,
// not the line it starts on. It therefore includes the blank line that ended the record.
struct FileCase {
    const char* name;
    std::string content;
    std::vector<Record> records;
};

const std::vector<FileCase> kFiles = {
    {"last line without line feed", "a=1\nb=2\n\nc=3", {{"a=1\nb=2\n", 3}, {"c=3\n", 4}}},
    {"last line with line feed counts the empty read",
     "a=1\nb=2\n\nc=3\n",
     {{"a=1\nb=2\n", 3}, {"c=3\n", 5}}},
    {"CRLF line ends", "a=1\r\nb=2\r\n\r\nc=3\r\n", {{"a=1\nb=2\n", 3}, {"c=3\n", 5}}},
    {"CRLF without final line end", "a=1\r\n\r\nc=3", {{"a=1\n", 2}, {"c=3\n", 3}}},
    {"comment inside a record", "a=1\n# note\nb=2\n", {{"a=1\nb=2\n", 4}}},
    {"indented comment", "a=1\n \t # note\nb=2", {{"a=1\nb=2\n", 3}}},
    {"hash after text is no comment", "a=1 # x\n", {{"a=1 # x\n", 2}}},
    {"CRLF comment", "a=1\r\n# c\r\nb=2\r\n", {{"a=1\nb=2\n", 4}}},
    {"comment as the last line", "a=1\n# end", {{"a=1\n", 2}}},
    {"comment as the last line with CR", "a=1\r\n# end\r", {{"a=1\n", 2}}},
    {"only comments", "# a\n# b\n", {}},
    {"empty file", "", {}},
    {"only line feeds", "\n\n\n", {}},
    {"two blank lines between records", "a=1\n\n\nb=2", {{"a=1\n", 2}, {"b=2\n", 4}}},
    {"blank lines before the first record", "\n\na=1\n", {{"a=1\n", 4}}},
    {"blanks and tabs end a record", "a=1\n \t \nb=2", {{"a=1\n", 2}, {"b=2\n", 3}}},
    {"lone carriage return ends a record", "a=1\n\r\nb=2", {{"a=1\n", 2}, {"b=2\n", 3}}},
    {"lines trimmed on both sides", "  a=1 \t\r\n\tb = 2  ", {{"a=1\nb = 2\n", 2}}},
    {"no blank line at all", "a=1\nb=2\nc=3", {{"a=1\nb=2\nc=3\n", 3}}},
    {"blank line at the end only", "a=1\n\n", {{"a=1\n", 2}}},
};

TEST_F(CFileReaderTest, SplitsFilesIntoRecordsWithLineCounts) {
    for (const auto& c : kFiles) {
        write("records.txt", c.content);
        RecordingReader reader;
        reader.execute(_dir.string(), "records.txt");
        EXPECT_EQ(reader.records, c.records) << c.name;
        // Files without a single record, such as the empty one, must still produce both hooks.
        EXPECT_EQ(reader.hooks, (std::vector<std::string>{"begin", "end"})) << c.name;
    }
}

// The first call consumes the comment, a=1 and one blank line, which makes 3. The second blank
// line alone then yields an empty record and a count of 1, and execute hands over no such empty
// record. The preset "stale" text proves that the record is replaced and not appended to.
TEST_F(CFileReaderTest, ReadRecordCountsEveryLineItConsumed) {
    RecordingReader reader;
    std::istringstream in("# c\na=1\n\n\nb=2");
    std::string record = "stale";
    EXPECT_EQ(reader.readRecord(in, record), 3u);
    EXPECT_EQ(record, "a=1\n");
    EXPECT_EQ(reader.readRecord(in, record), 1u);
    EXPECT_EQ(record, "");
    EXPECT_EQ(reader.readRecord(in, record), 1u);
    EXPECT_EQ(record, "b=2\n");
    EXPECT_TRUE(in.eof());
}

TEST_F(CFileReaderTest, AddedCommentCharactersSkipLines) {
    write("f.txt", "; semicolon\na=1\n# hash\n");
    RecordingReader reader;
    reader.addCommentChar(';');
    EXPECT_EQ(reader.commentChars(), "#;");
    reader.execute(_dir.string(), "f.txt");
    // Three lines plus the empty read after the last line feed give 4. Both comment lines are
    // skipped, so adding ';' leaves '#' in force.
    EXPECT_EQ(reader.records, (std::vector<Record>{{"a=1\n", 4}}));
}

TEST_F(CFileReaderTest, CancelledReaderStopsAfterTheCurrentRecordAndAborts) {
    write("f.txt", "a=1\n\nb=2\n\nc=3\n");
    RecordingReader reader;
    reader.cancelAfter = 1;
    reader.execute(_dir.string(), "f.txt");
    // The flag is set while the first record is being handled. That record is kept, nothing
    // further is delivered, and abort takes the place of end.
    EXPECT_EQ(reader.records, (std::vector<Record>{{"a=1\n", 2}}));
    EXPECT_EQ(reader.hooks, (std::vector<std::string>{"begin", "abort"}));

    // The flag is not reset: the next execute stops after its first record again.
    reader.cancelAfter = 0;
    reader.records.clear();
    reader.hooks.clear();
    EXPECT_TRUE(reader.cancelled());
    reader.execute(_dir.string(), "f.txt");
    EXPECT_EQ(reader.records, (std::vector<Record>{{"a=1\n", 2}}));
    EXPECT_EQ(reader.hooks, (std::vector<std::string>{"begin", "abort"}));

    // A reader that is to be used again after a cancellation needs this call first; execute does
    // not clear the flag itself.
    reader.setCancelled(false);
    reader.records.clear();
    reader.hooks.clear();
    reader.execute(_dir.string(), "f.txt");
    EXPECT_EQ(reader.records.size(), 3u);
    EXPECT_EQ(reader.hooks, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(CFileReaderTest, HandlerFailureAbortsAndReachesTheCaller) {
    write("f.txt", "a=1\n\nb=2\n\nc=3\n");
    RecordingReader reader;
    reader.failAt = 2;
    const auto e =
        expectFailure([&] { reader.execute(_dir.string(), "f.txt"); }, "Bad record at 4.", "Test.");
    EXPECT_EQ(e.method(), "RecordingReader::_processRecord");
    EXPECT_EQ(reader.records.size(), 2u); // the third record is never read
    EXPECT_EQ(reader.hooks, (std::vector<std::string>{"begin", "abort"}));
}

// An exception that is not a CException passes through with neither end nor abort called, so a
// subclass cannot rely on those hooks to undo its begin in that case.
TEST_F(CFileReaderTest, ForeignExceptionsPassWithoutAbort) {
    write("f.txt", "a=1\n\nb=2\n");
    RecordingReader reader;
    reader.failAt = 1;
    reader.failWithStd = true;
    EXPECT_THROW(reader.execute(_dir.string(), "f.txt"), std::runtime_error);
    EXPECT_EQ(reader.hooks, (std::vector<std::string>{"begin"}));
}

TEST_F(CFileReaderTest, MissingFileFailsWithThePathAndTheSystemText) {
    RecordingReader reader;
    const std::string path = (_dir / "absent.txt").string();
    auto e = expectFailure([&] { reader.execute(_dir.string() + "/", "absent.txt"); },
                           "Cannot open file '" + path + "'.",
                           "No such file or directory"); // glibc's text for ENOENT
    EXPECT_EQ(e.errorCode(), ENOENT);
    EXPECT_EQ(e.className(), "qel::CFileReader*");
    EXPECT_EQ(e.method(), "CFileReader::execute");
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.severity(), 4);
    // The inner cast selects the CFileReader part of the object before the address becomes
    // untyped, so the comparison is with the address seen by the base class.
    EXPECT_EQ(e.object(), static_cast<const void*>(static_cast<CFileReader*>(&reader)));
    EXPECT_EQ(e.file(), "class_a/standard/CFileReader.cpp");
    EXPECT_TRUE(reader.hooks.empty()); // begin is not called
    // The joined path stays readable after the failed open. It holds a single slash although the
    // directory was passed with a trailing one, while directory() returns the text as given.
    EXPECT_EQ(reader.fileName(), path);
    EXPECT_EQ(reader.directory(), _dir.string() + "/");
}

// Linux lets a directory be opened for reading and fails only the read with EISDIR. The reader
// must still report this as a failed open, before begin is called.
TEST_F(CFileReaderTest, DirectoryIsNoReadableFile) {
    std::filesystem::create_directory(_dir / "sub");
    RecordingReader reader;
    auto e = expectFailure([&] { reader.execute(_dir.string(), "sub"); },
                           "Cannot open file '" + (_dir / "sub").string() + "'.",
                           "Is a directory"); // glibc's text for EISDIR
    EXPECT_EQ(e.errorCode(), EISDIR);
    EXPECT_TRUE(reader.hooks.empty());
}

TEST_F(CFileReaderTest, ExecuteKeepsThePathItOpened) {
    write("f.txt", "a=1\n");
    RecordingReader reader;
    // Trailing slashes and blanks of the directory and leading blanks of the name are dropped
    // before joining, so the result has exactly one slash between the parts.
    reader.execute(_dir.string() + "// ", "  f.txt");
    EXPECT_EQ(reader.fileName(), (_dir / "f.txt").string());
    EXPECT_EQ(reader.records, (std::vector<Record>{{"a=1\n", 2}}));
}

struct PathCase {
    const char* directory;
    const char* name;
    const char* path;
};

// A name that starts with a slash or backslash, once leading blanks are gone, replaces the
// directory: "  /etc/x" gives "/etc/x". A lone "/" is the exception and is joined like an empty
// name. Otherwise trailing blanks and separators of the directory are cut, so "dir / \" becomes
// "dir", and one "/" is inserted. A drive letter does not make a name absolute, and trailing
// blanks of the name are kept.
const PathCase kPaths[] = {
    {"d:\\data\\", "\\x.spec", "\\x.spec"},
    {"d:\\data\\", "x.spec", "d:\\data/x.spec"},
    {"d:\\data\\", "/", "d:\\data/"},
    {"/var/lib/qel/", "a.spec", "/var/lib/qel/a.spec"},
    {"/var/lib/qel", "  /etc/x", "/etc/x"},
    {"/var/lib/qel", "//x", "//x"},
    {"dir / \\", "x", "dir/x"},
    {"dir", "\\/x", "\\/x"},
    {"dir", " x y ", "dir/x y "},
    {"dir", "C:\\x", "dir/C:\\x"},
    {"dir", "", "dir/"},
    {"", "x.spec", "/x.spec"},
    {"/", "x.spec", "/x.spec"},
};

TEST(CFileReaderFullPath, JoinsDirectoryAndName) {
    for (const auto& c : kPaths)
        EXPECT_EQ(RecordingReader::_fullPath(c.directory, c.name), c.path)
            << "'" << c.directory << "' + '" << c.name << "'";
}

TEST(CFileReaderFields, StartEmptyWithHashAsCommentCharacter) {
    RecordingReader reader;
    EXPECT_EQ(reader.fileName(), "");
    EXPECT_EQ(reader.directory(), "");
    EXPECT_FALSE(reader.cancelled());
    EXPECT_EQ(reader.commentChars(), "#");
    reader.setDirectory("d");
    EXPECT_EQ(reader.directory(), "d");
}

// A copy of a cancelled reader is cancelled too and needs its own setCancelled(false). Assignment
// replaces the target's comment characters; appending them to its default would give "##;" and not
// "#;".
TEST(CFileReaderFields, CopyKeepsCommentCharactersAndTheCancelledFlag) {
    RecordingReader reader;
    reader.addCommentChar(';');
    reader.setDirectory("d");
    reader.setCancelled(true);
    RecordingReader copy(reader);
    EXPECT_EQ(copy.commentChars(), "#;");
    EXPECT_EQ(copy.directory(), "d");
    EXPECT_TRUE(copy.cancelled());
    RecordingReader assigned;
    assigned = reader;
    EXPECT_EQ(assigned.commentChars(), "#;");
    EXPECT_TRUE(assigned.cancelled());
}

} // namespace
