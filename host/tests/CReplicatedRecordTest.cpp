// host/tests/CReplicatedRecordTest.cpp
#include "host/console/CReplicatedRecord.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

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

} // namespace
