// host/replication/tests/CReplicationApplierTest.cpp
// What a replication peer sends, applied by the host's console to its database on the
// Firebird plug-in and read back by isql.
#include "host/console/CReplicationApplier.h"

#include "class_a/ace_ext/CICommandQueueTask.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_b/dhcp/leasecast/CLeasecastClientServerError.h"
#include "class_b/dhcp/leasecast/CPublisherTLS.h"
#include "class_b/dhcp/leasecast/CReceiverProcessor.h"
#include "class_b/dhcp/leasecast/CSyncConstants.h"
#include "class_b/dhcp/pulsewire/tests/support/PulsewireTestSupport.h"
#include "host/CHostRecordsFile.h"
#include "host/console/CRConsoleServer.h"
#include "host/console/CReplicationCommandHandler.h"
#include "host/console/CReplicationObjectLocks.h"
#include "host/console/tests/support/CReplicationApplierProbe.h"

#include "class_a/prst_generic/CPasswordHash.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/prst_generic/CPrstKeyValue.h"
#include "class_a/prst_generic/CPrstLastChanges.h"
#include "class_a/standard/CTimeT.h"
#include "class_a/standard/qel_text.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/leasecast/tests/support/GenericRecordsTest.h"
#include "host/replication/tests/support/ApplierTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qel;
using namespace qel::test;
using qel::host::test::everyRow;
using qel::host::test::heard;
using qel::host::test::peerBinding;
using qel::host::test::timedChange;
using qel::host::test::withOwnStatement;
using Probe = qel::host::test::CReplicationApplierProbe;

namespace {

struct SameObjectCase;

// On the host's own catalogue, which the applier's sessions read.
class CReplicationApplierTest : public qel::host::test::ApplierTest {
protected:
    /// Opens the applier's transaction with the case's first add, and leaves it open; whether
    /// every command was acknowledged.
    static bool openWithTheFirst(qel::host::CReplicationApplier& applier, const SameObjectCase& c);
    /// Applies the records, each a console command, one transaction around them, on an applier
    /// of its own, gone before isql reads; the reply code of "end_transaction".
    std::string applied(const std::vector<std::string>& records,
                        pulsewire::test::FakeBus* bus = nullptr) {
        qel::host::CReplicationApplier applier(&_master, bus);
        return applied(applier, records);
    }
    static std::string applied(qel::host::CReplicationApplier& applier,
                               const std::vector<std::string>& records) {
        EXPECT_EQ(code(applier.execute("begin_transaction")), "ack");
        for (const std::string& r : records) {
            const auto reply = applier.execute(r);
            EXPECT_EQ(code(reply), "ack") << r << reply.records[0].getOr("message", "");
        }
        const auto end = applier.execute("end_transaction");
        if (code(end) != "ack")
            return code(end) + ": " + end.records[0].getOr("message", "");
        return code(end);
    }
};

/// Now: what the tests store is stamped with the clock, and a change made now is not older.
int64_t now() {
    return CTimeT().setNow();
}
std::string stamp() {
    return CTimeT(now()).dateUTC();
}

std::string change(const std::string& recordClass, const std::string& operation,
                   const std::string& query, const std::string& object = "") {
    return timedChange(recordClass, operation, now(), query, object);
}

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
        "sync_keyvalue\n_event_operation=add\n_event_server=3\n_event_time=" +
        stamp() +
        "\nquery=134\n"
        "query.KCLASS=c\nquery.KKEY=a\nquery.SUBCLASS=\nclass=c\nkey=a\nvalue=first\n\n"
        "sync_keyvalue\n_event_operation=add\n_event_server=3\n_event_time=" +
        stamp() +
        "\nquery=134\n"
        "query.KCLASS=c\nquery.KKEY=b\nquery.SUBCLASS=\nclass=c\nkey=b\nvalue=second\n\n"
        "sync_keyvalue\n_event_operation=modify\n_event_server=3\n_event_time=" +
        stamp() +
        "\nquery=134\n"
        "query.KCLASS=c\nquery.KKEY=a\nquery.SUBCLASS=\nclass=c\nkey=a\nvalue=changed\n\n"
        "sync_keyvalue\n_event_operation=del\n_event_server=3\n_event_time=" +
        stamp() +
        "\nquery=134\n"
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

/// Hands every command on and keeps its first line, in the order the console saw them.
class RecordingHandler : public qel::host::CIConsoleCommandHandler {
public:
    explicit RecordingHandler(std::shared_ptr<qel::host::CIConsoleCommandHandler> inner)
        : _inner(std::move(inner)) {}
    qel::host::CConsoleReply execute(const std::string& user, const std::string& command) override {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _seen.push_back(command.substr(0, command.find('\n')));
        }
        return _inner->execute(user, command);
    }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _seen;
    }

private:
    std::shared_ptr<qel::host::CIConsoleCommandHandler> _inner;
    std::mutex _mutex;
    std::vector<std::string> _seen;
};

// A published log whose record k of n is refused while the records after it are already on
// the way: the publisher stops at k's line, counts nothing after it and aborts; the console
// applies none of them. The log mended then goes through whole.
TEST_F(CReplicationApplierTest, ARefusalAmongRecordsOnTheWayStopsTheLogThere) {
    pulsewire::test::FakeBus bus;
    const int n = 40;
    const int k = 12;
    const auto record = [](int i, bool named) {
        const std::string key = "p" + std::to_string(100 + i);
        return "sync_keyvalue\n_event_operation=add\n_event_server=3\n_event_time=" + stamp() +
               "\n" +
               (named ? "query=134\nquery.KCLASS=c\nquery.KKEY=" + key + "\nquery.SUBCLASS=\n"
                      : std::string("query=2\nquery.OID=16\n")) +
               "class=c\nkey=" + key + "\nvalue=v" + std::to_string(i) + "\n\n";
    };
    uint32_t badLine = 0;
    const auto logWith = [&](bool mended) {
        std::string log = "set_context=4\n\n";
        for (int i = 1; i <= n; ++i) {
            log += record(i, mended || i != k);
            if (i == k)
                badLine = static_cast<uint32_t>(std::count(log.begin(), log.end(), '\n'));
        }
        return log;
    };
    const std::string name = "000000000000-transactions.log";
    const std::string path = _dir.path() + "/" + name;
    // One connection to a console of its own, gone before isql reads: the commands the
    // console saw, and the count of records the publisher took as answered.
    const auto publish = [&](const std::string& log, uint64_t& count) {
        _dir.write(name, log);
        auto handler = std::make_shared<RecordingHandler>(
            std::make_shared<qel::host::CReplicationCommandHandler>(&_master, &bus));
        qel::host::CRConsoleServer server;
        server.setPassword("s3cret pass");
        server.setHandler(handler);
        server.start(CEndpoint("127.0.0.1:0"));
        const CEndpoint query = server.openQueryPort(CEndpoint("127.0.0.1:0"));
        {
            CPublisherTLS publisher(&_master, query.string(), _dir.path(), "sync", "s3cret pass",
                                    true);
            publisher.connect();
            try {
                publisher.processor().execute(_dir.path(), name);
            } catch (const CLeasecastClientServerError& e) {
                EXPECT_EQ(e.lineNumber(), static_cast<int32_t>(badLine));
                EXPECT_EQ(e.fileName(), path);
            }
            count = publisher.processor().count();
            publisher.disconnect();
        }
        server.stop();
        return handler->seen();
    };

    uint64_t count = 0;
    const std::vector<std::string> seen = publish(logWith(false), count);
    // The context and the records before k.
    EXPECT_EQ(count, static_cast<uint64_t>(k));
    ASSERT_GE(seen.size(), static_cast<size_t>(k + 3));
    EXPECT_EQ(seen.front(), "begin_transaction");
    EXPECT_EQ(seen.back(), "abort_transaction");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "end_transaction"), 0);
    // Records after k were on the way when the refusal came back.
    EXPECT_GT(seen.size(), static_cast<size_t>(k + 3));
    EXPECT_EQ(tableRows("SELECT KKEY FROM qel_keyvalues"), std::vector<std::string>{});
    EXPECT_TRUE(bus.published("keyvalue").empty());

    const std::vector<std::string> again = publish(logWith(true), count);
    EXPECT_EQ(count, static_cast<uint64_t>(n + 1));
    EXPECT_EQ(again.back(), "end_transaction");
    std::vector<std::string> keys;
    for (int i = 1; i <= n; ++i)
        keys.push_back("p" + std::to_string(100 + i));
    EXPECT_EQ(tableRows("SELECT KKEY FROM qel_keyvalues ORDER BY KKEY"), keys);
    EXPECT_EQ(bus.published("keyvalue").size(), static_cast<size_t>(n));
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
        EXPECT_EQ(Probe::pending(applier), 1u);
        applier.execute("abort_transaction");
        EXPECT_EQ(Probe::pending(applier), 0u);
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
    const std::string keyValue = "sync_keyvalue\n_event_operation=add\nquery=134\n"
                                 "query.KCLASS=c\nquery.SUBCLASS=\nquery.KKEY=f\nclass=c\nkey=f\n"
                                 "value=v\n";
    const RefusalCase cases[] = {
        {"end_transaction", "No transaction is open."},
        {"set_context=5", "Unknown protocol family '5'."},
        {"drop table qel_keyvalues", "Unknown replication command."},
        // Access entries name their sides by ids, which belong to each server.
        {"sync_user_access_control\n_event_operation=add\nquery=2\nquery.OID=16\n",
         "Cannot apply a record of class 'user_access_control'. (This host does not keep "
         "records of that class.)"},
        {"sync_rule\n_event_operation=add\nquery=2\nquery.OID=16\n",
         "Cannot apply a record of class 'rule'. (The record's query does not name the "
         "object.)"},
        {"sync_user_account\n_event_operation=add\nquery=130\nname=x\n",
         "Cannot apply a record of class 'user_account'. (The record's query does not name the "
         "object.)"},
        {head + "_event_operation=rename\n",
         "Cannot apply a record of class 'keyvalue'. (Unknown operation 'rename'.)"},
        // A key that says one thing of the change says it once: a second would be read apart
        // from its check, or override the first.
        {head + "_event_operation=add\n_event_server=x\n",
         "Cannot apply a record of class 'keyvalue'. (The key '_event_server' comes twice.)"},
        {head + "_event_operation=add\nquery=2\n",
         "Cannot apply a record of class 'keyvalue'. (The key 'query' comes twice.)"},
        {keyValue + "_event_operation=del\n",
         "Cannot apply a record of class 'keyvalue'. (The key '_event_operation' comes twice.)"},
        {keyValue + "_event_time=" + stamp() + "\n_event_time=soon\n",
         "Cannot apply a record of class 'keyvalue'. (The key '_event_time' comes twice.)"},
        {"sync_keyvalue\n_event_operation=add\nquery=2\nquery.OID=16\n",
         "Cannot apply a record of class 'keyvalue'. (The record's query does not name the "
         "object.)"},
        // A field the class does not have is refused, not dropped.
        {keyValue + "ipaddr=\n",
         "Cannot apply a record of class 'keyvalue'. (The class has no field 'ipaddr'.)"},
        {keyValue + std::string(1 << 20, 'f') + "=1\n",
         "Cannot apply a record of class 'keyvalue'. (The class has no field '" +
             std::string(200, 'f') + "...' (1048576 bytes).)"},
        // A password, whose salted hash differs at every setting, hides no other field.
        {"sync_user_account\n_event_operation=add\nquery=130\nquery.NAME=dee\n"
         "description=one\nname=dee\npass=UaSecret-1234\nzzz=1\n",
         "Cannot apply a record of class 'user_account'. (The class has no field 'zzz'.)"},
        {"sync_user_account\n_event_operation=add\nquery=130\nquery.NAME=dee\n"
         "aaa=1\npass=UaSecret-1234\nname=dee\n",
         "Cannot apply a record of class 'user_account'. (The class has no field 'aaa'.)"},
        {"sync_replicate_peer\n_event_operation=add\nquery=130\nquery.TARGET=t:1\ntarget=t:1\n"
         "classes=*\nconsole_user=u\nconsole_pass=p\nhb_monitor=t:1\nnote=x\n",
         "Cannot apply a record of class 'replicate_peer'. (The class has no field 'note'.)"},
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

// A value that a record's text cannot carry never enters: this host could not send the object
// on. The refusal names the key, and nothing of the record is stored.
TEST_F(CReplicationApplierTest, RefusesValuesARecordsTextCannotCarryNamingTheirKey) {
    struct Case {
        const char* name;
        std::string fields;
        std::string reason;
    };
    const std::string query = "query=134\nquery.KCLASS=c\nquery.KKEY=k\nquery.SUBCLASS=\n";
    const Case cases[] = {
        {"a lone carriage return", "class=c\nkey=k\nvalue=a\rb\n",
         "The value of 'value' holds a line break."},
        {"a NUL byte", std::string("class=c\nkey=k\nvalue=a\0b\n", 24),
         "The value of 'value' holds a NUL byte."},
        {"a NUL byte in another value", std::string("class=c\nkey=k\nsubclass=\0\nvalue=v\n", 33),
         "The value of 'subclass' holds a NUL byte."},
        {"a carriage return in a key", "class=c\nkey=k\nvalue=v\nva\rlue=w\n",
         "A key holds a line break."},
    };
    qel::host::CReplicationApplier applier(&_master, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = applier.execute(change("keyvalue", "add", query, c.fields));
        ASSERT_EQ(reply.records.size(), 1u);
        EXPECT_EQ(code(reply), "nak");
        EXPECT_EQ(reply.records[0].getOr("message", ""),
                  "Cannot apply a record of class 'keyvalue'. (" + c.reason + ")");
    }
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_keyvalues WHERE KCLASS = 'c'"),
              std::vector<std::string>{"0"});
}

// Domain memberships arrive by name, as the record's text sets them: "domains" is the full
// list (what a peer's change carries), "domains+" and "domains-" add and remove.
TEST_F(CReplicationApplierTest, DomainKeysSetTheMembershipsTheRecordNames) {
    ASSERT_EQ(openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup"}), 3);
    closeSetUps();
    // The domain entries that name the table's rows ("DOMAIN_ID" and "_" and the table).
    const auto domainsOf = [&](const std::string& table) {
        return tableRows("SELECT n.NAME FROM qel_domain_id d JOIN qel_domain_name_id n ON "
                         "n.DOMAIN_ID = d.DOMAIN_ID WHERE d.SRC_TABLE = CAST(d.DOMAIN_ID AS "
                         "VARCHAR(20)) || '_" + table + "' ORDER BY n.NAME");
    };
    const std::string kv = "query=134\nquery.KCLASS=c\nquery.KKEY=k\nquery.SUBCLASS=\n";
    const std::string keyValue = "class=c\nkey=k\nvalue=v\n";
    const std::string binding = "query=131\nquery.IPADDR=10.0.0.9\n";
    const std::string lease = "client_id=01\nipaddr=10.0.0.9\nlease_duration=60\nrelay=10.0.0.2\n";
    ASSERT_EQ(applied({"set_context=4",
                       change("domain", "add", "query=130\nquery.NAME=Lab-a\n", "name=Lab-a\n"),
                       change("domain", "add", "query=130\nquery.NAME=Lab-b\n", "name=Lab-b\n")}),
              "ack");
    ASSERT_EQ(applied({"set_context=4", change("keyvalue", "add", kv, keyValue + "domains=Lab-a\n"),
                       change("address_binding", "add", binding, lease + "domains=Lab-a\n")}),
              "ack");
    EXPECT_EQ(domainsOf("qel_keyvalues"), (std::vector<std::string>{"Administrators", "Lab-a"}));
    EXPECT_EQ(domainsOf("dhcp_abindings4"), (std::vector<std::string>{"Administrators", "Lab-a"}));
    // Without "domains" a key/value record's text joins the read-only role, as it does here.
    ASSERT_EQ(applied({change("keyvalue", "modify", kv, keyValue + "domains+=Lab-b\n")}), "ack");
    EXPECT_EQ(domainsOf("qel_keyvalues"),
              (std::vector<std::string>{"Administrators", "Lab-a", "Lab-b", "Observers"}));
    ASSERT_EQ(applied({change("keyvalue", "modify", kv, keyValue + "domains-=Lab-a\n")}), "ack");
    EXPECT_EQ(domainsOf("qel_keyvalues"),
              (std::vector<std::string>{"Administrators", "Lab-b", "Observers"}));
    // A peer's change names the object's full list.
    ASSERT_EQ(applied({"set_context=4",
                       change("address_binding", "modify", binding,
                              lease + "domains=Administrators,All devices,Lab-a,Lab-b\n")}),
              "ack");
    EXPECT_EQ(domainsOf("dhcp_abindings4"),
              (std::vector<std::string>{"Administrators", "All devices", "Lab-a", "Lab-b"}));
}

// A refusal quotes no password, whatever ends the record's lines.
TEST_F(CReplicationApplierTest, ARefusalMasksThePasswordsOfTheRecordItQuotes) {
    struct MaskCase {
        const char* name;
        std::string command;
        std::string message;
    };
    const MaskCase cases[] = {
        {"carriage returns",
         "sync_user_account\r_event_operation=add\rquery=130\rname=u\rpass=UaSecret-1234\r"
         "pass_hash=$y$j9T$salt$hash\r",
         "Cannot apply a record of class 'user_account\\x0D_event_operation=add\\x0Dquery=130"
         "\\x0Dname=u\\x0Dpass=**********\\x0Dpass_hash=**********'. (Unknown operation ''.)"},
        {"a peer's", "sync_replicate_peer\rtarget=b\rconsole_pass=enc:00112233\r",
         "Cannot apply a record of class 'replicate_peer\\x0Dtarget=b\\x0Dconsole_pass=**********'. "
         "(Unknown operation ''.)"},
        // A records file or command whose lines end in carriage returns alone is one line:
        // the password in it is masked wherever it stands, and nothing is quoted whole.
        {"a family followed by carriage returns",
         "set_context=4\r\rsync_user_account\r_event_operation=add\rname=u\rpass=UaSecret-1234\r",
         "Unknown protocol family '4\\x0D\\x0Dsync_user_account\\x0D_event_operation=add\\x0D"
         "name=u\\x0Dpass=**********'."},
        {"inside another key's value", "sync_nosuch pass=UaSecret-1234\n_event_operation=add\n",
         "Cannot apply a record of class 'nosuch pass=**********'. (This host does not keep "
         "records of that class.)"},
        {"a 1 MiB class", "sync_" + std::string(1 << 20, 'c') + "\n_event_operation=add\n",
         "Cannot apply a record of class '" + std::string(200, 'c') +
             "...' (1048576 bytes). (This host does not keep records of that class.)"},
        {"a long operation",
         "sync_keyvalue\n_event_operation=" + std::string(300, 'o') + "\nquery=134\n",
         "Cannot apply a record of class 'keyvalue'. (Unknown operation '" + std::string(200, 'o') +
             "...' (300 bytes).)"},
        {"in the operation",
         "sync_user_account\n_event_operation=add\rpass=UaSecret-1234\nquery=130\n",
         "Cannot apply a record of class 'user_account'. (The value of '_event_operation' holds a "
         "line break.)"},
    };
    qel::host::CReplicationApplier applier(&_master, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = applier.execute(c.command);
        ASSERT_EQ(reply.records.size(), 1u);
        EXPECT_EQ(reply.records[0].getOr("message", ""), c.message);
    }
    for (const LogEntry& entry : _master.recorder.entries) {
        EXPECT_EQ(entry.text.find("UaSecret"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("00112233"), std::string::npos) << entry.text;
    }
}

// Each replicated class is found by its record's query, created, changed and deleted here.
TEST_F(CReplicationApplierTest, EveryKeptClassIsFoundByItsQueryAndAddedChangedAndDeleted) {
    struct ClassCase {
        std::string recordClass;
        std::string query;
        std::string added;
        std::string changed;
        std::string select;
        std::string addedRow;
        std::string changedRow;
        int family = 4;
    };
    const ClassCase cases[] = {
        {"keyvalue", "query=134\nquery.KCLASS=c\nquery.KKEY=k\nquery.SUBCLASS=\n",
         "class=c\nkey=k\nvalue=one\n", "class=c\nkey=k\nvalue=two\n",
         "KKEY, CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues", "k|one", "k|two"},
        {"account", "query=129\nquery.ACLASS=device4\nquery.NAME=cable-7\n",
         "class=device4\ndescription=one\nname=cable-7\n",
         "class=device4\ndescription=two\nname=cable-7\n", "NAME, DESCRIPTION FROM qel_accounts",
         "cable-7|one", "cable-7|two"},
        {"user_account", "query=130\nquery.NAME=dee\n", "description=one\nname=dee\n",
         "description=two\nname=dee\npass=**********\n", "NAME, DESCRIPTION FROM qel_user_accounts",
         "dee|one", "dee|two"},
        {"domain_group", "query=130\nquery.NAME=Labs\n", "description=one\nname=Labs\n",
         "description=two\nname=Labs\n",
         "NAME, DESCRIPTION FROM qel_domain_groups WHERE NAME = 'Labs'", "Labs|one", "Labs|two"},
        {"domain", "query=130\nquery.NAME=Lab\n", "description=one\nname=Lab\n",
         "description=two\nname=Lab\n", "NAME, DESCRIPTION FROM qel_domains WHERE NAME = 'Lab'",
         "Lab|one", "Lab|two"},
        {"policy", "query=130\nquery.NAME=gold\n", "description=one\nname=gold\n",
         "description=two\nname=gold\n", "NAME, DESCRIPTION FROM dhcp_policies4", "gold|one",
         "gold|two"},
        {"rule", "query=136\nquery.CONDITION=[mac == 1]\n",
         "condition=[mac == 1]\ndescription=one\npri=3\n",
         "condition=[mac == 1]\ndescription=two\npri=4\n",
         "CONDITION, DESCRIPTION, PRI FROM qel_rule4", "[mac == 1]|one|3", "[mac == 1]|two|4"},
        {"address_binding", "query=131\nquery.IPADDR=10.0.0.9\n",
         "client_id=01\nipaddr=10.0.0.9\nlease_duration=60\nrelay=10.0.0.2\n",
         "client_id=01\nipaddr=10.0.0.9\nlease_duration=120\nrelay=10.0.0.2\n",
         "CLIENT_ID, LEASE_DURATION FROM dhcp_abindings4", "01|60", "01|120"},
        {"address_binding", "query=131\nquery.IPADDR=2001:db8::10\n",
         "client_id=00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-55\niaid=7\niatype=iana\n"
         "ipaddr=2001:db8::10\nlease_duration=60\nrelay=2001:db8::1\n",
         "client_id=00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-55\niaid=7\niatype=iana\n"
         "ipaddr=2001:db8::10\nlease_duration=120\nrelay=2001:db8::1\n",
         "IAID, LEASE_DURATION FROM dhcp_abindings6", "7|60", "7|120", 6},
        // A pool keeps its relays as address records.
        {"address_pool", "query=130\nquery.NAME=office\n",
         "description=one\nname=office\nprefix_len=24\nrangestart=10.1.2.10\n"
         "rangestop=10.1.2.200\nrelay=10.1.2.1\nvalid_lt=3600\n",
         "description=two\nname=office\nprefix_len=24\nrangestart=10.1.2.10\n"
         "rangestop=10.1.2.200\nrelay=10.1.2.1,10.1.3.1\nvalid_lt=3600\n",
         "NAME, DESCRIPTION FROM dhcp_apools4", "office|one", "office|two"},
        {"address_pool", "query=130\nquery.NAME=p6\n",
         "description=one\nname=p6\npref_lt=1800\nprefix_len=64\nrangestart=2001:db8::10\n"
         "rangestop=2001:db8::ff\nrelay=2001:db8::1\nvalid_lt=3600\n",
         "description=two\nname=p6\npref_lt=1800\nprefix_len=64\nrangestart=2001:db8::10\n"
         "rangestop=2001:db8::ff\nrelay=2001:db8::1\nvalid_lt=3600\n",
         "NAME, DESCRIPTION FROM dhcp_apools6", "p6|one", "p6|two", 6},
        {"network_pool", "query=130\nquery.NAME=n4\n",
         "description=one\nname=n4\nprefix=10.2.0.0\nprefix_len=16\nrangestart=10.2.0.0\n"
         "rangestop=10.2.255.0\nrelay=10.2.0.254\nsub_prefix_len=24\nvalid_lt=60\n",
         "description=two\nname=n4\nprefix=10.2.0.0\nprefix_len=16\nrangestart=10.2.0.0\n"
         "rangestop=10.2.255.0\nrelay=10.2.0.254\nsub_prefix_len=24\nvalid_lt=60\n",
         "NAME, DESCRIPTION FROM dhcp_npools4", "n4|one", "n4|two"},
        {"user_role", "query=130\nquery.NAME=Ops\n", "description=one\nname=Ops\n",
         "description=two\nname=Ops\n", "NAME, DESCRIPTION FROM qel_domains WHERE NAME = 'Ops'",
         "Ops|one", "Ops|two"},
    };
    // A new domain joins the built-in group 0: the three built-in groups are stored beside the
    // domains the fixture stored.
    ASSERT_EQ(openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup"}), 3);
    closeSetUps();
    pulsewire::test::FakeBus bus;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordClass + " " + std::to_string(c.family));
        const size_t before = bus.published(c.recordClass).size();
        const std::string context = "set_context=" + std::to_string(c.family);
        ASSERT_EQ(applied({context, change(c.recordClass, "add", c.query, c.added)}, &bus), "ack");
        EXPECT_EQ(tableRows("SELECT " + c.select), std::vector<std::string>{c.addedRow});
        ASSERT_EQ(applied({context, change(c.recordClass, "modify", c.query, c.changed)}, &bus),
                  "ack");
        EXPECT_EQ(tableRows("SELECT " + c.select), std::vector<std::string>{c.changedRow});
        ASSERT_EQ(applied({context, change(c.recordClass, "del", c.query)}, &bus), "ack");
        EXPECT_EQ(tableRows("SELECT " + c.select), std::vector<std::string>{});
        auto events = bus.published(c.recordClass);
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0]->type(), "add");
        EXPECT_EQ(events[1]->type(), "modify");
        EXPECT_EQ(events[2]->type(), "del");
        for (const auto& e : events) {
            EXPECT_EQ(e->server(), 3);
            ASSERT_NE(CPrstObjectEvent::fromAppEvent(e), nullptr);
            EXPECT_EQ(static_cast<int>(CPrstObjectEvent::fromAppEvent(e)->querySpec()->kind()),
                      std::stoi(c.query.substr(6)));
        }
    }
}

// Two rules differ by their condition only: each record changes its own.
TEST_F(CReplicationApplierTest, AWideSelectFindsOnlyTheObjectTheQueryNames) {
    const std::string first = "query=136\nquery.CONDITION=[a]\n";
    const std::string second = "query=136\nquery.CONDITION=[b]\n";
    ASSERT_EQ(applied({change("rule", "add", first, "condition=[a]\npri=1\n"),
                       change("rule", "add", second, "condition=[b]\npri=2\n"),
                       change("rule", "modify", second, "condition=[b]\npri=9\n")}),
              "ack");
    EXPECT_EQ(tableRows("SELECT CONDITION, PRI FROM qel_rule4 ORDER BY CONDITION"),
              (std::vector<std::string>{"[a]|1", "[b]|9"}));
    ASSERT_EQ(applied({change("rule", "del", first)}), "ack");
    EXPECT_EQ(tableRows("SELECT CONDITION FROM qel_rule4"), std::vector<std::string>{"[b]"});
}

// A flood inside one transaction is refused whole once it passes the limit; nothing of it is
// applied, the host logs it, and the peer's next transaction goes through.
TEST_F(CReplicationApplierTest, ATransactionOverItsLimitIsRefusedWholeAndLogged) {
    const auto kv = [](int i) {
        const std::string key = "f" + std::to_string(i);
        return change("keyvalue", "add",
                      "query=134\nquery.KCLASS=c\nquery.KKEY=" + key + "\nquery.SUBCLASS=\n",
                      "class=c\nkey=" + key + "\nvalue=v\n");
    };
    struct LimitCase {
        size_t records;
        size_t bytes;
    };
    // Over the record count, then over the byte count.
    for (const LimitCase& limit : {LimitCase{10, 1 << 20}, LimitCase{1000, kv(0).size() * 10}}) {
        {
            set(qel::host::CReplicationApplier::keyMaxRecords(), std::to_string(limit.records));
            set(qel::host::CReplicationApplier::keyMaxBytes(), std::to_string(limit.bytes));
            qel::host::CReplicationApplier applier(&_master, nullptr);
            EXPECT_EQ(code(applier.execute("begin_transaction")), "ack");
            std::vector<std::string> codes;
            for (int i = 0; i < 12; ++i)
                codes.push_back(code(applier.execute(kv(i))));
            EXPECT_EQ(std::count(codes.begin(), codes.end(), "ack"), 10);
            EXPECT_EQ(codes[10], "nak");
            // What follows the refusal is refused too, the end included: nothing is applied.
            EXPECT_EQ(codes[11], "nak");
            const auto end = applier.execute("end_transaction");
            EXPECT_EQ(end.records[0].getOr("message", ""),
                      "The transaction was refused: it is too large.");
            EXPECT_EQ(Probe::pending(applier), 0u);
            // The peer sends again, within the limits, on the same link.
            EXPECT_EQ(applied(applier, {kv(20), kv(21)}), "ack");
        }
        EXPECT_EQ(tableRows("SELECT KKEY FROM qel_keyvalues ORDER BY KKEY"),
                  (std::vector<std::string>{"f20", "f21"}));
        EXPECT_EQ(applied({change("keyvalue", "del",
                                  "query=134\nquery.KCLASS=c\nquery.KKEY=f20\nquery.SUBCLASS=\n"),
                           change("keyvalue", "del",
                                  "query=134\nquery.KCLASS=c\nquery.KKEY=f21\nquery.SUBCLASS=\n")}),
                  "ack");
    }
    size_t logged = 0;
    for (const auto& e : _master.recorder.entries)
        logged += e.text == "A replication peer's transaction was refused. (It holds more than 10 "
                            "records or 1048576 bytes.)";
    EXPECT_EQ(logged, 1u);
    // The defaults let a re-sync of 100,000 objects of a kilobyte each through.
    EXPECT_GE(qel::host::CReplicationApplier::maxPendingRecords, 100000u);
    EXPECT_GE(qel::host::CReplicationApplier::maxPendingBytes, size_t{100000} * 1024);
}

} // namespace

namespace {

// A full copy's records name their object by "q." keys and say that they replace it (made
// after the stored object: one of the same second from a higher server index is stale).
TEST_F(CReplicationApplierTest, AFullCopysRecordsCreateOrReplaceTheirObjects) {
    storedKeyValue("class=c\nkey=here\nvalue=old\n");
    const std::string head = "sync_keyvalue\nquery=134\n_overwrite=true\n_event_operation=modify\n"
                             "_event_time=" +
                             CTimeT(now() + 1).dateUTC() +
                             "\n_event_server=3\nq.KCLASS=c\nq.SUBCLASS=\n";
    closeSetUps();
    EXPECT_EQ(applied({head + "q.KKEY=here\nclass=c\nkey=here\nvalue=new\n",
                       head + "q.KKEY=fresh\nclass=c\nkey=fresh\nvalue=made\n"}),
              "ack");
    EXPECT_EQ(
        tableRows("SELECT KKEY, CAST(KVALUE AS VARCHAR(20)) FROM qel_keyvalues ORDER BY KKEY"),
        (std::vector<std::string>{"fresh|made", "here|new"}));
}

} // namespace

namespace {

std::string keyQuery(const std::string& key) {
    return "query=134\nquery.KCLASS=c\nquery.KKEY=" + key + "\nquery.SUBCLASS=\n";
}
std::string keyFields(const std::string& key, const std::string& value) {
    return "class=c\nkey=" + key + "\nvalue=" + value + "\n";
}

// A change is compared with the stored object's last change: one made before it is answered
// "stale" and changes nothing, whatever its operation; one made later applies and becomes the
// object's last change. Of one made at the same time, the change of the lower server index
// stays: the stored object is this host's, and a peer of a higher index is stale against it.
TEST_F(CReplicationApplierTest, AChangeOlderThanTheStoredObjectIsStaleWhateverItsOperation) {
    struct TimeCase {
        const char* operation;
        int64_t offset;
        int server;  // added to this host's index
        bool applies;
    };
    const TimeCase cases[] = {
        {"add", -5, 0, false},    {"add", 0, 0, true},    {"add", 0, 1, false},
        {"add", 5, 1, true},      {"modify", -5, 0, false}, {"modify", 0, 0, true},
        {"modify", 0, 1, false},  {"modify", 5, 1, true},   {"del", -5, 0, false},
        {"del", 0, 0, true},      {"del", 0, 1, false},     {"del", 5, 1, true},
    };
    const int own = _master.serverIndex();
    const int64_t stored = now() - 3600;
    pulsewire::test::FakeBus bus;
    int row = 0;
    for (const TimeCase& c : cases) {
        const std::string key = "t" + std::to_string(row++);
        SCOPED_TRACE(key + " " + c.operation + " " + std::to_string(c.offset) + " " +
                     std::to_string(c.server));
        ASSERT_EQ(applied({timedChange("keyvalue", "add", stored, keyQuery(key),
                                       keyFields(key, "stored"), own)}),
                  "ack");
        const bool del = std::string(c.operation) == "del";
        const size_t before = bus.published().size();
        {
            qel::host::CReplicationApplier applier(&_master, &bus);
            ASSERT_EQ(code(applier.execute("begin_transaction")), "ack");
            const auto reply =
                applier.execute(timedChange("keyvalue", c.operation, stored + c.offset,
                                            keyQuery(key), del ? "" : keyFields(key, "sent"),
                                            own + c.server));
            EXPECT_EQ(code(reply), "ack");
            EXPECT_EQ(reply.records[0].getOr("message", ""),
                      c.applies ? "" : "The record is older than the object stored here.");
            EXPECT_EQ(code(applier.execute("end_transaction")), "ack");
        }
        const std::vector<std::string> rows =
            tableRows("SELECT CAST(KVALUE AS VARCHAR(20)), MOD_TIME FROM qel_keyvalues WHERE "
                      "KKEY = '" +
                      key + "'");
        if (!c.applies)
            EXPECT_EQ(rows, std::vector<std::string>{"stored|" + std::to_string(stored)});
        else if (del)
            EXPECT_EQ(rows, std::vector<std::string>{});
        else
            EXPECT_EQ(rows, std::vector<std::string>{"sent|" + std::to_string(stored + c.offset)});
        EXPECT_EQ(bus.published().size(), before + (c.applies ? 1 : 0));
    }
}

// Within one transaction a change is compared with those kept before it for the same object,
// and outside one with the stored object alone.
TEST_F(CReplicationApplierTest, AChangeOlderThanOneKeptBeforeItIsStaleToo) {
    const int64_t t = now() - 3600;
    const char* const staleText = "The record is older than the object stored here.";
    {
        qel::host::CReplicationApplier applier(&_master, nullptr);
        ASSERT_EQ(code(applier.execute("begin_transaction")), "ack");
        EXPECT_EQ(applier
                      .execute(timedChange("keyvalue", "add", t + 10, keyQuery("k"),
                                           keyFields("k", "newest")))
                      .records[0]
                      .getOr("message", ""),
                  "");
        EXPECT_EQ(applier
                      .execute(timedChange("keyvalue", "modify", t + 5, keyQuery("k"),
                                           keyFields("k", "older")))
                      .records[0]
                      .getOr("message", ""),
                  staleText);
        EXPECT_EQ(applier.execute(timedChange("keyvalue", "del", t + 1, keyQuery("k")))
                      .records[0]
                      .getOr("message", ""),
                  staleText);
        // Another object of the class is not compared with it.
        EXPECT_EQ(applier
                      .execute(timedChange("keyvalue", "add", t, keyQuery("other"),
                                           keyFields("other", "v")))
                      .records[0]
                      .getOr("message", ""),
                  "");
        EXPECT_EQ(Probe::pending(applier), 2u);
        EXPECT_EQ(code(applier.execute("end_transaction")), "ack");
        const auto outside = applier.execute(
            timedChange("keyvalue", "modify", t + 9, keyQuery("k"), keyFields("k", "late")));
        EXPECT_EQ(outside.records[0].getOr("message", ""), staleText);
    }
    EXPECT_EQ(tableRows("SELECT KKEY, CAST(KVALUE AS VARCHAR(20)), MOD_TIME FROM qel_keyvalues "
                        "ORDER BY KKEY"),
              (std::vector<std::string>{"k|newest|" + std::to_string(t + 10),
                                        "other|v|" + std::to_string(t)}));
    // A time that is no time is refused.
    qel::host::CReplicationApplier applier(&_master, nullptr);
    const auto bad = applier.execute("sync_keyvalue\n_event_operation=add\n_event_server=3\n"
                                     "_event_time=soon\n" +
                                     keyQuery("k") + keyFields("k", "v"));
    EXPECT_EQ(code(bad), "nak");
    EXPECT_EQ(bad.records[0].getOr("message", ""),
              "Cannot apply a record of class 'keyvalue'. (Invalid event time 'soon'.)");
}

// Of two changes kept in one transaction at the same time, the lower server's stays; a change
// made here (a record without a time) is one second past the stored object's last change when
// the clock is not later, so that the host's times never go backwards.
TEST_F(CReplicationApplierTest, OneOrderOfChangesAndAChangeMadeHereComesAfterTheStoredOne) {
    const char* const staleText = "The record is older than the object stored here.";
    const int64_t t = now() - 3600;
    {
        qel::host::CReplicationApplier applier(&_master, nullptr);
        ASSERT_EQ(code(applier.execute("begin_transaction")), "ack");
        const auto message = [&](const std::string& record) {
            return applier.execute(record).records[0].getOr("message", "");
        };
        EXPECT_EQ(message(timedChange("keyvalue", "add", t, keyQuery("k"), keyFields("k", "five"),
                                      5)),
                  "");
        EXPECT_EQ(message(timedChange("keyvalue", "modify", t, keyQuery("k"),
                                      keyFields("k", "four"), 4)),
                  "");
        EXPECT_EQ(message(timedChange("keyvalue", "modify", t, keyQuery("k"),
                                      keyFields("k", "six"), 6)),
                  staleText);
        EXPECT_EQ(message(timedChange("keyvalue", "del", t, keyQuery("k"), "", 5)), staleText);
        EXPECT_EQ(code(applier.execute("end_transaction")), "ack");
    }
    EXPECT_EQ(tableRows("SELECT CAST(KVALUE AS VARCHAR(20)), MOD_TIME FROM qel_keyvalues"),
              std::vector<std::string>{"four|" + std::to_string(t)});

    const int own = _master.serverIndex();
    const int64_t ahead = now() + 3600;
    const int64_t before = now();
    ASSERT_EQ(applied({timedChange("keyvalue", "add", ahead, keyQuery("ahead"),
                                   keyFields("ahead", "peer"), own + 1)}),
              "ack");
    const auto here = [&](const std::string& key) {
        return "sync_keyvalue\n_event_operation=modify\n_event_server=" + std::to_string(own) +
               "\n" + keyQuery(key) + keyFields(key, "here");
    };
    ASSERT_EQ(applied({here("ahead"), here("k")}), "ack");
    const std::vector<std::string> rows = tableRows(
        "SELECT KKEY, CAST(KVALUE AS VARCHAR(20)), MOD_TIME FROM qel_keyvalues ORDER BY KKEY");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "ahead|here|" + std::to_string(ahead + 1));
    // An object last changed in the past takes the clock's time.
    const std::string prefix = "k|here|";
    ASSERT_EQ(rows[1].rfind(prefix, 0), 0u) << rows[1];
    EXPECT_GE(std::stoll(rows[1].substr(prefix.size())), before);
    EXPECT_LE(std::stoll(rows[1].substr(prefix.size())), now());
}

// A peer's change that leaves the object's fields as they are is still the object's last
// change when it is the later: two hosts that made the same change a second apart end with
// the later time on both, the earlier being stale at the other. One made here, or a peer's of
// the stored time, that changes nothing is neither written nor published.
TEST_F(CReplicationApplierTest, ALaterChangeOfTheSameFieldsStillSetsTheObjectsLastChange) {
    // A domain changed joins the built-in group 0.
    ASSERT_EQ(openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup"}), 3);
    closeSetUps();
    const char* const staleText = "The record is older than the object stored here.";
    const int own = _master.serverIndex();
    const int64_t t = now() - 3600;
    // A full copy's record of the object, as a peer's copy sends it.
    const auto copied = [&](const std::string& key, int64_t time) {
        return "sync_keyvalue\nquery=134\n_overwrite=true\n_event_operation=modify\n"
               "_event_time=" +
               CTimeT(time).dateUTC() + "\n_event_server=3\nq.KCLASS=c\nq.KKEY=" + key +
               "\nq.SUBCLASS=\n" + keyFields(key, "same");
    };
    struct Case {
        const char* key;
        std::string record;
        const char* message;
        int64_t modTime;
        // The change kept of the object: its time and server.
        std::string kept;
        size_t published;
    };
    const Case cases[] = {
        {"a", timedChange("keyvalue", "add", t + 1, keyQuery("a"), keyFields("a", "same"), 3), "",
         t + 1, std::to_string(t + 1) + "|3", 1},
        {"b", timedChange("keyvalue", "modify", t + 1, keyQuery("b"), keyFields("b", "same"), 4),
         "", t + 1, std::to_string(t + 1) + "|4", 1},
        {"c", copied("c", t + 1), "", t + 1, std::to_string(t + 1) + "|3", 1},
        {"d", timedChange("keyvalue", "modify", t, keyQuery("d"), keyFields("d", "same"), 3), "",
         t, std::to_string(t) + "|3", 0},
        {"e", copied("e", t), "", t, std::to_string(t) + "|3", 0},
        {"f", timedChange("keyvalue", "modify", t - 1, keyQuery("f"), keyFields("f", "same"), 2),
         staleText, t, std::to_string(t) + "|3", 0},
        {"g",
         "sync_keyvalue\n_event_operation=modify\n_event_server=" + std::to_string(own) + "\n" +
             keyQuery("g") + keyFields("g", "same"),
         "", t, std::to_string(t) + "|3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ASSERT_EQ(applied({timedChange("keyvalue", "add", t, keyQuery(c.key),
                                       keyFields(c.key, "same"), 3)}),
                  "ack");
        pulsewire::test::FakeBus bus;
        {
            qel::host::CReplicationApplier applier(&_master, &bus);
            const auto reply = applier.execute(c.record);
            EXPECT_EQ(code(reply), "ack");
            EXPECT_EQ(reply.records[0].getOr("message", ""), c.message);
        }
        EXPECT_EQ(tableRows("SELECT CAST(KVALUE AS VARCHAR(20)), MOD_TIME FROM qel_keyvalues "
                            "WHERE KKEY = '" +
                            std::string(c.key) + "'"),
                  std::vector<std::string>{"same|" + std::to_string(c.modTime)});
        EXPECT_EQ(tableRows("SELECT CHANGE_TIME, SERVER FROM qel_sync_changes WHERE RCLASS = "
                            "'keyvalue' AND QTEXT LIKE '%KKEY=" +
                            std::string(c.key) + "\n%'"),
                  std::vector<std::string>{c.kept});
        EXPECT_EQ(bus.published("keyvalue").size(), c.published);
    }

    // Both hosts add the built-in All devices domain again with the same description, one a
    // second after the other: the one that made it first takes the later time.
    const std::string domain = "query=130\nquery.NAME=All devices\n";
    const std::string fields =
        "name=All devices\ndescription=r7\ndomains=Administrators\ntype=device\n";
    ASSERT_EQ(applied({"sync_domain\n_event_operation=add\n_event_server=" + std::to_string(own) +
                       "\n" + domain + fields}),
              "ack");
    const std::vector<std::string> made =
        tableRows("SELECT MOD_TIME FROM qel_domains WHERE OID = 2");
    ASSERT_EQ(made.size(), 1u);
    const int64_t here = std::stoll(made[0]);
    pulsewire::test::FakeBus bus;
    {
        qel::host::CReplicationApplier applier(&_master, &bus);
        EXPECT_EQ(said(applier.execute(timedChange("domain", "add", here + 1, domain, fields, 3))),
                  "ack");
        EXPECT_EQ(said(applier.execute(timedChange("domain", "add", here, domain, fields, 3))),
                  std::string("ack: ") + staleText);
    }
    EXPECT_EQ(tableRows("SELECT CAST(DESCRIPTION AS VARCHAR(20)), MOD_TIME FROM qel_domains "
                        "WHERE OID = 2"),
              std::vector<std::string>{"r7|" + std::to_string(here + 1)});
    EXPECT_EQ(bus.published("domain").size(), 1u);
}

// A deletion is remembered with its time and server: an add or modify older than it is stale,
// one made later brings the object back and forgets it, and a change made here comes after
// it. Deletions older than "sync.tombstone.days" are forgotten when the next applier opens
// its session.
TEST_F(CReplicationApplierTest, ADeletionIsRememberedAndAnOlderChangeOfTheObjectIsStale) {
    const char* const staleText = "The record is older than the object stored here.";
    const int64_t t = now() - 3600;
    const auto deletions = [&] {
        return tableRows("SELECT RCLASS, FAMILY, CHANGE_TIME, SERVER FROM qel_sync_changes "
                         "WHERE DELETED = 1 ORDER BY CHANGE_TIME");
    };
    ASSERT_EQ(applied({timedChange("keyvalue", "add", t, keyQuery("y"), keyFields("y", "first")),
                       timedChange("keyvalue", "del", t + 10, keyQuery("y"))}),
              "ack");
    EXPECT_EQ(deletions(), std::vector<std::string>{"keyvalue|0|" + std::to_string(t + 10) + "|3"});
    struct Case {
        const char* operation;
        int64_t offset;
        int server;
        bool applies;
    };
    // In order: each is tried against what the one before left.
    const Case cases[] = {
        {"modify", 5, 3, false}, {"add", 5, 3, false}, {"add", 10, 4, false},
        {"add", 10, 2, true},    {"modify", 9, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.offset) + " " +
                     std::to_string(c.server));
        qel::host::CReplicationApplier applier(&_master, nullptr);
        const auto reply =
            applier.execute(timedChange("keyvalue", c.operation, t + c.offset, keyQuery("y"),
                                        keyFields("y", "sent"), c.server));
        EXPECT_EQ(code(reply), "ack");
        EXPECT_EQ(reply.records[0].getOr("message", ""), c.applies ? "" : staleText);
    }
    EXPECT_EQ(tableRows("SELECT CAST(KVALUE AS VARCHAR(20)), MOD_TIME FROM qel_keyvalues"),
              std::vector<std::string>{"sent|" + std::to_string(t + 10)});
    EXPECT_EQ(deletions(), std::vector<std::string>{});

    // Deleted ahead of the clock (a peer's clock ahead): a change made here comes after it.
    const int64_t ahead = now() + 3600;
    const int own = _master.serverIndex();
    ASSERT_EQ(applied({timedChange("keyvalue", "del", ahead, keyQuery("y"), "", own + 1)}), "ack");
    ASSERT_EQ(applied({"sync_keyvalue\n_event_operation=add\n_event_server=" +
                       std::to_string(own) + "\n" + keyQuery("y") + keyFields("y", "here")}),
              "ack");
    EXPECT_EQ(tableRows("SELECT CAST(KVALUE AS VARCHAR(20)), MOD_TIME FROM qel_keyvalues"),
              std::vector<std::string>{"here|" + std::to_string(ahead + 1)});

    // Of an object this host never had too; 31 days old, it goes at the next session.
    const int64_t old = now() - 31 * 86400;
    ASSERT_EQ(applied({timedChange("keyvalue", "del", old, keyQuery("gone")),
                       timedChange("keyvalue", "del", t, keyQuery("recent"))}),
              "ack");
    EXPECT_EQ(deletions(), (std::vector<std::string>{"keyvalue|0|" + std::to_string(old) + "|3",
                                                     "keyvalue|0|" + std::to_string(t) + "|3"}));
    ASSERT_EQ(applied({timedChange("keyvalue", "add", old - 1, keyQuery("gone"),
                                   keyFields("gone", "older-than-kept"))}),
              "ack");
    EXPECT_EQ(deletions(), std::vector<std::string>{"keyvalue|0|" + std::to_string(t) + "|3"});
}

// The replication plug-in remembers a deletion once it reads the bus's event, which can be after
// the object came back: a deletion made here and then an add made here, or a peer's deletion
// and its later add. The deletion it keeps then stays behind the later change, as a deletion
// of the same time as one kept, or of a higher server than a change kept of its time, does
// (of one time, the lower server's change stays); one after the kept change takes its place.
TEST_F(CReplicationApplierTest, ADeletionRememberedLateStaysBehindTheObjectsLaterChange) {
    const int own = _master.serverIndex();
    const int64_t t = now() - 3600;
    const auto here = [&](const std::string& operation, const std::string& key) {
        return "sync_keyvalue\n_event_operation=" + operation + "\n_event_server=" +
               std::to_string(own) + "\n" + keyQuery(key) +
               (operation == "del" ? "" : keyFields(key, "here"));
    };
    const auto kept = [&](const std::string& key) {
        return tableRows("SELECT CHANGE_TIME, SERVER, DELETED FROM qel_sync_changes WHERE QTEXT "
                         "CONTAINING 'KKEY=" + key + "'");
    };
    ASSERT_EQ(applied({here("add", "own")}), "ack");
    ASSERT_EQ(applied({here("del", "own")}), "ack");
    const std::vector<std::string> deletion = kept("own");
    ASSERT_EQ(deletion.size(), 1u);
    const int64_t deleted = std::stoll(deletion[0].substr(0, deletion[0].find('|')));
    ASSERT_EQ(applied({here("add", "own")}), "ack");
    ASSERT_EQ(applied({timedChange("keyvalue", "del", t, keyQuery("peer")),
                       timedChange("keyvalue", "add", t + 5, keyQuery("peer"),
                                   keyFields("peer", "back"))}),
              "ack");
    ASSERT_EQ(applied({timedChange("keyvalue", "add", t, keyQuery("tie"), keyFields("tie", "v"),
                                   4)}),
              "ack");
    ASSERT_EQ(applied({timedChange("keyvalue", "del", t, keyQuery("gone"))}), "ack");
    const std::vector<std::string> before[] = {kept("own"), kept("peer"), kept("tie"),
                                               kept("gone")};
    ASSERT_EQ(before[0].size(), 1u);
    EXPECT_EQ(before[1], std::vector<std::string>{std::to_string(t + 5) + "|3|0"});

    const auto query = [](const std::string& key) {
        return "KCLASS=c\nKKEY=" + key + "\nSUBCLASS=\nquery=134\n";
    };
    struct Case {
        const char* key;
        int64_t time;
        int server;
        bool keeps;
    };
    const Case cases[] = {
        {"own", deleted, own, false}, {"peer", t, 3, false},   {"tie", t, 5, false},
        {"gone", t, 2, false},        {"gone", t - 1, 5, false}, {"tie", t, 3, true},
        {"gone", t + 1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.time) + " " +
                     std::to_string(c.server));
        const std::vector<std::string> earlier = kept(c.key);
        // Reading with isql closed the session.
        openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstKeyValue"}, false);
        ASSERT_TRUE(CPrstLastChanges(session()).available());
        CPrstDBProxy* proxy = (*session())[CPrstKeyValue::keyValuesTable()];
        proxy->beforeTableWork(0, false);
        CPrstLastChanges(session()).keepDeletion({"keyvalue", 0, query(c.key), CTimeT(c.time),
                                                  c.server, true});
        proxy->afterTableWork();
        EXPECT_EQ(kept(c.key), c.keeps ? std::vector<std::string>{std::to_string(c.time) + "|" +
                                                                  std::to_string(c.server) + "|1"}
                                       : earlier);
    }
    // The object brought back here is found by its later change, not its deletion.
    const std::vector<std::string> back = kept("own");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_GT(std::stoll(back[0].substr(0, back[0].find('|'))), deleted);
    EXPECT_EQ(back[0].substr(back[0].find('|')), "|" + std::to_string(own) + "|0");
}

// Both families on: each family's bindings go to that family's table, whatever object ids
// they had at their origin, and a generic record that arrives under both contexts is stored
// once. A record whose fields describe another object than its query is refused.
TEST_F(CReplicationApplierTest, EachRecordArrivesOnceInItsOwnClasssTable) {
    const std::string kv =
        change("keyvalue", "add", keyQuery("k"), keyFields("k", "v") + "oid=1616\n");
    const std::string v4 =
        change("address_binding", "add", "query=131\nquery.IPADDR=10.0.0.9\n",
               "client_id=01-00-11-22-33-44-55\nipaddr=10.0.0.9\nlease_duration=60\noid=1616\n"
               "relay=10.0.0.2\n");
    const std::string v6 =
        change("address_binding", "add", "query=131\nquery.IPADDR=2001:db8::10\n",
               "client_id=00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-55\niaid=7\niatype=iana\n"
               "ipaddr=2001:db8::10\nlease_duration=60\noid=1616\nrelay=2001:db8::1\n");
    ASSERT_EQ(applied({"set_context=4", v4, kv, "set_context=6", v6, kv}), "ack");
    // Once more, the other way round: nothing is added.
    ASSERT_EQ(applied({"set_context=6", v6, kv, "set_context=4", v4, kv}), "ack");
    EXPECT_EQ(tableRows("SELECT KKEY FROM qel_keyvalues"), std::vector<std::string>{"k"});
    EXPECT_EQ(tableRows("SELECT CLIENT_ID, LEASE_DURATION FROM dhcp_abindings4"),
              std::vector<std::string>{"01-00-11-22-33-44-55|60"});
    EXPECT_EQ(tableRows("SELECT CLIENT_ID, IAID FROM dhcp_abindings6"),
              std::vector<std::string>{"00-01-00-01-2B-3C-4D-5E-00-11-22-33-44-55|7"});
    // Another binding's fields under this one's query.
    const std::string crossed =
        change("address_binding", "add", "query=131\nquery.IPADDR=10.0.0.7\n",
               "client_id=01-00-11-22-33-44-66\nipaddr=10.0.0.8\nlease_duration=60\n"
               "relay=10.0.0.2\n");
    {
        // Refused as it arrives; the transaction's end with it.
        qel::host::CReplicationApplier applier(&_master);
        EXPECT_EQ(code(applier.execute("begin_transaction")), "ack");
        EXPECT_EQ(code(applier.execute("set_context=4")), "ack");
        const auto reply = applier.execute(crossed);
        EXPECT_EQ(code(reply) + ": " + reply.records[0].getOr("message", ""),
                  "nak: Cannot apply a record of class 'address_binding'. (Its fields name another "
                  "object than its query.)");
        EXPECT_EQ(code(applier.execute("end_transaction")), "nak");
    }
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM dhcp_abindings4"), std::vector<std::string>{"1"});
}

} // namespace

namespace {

// A user account arrives with its stored password form, under the replication text's own key,
// and logs in here with the password set at its origin; its access list names its roles, and a
// device account's its domains, which this host translates by name.
TEST_F(CReplicationApplierTest, AccountsArriveWithTheirPasswordFormAndAccessListsByName) {
    ASSERT_EQ(openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup"}), 3);
    closeSetUps();
    const std::string hash = CPasswordHash::hash("s3cret at origin");
    const std::string user = "query=130\nquery.NAME=dee\n";
    const std::string device = "query=129\nquery.ACLASS=device4\nquery.NAME=cable-7\n";
    ASSERT_EQ(applied({"set_context=4",
                       change("domain", "add", "query=130\nquery.NAME=Lab\n", "name=Lab\n"),
                       change("user_role", "add", "query=130\nquery.NAME=Ops\n", "name=Ops\n"),
                       change("user_account", "add", user,
                              "acl=Ops\ndescription=one\nname=dee\npass=**********\npass_hash=" +
                                  hash + "\n"),
                       change("account", "add", device,
                              "acl=Lab\nclass=device4\ndescription=one\nname=cable-7\n")}),
              "ack");
    const std::vector<std::string> stored = tableRows("SELECT PASS FROM qel_user_accounts");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], hash);
    EXPECT_TRUE(CPasswordHash::verify("s3cret at origin", stored[0]));
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_user_access_control"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_access_control"), std::vector<std::string>{"1"});
    // A new password form alone is a change; the masked password keeps the form.
    const std::string again = CPasswordHash::hash("changed at origin");
    ASSERT_EQ(applied({change("user_account", "modify", user,
                              "acl=Ops\ndescription=one\nname=dee\npass=**********\npass_hash=" +
                                  again + "\n")}),
              "ack");
    EXPECT_EQ(tableRows("SELECT PASS FROM qel_user_accounts"), std::vector<std::string>{again});
    ASSERT_EQ(applied({change("user_account", "modify", user,
                              "acl=\ndescription=two\nname=dee\npass=**********\n"),
                       change("account", "modify", device,
                              "acl=\nclass=device4\ndescription=two\nname=cable-7\n")}),
              "ack");
    EXPECT_EQ(tableRows("SELECT PASS FROM qel_user_accounts"), std::vector<std::string>{again});
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_user_access_control"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_access_control"), std::vector<std::string>{"0"});
}

} // namespace

// The database refuses to commit a transaction that holds the key "poison": the family whose
// commit fails first aborts the other family's open transaction too, and later transactions
// of the session commit.
TEST_F(CReplicationApplierTest, ACommitThatFailsAbortsEveryOpenTransactionOfTheSession) {
    closeSetUps();
    const std::string trigger = isql(
        "CREATE EXCEPTION qel_test_poison 'poisoned';\n"
        "SET TERM ^;\n"
        "CREATE TRIGGER qel_test_poison ON TRANSACTION COMMIT AS BEGIN\n"
        "  IF (EXISTS(SELECT 1 FROM qel_keyvalues WHERE KKEY = 'poison')) THEN\n"
        "    EXCEPTION qel_test_poison;\n"
        "END^\n"
        "SET TERM ;^\n");
    ASSERT_EQ(trigger, "") << trigger;
    const auto binding = [](const std::string& address) {
        return change("address_binding", "add", "query=131\nquery.IPADDR=" + address + "\n",
                      "client_id=00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-55\niaid=7\n"
                      "iatype=iana\nipaddr=" +
                          address + "\nlease_duration=60\nrelay=2001:db8::1\n");
    };
    {
        qel::host::CReplicationApplier applier(&_master);
        // The generic record's family commits first and fails.
        const std::string failed = applied(
            applier, {"set_context=4",
                      change("keyvalue", "add", "query=134\nquery.KCLASS=c\nquery.KKEY=poison\n"
                                                "query.SUBCLASS=\n",
                             "class=c\nkey=poison\nvalue=v\n"),
                      "set_context=6", binding("2001:db8::10")});
        EXPECT_EQ(failed.rfind("nak: ", 0), 0u) << failed;
        EXPECT_NE(failed.find("poisoned"), std::string::npos) << failed;
        EXPECT_NE(failed.find("Every open transaction of the session was rolled back."),
                  std::string::npos)
            << failed;
        EXPECT_FALSE(applier.inTransaction());
        ASSERT_EQ(applied(applier, {"set_context=6", binding("2001:db8::11")}), "ack");
    }
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_keyvalues"), std::vector<std::string>{"0"});
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM dhcp_abindings6"), std::vector<std::string>{"1"});
}

namespace {

/// One object that two sessions add at once: the context and add record of each, and the
/// object's row once both are done, as isql lists it.
struct SameObjectCase {
    const char* name;
    bool bulkAdds;
    const char* firstContext;
    std::string first;
    const char* secondContext;
    std::string second;
    std::string query;
    std::string row;
};

/// A DHCPv4 binding written from its fields and one written by its object, a DHCPv6 binding of
/// its IA, and a key/value, which both families keep once, sent on sessions of either family:
/// each an object of its own, the second add made ten seconds after the first.
std::vector<SameObjectCase> sameObjectCases(int64_t first, const std::string& tag) {
    const int64_t second = first + 10;
    const auto binding4 = [&](const std::string& address) {
        return timedChange("address_binding", "add", second,
                           "query=131\nquery.IPADDR=" + address + "\n",
                           "client_id=01-02-00-00-00-00-07\nipaddr=" + address +
                               "\nlease_duration=60\nrelay=10.0.0.1\n",
                           4);
    };
    const auto binding6 = [&](int64_t time, const char* duration) {
        return timedChange("address_binding", "add", time, "query=131\nquery.IPADDR=2001:db8::20\n",
                           "client_id=00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-55\niaid=7\n"
                           "iatype=iana\nipaddr=2001:db8::20\nlease_duration=" +
                               std::string(duration) + "\nrelay=2001:db8::1\n",
                           time == first ? 3 : 4);
    };
    const auto keyValue = [&](int64_t time, const char* value) {
        return timedChange("keyvalue", "add", time,
                           "query=134\nquery.KCLASS=c\nquery.KKEY=" + tag + "\nquery.SUBCLASS=\n",
                           "class=c\nkey=" + tag + "\nvalue=" + value + "\n",
                           time == first ? 3 : 4);
    };
    const std::string at = std::to_string(second);
    return {
        {"a DHCPv4 binding written from its fields", true, "set_context=4",
         peerBinding("10.0.0.5", first), "set_context=4", binding4("10.0.0.5"),
         "SELECT LEASE_DURATION, MOD_TIME FROM dhcp_abindings4 WHERE IPADDR = '010.000.000.005'",
         "60|" + at},
        {"a DHCPv4 binding written by its object", false, "set_context=4",
         peerBinding("10.0.0.6", first), "set_context=4", binding4("10.0.0.6"),
         "SELECT LEASE_DURATION, MOD_TIME FROM dhcp_abindings4 WHERE IPADDR = '010.000.000.006'",
         "60|" + at},
        {"a DHCPv6 binding", true, "set_context=6", binding6(first, "30"), "set_context=6",
         binding6(second, "90"),
         "SELECT LEASE_DURATION, IATYPE, IAID, MOD_TIME FROM dhcp_abindings6 WHERE IPADDR = "
         "'2001:0db8:0000:0000:0000:0000:0000:0020'",
         "90|1|7|" + at},
        {"a key/value on sessions of both families", true, "set_context=4",
         keyValue(first, "first"), "set_context=6", keyValue(second, "second"),
         "SELECT CAST(KVALUE AS VARCHAR(20)), MOD_TIME FROM qel_keyvalues WHERE KKEY = '" + tag +
             "'",
         "second|" + at},
    };
}

} // namespace

bool CReplicationApplierTest::openWithTheFirst(qel::host::CReplicationApplier& applier,
                                               const SameObjectCase& c) {
    for (const std::string& command : {std::string("begin_transaction"),
                                       std::string(c.firstContext), c.first})
        if (code(applier.execute(command)) != "ack")
            return false;
    return true;
}

// Two sessions that add one object at once (a peer's change and an operator's, say) cannot
// both store it: the second waits for the first's transaction, and past the wait is refused as
// a conflict that asks the peer for the records again; sent again, they find the object and
// change it. The cases run side by side, each on two appliers of its own.
TEST_F(CReplicationApplierTest, TwoSessionsAddingOneObjectAtOnceStoreItOnce) {
    const std::vector<SameObjectCase> cases = sameObjectCases(now() - 20, "held");
    std::vector<std::thread> runs;
    for (const SameObjectCase& c : cases)
        runs.emplace_back([&] {
            SCOPED_TRACE(c.name);
            qel::host::CReplicationApplier one(&_master, nullptr);
            Probe::useFastAdds(one, c.bulkAdds);
            qel::host::CReplicationApplier other(&_master, nullptr);
            Probe::useFastAdds(other, c.bulkAdds);
            ASSERT_TRUE(openWithTheFirst(one, c));
            // The first transaction stays open past the second's wait.
            ASSERT_EQ(code(other.execute("begin_transaction")), "ack");
            ASSERT_EQ(code(other.execute(c.secondContext)), "ack");
            const auto refused = other.execute(c.second);
            EXPECT_EQ(code(refused), "nak");
            const std::string message = refused.records[0].getOr("message", "");
            EXPECT_NE(message.find(qel::host::CReplicationObjectLocks::heldFailure()),
                      std::string::npos)
                << message;
            // Ends as the peer's publisher takes it to ask for the file again.
            const std::string asked = CSyncConstants::conflictRefusal();
            EXPECT_EQ(message.size() >= asked.size()
                          ? message.substr(message.size() - asked.size())
                          : message,
                      asked);
            EXPECT_EQ(code(other.execute("abort_transaction")), "ack");
            ASSERT_EQ(code(one.execute("end_transaction")), "ack");
            EXPECT_EQ(applied(other, {c.secondContext, c.second}), "ack");
        });
    for (std::thread& run : runs)
        run.join();
    closeSetUps();
    for (const SameObjectCase& c : cases)
        EXPECT_EQ(tableRows(c.query), std::vector<std::string>{c.row}) << c.name;
}

// Two sessions whose transactions take two objects in opposite orders do not refuse each other
// for ever: the one that began holding last is refused at once, as a conflict that asks for its
// records again, and the other goes on; sent again, the refused one is applied after it. Each
// pair of objects once with the first session waiting before the second asks, once after.
TEST_F(CReplicationApplierTest, TransactionsTakingTwoObjectsInOppositeOrdersBothEndApplied) {
    const auto kv = [](const std::string& key, const std::string& value) {
        return change("keyvalue", "add",
                      "query=134\nquery.KCLASS=c\nquery.KKEY=" + key + "\nquery.SUBCLASS=\n",
                      "class=c\nkey=" + key + "\nvalue=" + value + "\n");
    };
    for (const bool firstWaitsFirst : {true, false}) {
        SCOPED_TRACE(firstWaitsFirst ? "the first waits first" : "the second waits first");
        const std::string x = firstWaitsFirst ? "x1" : "x2";
        const std::string y = firstWaitsFirst ? "y1" : "y2";
        qel::host::CReplicationApplier one(&_master);
        qel::host::CReplicationApplier other(&_master);
        for (auto* applier : {&one, &other})
            for (const char* command : {"begin_transaction", "set_context=4"})
                ASSERT_EQ(code(applier->execute(command)), "ack");
        ASSERT_EQ(code(one.execute(kv(x, "one"))), "ack");
        ASSERT_EQ(code(other.execute(kv(y, "other"))), "ack");
        std::string oneReply;
        qel::host::CConsoleReply otherReply;
        std::thread waiting;
        if (firstWaitsFirst) {
            waiting = std::thread([&] { oneReply = code(one.execute(kv(y, "one"))); });
            // The first asks for y, then the second for x: whichever comes first, the second
            // is refused and the first goes on.
            otherReply = other.execute(kv(x, "other"));
        } else {
            waiting = std::thread([&] { otherReply = other.execute(kv(x, "other")); });
            oneReply = code(one.execute(kv(y, "one")));
        }
        waiting.join();
        EXPECT_EQ(oneReply, "ack");
        ASSERT_EQ(code(otherReply), "nak");
        const std::string message = otherReply.records[0].getOr("message", "");
        EXPECT_NE(message.find(qel::host::CReplicationObjectLocks::deadlockFailure()),
                  std::string::npos)
            << message;
        const std::string asked = CSyncConstants::conflictRefusal();
        EXPECT_EQ(message.size() >= asked.size() ? message.substr(message.size() - asked.size())
                                                 : message,
                  asked);
        EXPECT_EQ(code(other.execute("abort_transaction")), "ack");
        EXPECT_EQ(code(one.execute("end_transaction")), "ack");
        EXPECT_EQ(applied(other, {"set_context=4", kv(y, "other"), kv(x, "other")}), "ack");
    }
    closeSetUps();
    EXPECT_EQ(tableRows("SELECT KKEY, CAST(KVALUE AS VARCHAR(20)) FROM qel_keyvalues WHERE "
                        "KCLASS = 'c' ORDER BY KKEY"),
              (std::vector<std::string>{"x1|other", "x2|other", "y1|other", "y2|other"}));
}

// A hold that makes another owner wait is told once, with the holder's session and when the
// object was taken; a holder's further holds wait a minute before they are told.
TEST(CReplicationObjectLocks, AHoldThatMakesAnotherWaitIsToldOnceAMinute) {
    auto& locks = qel::host::CReplicationObjectLocks::instance();
    using Result = qel::host::CReplicationObjectLocks::Result;
    int holder = 0;
    int waiter = 0;
    const auto before = qel::host::CReplicationObjectLocks::Clock::now();
    ASSERT_EQ(locks.hold("notice-a", &holder, std::chrono::milliseconds(0), "session H"),
              Result::Held);
    ASSERT_EQ(locks.hold("notice-b", &holder, std::chrono::milliseconds(0), "session H"),
              Result::Held);
    std::vector<qel::host::CReplicationObjectLocks::Holder> told;
    const auto notice = [&](const qel::host::CReplicationObjectLocks::Holder& h) {
        told.push_back(h);
    };
    for (const char* key : {"notice-a", "notice-a", "notice-b"})
        EXPECT_EQ(locks.hold(key, &waiter, std::chrono::milliseconds(1), "session W", notice),
                  Result::Busy);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].session, "session H");
    EXPECT_GE(told[0].since, before);
    EXPECT_LE(told[0].since, qel::host::CReplicationObjectLocks::Clock::now());
    locks.release(&waiter);
    locks.release(&holder);
    EXPECT_EQ(locks.hold("notice-a", &waiter, std::chrono::milliseconds(0)), Result::Held);
    locks.release(&waiter);
}

// The second session's add goes on once the first's transaction ends within the wait: it
// finds the object the first stored and changes it.
TEST_F(CReplicationApplierTest, AnAddThatWaitsForAnotherSessionsAddChangesWhatThatStored) {
    const std::vector<SameObjectCase> cases = sameObjectCases(now() - 20, "waited");
    for (const SameObjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        qel::host::CReplicationApplier one(&_master, nullptr);
        Probe::useFastAdds(one, c.bulkAdds);
        qel::host::CReplicationApplier other(&_master, nullptr);
        Probe::useFastAdds(other, c.bulkAdds);
        ASSERT_TRUE(openWithTheFirst(one, c));
        std::string reply;
        std::thread waiting([&] { reply = applied(other, {c.secondContext, c.second}); });
        EXPECT_EQ(code(one.execute("end_transaction")), "ack");
        waiting.join();
        EXPECT_EQ(reply, "ack");
    }
    closeSetUps();
    for (const SameObjectCase& c : cases)
        EXPECT_EQ(tableRows(c.query), std::vector<std::string>{c.row}) << c.name;
}

// A new object's rows are each written once: its key is taken before its records, so that its
// id and its domain entries name it from the first write, as the later reads expect; the keys
// stay the table sequence's consecutive values.
TEST_F(CReplicationApplierTest, ANewObjectsRowsAreWrittenOnceNamingItsKey) {
    closeSetUps();
    std::string triggers = "CREATE TABLE qel_test_updated (TNAME VARCHAR(63));\nSET TERM ^;\n";
    for (const char* table : {"qel_keyvalues", "qel_secured_object", "qel_domain_id"})
        triggers += std::string("CREATE TRIGGER ") + table + "_test_upd FOR " + table +
                    " AFTER UPDATE AS BEGIN INSERT INTO qel_test_updated VALUES ('" + table +
                    "'); END^\n";
    triggers += "SET TERM ;^\n";
    ASSERT_EQ(isql(triggers), "");
    std::vector<std::string> records = {"set_context=4"};
    for (const char* key : {"a", "b", "c"})
        records.push_back(change("keyvalue", "add",
                                 std::string("query=134\nquery.KCLASS=c\nquery.KKEY=") + key +
                                     "\nquery.SUBCLASS=\n",
                                 std::string("class=c\nkey=") + key + "\nvalue=v\n"));
    ASSERT_EQ(applied(records), "ack");
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_test_updated"), std::vector<std::string>{"0"});
    EXPECT_EQ(tableRows("SELECT KKEY, OID - (PK + 100) * 16 FROM qel_keyvalues ORDER BY PK"),
              (std::vector<std::string>{"a|0", "b|0", "c|0"}));
    EXPECT_EQ(tableRows("SELECT MAX(PK) - MIN(PK) FROM qel_keyvalues"),
              std::vector<std::string>{"2"});
    // Administrators and Observers, each entry naming the row and its table.
    EXPECT_EQ(tableRows("SELECT k.KKEY, COUNT(d.PK) FROM qel_keyvalues k LEFT JOIN qel_domain_id d "
                        "ON d.SRC_PK = k.PK AND d.SRC_TABLE = CAST(d.DOMAIN_ID AS VARCHAR(12)) || "
                        "'_qel_keyvalues' GROUP BY k.KKEY ORDER BY k.KKEY"),
              (std::vector<std::string>{"a|2", "b|2", "c|2"}));
}

// The database compares keys without their trailing blanks: a stored key/value whose key differs
// from a record's only so is not the record's object, and its key is taken.
TEST_F(CReplicationApplierTest, AKeyValueOfAKeyTheDatabaseHoldsAlreadyIsRefused) {
    storedKeyValue("class=c\nkey=a\nvalue=1\n");
    closeSetUps();
    ASSERT_EQ(isql("UPDATE qel_keyvalues SET KKEY = 'a  ';\nCOMMIT;"), "");
    {
        qel::host::CReplicationApplier applier(&_master);
        EXPECT_EQ(code(applier.execute("begin_transaction")), "ack");
        const auto reply = applier.execute(change(
            "keyvalue", "add", "query=134\nquery.KCLASS=c\nquery.KKEY=a\nquery.SUBCLASS=\n",
            "class=c\nkey=a\nvalue=v\n"));
        EXPECT_EQ(code(reply), "nak");
        EXPECT_NE(reply.records[0].getOr("message", "").find(
                      "A key_value record of class 'c', subclass '' and key 'a' exists already."),
                  std::string::npos)
            << reply.records[0].getOr("message", "");
        EXPECT_EQ(code(applier.execute("abort_transaction")), "ack");
    }
    EXPECT_EQ(tableRows("SELECT '[' || KKEY || ']' FROM qel_keyvalues"),
              std::vector<std::string>{"[a  ]"});
}

// A record that names no origin (a records file, an operator's client) is this host's own
// change: its event carries this host's server index, so that replication sends it on to the
// peers and never back here; one that names its origin keeps it.
TEST_F(CReplicationApplierTest, ARecordWithoutItsOriginIsThisHostsOwnChange) {
    set("system.index", "7");
    _master.readSettings();
    ASSERT_EQ(_master.serverIndex(), 7);
    pulsewire::test::FakeBus bus;
    const std::string query = "query=134\nquery.KCLASS=c\nquery.KKEY=k\nquery.SUBCLASS=\n";
    ASSERT_EQ(applied({"sync_keyvalue\n_event_operation=add\n" + query + "class=c\nkey=k\n"
                       "value=typed\n"},
                      &bus),
              "ack");
    ASSERT_EQ(applied({change("keyvalue", "modify", query, "class=c\nkey=k\nvalue=sent\n")},
                      &bus),
              "ack");
    const auto events = bus.published("keyvalue");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->server(), 7);
    EXPECT_EQ(events[1]->server(), 3);
    EXPECT_EQ(tableRows("SELECT CAST(KVALUE AS VARCHAR(255)) FROM qel_keyvalues"),
              std::vector<std::string>{"sent"});
}

namespace {

// The host's settings set the most records and bytes an open transaction holds: the records
// kept before the next one is refused.
TEST_F(CReplicationApplierTest, TheHostsSettingsSetTheLimitsOfAnOpenTransaction) {
    const auto kv = [](int i) {
        const std::string key = "f" + std::to_string(i);
        return "sync_keyvalue\n_event_operation=add\n_event_server=3\nquery=134\nquery.KCLASS=c\n"
               "query.KKEY=" +
               key + "\nquery.SUBCLASS=\nclass=c\nkey=" + key + "\nvalue=v\n";
    };
    struct Case {
        const char* records;
        std::string bytes;
        size_t kept;
    };
    const Case cases[] = {
        {"3", "", 3},
        {"1", "", 1},
        {"", std::to_string(kv(0).size() * 2 + 1), 2},
        {"5", std::to_string(kv(0).size() * 4), 4},
        // Unset: the built-in limits, far above what is offered here.
        {"", "", 40},
    };
    using qel::host::CReplicationApplier;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.records) + "/" + c.bytes);
        _master.settings().erase(CReplicationApplier::keyMaxRecords());
        _master.settings().erase(CReplicationApplier::keyMaxBytes());
        if (*c.records != '\0')
            set(CReplicationApplier::keyMaxRecords(), c.records);
        if (!c.bytes.empty())
            set(CReplicationApplier::keyMaxBytes(), c.bytes);
        CReplicationApplier applier(&_master);
        EXPECT_EQ(code(applier.execute("begin_transaction")), "ack");
        size_t kept = 0;
        for (int i = 0; i < 40; ++i) {
            if (code(applier.execute(kv(i))) != "ack")
                break;
            ++kept;
        }
        applier.execute("abort_transaction");
        EXPECT_EQ(kept, c.kept);
    }
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM qel_keyvalues"), std::vector<std::string>{"0"});
}

// Every number a records file gives is read strictly: a text that is not a decimal number of
// the field's type, in its range, is refused naming the file, the record's line and the key,
// whatever the record's class. Nothing of it is stored.
TEST_F(CReplicationApplierTest, ARecordsFileRefusesANumberThatIsNoneNamingTheFileLineAndKey) {
    ASSERT_EQ(openSession({"CPrstSecuredObjectImpl", "CPrstDomain", "CPrstDomainGroup"}), 3);
    closeSetUps();
    struct Field {
        const char* key;
        bool isSigned;
        int family;
        std::string record;                            ///< "@" stands for the value
        std::string count;                             ///< the rows the record would add
        std::string message = "Cannot read a number."; ///< what the refusal says first
        const char* good = "24";                       ///< a value the field takes
    };
    const std::string binding4 =
        "client_id=01\nipaddr=10.0.0.9\nlease_duration=60\nrelay=10.0.0.2\n";
    const std::string pool4 = "description=d\nname=office\nprefix_len=24\nrangestart=10.1.2.10\n"
                              "rangestop=10.1.2.200\nrelay=10.1.2.1\n";
    const std::string networkPool4 =
        "description=d\nname=n4\nprefix=10.2.0.0\nrangestart=10.2.0.0\n"
        "rangestop=10.2.255.0\nrelay=10.2.0.254\nvalid_lt=60\n";
    const std::string kv = "sync_keyvalue\n_event_operation=add\nquery.KCLASS=c\nquery.KKEY=k\n"
                           "query.SUBCLASS=\nclass=c\nkey=k\nvalue=v\n";
    const std::string option = "sync_option\n_event_operation=add\nquery=132\nquery.TAGPATH=254\n"
                               "query.VENDOR_ID=0\ntagpath=254\nname=o254\ntype=8bit\n";
    const Field fields[] = {
        {"query", true, 4, kv + "query=@\n", "COUNT(*) FROM qel_keyvalues", "Cannot read a number.",
         "134"},
        {"_event_server", true, 4, kv + "query=134\n_event_server=@\n",
         "COUNT(*) FROM qel_keyvalues"},
        {"tid_type", false, 4,
         "sync_address_binding\n_event_operation=add\nquery=131\nquery.IPADDR=10.0.0.9\n" +
             binding4 + "tid_type=@\n",
         "COUNT(*) FROM dhcp_abindings4"},
        {"weight", false, 4,
         "sync_address_pool\n_event_operation=add\nquery=130\nquery.NAME=office\n" + pool4 +
             "valid_lt=60\nweight=@\n",
         "COUNT(*) FROM dhcp_apools4"},
        {"valid_lt", false, 4,
         "sync_address_pool\n_event_operation=add\nquery=130\nquery.NAME=office\n" + pool4 +
             "valid_lt=@\n",
         "COUNT(*) FROM dhcp_apools4"},
        {"pref_lt", false, 4,
         "sync_address_pool\n_event_operation=add\nquery=130\nquery.NAME=office\n" + pool4 +
             "valid_lt=60\npref_lt=@\n",
         "COUNT(*) FROM dhcp_apools4"},
        {"session_id", true, 4,
         "sync_address_pool\n_event_operation=add\nquery=130\nquery.NAME=office\n" + pool4 +
             "valid_lt=60\nsession_id=@\n",
         "COUNT(*) FROM dhcp_apools4"},
        {"prefix_len", false, 4,
         "sync_network_pool\n_event_operation=add\nquery=130\nquery.NAME=n4\n" + networkPool4 +
             "sub_prefix_len=24\nprefix_len=@\n",
         "COUNT(*) FROM dhcp_npools4", "Cannot read a number.", "16"},
        {"sub_prefix_len", false, 4,
         "sync_network_pool\n_event_operation=add\nquery=130\nquery.NAME=n4\n" + networkPool4 +
             "prefix_len=16\nsub_prefix_len=@\n",
         "COUNT(*) FROM dhcp_npools4"},
        {"prefix_len", false, 6,
         "sync_network_binding\n_event_operation=add\nquery=131\nquery.IPADDR=2001:db8:1::\n"
         "client_id=00-01-00-01-2b-3c-4d-5e-00-11-22-33-44-55\niaid=7\niatype=iapd\n"
         "ipaddr=2001:db8:1::\nlease_duration=60\nrelay=2001:db8::1\nprefix_len=@\n",
         "COUNT(*) FROM dhcp_nbindings6"},
        {"max_instances", false, 4, option + "max_instances=@\n", "COUNT(*) FROM dhcp_option_attr4",
         "Invalid data for option 254."},
        {"input_type_encoding_value", true, 4, option + "input_type_encoding_value=@\n",
         "COUNT(*) FROM dhcp_option_attr4", "Invalid data for option 254."},
        {"output_type_encoding_value", true, 4, option + "output_type_encoding_value=@\n",
         "COUNT(*) FROM dhcp_option_attr4", "Invalid data for option 254."},
    };
    // Blanks around a value are the text form's, for every key: "key= 5 " reads as "5".
    const std::vector<std::string> always = {"12abc", "",   "1e3", "0x10",
                                             "012",   "+5", "5.0", "99999999999999999999"};
    // The file's refusal, or "applied", through the reader given; the file is rewritten for
    // each record.
    const std::string path = _dir.path("n.records");
    const auto applyWith = [&path, this](qel::host::CHostRecordsFile& file, int family,
                                         const std::string& record) {
        _dir.write("n.records", "set_context=" + std::to_string(family) + "\n\n" + record + "\n");
        try {
            file.apply(path);
        } catch (CException& e) {
            std::string text = e.text();
            const size_t at = text.find(path);
            return at == std::string::npos ? text : text.replace(at, path.size(), "FILE");
        }
        return std::string("applied");
    };
    // The reader and its sessions are gone before isql reads.
    const auto applyFile = [&](int family, const std::string& record) {
        qel::host::CHostRecordsFile file(&_master, nullptr);
        return applyWith(file, family, record);
    };
    struct Refusal {
        const Field* field;
        std::string value;
    };
    std::vector<Refusal> refusals;
    for (const Field& f : fields) {
        for (const std::string& value : always)
            refusals.push_back({&f, value});
        for (const char* v : f.isSigned
                                 ? std::vector<const char*>{"2147483648", "-2147483649", "-0"}
                                 : std::vector<const char*>{"4294967296", "-1"})
            refusals.push_back({&f, v});
    }
    // Every refusal through one reader; none of them stores anything.
    {
        qel::host::CHostRecordsFile file(&_master, nullptr);
        for (const Refusal& r : refusals) {
            const Field& f = *r.field;
            SCOPED_TRACE(std::string(f.key) + "=" + r.value + " (" + f.record.substr(0, 20) + ")");
            const std::string range = f.isSigned ? "-2147483648 to 2147483647" : "0 to 4294967295";
            std::string record = f.record;
            record.replace(record.find('@'), 1, r.value);
            EXPECT_EQ(applyWith(file, f.family, record),
                      "Cannot apply the record at line 3 of 'FILE'. (" + f.message + " (Key '" +
                          f.key + "' holds '" + r.value + "', not a decimal number from " +
                          range + ".))");
        }
    }
    std::string counts;
    std::string zeros;
    for (const Field& f : fields) {
        counts += (counts.empty() ? "(SELECT " : ", (SELECT ") + f.count + ")";
        zeros += zeros.empty() ? "0" : "|0";
    }
    EXPECT_EQ(tableRows("SELECT " + counts + " FROM RDB$DATABASE"),
              std::vector<std::string>{zeros});
    for (const Field& f : fields) {
        // The record itself is one the file takes.
        SCOPED_TRACE(f.key);
        std::string record = f.record;
        record.replace(record.find('@'), 1, f.good);
        EXPECT_EQ(applyFile(f.family, record), "applied");
        EXPECT_EQ(tableRows("SELECT " + f.count), std::vector<std::string>{"1"});
        // Gone again, for the next field.
        record.replace(record.find("=add"), 4, "=del");
        EXPECT_EQ(applyFile(f.family, record), "applied");
    }
}

} // namespace

// A peer's default domain names that name other domains here are resolved as the object
// resolves them: a renamed Observers domain refuses the record as the usual path does, and a
// domain given the name takes the membership.
TEST_F(CReplicationApplierTest, APeersDefaultDomainNamesAreTheDomainsTheyNameHere) {
    closeSetUps();
    ASSERT_EQ(isql("UPDATE qel_domains SET NAME = 'Watchers' WHERE OID = 1;\nCOMMIT;"), "");
    const std::string peer = "value=1\ndomains=Administrators,Observers\n";
    const auto add = [&](const std::string& key) {
        return change("keyvalue", "add",
                      "query=134\nquery.KCLASS=c\nquery.KKEY=" + key + "\nquery.SUBCLASS=\n",
                      "class=c\nkey=" + key + "\n" + peer);
    };
    {
        qel::host::CReplicationApplier applier(&_master);
        EXPECT_EQ(code(applier.execute("begin_transaction")), "ack");
        const auto reply = applier.execute(add("a"));
        EXPECT_EQ(code(reply), "nak");
        EXPECT_NE(reply.records[0].getOr("message", "").find("Domain 'Observers' does not exist."),
                  std::string::npos)
            << reply.records[0].getOr("message", "");
        EXPECT_EQ(Probe::bulkAdded(applier), 0u);
        EXPECT_EQ(code(applier.execute("abort_transaction")), "ack");
    }
    // Another domain takes the name: the name is that domain's here.
    ASSERT_EQ(isql("UPDATE qel_domains SET NAME = 'Observers' WHERE OID = 2;\nCOMMIT;"), "");
    {
        qel::host::CReplicationApplier applier(&_master);
        EXPECT_EQ(code(applier.execute("begin_transaction")), "ack");
        EXPECT_EQ(code(applier.execute(add("b"))), "ack");
        EXPECT_EQ(Probe::bulkAdded(applier), 0u);
        EXPECT_EQ(code(applier.execute("end_transaction")), "ack");
    }
    EXPECT_EQ(tableRows("SELECT d.DOMAIN_ID FROM qel_keyvalues k JOIN qel_domain_id d ON d.SRC_PK = "
                        "k.PK AND d.SRC_TABLE = CAST(d.DOMAIN_ID AS VARCHAR(12)) || "
                        "'_qel_keyvalues' ORDER BY d.DOMAIN_ID"),
              (std::vector<std::string>{"0", "2"}));
}

// A record that fails after adds written from their fields rolls them back with the rest of
// the transaction, and nothing of it is published.
TEST_F(CReplicationApplierTest, AKeyValueWrittenFromItsFieldsRollsBackWithItsTransaction) {
    pulsewire::test::FakeBus bus;
    const std::string counts =
        "SELECT (SELECT COUNT(*) FROM qel_keyvalues) || ' ' || (SELECT COUNT(*) FROM "
        "qel_secured_object) || ' ' || (SELECT COUNT(*) FROM qel_domain_id) || ' ' || (SELECT "
        "COUNT(*) FROM qel_domain_mships_links) || ' ' || (SELECT COUNT(*) FROM qel_sync_changes) "
        "FROM RDB$DATABASE";
    const auto before = tableRows(counts);
    {
        qel::host::CReplicationApplier applier(&_master, &bus);
        EXPECT_EQ(code(applier.execute("begin_transaction")), "ack");
        EXPECT_EQ(code(applier.execute(change("keyvalue", "add",
                                              "query=134\nquery.KCLASS=c\nquery.KKEY=a\n"
                                              "query.SUBCLASS=\n",
                                              "class=c\nkey=a\nvalue=1\n"))),
                  "ack");
        EXPECT_EQ(Probe::bulkAdded(applier), 1u);
        EXPECT_EQ(code(applier.execute(change("keyvalue", "add",
                                              "query=134\nquery.KCLASS=c\nquery.KKEY=b\n"
                                              "query.SUBCLASS=\n",
                                              "class=c\nkey=b\nvalue=2\nenabled=maybe\n"))),
                  "ack");
        // A key/value without its value: the transaction fails here.
        EXPECT_EQ(code(applier.execute(change("keyvalue", "add",
                                              "query=134\nquery.KCLASS=c\nquery.KKEY=c\n"
                                              "query.SUBCLASS=\n",
                                              "class=c\nkey=c\n"))),
                  "nak");
        EXPECT_EQ(code(applier.execute("end_transaction")), "nak");
    }
    EXPECT_EQ(tableRows(counts), before);
    EXPECT_TRUE(bus.published("keyvalue").empty());
}

// A default domain's deletion in the transaction that adds objects naming it is refused,
// whichever way the adds are written, and so is the transaction: no membership of a domain
// that does not exist is stored.
TEST_F(CReplicationApplierTest, ADefaultDomainDeletedBeforeAnAddInItsTransactionRefusesIt) {
    const int64_t t = now();
    const auto kv = [&](const std::string& key) {
        return timedChange("keyvalue", "add", t,
                           "query=134\nquery.KCLASS=c\nquery.KKEY=" + key + "\nquery.SUBCLASS=\n",
                           "class=c\nkey=" + key + "\nvalue=1\ndomains=Administrators,Observers\n");
    };
    const auto deleted = [&](const std::string& name) {
        return timedChange("domain", "del", t, "query=130\nquery.NAME=" + name + "\n");
    };
    const std::string refusal = "nak: Cannot delete domain '@'. (The built-in domains "
                                "(Administrators, Observers, All devices) are never deleted: new "
                                "records join them.)";
    struct Case {
        const char* name;
        std::string first;
        std::string domain;
        std::string then;
    };
    const Case cases[] = {
        {"Observers before a key/value", kv("a"), "Observers", kv("b")},
        {"All devices before a binding", peerBinding("10.0.4.1", t), "All devices",
         peerBinding("10.0.4.2", t)},
    };
    closeSetUps();
    const std::string base = _dir.path("base.fdb");
    std::filesystem::copy_file(_database, base);
    // Generators are not rolled back: the rows are compared.
    const auto rows = [&] {
        std::vector<std::string> lines;
        qel_text::split(everyRow([&](const std::string& s) { return isql(s); }), lines, '\n');
        std::string kept;
        for (const std::string& line : lines)
            if (line.rfind("GVALUE", 0) != 0)
                kept += line + "\n";
        return kept;
    };
    const std::string before = rows();
    for (const Case& c : cases)
        for (const bool fromFields : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fromFields ? ", from fields" : ", usual"));
            std::filesystem::copy_file(base, _database,
                                       std::filesystem::copy_options::overwrite_existing);
            pulsewire::test::FakeBus bus;
            {
                qel::host::CReplicationApplier applier(&_master, &bus);
                Probe::useFastAdds(applier, fromFields);
                EXPECT_EQ(code(applier.execute("begin_transaction")), "ack");
                EXPECT_EQ(code(applier.execute("set_context=4")), "ack");
                EXPECT_EQ(code(applier.execute(c.first)), "ack");
                const auto reply = applier.execute(deleted(c.domain));
                std::string expected = refusal;
                expected.replace(expected.find('@'), 1, c.domain);
                EXPECT_EQ(code(reply) + ": " + reply.records[0].getOr("message", ""), expected);
                EXPECT_EQ(code(applier.execute(c.then)), "nak");
                EXPECT_EQ(code(applier.execute("end_transaction")), "nak");
            }
            EXPECT_EQ(rows(), before);
            EXPECT_EQ(heard(bus), "");
        }
}
