// host/db/tests/CFbSchemaTest.cpp
// A database made by an older host gets the indexes added since when it is opened again.
#include "host/db/CFbSchema.h"
#include "host/db/CFbTransaction.h"
#include "host/db/tests/FbTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qel::host::test {
namespace {

// Checks how an existing database is brought up to date: a new one is opened, three indexes are
// dropped, and addMissingIndexes() has to restore those the data allows. The helper runs each
// statement in a write transaction of its own and commits it, so every change is in place before
// the next statement. The outcome is read from the returned lists, through isql, and by a second
// upgrade on a new attachment.
void run(CFbAttachment& db, const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) {
        auto transaction = db.begin(CFbAttachment::Access::Write);
        db.execute(*transaction, sql);
        transaction->commit();
    }
}

TEST(CFbSchemaUpgrade, CreatesTheMissingIndexesOnceAndReportsOneThatCannotBeMade) {
    TempFolder folder;
    bool created = false;
    auto db = CFbDatabase::open(folder.path(), "old", created);
    ASSERT_TRUE(created);
    // A database just created already has every index, so there is nothing to add.
    EXPECT_TRUE(CFbSchema::addMissingIndexes(*db).created.empty());
    // As an older host left it: three indexes missing, and rows that a unique one refuses.
    run(*db, {"DROP INDEX dhcp_abindings4_ippk", "DROP INDEX dhcp_apools6_rangepk",
              "DROP INDEX qel_keyvalues_key",
              "INSERT INTO qel_keyvalues (PK, KCLASS, SUBCLASS, KKEY) VALUES (1, 'c', 's', 'k')",
              "INSERT INTO qel_keyvalues (PK, KCLASS, SUBCLASS, KKEY) VALUES (2, 'c', 's', 'k')"});
    const CFbSchema::IndexUpgrade upgrade = CFbSchema::addMissingIndexes(*db);
    EXPECT_EQ(upgrade.created,
              (std::vector<std::string>{"dhcp_abindings4_ippk", "dhcp_apools6_rangepk"}));
    // The two rows differ in PK alone, so the unique index cannot be built over them. The failure
    // is reported as a name and reason pair and does not keep the other two indexes from being
    // made.
    ASSERT_EQ(upgrade.failed.size(), 1u);
    EXPECT_EQ(upgrade.failed[0].first, "qel_keyvalues_key");
    EXPECT_NE(upgrade.failed[0].second.find("duplicate"), std::string::npos)
        << upgrade.failed[0].second;
    const std::string file = db->path();
    db->detach();
    // Unquoted names are stored in upper case, hence the spelling here.
    for (const char* index : {"DHCP_ABINDINGS4_IPPK", "DHCP_APOOLS6_RANGEPK"})
        EXPECT_NE(isqlList(file, std::string("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE "
                                             "RDB$INDEX_NAME = '") +
                                     index + "'")
                      .find(index),
                  std::string::npos)
            << index;
    auto again = CFbAttachment::attach(file);
    const CFbSchema::IndexUpgrade second = CFbSchema::addMissingIndexes(*again);
    EXPECT_TRUE(second.created.empty());
    // The duplicate rows are still there, so the same index fails again, while the two restored
    // ones are not made twice.
    EXPECT_EQ(second.failed.size(), 1u);
}

} // namespace
} // namespace qel::host::test
