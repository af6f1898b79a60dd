#include "class_a/extended/CConfig.h"

#include "class_a/standard/tests/support/FileSizeLimit.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using qel::CConfig;
using namespace qel::test;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairsOf(const CConfig& config) {
    return Pairs(config.begin(), config.end());
}

std::string printable(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

mode_t modeOf(const std::string& path) {
    struct stat status;
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

class CConfigTest : public ::testing::Test {
protected:
    std::string configFile(const std::string& content) { return _dir.write("qel.conf", content); }
    std::string saved() const { return _dir.read("qel.conf"); }

    TemporaryFolder _dir{"qel-config"};
};

struct LoadCase {
    std::string file;
    Pairs pairs;
};

const LoadCase kLoads[] = {
    {"a = b\n", {{"a", "b"}}},
    // Trailing blanks go before trailing tabs, so a blank that a tab shields stays.
    {"key\t= v\n", {{"key", "v"}}},
    {"key \t= v\n", {{"key ", "v"}}},
    {"key=\t v \n", {{"key", " v"}}},
    {"\tkey=v\n", {{"key", "v"}}},
    {"k=v=w\n", {{"k", "v=w"}}},
    {"novalue\n", {{"novalue", ""}}},
    // A key without "=" is trimmed as a key before "=" is.
    {"novalue\t\n", {{"novalue", ""}}},
    {"\tnovalue\n", {{"novalue", ""}}},
    {"empty=\n", {{"empty", ""}}},
    {"=value\n", {{"", "value"}}},
    {"#comment=1\n", {{"#comment", "1"}}},
    {"\n\n   \n", {}},
    {"", {}},
    {"dup=1\nother=x\ndup=2\n", {{"dup", "1"}, {"dup", "2"}, {"other", "x"}}},
    {"Key=1\nkey=2\n", {{"Key", "1"}, {"key", "2"}}},
    {std::string("  x=1  \0\0\n\0\0\n", 14), {{"x", "1"}}},
    {"a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
    // Carriage returns alone end lines too: the file is not one key with the rest as value.
    {"a=1\rpass=2\r\rb=3", {{"a", "1"}, {"b", "3"}, {"pass", "2"}}},
    {"a=1\r\rb=2\r\n\r\n", {{"a", "1"}, {"b", "2"}}},
    {"last=no line feed", {{"last", "no line feed"}}},
    {"b=2\na=1\n", {{"a", "1"}, {"b", "2"}}},
};

TEST_F(CConfigTest, LoadReadsPairsByTheLineRules) {
    for (const auto& c : kLoads) {
        CConfig config("1.0", "7", configFile(c.file));
        config.set("stale", "gone");
        EXPECT_TRUE(config.load(""));
        EXPECT_EQ(pairsOf(config), c.pairs) << '"' << printable(c.file) << '"';
    }
}

// A key without "=" that a tab leads was kept with its tab, sorted before the key without it
// and saved as "\tk=", which reads as "k": after a save, that empty value hid the file's own.
TEST_F(CConfigTest, EveryKeyReadsTheSameValueAfterASave) {
    const char* const kFiles[] = {"\tk\nk=v\nz=1\n", "k\t\nk=v\n", "k=v\n\tk\n"};
    for (const char* file : kFiles) {
        CConfig config(nullptr, nullptr, configFile(file));
        ASSERT_TRUE(config.load(""));
        ASSERT_TRUE(config.save(""));
        CConfig again(nullptr, nullptr, configFile(saved()));
        ASSERT_TRUE(again.load(""));
        for (const auto& [key, value] : config)
            EXPECT_EQ(again.get(key), config.get(key)) << '"' << printable(file) << "\" " << key;
    }
}

TEST_F(CConfigTest, RepeatedKeysReadTheFirstValue) {
    CConfig config(nullptr, nullptr, configFile("dup=1\ndup=2\n"));
    ASSERT_TRUE(config.load(""));
    EXPECT_EQ(config.get("dup"), "1");
    config.set("dup", "3");
    EXPECT_EQ(pairsOf(config), (Pairs{{"dup", "3"}, {"dup", "2"}}));
}

TEST_F(CConfigTest, KeysSetAgainAreListedWithBothLines) {
    CConfig config(nullptr, nullptr,
                   configFile("dup=1\n\nother=x\n  dup = 2\r\nKey=a\nkey=b\ndup=3\n"));
    ASSERT_TRUE(config.load(""));
    const auto& found = config.duplicateKeys();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ((std::vector<std::string>{found[0].key, found[1].key}),
              (std::vector<std::string>{"dup", "dup"}));
    EXPECT_EQ((std::vector<uint32_t>{found[0].firstLine, found[0].line, found[1].firstLine,
                                     found[1].line}),
              (std::vector<uint32_t>{1, 4, 1, 7}));
    EXPECT_EQ(config.get("dup"), "1");
    // The next load lists its own file's keys only.
    ASSERT_TRUE(config.load(configFile("dup=1\n")));
    EXPECT_TRUE(config.duplicateKeys().empty());
}

TEST_F(CConfigTest, LoadRefusesWhatIsNoRegularFileWithoutWaiting) {
    const std::string fifo = _dir.path("fifo.conf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CConfig config(nullptr, nullptr, fifo);
    config.set("a", "1");
    errno = 0;
    EXPECT_FALSE(config.load(""));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(config.load("/dev/zero"));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(pairsOf(config), (Pairs{{"a", "1"}}));
}

TEST_F(CConfigTest, LoadThatCannotReadKeepsThePairs) {
    const std::string file = configFile("a=1\n");
    CConfig config(nullptr, nullptr, file);
    ASSERT_TRUE(config.load(""));

    EXPECT_FALSE(config.load(_dir.path("missing.conf")));
    EXPECT_EQ(config.fileName(), _dir.path("missing.conf")) << "a given name is kept";
    // A folder opens but cannot be read.
    EXPECT_FALSE(config.load(_dir.path()));
    EXPECT_EQ(pairsOf(config), (Pairs{{"a", "1"}}));

    CConfig unnamed(nullptr, nullptr, "");
    EXPECT_FALSE(unnamed.load(""));
}

TEST_F(CConfigTest, SaveWritesEveryPairInKeyOrder) {
    const std::string file = configFile("zeta=last\nnovalue\nB=upper\ndup=1\na=x=y\ndup=2\n\n\n");
    CConfig config(nullptr, nullptr, file);
    ASSERT_TRUE(config.load(""));
    EXPECT_TRUE(config.save(""));
    EXPECT_EQ(saved(), "B=upper\na=x=y\ndup=1\ndup=2\nnovalue=\nzeta=last\n");

    CConfig again(nullptr, nullptr, file);
    ASSERT_TRUE(again.load(""));
    EXPECT_EQ(pairsOf(again), pairsOf(config)) << "the written form reads back the same";
}

TEST_F(CConfigTest, SaveRewritesOnlyAnExistingFile) {
    CConfig config(nullptr, nullptr, _dir.path("absent.conf"));
    config.set("a", "1");
    EXPECT_FALSE(config.save(""));
    EXPECT_FALSE(_dir.exists("absent.conf"));

    CConfig unnamed(nullptr, nullptr, "");
    EXPECT_FALSE(unnamed.save(""));

    const std::string file = configFile("old=1\n");
    EXPECT_TRUE(config.save(file));
    EXPECT_EQ(config.fileName(), file);
    EXPECT_EQ(saved(), "a=1\n");
}

TEST_F(CConfigTest, SaveKeepsPermissionsAndLinksAndLeavesNoTemporaryFile) {
    const std::string file = configFile("a=1\n");
    for (mode_t mode : {0600, 0640, 0644}) {
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        CConfig config(nullptr, nullptr, file);
        config.set("mode", std::to_string(mode));
        ASSERT_TRUE(config.save(""));
        EXPECT_EQ(modeOf(file), mode);
    }
    const std::string link = _dir.path("link.conf");
    std::filesystem::create_symlink(file, link);
    CConfig viaLink(nullptr, nullptr, link);
    viaLink.set("via", "link");
    ASSERT_TRUE(viaLink.save(""));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(saved(), "via=link\n");

    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(_dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u) << "only the file and the link remain";
}

// Only root may give a file away; other users keep the file's group where they belong to it.
TEST_F(CConfigTest, SaveKeepsTheOwnerAndGroupOfTheFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file to another user";
    const std::string file = configFile("a=1\n");
    struct Case {
        uid_t uid;
        gid_t gid;
        mode_t mode;
    };
    const Case cases[] = {{4242, 4343, 0640}, {65534, 0, 0600}, {0, 4343, 0664}};
    for (const auto& c : cases) {
        ASSERT_EQ(::chown(file.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        CConfig config(nullptr, nullptr, file);
        config.set("owner", std::to_string(c.uid));
        ASSERT_TRUE(config.save(""));
        struct stat status;
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.uid) << c.uid;
        EXPECT_EQ(status.st_gid, c.gid) << c.uid;
        EXPECT_EQ(status.st_mode & 0777, c.mode) << c.uid;
        EXPECT_EQ(saved(), "owner=" + std::to_string(c.uid) + "\n");
    }
}

TEST_F(CConfigTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    const std::string file = configFile("keep=1\n");
    CConfig config(nullptr, nullptr, file);
    config.set("big", std::string(4096, 'x'));
    {
        FileSizeLimit limit(1024);
        EXPECT_FALSE(config.save(""));
    }
    EXPECT_EQ(saved(), "keep=1\n");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(_dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "the temporary file is gone";
    EXPECT_TRUE(config.save("")) << "without the limit the same save succeeds";
}

struct MergeCase {
    std::string config;
    std::string merge;
    std::string saved;
};

const MergeCase kMerges[] = {
    {"b=2\na=1\n", "set c=3\n", "a=1\nb=2\nc=3\n"},
    {"a=1\n", "set a=2\n", "a=2\n"},
    // The value ends at the second "=".
    {"", "set a=1=2\n", "a=1\n"},
    {"", "set a\n", "a=\n"},
    // Nothing is trimmed: a second blank starts the name.
    {"", "set  a=1\n", " a=1\n"},
    {"", "set a = 1 \n", "a = 1 \n"},
    {"a=1\n", "SET a=2\nSet a=3\n", "a=1\n"},
    {"a=1\n", "add a=2\nadd b=3\n", "a=1\nb=3\n"},
    {"d=1\nd=2\ne=3\n", "del d\n", "e=3\n"},
    {"d=1\n", "del D\n", "d=1\n"},
    {"d=1\nd=2\n", "set d=9\n", "d=9\nd=2\n"},
    // Lines without a name and unknown commands are ignored; a malformed file breaks nothing.
    {"a=1\n", "set =x\ndel\nset\n\nbogus line=1\n=\n", "a=1\n"},
    {"a=1\n", "set b=2\r\ndel a\r\n", "b=2\n"},
    {"a=1\n", "del a\nadd a=new\nset z=last", "a=new\nz=last\n"},
};

TEST_F(CConfigTest, MergeAppliesSetAddDelThenSavesAndRemovesTheMergeFile) {
    for (const auto& c : kMerges) {
        const std::string file = configFile(c.config);
        _dir.write("merge.conf", c.merge);
        CConfig config(nullptr, nullptr, file);
        ASSERT_TRUE(config.load(""));
        config.merge(_dir.path());
        EXPECT_EQ(printable(saved()), printable(c.saved)) << '"' << printable(c.merge) << '"';
        EXPECT_FALSE(_dir.exists("merge.conf")) << '"' << printable(c.merge) << '"';
    }
}

TEST_F(CConfigTest, WithoutMergeFileNothingIsRewritten) {
    const std::string file = configFile("b=2\na=1\n");
    CConfig config(nullptr, nullptr, file);
    ASSERT_TRUE(config.load(""));
    config.merge(_dir.path());
    EXPECT_EQ(saved(), "b=2\na=1\n");
}

TEST_F(CConfigTest, MergeFileStaysWhenTheSaveFails) {
    CConfig config(nullptr, nullptr, _dir.path("absent.conf"));
    _dir.write("merge.conf", "set a=1\n");
    config.merge(_dir.path());
    EXPECT_EQ(config.get("a"), "1") << "applied in memory";
    EXPECT_TRUE(_dir.exists("merge.conf"));

    const std::string file = configFile("x=1\n");
    CConfig limited(nullptr, nullptr, file);
    ASSERT_TRUE(limited.load(""));
    _dir.write("merge.conf", "set big=" + std::string(4096, 'y') + "\n");
    {
        FileSizeLimit limit(1024);
        limited.merge(_dir.path());
    }
    EXPECT_TRUE(_dir.exists("merge.conf"));
    EXPECT_EQ(saved(), "x=1\n");
}

TEST_F(CConfigTest, RenamesMoveOldKeysAfterLoadAndMerge) {
    const std::string file = configFile("old=1\nkeep=k\n");
    CConfig config(nullptr, nullptr, file);
    config.addRename("old", "new");
    ASSERT_TRUE(config.load(""));
    EXPECT_EQ(pairsOf(config), (Pairs{{"keep", "k"}, {"new", "1"}}));
    ASSERT_TRUE(config.save(""));
    EXPECT_EQ(saved(), "keep=k\nnew=1\n");

    _dir.write("merge.conf", "set old=2\n");
    config.merge(_dir.path());
    EXPECT_EQ(saved(), "keep=k\nnew=2\n");
}

TEST_F(CConfigTest, RenameChainsEndAtTheLastKeyAndReplaceItsFirstValue) {
    configFile("a=1\nc=3\nc=33\n");
    CConfig config(nullptr, nullptr, _dir.path("qel.conf"));
    config.addRename("a", "b");
    config.addRename("b", "c");
    ASSERT_TRUE(config.load(""));
    EXPECT_EQ(pairsOf(config), (Pairs{{"c", "1"}, {"c", "33"}}));
}

TEST_F(CConfigTest, RenameCycleLeavesItsKeysAndEnds) {
    configFile("a=1\nx=2\nz=3\n");
    CConfig config(nullptr, nullptr, _dir.path("qel.conf"));
    config.addRename("a", "b");
    config.addRename("b", "a");
    config.addRename("x", "a");
    config.addRename("z", "z");
    ASSERT_TRUE(config.load(""));
    EXPECT_EQ(pairsOf(config), (Pairs{{"a", "1"}, {"x", "2"}, {"z", "3"}}));
}

TEST(CConfigTexts, NullTextsAreEmpty) {
    CConfig config(nullptr, nullptr, "f.conf");
    EXPECT_EQ(config.version(), "");
    EXPECT_EQ(config.build(), "");
    config.setVersion("2.1");
    config.setBuild("b17");
    EXPECT_EQ(config.version(), "2.1");
    EXPECT_EQ(config.build(), "b17");
    config.setVersion(nullptr);
    EXPECT_EQ(config.version(), "");
    EXPECT_EQ(config.fileName(), "f.conf");
    EXPECT_TRUE(config.empty());
}

} // namespace
