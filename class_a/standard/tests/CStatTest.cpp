// class_a/standard/tests/CStatTest.cpp
#include "class_a/standard/CStat.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using qel::CDirEnt;
using qel::CException;
using qel::CStat;
using namespace qel::test;

namespace {

class CStatTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qel-stat-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        _dir = tmpl;
    }
    void TearDown() override {
        unlock(_dir);
        fs::remove_all(_dir);
    }
    // Tests that lock folders leave them readable again for the clean-up.
    static void unlock(const fs::path& dir) {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_directory() && !e.is_symlink())
                unlock(e.path());
    }

    std::string path(const std::string& name) const { return _dir + "/" + name; }
    void file(const std::string& name) const { std::ofstream(path(name)) << name; }
    void folder(const std::string& name) const { fs::create_directories(path(name)); }

    static std::vector<std::string> names(const std::list<CDirEnt>& list) {
        std::vector<std::string> out;
        for (const auto& e : list)
            out.push_back(e.name());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string _dir;
};

void expectSystemFailure(const std::function<void()>& fn, const std::string& method,
                         const std::string& message, int error) {
    CException e = expectFailure(fn, message, CException::systemErrorText(error));
    EXPECT_EQ(e.errorCode(), error) << message;
    EXPECT_EQ(e.method(), method);
    EXPECT_EQ(e.className(), "static");
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.severity(), CException::Error);
}

TEST_F(CStatTest, TellsFilesFromDirectoriesAndMissingPaths) {
    file("file");
    folder("dir");
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_symlink(path("dir"), path("linkToDir"));
    fs::create_symlink(path("file"), path("linkToFile"));
    fs::create_symlink(path("gone"), path("dangling"));
    struct Case {
        std::string path;
        bool exists, isDirectory, isFile;
    };
    const Case cases[] = {
        {"", false, false, false},
        {path("file"), true, false, true},
        {path("dir"), true, true, false},
        {path("dir") + "/", true, true, false},
        {path("fifo"), true, false, true},
        {path("linkToDir"), true, true, false},
        {path("linkToFile"), true, false, true},
        {path("dangling"), false, false, false},
        {path("gone"), false, false, false},
        {path("file") + "/x", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CStat::exists(c.path), c.exists) << c.path;
        EXPECT_EQ(CStat::isDirectory(c.path), c.isDirectory) << c.path;
        EXPECT_EQ(CStat::isFile(c.path), c.isFile) << c.path;
    }
}

TEST_F(CStatTest, RmRemovesAFileAndReportsTheSystemError) {
    file("file");
    folder("dir");
    CStat::rm(path("file"));
    EXPECT_FALSE(fs::exists(path("file")));
    expectSystemFailure([&] { CStat::rm(path("file")); }, "CStat::rm",
                        "Failed to remove file '" + path("file") + "'.", ENOENT);
    expectSystemFailure([&] { CStat::rm(path("dir")); }, "CStat::rm",
                        "Failed to remove file '" + path("dir") + "'.", EISDIR);
    EXPECT_TRUE(fs::is_directory(path("dir")));
}

TEST_F(CStatTest, RmdirRemovesEmptyDirectoriesAndIgnoresMissingOnes) {
    folder("empty");
    CStat::rmdir(path("empty"));
    EXPECT_FALSE(fs::exists(path("empty")));
    CStat::rmdir(path("empty"));
    CStat::rmdir("");
}

TEST_F(CStatTest, RmdirRefusesFilesAndFullDirectories) {
    file("file");
    folder("full");
    file("full/inner");
    CException e = expectFailure([&] { CStat::rmdir(path("file")); },
                                 "Cannot remove directory '" + path("file") + "'.",
                                 "Path specification is a file.");
    EXPECT_EQ(e.errorCode(), 0);
    EXPECT_EQ(e.method(), "CStat::rmdir");
    EXPECT_EQ(e.className(), "static");
    EXPECT_TRUE(fs::exists(path("file")));
    expectSystemFailure([&] { CStat::rmdir(path("full")); }, "CStat::rmdir",
                        "Cannot remove directory '" + path("full") + "'.", ENOTEMPTY);
    EXPECT_TRUE(fs::exists(path("full/inner")));
}

TEST_F(CStatTest, FindFilesKeepsTheRequestedKind) {
    file("a.log");
    file("b.log");
    file("c.txt");
    folder("sub.log");
    struct Case {
        int32_t kind;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0, {"a.log", "b.log"}},
        {1, {"sub.log"}},
        {2, {"a.log", "b.log", "sub.log"}},
        {5, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        std::list<CDirEnt> list{CDirEnt("stale", "stale", false)};
        CStat::findFiles(_dir, "*.log", list, c.kind);
        EXPECT_EQ(names(list), c.names) << "kind " << c.kind;
        for (const auto& e : list) {
            EXPECT_EQ(e.path(), _dir + "/" + e.name());
            EXPECT_EQ(e.isDirectory(), e.name() == "sub.log") << e.name();
        }
    }
    std::list<CDirEnt> list;
    CStat::findFiles(_dir, "*.log", list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"a.log", "b.log"}));
    CStat::findDirectories(_dir, "*.log", list);
    EXPECT_EQ(names(list), std::vector<std::string>{"sub.log"});
    CStat::findEntries(_dir, "*.log", list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"a.log", "b.log", "sub.log"}));
}

TEST_F(CStatTest, FindDirectoriesListsDotEntriesLikeAnyOther) {
    folder("sub");
    file("file");
    std::list<CDirEnt> list;
    CStat::findDirectories(_dir, "*", list);
    EXPECT_EQ(names(list), (std::vector<std::string>{".", "..", "sub"}));
}

// The listing matches as qel_text::wildcardMatch does, not as the C library's fnmatch: "!" in a
// set is a character like any other, only "^" negates.
TEST_F(CStatTest, FindFilesMatchesNamesByTheTextModulesWildcards) {
    using Names = std::vector<std::string>;
    const Names all = {"000000000001-transactions.log",
                       "12-transactions.log",
                       "transactions.log",
                       "a.txt",
                       "b.txt",
                       "ab.txt",
                       ".hidden",
                       "x*y",
                       "Upper.TXT",
                       "[x]",
                       "!bang"};
    for (const auto& n : all)
        file(n);
    struct Case {
        const char* pattern;
        Names names;
    };
    const Case cases[] = {
        {"*",
         {"!bang", ".hidden", "000000000001-transactions.log", "12-transactions.log", "Upper.TXT",
          "[x]", "a.txt", "ab.txt", "b.txt", "transactions.log", "x*y"}},
        {"*-transactions.log", {"000000000001-transactions.log", "12-transactions.log"}},
        {"?.txt", {"a.txt", "b.txt"}},
        {"[ab]*", {"a.txt", "ab.txt", "b.txt"}},
        {"[^a]*",
         {"!bang", ".hidden", "000000000001-transactions.log", "12-transactions.log", "Upper.TXT",
          "[x]", "b.txt", "transactions.log", "x*y"}},
        {"[!a]*", {"!bang", "a.txt", "ab.txt"}},
        {"[a-b].txt", {"a.txt", "b.txt"}},
        {"x\\*y", {"x*y"}},
        {"*.TXT", {"Upper.TXT"}},
        {"*.txt", {"a.txt", "ab.txt", "b.txt"}},
        {".*", {".hidden"}},
        {"\\[x\\]", {"[x]"}},
        {"[[]x]", {"[x]"}},
        {"[x", {}},
        {"nothing", {}},
        {"*1*", {"000000000001-transactions.log", "12-transactions.log"}},
    };
    for (const auto& c : cases) {
        std::list<CDirEnt> list;
        CStat::findFiles(_dir, c.pattern, list);
        EXPECT_EQ(names(list), c.names) << '"' << c.pattern << '"';
    }
}

TEST_F(CStatTest, FindFilesInsertsOneSeparatorAfterTheDirectoryAsGiven) {
    file("f");
    std::list<CDirEnt> list;
    CStat::findFiles(_dir + "/", "f", list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().path(), _dir + "//f");
    EXPECT_TRUE(CStat::isFile(list.front().path()));
}

TEST_F(CStatTest, FindFilesRefusesWhatIsNoDirectoryAndKeepsTheList) {
    file("file");
    for (const std::string& dir : {path("missing"), path("file"), std::string()}) {
        std::list<CDirEnt> list{CDirEnt("kept", "kept", false)};
        CException e = expectFailure([&] { CStat::findFiles(dir, "*", list); },
                                     "Cannot stat '" + dir + "'.", "Not a directory.");
        EXPECT_EQ(e.method(), "CStat::findFiles");
        EXPECT_EQ(e.className(), "static");
        EXPECT_EQ(e.errorCode(), 0);
        ASSERT_EQ(list.size(), 1u) << dir;
        EXPECT_EQ(list.front().name(), "kept");
    }
}

TEST_F(CStatTest, FindFilesReportsAnUnreadableDirectory) {
    folder("locked");
    ASSERT_EQ(::chmod(path("locked").c_str(), 0), 0);
    asUnprivileged(_dir, [&] {
        std::list<CDirEnt> list;
        expectSystemFailure([&] { CStat::findFiles(path("locked"), "*", list); },
                            "CStat::findFiles",
                            "Cannot enumerate files in directory '" + path("locked") + "'.",
                            EACCES);
    });
}

TEST_F(CStatTest, RmFilesRemovesOnlyMatchingPlainFiles) {
    file("1-t.log");
    file("2-t.log");
    file("t.log");
    folder("3-t.log");
    CStat::rmFiles(_dir, "*-t.log");
    EXPECT_FALSE(fs::exists(path("1-t.log")));
    EXPECT_FALSE(fs::exists(path("2-t.log")));
    EXPECT_TRUE(fs::exists(path("t.log")));
    EXPECT_TRUE(fs::is_directory(path("3-t.log")));
    expectFailure([&] { CStat::rmFiles(path("missing"), "*"); },
                  "Cannot stat '" + path("missing") + "'.", "Not a directory.");
}

TEST_F(CStatTest, RmFilesStopsAtTheFirstFailure) {
    folder("ro");
    file("ro/a");
    ASSERT_EQ(::chmod(path("ro").c_str(), 0500), 0);
    asUnprivileged(_dir, [&] {
        expectSystemFailure([&] { CStat::rmFiles(path("ro"), "*"); }, "CStat::rm",
                            "Failed to remove file '" + path("ro") + "/a'.", EACCES);
    });
    EXPECT_TRUE(fs::exists(path("ro/a")));
}

class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& dir) : _old(fs::current_path()) {
        fs::current_path(dir);
    }
    ~CurrentDirectory() { fs::current_path(_old); }

private:
    fs::path _old;
};

TEST_F(CStatTest, FindDirectoryUpTriesParentsForTheGivenLevels) {
    folder("logs");
    folder("a/b");
    folder("a/b/here");
    CurrentDirectory cd(path("a/b"));
    struct Case {
        std::string path;
        int32_t levels;
        bool found;
        std::string result;
    };
    const Case cases[] = {
        {"logs", 3, true, "../../logs"},  {"logs", 2, false, "logs"}, {"logs", 0, false, "logs"},
        {"here", 0, true, "here"},        {"here", -5, true, "here"}, {"b", 2, true, "../b"},
        {"missing", 4, false, "missing"},
    };
    for (const auto& c : cases) {
        std::string p = c.path;
        EXPECT_EQ(CStat::findDirectoryUp(p, c.levels), c.found) << c.path << ' ' << c.levels;
        EXPECT_EQ(p, c.result) << c.path << ' ' << c.levels;
    }
}

TEST(CDirEnt, ComparesByPathAlone) {
    CDirEnt a("/d/x", "x", false);
    CDirEnt sameRenamed("/d/x", "other", true);
    CDirEnt b("/d/y", "x", false);
    EXPECT_TRUE(a == sameRenamed);
    EXPECT_FALSE(a != sameRenamed);
    EXPECT_FALSE(a < sameRenamed);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a != b);
    // Byte order: a high byte sorts above every ASCII character.
    EXPECT_TRUE(CDirEnt("/d/z", "", false) < CDirEnt("/d/\xc3\xa4", "", false));
}

TEST(CDirEnt, HoldsItsFieldsAndCopies) {
    CDirEnt empty;
    EXPECT_EQ(empty.path(), "");
    EXPECT_EQ(empty.name(), "");
    EXPECT_FALSE(empty.isDirectory());
    CDirEnt e("/d/sub", "sub", true);
    CDirEnt copy(e);
    e.setPath("/other");
    e.setName("other");
    EXPECT_EQ(copy.path(), "/d/sub");
    EXPECT_EQ(copy.name(), "sub");
    EXPECT_TRUE(copy.isDirectory());
    EXPECT_EQ(e.path(), "/other");
    EXPECT_EQ(e.name(), "other");
}

} // namespace
