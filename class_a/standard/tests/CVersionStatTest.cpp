// class_a/standard/tests/CVersionStatTest.cpp
#include "class_a/standard/CVersionStat.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using qel::CDirEnt;
using qel::CVersionStat;
using qel::test::expectFailure;

namespace {

const std::string kBase = "transactions.log";

TEST(CVersionStatName, PadsTheNumberToTheWidth) {
    struct Case {
        int32_t version;
        int32_t width;
        std::string name;
    };
    const Case cases[] = {
        {5, 12, "000000000005-transactions.log"},
        {0, 12, "000000000000-transactions.log"},
        {-1, 12, "*-transactions.log"},
        {1234567, 3, "1234567-transactions.log"},
        {2147483647, 12, "002147483647-transactions.log"},
        {7, 0, "7-transactions.log"},
        {0, 22, "0000000000000000000000-transactions.log"},
    };
    for (const auto& c : cases) {
        CVersionStat stat("/nowhere", kBase, c.width);
        EXPECT_EQ(stat.versionName(c.version), c.name) << c.version << " width " << c.width;
    }
}

TEST(CVersionStatName, ReadsTheNumberBackFromAName) {
    CVersionStat stat("/nowhere", kBase, 12);
    struct Case {
        std::string name;
        int32_t version;
    };
    const Case cases[] = {
        {"000000000005-transactions.log", 5},
        {"000000000000-transactions.log", 0},
        {"0-transactions.log", -1},
        {"00000000000-transactions.log", -1},
        {"abc-transactions.log", -1},
        {"-transactions.log", -1},
        {"transactions.log", -1},
        {"12abc-x", 12},
        {"7-x", 7},
        {" 7-x", 7},
        {"+7-x", 7},
        {"000000000005-trans-actions.log", 5},
        {"2147483647-x", 2147483647},
        {"2147483648-x", -1},
        {"99999999999999999999-x", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stat.versionOf(c.name), c.version) << '"' << c.name << '"';
}

TEST(CVersionStatName, CopiesKeepDirectoryBaseAndWidth) {
    CVersionStat stat("/var/peer", kBase, 4);
    CVersionStat copy(stat);
    EXPECT_EQ(copy.directory(), "/var/peer");
    EXPECT_EQ(copy.versionName(3), "0003-transactions.log");
}

class CVersionStatTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qel-versions-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        _dir = tmpl;
    }
    void TearDown() override { fs::remove_all(_dir); }

    void file(const std::string& name) const { std::ofstream(_dir + "/" + name) << name; }
    void versions(std::initializer_list<int32_t> numbers, int32_t width = 12) const {
        CVersionStat stat(_dir, kBase, width);
        for (int32_t n : numbers)
            file(stat.versionName(n));
    }
    std::vector<std::string> names(const std::list<CDirEnt>& list) const {
        std::vector<std::string> out;
        for (const auto& e : list) {
            EXPECT_EQ(e.path(), _dir + "/" + e.name());
            out.push_back(e.name());
        }
        return out;
    }

    /// The folder holds no version: no newest, numbering starts at 0, and neither call keeps
    /// what the list held.
    void expectNoVersion() {
        CVersionStat stat(_dir, kBase, 12);
        std::list<CDirEnt> list{CDirEnt(_dir + "/kept", "kept", false)};
        EXPECT_EQ(stat.newestVersion(list), -1);
        EXPECT_EQ(names(list), std::vector<std::string>{"kept"});
        EXPECT_EQ(stat.nextVersion(), 0);
        EXPECT_EQ(stat.versionFrom(list, 0), -1);
        EXPECT_TRUE(list.empty());
    }

    std::string _dir;
};

TEST_F(CVersionStatTest, EmptyDirectoryHasNoVersion) {
    expectNoVersion();
}

TEST_F(CVersionStatTest, FindsNewestAndFirstVersionFromANumber) {
    versions({1, 2, 7});
    CVersionStat stat(_dir, kBase, 12);
    std::list<CDirEnt> list;
    EXPECT_EQ(stat.newestVersion(list), 7);
    EXPECT_EQ(names(list), std::vector<std::string>{"000000000007-transactions.log"});
    EXPECT_EQ(stat.nextVersion(), 8);
    struct Case {
        int32_t from;
        int32_t version;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 7}, {7, 7}, {8, -1}, {-1, 1}};
    for (const auto& c : cases) {
        list.assign(1, CDirEnt("stale", "stale", false));
        EXPECT_EQ(stat.versionFrom(list, c.from), c.version) << "from " << c.from;
        if (c.version < 0) {
            EXPECT_TRUE(list.empty()) << "from " << c.from;
        } else {
            EXPECT_EQ(names(list), std::vector<std::string>{stat.versionName(c.version)})
                << "from " << c.from;
        }
    }
}

TEST_F(CVersionStatTest, IgnoresDirectoriesAndOtherBaseNames) {
    versions({1, 2});
    fs::create_directory(_dir + "/000000000009-transactions.log");
    file("000000000008-other.log");
    file("000000000008-transactions.log.bak");
    CVersionStat stat(_dir, kBase, 12);
    std::list<CDirEnt> list;
    EXPECT_EQ(stat.newestVersion(list), 2);
    EXPECT_EQ(stat.nextVersion(), 3);
    EXPECT_EQ(stat.versionFrom(list, 3), -1);
}

// Files of the pattern without a version must not restart the numbering (0) or hide the
// versions (-1), wherever they sort.
TEST_F(CVersionStatTest, PassesOverFilesWithoutAVersion) {
    versions({1, 2});
    for (const char* stray : {"zzz-transactions.log", "abc-transactions.log", "-transactions.log",
                              "0-transactions.log", "99999999999-transactions.log"})
        file(stray);
    CVersionStat stat(_dir, kBase, 12);
    std::list<CDirEnt> list;
    EXPECT_EQ(stat.newestVersion(list), 2);
    EXPECT_EQ(names(list), std::vector<std::string>{"000000000002-transactions.log"});
    EXPECT_EQ(stat.nextVersion(), 3);
    EXPECT_EQ(stat.versionFrom(list, 0), 1);
    EXPECT_EQ(names(list), std::vector<std::string>{"000000000001-transactions.log"});
}

TEST_F(CVersionStatTest, OnlyFilesWithoutAVersionMeanNoVersion) {
    file("zzz-transactions.log");
    expectNoVersion();
}

TEST_F(CVersionStatTest, ListsEveryFileOfTheChosenVersionByPath) {
    versions({3, 5});
    file("5-transactions.log");
    file("3-transactions.log");
    CVersionStat stat(_dir, kBase, 12);
    std::list<CDirEnt> list;
    EXPECT_EQ(stat.newestVersion(list), 5);
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"000000000005-transactions.log", "5-transactions.log"}));
    EXPECT_EQ(stat.versionFrom(list, 4), 5);
    EXPECT_EQ(names(list),
              (std::vector<std::string>{"000000000005-transactions.log", "5-transactions.log"}));
    // The exact name of the asked version is enough.
    EXPECT_EQ(stat.versionFrom(list, 3), 3);
    EXPECT_EQ(names(list), std::vector<std::string>{"000000000003-transactions.log"});
}

TEST_F(CVersionStatTest, NumbersWiderThanTheWidthOrderByValue) {
    versions({998, 999, 1000}, 3);
    CVersionStat stat(_dir, kBase, 3);
    std::list<CDirEnt> list;
    EXPECT_EQ(stat.newestVersion(list), 1000);
    EXPECT_EQ(names(list), std::vector<std::string>{"1000-transactions.log"});
    EXPECT_EQ(stat.nextVersion(), 1001);
    EXPECT_EQ(stat.versionFrom(list, 999), 999);
    EXPECT_EQ(stat.versionFrom(list, 1), 998);
    EXPECT_EQ(names(list), std::vector<std::string>{"998-transactions.log"});
}

TEST_F(CVersionStatTest, WildcardCharactersInTheBaseNameAreLiteral) {
    const std::string base = "log[1]*.txt";
    CVersionStat stat(_dir, base, 12);
    file(stat.versionName(1));
    file("000000000002-log1.txt");
    file("000000000003-log[1]x.txt");
    std::list<CDirEnt> list;
    EXPECT_EQ(stat.newestVersion(list), 1);
    EXPECT_EQ(names(list), std::vector<std::string>{"000000000001-log[1]*.txt"});
    EXPECT_EQ(stat.versionFrom(list, 1), 1);
    EXPECT_EQ(stat.versionFrom(list, 2), -1);
    EXPECT_EQ(stat.nextVersion(), 2);
}

TEST_F(CVersionStatTest, RefusesANextVersionBeyondTheHighestNumber) {
    versions({2147483647});
    CVersionStat stat(_dir, kBase, 12);
    std::list<CDirEnt> list;
    EXPECT_EQ(stat.newestVersion(list), 2147483647);
    qel::CException e = expectFailure([&] { stat.nextVersion(); },
                                      "Cannot number the next version of 'transactions.log'.",
                                      "The highest version number is taken.");
    EXPECT_EQ(e.method(), "CVersionStat::nextVersion");
}

TEST_F(CVersionStatTest, ListingFailuresPassThrough) {
    const std::string missing = _dir + "/missing";
    CVersionStat stat(missing, kBase, 12);
    std::list<CDirEnt> list;
    const std::string message = "Cannot stat '" + missing + "'.";
    expectFailure([&] { stat.newestVersion(list); }, message, "Not a directory.");
    expectFailure([&] { stat.versionFrom(list, 0); }, message, "Not a directory.");
    expectFailure([&] { stat.nextVersion(); }, message, "Not a directory.");
}

} // namespace
