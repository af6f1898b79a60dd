// class_b/dhcp/leasecast/tests/CWriterTargetTest.cpp
#include "class_b/dhcp/leasecast/CWriterTarget.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/tests/support/FileSizeLimit.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace qel;

using leasecast::test::peer;
using leasecast::test::StorageFixture;

namespace {

std::string keyValue(int key) {
    return "sync_keyvalue\nquery=2\n_overwrite=true\n_event_operation=modify\nq.OID=" +
           std::to_string(4096 + key) + "\nclass=c\nkey=k" + std::to_string(key) + "\nvalue=v\n\n";
}

struct GatheringFixture : StorageFixture {
    GatheringFixture() : target(&controller, folder(), peer("target=a\nclasses=*\n")) {
        std::filesystem::create_directories(folder());
        target.setGathering(1 << 20);
    }
    std::string folder() const { return peerFolder("a") + "/resync"; }
    std::string working() const { return folder() + "/transactions.log"; }
    std::string closed(int number) const {
        char name[32];
        std::snprintf(name, sizeof(name), "/%012d-transactions.log", number);
        return folder() + name;
    }
    /// The records from first to last as the file holds them, the context record first.
    static std::string records(int first, int last) {
        std::string text = "set_context=4\n\n";
        for (int key = first; key <= last; ++key)
            text += keyValue(key) + "\n";
        return text;
    }
    CWriterTarget target;
};

// Gathered records reach the file at a flush, a reopen or a close, as the same bytes, cut at
// the same records by the caps, as records written one by one.
TEST(CWriterTargetGathering, GatheredRecordsReachTheFileAsRecordsWrittenOneByOne) {
    GatheringFixture f;
    f.target.setLimits(3, UINT64_MAX);
    for (int key = 0; key < 2; ++key)
        f.target.write(4, "keyvalue", keyValue(key));
    EXPECT_EQ(StorageFixture::read(f.working()), "");
    EXPECT_EQ(f.target.records(), 2u);
    EXPECT_EQ(f.target.bytes(), GatheringFixture::records(0, 1).size());
    f.target.flush();
    EXPECT_EQ(StorageFixture::read(f.working()), GatheringFixture::records(0, 1));
    // The cap closes the log with the record before it; the next log starts with its context.
    for (int key = 2; key < 5; ++key)
        f.target.write(4, "keyvalue", keyValue(key));
    EXPECT_EQ(StorageFixture::read(f.closed(0)), GatheringFixture::records(0, 2));
    f.target.close();
    EXPECT_EQ(StorageFixture::read(f.closed(1)), GatheringFixture::records(3, 4));
    EXPECT_FALSE(std::filesystem::exists(f.working()));
}

// A write that fails at a flush cuts the log back to the records written before the gathered
// ones, closes and numbers it, and throws; nothing gathered is left to reach a later log.
TEST(CWriterTargetGathering, AFailedFlushKeepsTheRecordsWrittenBeforeAndThrows) {
    GatheringFixture f;
    for (int key = 0; key < 3; ++key)
        f.target.write(4, "keyvalue", keyValue(key));
    f.target.flush();
    const std::string whole = GatheringFixture::records(0, 2);
    for (int key = 3; key < 40; ++key)
        f.target.write(4, "keyvalue", keyValue(key));
    std::string failure;
    {
        qel::test::FileSizeLimit limit(whole.size() + 100);
        try {
            f.target.flush();
        } catch (qel::CException& e) {
            failure = e.message().text();
        }
    }
    EXPECT_EQ(failure, "Cannot write a change of class 'keyvalue' for server a to transaction "
                       "log '" + f.working() + "'.");
    EXPECT_EQ(StorageFixture::read(f.closed(0)), whole);
    EXPECT_FALSE(std::filesystem::exists(f.working()));
    // The next record opens a new log of its own.
    f.target.write(4, "keyvalue", keyValue(50));
    f.target.close();
    EXPECT_EQ(StorageFixture::read(f.closed(1)), GatheringFixture::records(50, 50));
}

std::string account(int key) {
    return "sync_account\nquery=1\n_overwrite=true\n_event_operation=modify\n_event_time=t\n"
           "_event_server=0\nq.NAME=relay-" + std::to_string(key) + "\nname=relay-" +
           std::to_string(key) + "\nenabled=true\n\n";
}

// Records of several classes gathered together: a failed flush names the class of the record
// the file could not take, not that of the last record gathered.
TEST(CWriterTargetGathering, AFailedFlushNamesTheClassOfTheRecordNotWritten) {
    const std::string whole = GatheringFixture::records(0, 2);
    // Family 6's context record, then three accounts, then three key/value records.
    const size_t context = std::string("set_context=6\n\n").size();
    const size_t accounts = 3 * (account(0).size() + 1);
    struct Case {
        const char* name;
        size_t room;
        const char* className;
    };
    const Case cases[] = {
        {"in the context record", 5, "account"},
        {"in the first account", context + 10, "account"},
        {"in the last account", context + accounts - 3, "account"},
        {"at the first key/value record", context + accounts, "keyvalue"},
        {"in the last key/value record", context + accounts + 2 * (keyValue(3).size() + 1) + 10,
         "keyvalue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GatheringFixture f;
        for (int key = 0; key < 3; ++key)
            f.target.write(4, "keyvalue", keyValue(key));
        f.target.flush();
        for (int key = 0; key < 3; ++key)
            f.target.write(6, "account", account(key));
        for (int key = 3; key < 6; ++key)
            f.target.write(6, "keyvalue", keyValue(key));
        std::string failure;
        {
            qel::test::FileSizeLimit limit(whole.size() + c.room);
            try {
                f.target.flush();
            } catch (qel::CException& e) {
                failure = e.message().text();
            }
        }
        EXPECT_EQ(failure, std::string("Cannot write a change of class '") + c.className +
                               "' for server a to transaction log '" + f.working() + "'.");
        EXPECT_EQ(StorageFixture::read(f.closed(0)), whole);
    }
}

// A discarded log takes what was gathered with it.
TEST(CWriterTargetGathering, DiscardDropsWhatWasGathered) {
    GatheringFixture f;
    f.target.write(4, "keyvalue", keyValue(0));
    f.target.discard();
    f.target.flush();
    EXPECT_EQ(StorageFixture::names(f.folder()), std::vector<std::string>{});
}

} // namespace
