// host/db/tests/DatabaseTemplateTest.cpp
#include "class_a/standard/tests/support/DatabaseTemplate.h"

#include "host/db/CFbAttachment.h"
#include "host/db/CFbDatabase.h"
#include "host/db/CFbResultSet.h"
#include "host/db/CFbStatement.h"
#include "host/db/CFbTransaction.h"
#include "host/db/tests/FbTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace qel::host {
namespace {

using test::TempFolder;

int64_t typeRows(CFbAttachment& db) {
    auto read = db.begin(CFbAttachment::Access::Read);
    auto count = db.prepare(*read, "SELECT COUNT(*) FROM fb_types", "count");
    auto rows = count->open(*read);
    EXPECT_TRUE(rows->fetch());
    return std::stoll(count->output().text(0, db, *read));
}

// Copies of the database made once are files of their own, as a database made afresh is: only
// this user reads them, and two of them open at once keep their rows apart.
TEST(DatabaseTemplate, CopiesAreDatabasesOfTheirOwn) {
    TempFolder folder;
    const std::string one = test::copyTestDatabase(folder.path(), "one");
    const std::string two = test::copyTestDatabase(folder.path(), "two");
    for (const std::string& file : {one, two}) {
        struct stat info {};
        ASSERT_EQ(::lstat(file.c_str(), &info), 0) << file;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << file;
        EXPECT_EQ(info.st_mode & 07777, 0600u) << file;
        EXPECT_EQ(info.st_uid, ::getuid()) << file;
        EXPECT_EQ(info.st_nlink, 1u) << file << " is a link";
    }
    bool created = true;
    auto first = CFbDatabase::open(folder.path(), "one", created);
    EXPECT_FALSE(created);
    auto second = CFbDatabase::open(folder.path(), "two", created);
    EXPECT_FALSE(created);
    {
        auto write = first->begin(CFbAttachment::Access::Write);
        first->execute(*write, "INSERT INTO fb_types (PK, V) VALUES (1, 'first only')");
        write->commit();
    }
    EXPECT_EQ(typeRows(*first), 1);
    EXPECT_EQ(typeRows(*second), 0);
    second->detach();
    first->detach();
}

} // namespace
} // namespace qel::host
