// platform/tests/FilesTest.cpp
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qel::platform;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qel-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        _dir = tmpl;
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::string path(const std::string& name) const { return _dir + "/" + name; }
    void write(const std::string& name, const std::string& content) const {
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    mode_t modeOf(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(::stat(path(name).c_str(), &st), 0) << name;
        return st.st_mode & 07777;
    }
    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(_dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string _dir;
};

// Sets the umask for one test and restores the old one.
class Umask {
public:
    explicit Umask(mode_t mask) : _old(::umask(mask)) {}
    ~Umask() { ::umask(_old); }

private:
    mode_t _old;
};

TEST_F(FilesTest, StatusTellsFilesDirectoriesAndMissingPaths) {
    write("file", "x");
    fs::create_directory(path("dir"));
    fs::create_symlink(path("dir"), path("linkToDir"));
    fs::create_symlink(path("gone"), path("dangling"));
    struct Case {
        std::string name;
        int error;
        bool isDirectory;
    };
    const Case cases[] = {
        {"file", 0, false},          {"dir", 0, true},
        {"linkToDir", 0, true},      {"gone", ENOENT, false},
        {"dangling", ENOENT, false}, {"file/x", ENOTDIR, false},
    };
    for (const auto& c : cases) {
        bool isDirectory = !c.isDirectory;
        EXPECT_EQ(fileStatus(path(c.name), isDirectory), c.error) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(isDirectory, c.isDirectory) << c.name;
        }
    }
    bool isDirectory = false;
    EXPECT_EQ(fileStatus("", isDirectory), ENOENT);
}

TEST_F(FilesTest, RemovesFilesAndEmptyDirectoriesOnly) {
    write("file", "x");
    fs::create_directory(path("empty"));
    fs::create_directory(path("full"));
    write("full/inner", "x");
    EXPECT_EQ(removeFile(path("file")), 0);
    EXPECT_FALSE(fs::exists(path("file")));
    EXPECT_EQ(removeFile(path("file")), ENOENT);
    EXPECT_EQ(removeDirectory(path("empty")), 0);
    EXPECT_FALSE(fs::exists(path("empty")));
    EXPECT_EQ(removeDirectory(path("full")), ENOTEMPTY);
    EXPECT_TRUE(fs::exists(path("full/inner")));
}

TEST_F(FilesTest, ScanListsEveryNameDotsIncluded) {
    for (const char* name : {"a.txt", ".hidden", "*x", "[!a]"})
        write(name, "");
    fs::create_directory(path("dir.log"));
    std::vector<std::string> names;
    EXPECT_EQ(scanDirectory(_dir, names), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"*x", ".", "..", ".hidden", "[!a]", "a.txt", "dir.log"}));
}

TEST_F(FilesTest, ScanAppendsAndReportsUnreadableDirectories) {
    write("one", "");
    std::vector<std::string> names{"kept"};
    EXPECT_EQ(scanDirectory(_dir, names), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "kept", "one"}));
    EXPECT_EQ(scanDirectory(path("missing"), names), ENOENT);
    EXPECT_EQ(scanDirectory(path("one"), names), ENOTDIR);
    EXPECT_EQ(names.size(), 4u);
}

using RenameFn = int (*)(const std::string&, const std::string&);
struct RenameImpl {
    const char* name;
    RenameFn fn;
};
const RenameImpl kRenames[] = {
    {"renameNoReplace", renameNoReplace},
    {"renameNoReplaceByLink", renameNoReplaceByLink},
};

TEST_F(FilesTest, RenameMovesToAFreeName) {
    for (const auto& r : kRenames) {
        write("work", r.name);
        EXPECT_EQ(r.fn(path("work"), path("000001-work")), 0) << r.name;
        EXPECT_FALSE(fs::exists(path("work"))) << r.name;
        EXPECT_EQ(read("000001-work"), r.name);
        fs::remove(path("000001-work"));
    }
}

TEST_F(FilesTest, RenameNeverReplacesAnExistingFile) {
    for (const auto& r : kRenames) {
        write("work", "new");
        write("000001-work", "old");
        EXPECT_EQ(r.fn(path("work"), path("000001-work")), EEXIST) << r.name;
        EXPECT_EQ(read("work"), "new") << r.name;
        EXPECT_EQ(read("000001-work"), "old") << r.name;
        EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"000001-work", "work"})) << r.name;
        fs::remove(path("work"));
        fs::remove(path("000001-work"));
    }
}

TEST_F(FilesTest, RenameOfAMissingFileFails) {
    for (const auto& r : kRenames) {
        EXPECT_EQ(r.fn(path("missing"), path("target")), ENOENT) << r.name;
        EXPECT_FALSE(fs::exists(path("target"))) << r.name;
    }
}

TEST_F(FilesTest, ReplaceFileWritesWholeContentAndLeavesNoTemporaryFile) {
    Umask mask(022);
    EXPECT_EQ(replaceFile(path("config"), "first", FileAccess::Shared), 0);
    EXPECT_EQ(read("config"), "first");
    EXPECT_EQ(modeOf("config"), 0644u);
    std::string big(1 << 20, 'x');
    big[12345] = '\0';
    EXPECT_EQ(replaceFile(path("config"), big, FileAccess::Shared), 0);
    EXPECT_EQ(read("config"), big);
    EXPECT_EQ(replaceFile(path("config"), "", FileAccess::Shared), 0);
    EXPECT_EQ(read("config"), "");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"config"});
}

TEST_F(FilesTest, ReplaceFileMakesPrivateFilesMode0600) {
    Umask mask(0);
    write("key", "old");
    ::chmod(path("key").c_str(), 0644);
    EXPECT_EQ(replaceFile(path("key"), "new", FileAccess::Private), 0);
    EXPECT_EQ(read("key"), "new");
    EXPECT_EQ(modeOf("key"), 0600u);
}

TEST_F(FilesTest, ReplaceFileFailureKeepsTheOldFileAndCleansUp) {
    EXPECT_EQ(replaceFile(path("missing/config"), "x", FileAccess::Shared), ENOENT);
    fs::create_directory(path("dir"));
    write("dir/inner", "x");
    EXPECT_EQ(replaceFile(path("dir"), "x", FileAccess::Shared), EISDIR);
    EXPECT_TRUE(fs::is_directory(path("dir")));
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"dir"});
}

TEST_F(FilesTest, ReplaceExistingFileKeepsModeOwnerGroupAndLinks) {
    write("config", "old");
    ::chmod(path("config").c_str(), 0640);
    fs::create_symlink(path("config"), path("link"));
    EXPECT_EQ(replaceExistingFile(path("link"), "new"), 0);
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(read("config"), "new");
    EXPECT_EQ(modeOf("config"), 0640u);
    EXPECT_EQ((std::vector<std::string>{"config", "link"}), namesInFolder());
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file to another user";
    ASSERT_EQ(::chown(path("config").c_str(), 4242, 4343), 0);
    EXPECT_EQ(replaceExistingFile(path("config"), "newer"), 0);
    struct stat st;
    ASSERT_EQ(::stat(path("config").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, ReplaceExistingFileRefusesWhatIsNoRegularFile) {
    fs::create_directory(path("dir"));
    fs::create_symlink(path("absent"), path("dangling"));
    EXPECT_EQ(replaceExistingFile(path("absent"), "x"), ENOENT);
    EXPECT_EQ(replaceExistingFile(path("dangling"), "x"), ENOENT);
    EXPECT_EQ(replaceExistingFile(path("dir"), "x"), EINVAL);
    EXPECT_EQ((std::vector<std::string>{"dangling", "dir"}), namesInFolder());
}

TEST_F(FilesTest, ResolvedPathFollowsLinksAndDotsOrKeepsThePath) {
    fs::create_directory(path("real"));
    write("real/file", "");
    fs::create_directory_symlink(path("real"), path("alias"));
    const std::string real = fs::canonical(path("real")).string();
    EXPECT_EQ(resolvedPath(path("alias/file")), real + "/file");
    EXPECT_EQ(resolvedPath(path("alias/../real/./file")), real + "/file");
    EXPECT_EQ(resolvedPath(path("alias")), real);
    EXPECT_EQ(resolvedPath(path("alias/absent")), path("alias/absent"));
    EXPECT_EQ(resolvedPath(""), "");
}

TEST_F(FilesTest, LiesInsideJudgesTheResolvedTarget) {
    fs::create_directory(path("data"));
    fs::create_directory(path("outside"));
    write("data/own", "");
    write("outside/secret", "");
    fs::create_symlink(path("outside/secret"), path("data/out"));
    fs::create_symlink(path("data/own"), path("data/in"));
    fs::create_directory_symlink(path("data"), path("alias"));
    struct Case {
        const char* name;
        bool inside;
    };
    for (const Case& c : {Case{"data/own", true}, Case{"data/in", true}, Case{"data", true},
                          Case{"data/out", false}, Case{"outside/secret", false},
                          Case{"data/../outside/secret", false}, Case{"alias/own", true},
                          Case{"data/absent", true}, Case{"dataX", false}})
        EXPECT_EQ(liesInside(path("alias"), path(c.name)), c.inside) << c.name;
}

TEST_F(FilesTest, ReadRegularFileRefusesFifosDevicesAndFoldersWithoutWaiting) {
    write("plain", "a=1\nb=2\n");
    fs::create_directory(path("dir"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_symlink(path("fifo"), path("to-fifo"));
    std::string content = "kept";
    EXPECT_EQ(readRegularFile(path("fifo"), content), EINVAL);
    EXPECT_EQ(readRegularFile(path("to-fifo"), content), EINVAL);
    EXPECT_EQ(readRegularFile("/dev/zero", content), EINVAL);
    EXPECT_EQ(readRegularFile(path("dir"), content), EISDIR);
    EXPECT_EQ(readRegularFile(path("absent"), content), ENOENT);
    EXPECT_EQ(content, "kept");
    EXPECT_EQ(readRegularFile(path("plain"), content, 7), EFBIG);
    EXPECT_EQ(content, "kept");
    EXPECT_EQ(readRegularFile(path("plain"), content, 8), 0);
    EXPECT_EQ(content, "a=1\nb=2\n");
}

TEST_F(FilesTest, SyncPathTakesFilesAndDirectories) {
    write("file", "x");
    EXPECT_EQ(syncPath(path("file")), 0);
    EXPECT_EQ(syncPath(_dir), 0);
    EXPECT_EQ(syncPath(path("absent")), ENOENT);
}

} // namespace
