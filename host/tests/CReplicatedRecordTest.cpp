// host/tests/CReplicatedRecordTest.cpp
#include "host/console/CReplicatedRecord.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

using qel::host::CReplicatedRecord;
using qel::test::expectFailure;

namespace {

TEST(CReplicatedRecord, SortsTheKeysIntoTheChangeItsQueryAndTheObject) {
    const CReplicatedRecord record = CReplicatedRecord::parse(
        "sync_keyvalue\n_event_operation=modify\n_event_server=3\n"
        "_event_time=Fri Jan 02 03:04:05 2026\nquery=134\nquery.KKEY=a\nq.KCLASS=c\noid=9\n"
        "_overwrite=1\nkey=a\nvalue=x=y\n");
    EXPECT_EQ(record.recordClass(), "keyvalue");
    EXPECT_EQ(record.operation(), "modify");
    ASSERT_TRUE(record.server());
    EXPECT_EQ(*record.server(), 3);
    ASSERT_TRUE(record.time());
    EXPECT_EQ(record.time()->value(), 1767323045); // 2026-01-02 03:04:05 UTC
    EXPECT_EQ(record.queryKind(), 134);
    EXPECT_EQ(record.query().size(), 2u);
    EXPECT_EQ(record.query().getOr("KKEY", ""), "a");
    EXPECT_EQ(record.query().getOr("KCLASS", ""), "c");
    EXPECT_EQ(record.object().size(), 2u);
    EXPECT_EQ(record.object().getOr("value", ""), "x=y");
}

TEST(CReplicatedRecord, KeepsEveryPairOfARepeatedKeyInItsOrderAndHandsThePairsOver) {
    CReplicatedRecord record = CReplicatedRecord::parse(
        "sync_address_binding\n_event_operation=add\nquery=131\nquery.IPADDR=10.0.0.2\n"
        "domains+=b\nq.IPADDR=10.0.0.1\ndomains+=a\nipaddr=10.0.0.2\noid=7\ndomains+=c\n");
    EXPECT_EQ(record.query().string(), "IPADDR=10.0.0.1\nIPADDR=10.0.0.2\n");
    EXPECT_EQ(record.object().string(), "domains+=b\ndomains+=a\ndomains+=c\nipaddr=10.0.0.2\n");
    qel::CStringMap query(false);
    qel::CStringMap object(false);
    record.takeMaps(query, object);
    EXPECT_EQ(query.string(), "IPADDR=10.0.0.1\nIPADDR=10.0.0.2\n");
    EXPECT_EQ(object.string(), "domains+=b\ndomains+=a\ndomains+=c\nipaddr=10.0.0.2\n");
    EXPECT_TRUE(record.query().empty());
    EXPECT_TRUE(record.object().empty());
}

TEST(CReplicatedRecord, NamesNoOriginOrTimeWhenTheRecordGivesNone) {
    const CReplicatedRecord record = CReplicatedRecord::parse("sync_domain\n_event_operation=del\n");
    EXPECT_EQ(record.recordClass(), "domain");
    EXPECT_FALSE(record.server());
    EXPECT_FALSE(record.time());
    EXPECT_EQ(record.queryKind(), 0);
    EXPECT_TRUE(record.object().empty());
}

TEST(CReplicatedRecord, RefusesWhatItCannotReadOrWhatContradictsItself) {
    struct Case {
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"sync_keyvalue", "Unknown operation ''."},
        {"sync_keyvalue\n_event_operation=rename\n", "Unknown operation 'rename'."},
        {"sync_keyvalue\n_event_operation=add\n_event_time=soon\n", "Invalid event time 'soon'."},
        {"sync_keyvalue\n_event_operation=add\nkey=a\rb\n",
         "The value of 'key' holds a line break."},
        {std::string("sync_keyvalue\n_event_operation=add\nk\0y=a\n", 41), "A key holds a NUL byte."},
        {"sync_keyvalue\n_event_operation=add\n_event_operation=del\n",
         "The key '_event_operation' comes twice."},
        {"sync_keyvalue\n_event_server=1\n_event_server=x\n_event_operation=add\n",
         "The key '_event_server' comes twice."},
        {"sync_keyvalue\n_event_operation=add\nquery=134\nquery=2\n",
         "The key 'query' comes twice."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectFailure([&] { CReplicatedRecord::parse(c.text); },
                      "Cannot apply a record of class 'keyvalue'.", c.reason);
    }
}

TEST(CReplicatedRecord, ReadsEachRecordsOwnEventTimeWhateverTheRecordBeforeIt) {
    // Read in turn, as an applier's records come: the same time again, another, one that is no
    // time, and the first again; each against the calendar's own conversion.
    const auto utc = [](int year, int month, int day, int hour, int minute, int second) {
        std::tm fields{};
        fields.tm_year = year - 1900;
        fields.tm_mon = month - 1;
        fields.tm_mday = day;
        fields.tm_hour = hour;
        fields.tm_min = minute;
        fields.tm_sec = second;
        return static_cast<int64_t>(timegm(&fields));
    };
    struct Case {
        std::string time;
        int64_t seconds; // -1: refused
    };
    const Case cases[] = {
        {"Fri Jan 02 03:04:05 2026", utc(2026, 1, 2, 3, 4, 5)},
        {"Fri Jan 02 03:04:05 2026", utc(2026, 1, 2, 3, 4, 5)},
        {"Fri Jan 02 03:04:06 2026", utc(2026, 1, 2, 3, 4, 6)},
        {"Fri Jam 02 03:04:05 2026", -1},
        {"Fri Jam 02 03:04:05 2026", -1},
        {"Sat Feb 28 23:59:59 2026", utc(2026, 2, 28, 23, 59, 59)},
        {"Fri Jan 02 03:04:05 2026", utc(2026, 1, 2, 3, 4, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const std::string text = "sync_keyvalue\n_event_operation=add\n_event_time=" + c.time + "\n";
        if (c.seconds < 0) {
            expectFailure([&] { CReplicatedRecord::parse(text); },
                          "Cannot apply a record of class 'keyvalue'.",
                          "Invalid event time '" + c.time + "'.");
            continue;
        }
        const CReplicatedRecord record = CReplicatedRecord::parse(text);
        ASSERT_TRUE(record.time());
        EXPECT_EQ(record.time()->value(), c.seconds);
    }
}

} // namespace
