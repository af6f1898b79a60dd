// host/db/tests/CFbDatabaseTest.cpp
#include "host/db/CFbDatabase.h"

#include "class_a/prst_generic/CPrstSchemas.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "host/db/CFbAttachment.h"
#include "host/db/CFbClient.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbSchema.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"
#include "host/db/tests/FbTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace qel::host {
namespace {

using test::isqlList;
using test::TempFolder;

unsigned modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(CFbDatabaseOpen, CreatesAPrivateFileWithTheSchemaThenOpensIt) {
    TempFolder folder;
    bool created = false;
    CFbDatabase::open(folder.path(), "demo", created)->detach();
    EXPECT_TRUE(created);
    const std::string file = folder.file("demo.fdb");
    EXPECT_EQ(modeOf(file), 0600u);
    // Nothing of the making is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"demo.fdb"});

    const std::string tables =
        isqlList(file, "SELECT COUNT(*) AS N FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                       "('QEL_DOMAINS', 'QEL_SECURED_OBJECT', 'QEL_BI_DOMGRP_LINKS', "
                       "'QEL_FOREIGN_KEYS')");
    EXPECT_NE(tables.find("N                               4"), std::string::npos) << tables;
    // Made without waiting for the disk, it waits for it once in place.
    const std::string writes = isqlList(file, "SELECT MON$FORCED_WRITES AS W FROM MON$DATABASE");
    EXPECT_NE(writes.find("W                               1"), std::string::npos) << writes;

    CFbDatabase::open(folder.path(), "demo", created)->detach();
    EXPECT_FALSE(created);
}

// The engine takes the cache size the attachment asks for (a page count in the attachment's
// parameters is ignored by the embedded engine; only its configuration is read).
TEST(CFbDatabaseOpen, TheEngineCachesThePagesAsked) {
    TempFolder folder;
    bool created = false;
    auto db = CFbDatabase::open(folder.path(), "cache", created);
    auto read = db->begin(CFbAttachment::Access::Read);
    auto select = db->prepare(*read, "SELECT MON$PAGE_BUFFERS FROM MON$DATABASE", "cache");
    auto rows = select->open(*read);
    ASSERT_TRUE(rows->fetch());
    EXPECT_EQ(select->output().text(0, *db, *read), std::to_string(CFbClient::kCachePages));
}

// With that cache the engine still reads the file through the system's file cache: it does not
// open the file for direct I/O (which it does from its threshold on), so that pages not yet in
// its cache are read from memory after a restart.
TEST(CFbDatabaseOpen, TheEngineReadsTheFileThroughTheSystemsCache) {
    TempFolder folder;
    bool created = false;
    auto db = CFbDatabase::open(folder.path(), "cache", created);
    const std::filesystem::path file =
        std::filesystem::canonical(CFbDatabase::fileName(folder.path(), "cache"));
    int opened = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(fd.path(), ignored) != file)
            continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        std::string field, flags;
        while (info >> field && field != "flags:")
            info.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        ASSERT_TRUE(info >> flags) << fd.path();
        EXPECT_EQ(std::stoul(flags, nullptr, 8) & O_DIRECT, 0u) << fd.path() << " flags " << flags;
        ++opened;
    }
    EXPECT_GT(opened, 0) << file;
}

// A database made before a unique index existed gets it when it is opened; one whose rows
// break the index is not opened.
TEST(CFbDatabaseOpen, AnExistingDatabaseGetsTheUniqueIndexesItLacks) {
    TempFolder folder;
    bool created = false;
    CFbDatabase::open(folder.path(), "old", created)->detach();
    const std::string file = folder.file("old.fdb");
    const char* const indexes =
        "SELECT COUNT(*) AS N FROM RDB$INDICES WHERE RDB$INDEX_NAME IN "
        "('QEL_ACCOUNTS_NAME_CLASS', 'QEL_REP_PEERS_TARGET')";
    EXPECT_NE(isqlList(file, indexes).find("N                               2"), std::string::npos);
    isqlList(file, "DROP INDEX QEL_ACCOUNTS_NAME_CLASS; DROP INDEX QEL_REP_PEERS_TARGET; COMMIT; "
                   "INSERT INTO qel_accounts (PK, NAME, ACLASS) VALUES (1, 'a', 'device'); "
                   "INSERT INTO qel_accounts (PK, NAME, ACLASS) VALUES (2, 'a', 'device4'); "
                   "COMMIT");
    ASSERT_NE(isqlList(file, indexes).find("N                               0"), std::string::npos);
    {
        auto db = CFbDatabase::open(folder.path(), "old", created);
        EXPECT_FALSE(created);
        const CFbSchema::IndexUpgrade upgrade = CFbSchema::addMissingIndexes(*db);
        EXPECT_EQ(upgrade.created,
                  (std::vector<std::string>{"qel_accounts_name_class", "qel_rep_peers_target"}));
        EXPECT_TRUE(upgrade.failed.empty());
        db->detach();
    }
    EXPECT_NE(isqlList(file, indexes).find("N                               2"), std::string::npos);
    // Rows stored before the index that break it: the index is reported, the database opens.
    isqlList(file, "DROP INDEX QEL_ACCOUNTS_NAME_CLASS; COMMIT; "
                   "INSERT INTO qel_accounts (PK, NAME, ACLASS) VALUES (3, 'a', 'device'); COMMIT");
    auto db = CFbDatabase::open(folder.path(), "old", created);
    const CFbSchema::IndexUpgrade upgrade = CFbSchema::addMissingIndexes(*db);
    EXPECT_TRUE(upgrade.created.empty());
    ASSERT_EQ(upgrade.failed.size(), 1u);
    EXPECT_EQ(upgrade.failed[0].first, "qel_accounts_name_class");
}

TEST(CFbDatabaseOpen, ThreadsThatCreateTogetherShareOneDatabase) {
    TempFolder folder;
    std::atomic<int> creators{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            try {
                bool created = false;
                CFbDatabase::open(folder.path(), "shared", created)->detach();
                creators += created ? 1 : 0;
            } catch (...) {
                ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GE(creators.load(), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(CFbDatabaseOpen, RefusesNamesThatLeaveTheFolder) {
    TempFolder folder;
    for (const char* name : {"", "../up", "a/b", ".hidden", "/abs"}) {
        bool created = false;
        qel::test::expectFailure([&] { CFbDatabase::open(folder.path(), name, created); },
                            std::string("Cannot use '") + name + "' as a database name.",
                            "A database name is a file name without folders.");
    }
}

TEST(CFbDatabaseOpen, ReportsAFolderItCannotWriteWithTheSystemText) {
    TempFolder folder;
    bool created = false;
    const std::string missing = folder.file("missing");
    qel::test::expectFailure([&] { CFbDatabase::open(missing, "demo", created); },
                        "Cannot create database '" + missing + "/demo.fdb'.",
                        "No such file or directory");
}

TEST(CFbDatabaseOpen, ReportsAFileThatIsNoDatabaseWithTheEngineText) {
    TempFolder folder;
    folder.write("junk.fdb", std::string(16384, 'x'));
    bool created = false;
    const CException e = qel::test::expectFailure(
        [&] { CFbDatabase::open(folder.path(), "junk", created); },
        "Cannot open database '" + folder.file("junk.fdb") + "'.",
        "file " + folder.file("junk.fdb") + " is not a valid database");
    EXPECT_EQ(e.module(), "host_db");
}

// The generator procedure that the standard statements call, with names from the schema and
// with names that try to be more than a name.
TEST(CFbSchemaGenerators, SetOnlyGeneratorsThatExist) {
    TempFolder folder;
    bool created = false;
    auto db = CFbDatabase::open(folder.path(), "gen", created);
    auto write = db->begin(CFbAttachment::Access::Write);
    auto set = db->prepare(*write, "EXECUTE PROCEDURE SET_GENERATOR(?, ?)", "set");
    set->bind(0, "QEL_DOMAINS", *write);
    set->bind(1, "4294967296", *write);
    set->execute(*write);
    auto next = db->prepare(*write, "SELECT GEN_ID(qel_domains, 1) FROM RDB$DATABASE", "next");
    auto rows = next->open(*write);
    ASSERT_TRUE(rows->fetch());
    EXPECT_EQ(next->output().text(0, *db, *write), "4294967297");
    EXPECT_EQ(next->output().column(0).name, "GEN_ID");
    rows->close();
    for (const char* name : {"qel_domains", "NOPE", "QEL_DOMAINS\", 1) FROM RDB$DATABASE --",
                             "RDB$BACKUP_HISTORY"}) {
        set->bind(0, name, *write);
        set->bind(1, "1", *write);
        try {
            set->execute(*write);
            ADD_FAILURE() << "generator set: " << name;
        } catch (CException& e) {
            EXPECT_EQ(e.message().text(), "Cannot execute statement 'set'.");
            EXPECT_EQ(e.reason().text().rfind("exception 1 NO_SUCH_GENERATOR No such generator. "
                                              "At procedure 'SET_GENERATOR'",
                                              0),
                      0u)
                << e.reason().text();
        }
    }
    write->commit();
}

TEST(CFbSchemaScripts, AreInFileNameOrder) {
    for (const auto* scripts : {&CFbSchema::scripts(), &CFbSchema::all()}) {
        ASSERT_GE(scripts->size(), 1u);
        EXPECT_EQ(scripts->front().first, "00_framework.sql");
        for (size_t i = 1; i < scripts->size(); ++i)
            EXPECT_LT((*scripts)[i - 1].first, (*scripts)[i].first);
    }
}

TEST(CFbSchemaScripts, RunTheRecordTablesMadeFromTheirSchemaAfterTheFrameworkScript) {
    const auto& all = CFbSchema::all();
    ASSERT_EQ(all.size(), CFbSchema::scripts().size() + 1);
    const auto tables = std::find_if(all.begin(), all.end(),
                                     [](const auto& s) { return s.first == "10_tables.sql"; });
    ASSERT_NE(tables, all.end());
    EXPECT_EQ(tables->second, CPrstSchemas::ddl());
    EXPECT_EQ(all.front().first, "00_framework.sql");
}

} // namespace
} // namespace qel::host
