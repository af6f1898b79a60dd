// host/replication/tests/CReplicationApplierTest.cpp
// What a replication peer sends, applied by the host's console to its database on the
// Firebird plug-in and read back by isql.
#include "host/console/CReplicationApplier.h"

#include "class_a/ace_ext/CICommandQueueTask.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_b/dhcp/leasecast/CPublisherTLS.h"
#include "class_b/dhcp/leasecast/CReceiverProcessor.h"
#include "class_b/dhcp/pulsewire/tests/PulsewireTestSupport.h"
#include "host/console/CRConsoleServer.h"
#include "host/console/CReplicationCommandHandler.h"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstGenericInitializer.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/standard/tests/ExpectFailure.h"
#include "class_b/dhcp/leasecast/tests/GenericRecordsTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;
using namespace qel::test;

namespace {

class CReplicationApplierTest : public leasecast::test::GenericRecordsTest {};

// What a peer sends, applied by the host's console to its database and read back by isql.
TEST_F(CReplicationApplierTest, TheHostsConsoleAppliesAPublishedLogInOneGo) {
    const int32_t gone = storedKeyValue("class=c\nkey=old\nvalue=1\n");
    pulsewire::test::FakeBus bus;
    auto handler = std::make_shared<qel::host::CReplicationCommandHandler>(&_master, &bus);
    qel::host::CRConsoleServer server;
    server.setPassword("s3cret pass");
    server.setHandler(handler);
    server.start(CEndpoint("127.0.0.1:0"));
    const CEndpoint query = server.openQueryPort(CEndpoint("127.0.0.1:0"));
    const std::string log =
        "set_context=4\n\n"
        "sync_keyvalue\n_event_operation=add\n_event_server=3\n_event_time=x\nquery=134\n"
        "query.KCLASS=c\nquery.KKEY=a\nquery.SUBCLASS=\nclass=c\nkey=a\nvalue=first\n\n"
        "sync_keyvalue\n_event_operation=add\n_event_server=3\n_event_time=x\nquery=134\n"
        "query.KCLASS=c\nquery.KKEY=b\nquery.SUBCLASS=\nclass=c\nkey=b\nvalue=second\n\n"
        "sync_keyvalue\n_event_operation=modify\n_event_server=3\n_event_time=x\nquery=134\n"
        "query.KCLASS=c\nquery.KKEY=a\nquery.SUBCLASS=\nclass=c\nkey=a\nvalue=changed\n\n"
        "sync_keyvalue\n_event_operation=del\n_event_server=3\n_event_time=x\nquery=134\n"
        "query.KCLASS=c\nquery.KKEY=old\nquery.SUBCLASS=\n\n";
    _dir.write("000000000000-transactions.log", log);
    {
        CPublisherTLS publisher(&_master, query.string(), _dir.path(), "sync", "s3cret pass", true);
        publisher.connect();
        publisher.processor().execute(_dir.path(), "000000000000-transactions.log");
        publisher.disconnect();
    }
    server.stop();
    EXPECT_EQ(
        tableRows(
            "SELECT KCLASS, KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues ORDER BY KKEY"),
        (std::vector<std::string>{"c|a|changed", "c|b|second"}));
    // Each change goes on the bus with the origin's index, so that it never goes back there.
    const auto events = bus.published("keyvalue");
    ASSERT_EQ(events.size(), 4u);
    const char* types[] = {"add", "add", "modify", "del"};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i]->type(), types[i]) << i;
        EXPECT_EQ(events[i]->server(), 3) << i;
        ASSERT_NE(CPrstObjectEvent::fromAppEvent(events[i]), nullptr);
    }
    EXPECT_EQ(CReceiverProcessor::instanceNumber(events[3]->instance()), gone);

    // The same log again changes nothing: the two adds find their objects as they are, the
    // deleted one is gone; only the first add, which changes "a" back, is published.
    {
        qel::host::CReplicationApplier applier(&_master, &bus);
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find("\n\n", start);
            if (end == std::string::npos)
                break;
            applier.execute(log.substr(start, end + 1 - start));
            start = end + 2;
        }
    }
    const auto again = bus.published("keyvalue");
    ASSERT_EQ(again.size(), 6u);
    EXPECT_EQ(again[4]->type(), "modify");
    EXPECT_EQ(again[5]->type(), "modify");
    EXPECT_EQ(tableRows("SELECT KCLASS, KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues "
                        "ORDER BY KKEY"),
              (std::vector<std::string>{"c|a|changed", "c|b|second"}));
}

TEST_F(CReplicationApplierTest, AnAbortedOrDroppedTransactionAppliesNothing) {
    const std::string record =
        "sync_keyvalue\n_event_operation=add\n_event_server=3\nquery=134\nquery.KCLASS=c\n"
        "query.KKEY=a\nquery.SUBCLASS=\nclass=c\nkey=a\nvalue=v\n";
    pulsewire::test::FakeBus bus;
    {
        qel::host::CReplicationApplier applier(&_master, &bus);
        EXPECT_TRUE(applier.execute("begin_transaction\n\n").records.size() == 1);
        applier.execute(record);
        EXPECT_EQ(applier.pending(), 1u);
        applier.execute("abort_transaction");
        EXPECT_EQ(applier.pending(), 0u);
        applier.execute("begin_transaction");
        applier.execute(record);
        // The link drops: the applier goes with its open transaction.
    }
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_keyvalues"), std::vector<std::string>{"0"});
    EXPECT_TRUE(bus.published().empty());
}

TEST_F(CReplicationApplierTest, ARecordThatFailsRollsTheWholeTransactionBack) {
    const std::string good =
        "sync_keyvalue\n_event_operation=add\n_event_server=3\nquery=134\nquery.KCLASS=c\n"
        "query.KKEY=a\nquery.SUBCLASS=\nclass=c\nkey=a\nvalue=v\n";
    // No value: refused by the record class when it is applied, after the first was written.
    const std::string bad = "sync_keyvalue\n_event_operation=add\n_event_server=3\nquery=134\n"
                            "query.KCLASS=c\nquery.KKEY=b\nquery.SUBCLASS=\nclass=c\nkey=b\n";
    pulsewire::test::FakeBus bus;
    {
        qel::host::CReplicationApplier applier(&_master, &bus);
        applier.execute("begin_transaction");
        applier.execute(good);
        applier.execute(bad);
        const auto reply = applier.execute("end_transaction");
        ASSERT_EQ(reply.records.size(), 1u);
        EXPECT_EQ(reply.records[0].getOr("code", ""), "nak");
        // The same log again, without the bad record, goes through.
        applier.execute("begin_transaction");
        applier.execute(good);
        EXPECT_EQ(applier.execute("end_transaction").records[0].getOr("code", ""), "ack");
    }
    EXPECT_EQ(tableRows("SELECT KKEY FROM qel_keyvalues"), std::vector<std::string>{"a"});
    // Nothing of the failed transaction was published, and its first record was rolled back:
    // the second try adds "a" anew (a record already there would change nothing and publish
    // nothing).
    const auto events = bus.published();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->type(), "add");
}

TEST_F(CReplicationApplierTest, TheConsoleRefusesWhatItCannotApply) {
    struct RefusalCase {
        std::string command;
        std::string message;
    };
    const std::string head = "sync_keyvalue\n_event_server=3\nquery=134\nquery.KCLASS=c\n"
                             "query.KKEY=a\n";
    const RefusalCase cases[] = {
        {"end_transaction", "No transaction is open."},
        {"set_context=5", "Unknown protocol family '5'."},
        {"drop table qel_keyvalues", "Unknown replication command."},
        {"sync_rule\n_event_operation=add\nquery=2\nquery.OID=16\n",
         "Cannot apply a record of class 'rule'. (This host does not keep records of that "
         "class.)"},
        {head + "_event_operation=rename\n",
         "Cannot apply a record of class 'keyvalue'. (Unknown operation 'rename'.)"},
        {"sync_keyvalue\n_event_operation=add\nquery=2\nquery.OID=16\n",
         "Cannot apply a record of class 'keyvalue'. (The record's query does not name the "
         "object.)"},
    };
    qel::host::CReplicationApplier applier(&_master, nullptr);
    for (const auto& c : cases) {
        const auto reply = applier.execute(c.command);
        ASSERT_EQ(reply.records.size(), 1u) << c.command;
        EXPECT_EQ(reply.records[0].getOr("code", ""), "nak") << c.command;
        EXPECT_EQ(reply.records[0].getOr("message", ""), c.message) << c.command;
    }
    // A refused record inside a transaction ends the transaction.
    applier.execute("begin_transaction");
    applier.execute(cases[3].command);
    EXPECT_FALSE(applier.inTransaction());
}

} // namespace
