// class_b/dhcp/dhcp_database/tests/CPrstBindingTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding4.h"
#include "class_b/dhcp/dhcp_database/tests/BindingTextOrder.h"
#include "class_b/dhcp/dhcp_database/tests/SelectedRecords.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/security/CUserAccessToken.h"
#include "class_a/standard/CIPAddressRange.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using namespace lease::test;
using qel::CIPAddress;
using qel::CStringMap;
using qel::CTimeT;
using qel::test::expectFailure;

namespace {

using Binding4 = CPrstAddressBinding4;

// The text form without the keys a commit stamps.
std::string stable(const std::string& text) {
    const size_t options = text.find("option ");
    CStringMap map(options == std::string::npos ? text : text.substr(0, options), "\n");
    map.erase("mod_time");
    map.erase("oid");
    return map.string() + (options == std::string::npos ? "" : text.substr(options));
}

// The record's own token, with the built-in administrators' domain only.
class AdminToken : public qel::CAccessToken {
public:
    AdminToken() { _domains.insert(qel::CDomainID::administrators()); }
    void clear() override { _domains.clear(); }
    void refresh() override {}
};

class CPrstBinding4Test : public LeaseFirebirdTest {
protected:
    std::unique_ptr<Binding4> fresh4() { return fresh<CIPrstBinding, Binding4>(); }
    /// A committed binding from its text; its key.
    int32_t stored(const std::string& text) {
        auto record = fresh4();
        record->string(text);
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
        return record->id().simpleID().pk();
    }
};

const char* const kBase = "relay=10.1.2.1\nclient_id=01-02-03\n"
                          "lease_commit=Thu Jan 01 00:01:40 1970\n";

struct RoundTrip {
    const char* name;
    std::string text;
    std::string expected;
};

TEST_F(CPrstBinding4Test, TextsSurviveTheDatabaseInANewSession) {
    const std::string tail = "lease_commit=Thu Jan 01 00:01:40 1970\n";
    const RoundTrip cases[] = {
        {"plain", std::string("ipaddr=10.1.2.3\n") + kBase + "lease_duration=1:0:0\n",
         "client_id=01-02-03\ndomains=Administrators,All devices,Observers\nfixed=true\nipaddr=10.1.2.3\n" + tail +
             "lease_duration=1:0:0\nlease_expire=Thu Jan 01 01:01:40 1970\npolicies=\n"
             "protocol=dhcpv4\nrelay=10.1.2.1\nsource_account=0\nsource_pool=0\ntid=\n"
             "tid_type=0\n"},
        {"empty duration is infinite",
         "ipaddr=10.1.2.4\ngiaddr=10.9.9.9\nclient_id=\nlease_duration=\nfixed=yes\n"
         "protocol=bootp\ntid=host-7\ntid_type=5\npolicies=gold,silver\n",
         "client_id=\ndomains=Administrators,All devices,Observers\nfixed=false\nipaddr=10.1.2.4\nlease_commit=Thu Jan 01 00:00:00 1970\n"
         "lease_duration=infinite\nlease_expire=Sun Feb 07 06:28:15 2106\n"
         "policies=gold,silver\nprotocol=bootp\nrelay=10.9.9.9\nsource_account=0\n"
         "source_pool=0\ntid=host-7\ntid_type=5\n"},
        {"infinity and relay over giaddr",
         std::string("ipaddr=10.1.2.5\ngiaddr=10.9.9.9\n") + kBase +
             "lease_duration=infinity\nfixed=TRUE\n",
         "client_id=01-02-03\ndomains=Administrators,All devices,Observers\nfixed=true\nipaddr=10.1.2.5\n" + tail +
             "lease_duration=infinite\nlease_expire=Sun Feb 07 06:29:55 2106\npolicies=\n"
             "protocol=dhcpv4\nrelay=10.1.2.1\nsource_account=0\nsource_pool=0\ntid=\n"
             "tid_type=0\n"},
        {"hostile texts stay values",
         std::string("ipaddr=10.1.2.6\n") + kBase +
             "lease_duration=0:0:30\ntid=x' OR '1'='1\npolicies=a'; DROP TABLE dhcp_abindings4;--\n"
             "source_pool=0\n",
         "client_id=01-02-03\ndomains=Administrators,All devices,Observers\nfixed=true\nipaddr=10.1.2.6\n" + tail +
             "lease_duration=0:0:30\nlease_expire=Thu Jan 01 00:02:10 1970\n"
             "policies=a'; DROP TABLE dhcp_abindings4;--\nprotocol=dhcpv4\nrelay=10.1.2.1\n"
             "source_account=0\nsource_pool=0\ntid=x' OR '1'='1\ntid_type=0\n"},
        {"options follow the keys",
         std::string("ipaddr=10.1.2.7\n") + kBase +
             "lease_duration=2:0:0\noption routers=10.0.0.1\noption host-name=\"pc\"\n"
             "optional=not an option\n",
         "client_id=01-02-03\ndomains=Administrators,All devices,Observers\nfixed=true\nipaddr=10.1.2.7\n" + tail +
             "lease_duration=2:0:0\nlease_expire=Thu Jan 01 02:01:40 1970\npolicies=\n"
             "protocol=dhcpv4\nrelay=10.1.2.1\nsource_account=0\nsource_pool=0\ntid=\n"
             "tid_type=0\noption host-name = \"pc\"\noption routers = 10.0.0.1\n"},
    };
    std::vector<std::pair<const RoundTrip*, int32_t>> keys;
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        keys.emplace_back(&c, stored(c.text));
    }
    open();
    for (const auto& [c, key] : keys) {
        SCOPED_TRACE(c->name);
        auto loaded = load<CIPrstBinding, Binding4>(key);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(stable(loaded->string()), c->expected);
        // The text read back on another record gives the same text.
        auto again = fresh4();
        again->string(loaded->string());
        EXPECT_EQ(stable(again->string()), c->expected);
    }
}

TEST_F(CPrstBinding4Test, ColumnsHoldFixedWidthAddressesAndWholeTimes) {
    stored(std::string("ipaddr=10.1.2.3\n") + kBase + "lease_duration=\ntid=a'b\n");
    const auto found = tableRows("SELECT IPADDR, RELAY, CLIENT_ID, LEASE_COMMIT, LEASE_DURATION, "
                                 "LEASE_EXPIRE, TID FROM DHCP_ABINDINGS4");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], "010.001.002.003|010.001.002.001|01-02-03|100|4294967295|4294967395|a'b");
}

TEST_F(CPrstBinding4Test, RefusesTextsWithTheirReasons) {
    const std::string need = "Failed to set a binding record from text.";
    const std::string type = "Cannot set binding record from text.";
    const struct {
        std::string text, message, reason;
    } cases[] = {
        {std::string(kBase) + "lease_duration=1", need, "Missing 'ipaddr' key."},
        {"ipaddr=10.0.0.1\nclient_id=01\nlease_duration=1", need, "Missing 'relay' key."},
        {"ipaddr=10.0.0.1\nrelay=10.0.0.2\nclient_id=01", need, "Missing 'lease_duration' key."},
        {"ipaddr=10.0.0.1\nrelay=10.0.0.2\nlease_duration=1", need, "Missing 'client_id' key."},
        {"ipaddr=fe80::1\nrelay=10.0.0.2\nclient_id=01\nlease_duration=1", type,
         "Incorrect ip address type for key 'ipaddr'."},
        {"ipaddr=10.0.0.1\ngiaddr=::1\nclient_id=01\nlease_duration=1", type,
         "Incorrect ip address type for key 'relay' (giaddr)."},
        {"ipaddr=10.0.0.1\nrelay=10.0.0.2\nclient_id=01\nlease_duration=1\n"
         "lease_commit=yesterday",
         need, "Invalid date 'yesterday' for key 'lease_commit'."},
        {"ipaddr=10.0.0.1\nrelay=10.0.0.2\nclient_id=01\nlease_duration=1\nmod_time=13:99", need,
         "Invalid date '13:99' for key 'mod_time'."},
        {"ipaddr=10.0.0.1\nrelay=10.0.0.2\nclient_id=01\nlease_duration=soon", need,
         "Invalid duration 'soon' for key 'lease_duration'."},
        {"ipaddr=10.0.0.1\nrelay=10.0.0.2\nclient_id=01\nlease_duration=1\ndomains=x",
         "Cannot serialize secured object from text.", "Domain 'x' does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto record = fresh4();
        expectFailure([&] { record->string(c.text); }, c.message, c.reason);
    }
    auto record = fresh4();
    EXPECT_THROW(record->string("ipaddr=10.0.0.1\nrelay=10.0.0.2\nclient_id=0G\nlease_duration=1"),
                 qel::CException);
    EXPECT_THROW(record->string("ipaddr=10.0.0.300\nrelay=10.0.0.2\nclient_id=01\n"
                                "lease_duration=1"),
                 qel::CException);
    EXPECT_THROW(record->string(std::string("ipaddr=10.0.0.1\n") + kBase +
                                "lease_duration=1\nsource_pool=pool-a"),
                 qel::CException);
}

TEST_F(CPrstBinding4Test, ALineBreakInAValueIsNeverWrittenAsAKey) {
    auto record = fresh4();
    record->string(std::string("ipaddr=10.0.0.1\n") + kBase + "lease_duration=1");
    record->setTid("host\nipaddr=10.6.6.6");
    expectFailure([&] { (void)record->string(); }, "Cannot write a binding record as text.",
                  "The value of 'tid' holds a line break.");
}

// Either byte of a line break, alone or in a pair, in any value the binding writes; the key
// named is the first in the text's order.
TEST_F(CPrstBinding4Test, EitherByteOfALineBreakInAnyValueIsRefusedByItsKey) {
    struct Case {
        const char* name;
        const char* tid;
        const char* policies;
        const char* key;
    };
    const Case cases[] = {
        {"a carriage return in the tid", "host\r", "", "tid"},
        {"a line feed in the policies", "host", "gold\nipaddr=10.6.6.6", "policies"},
        {"a carriage return in the policies", "host", "gold\r", "policies"},
        {"both in both", "host\r\n", "gold\r\n", "policies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = fresh4();
        record->string(std::string("ipaddr=10.0.0.1\n") + kBase + "lease_duration=1");
        record->setTid(c.tid);
        record->setPolicies(c.policies);
        expectFailure([&] { (void)record->string(); }, "Cannot write a binding record as text.",
                      std::string("The value of '") + c.key + "' holds a line break.");
    }
}

// What the text could not write again is refused where the text is read, before anything is set.
TEST_F(CPrstBinding4Test, AValueTheTextCannotCarryIsRefusedWhereTheTextIsRead) {
    struct Case {
        const char* name;
        std::string line;
        const char* reason;
    };
    const Case cases[] = {
        {"a lone carriage return", "tid=host\rb\n", "The value of 'tid' holds a line break."},
        {"a NUL byte", std::string("policies=gold\0b\n", 16),
         "The value of 'policies' holds a NUL byte."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = fresh4();
        expectFailure(
            [&] {
                record->string(std::string("ipaddr=10.0.0.1\n") + kBase + "lease_duration=1\n" +
                               c.line);
            },
            "Failed to set a binding record from text.", c.reason);
        EXPECT_EQ(record->tid(), "");
    }
}

TEST_F(CPrstBinding4Test, LeaseTimesAndReclaimTimes) {
    auto record = fresh4();
    record->setLeaseCommit(CTimeT(900));
    record->setLeaseDuration(100);
    EXPECT_EQ(record->leaseExpire().value(), 1000);
    const struct {
        int32_t days;
        int64_t lag;
        uint32_t percent;
        bool shortage;
        int64_t reclaim;
    } cases[] = {
        {0, 10, 50, false, 1050},
        {0, 10, 50, true, 1010},
        {1, 10, 50, false, 87300},
        {0, 60, 50, false, 1060},
        {0, 0, 4294967295u, false, 1000 + 4294967295LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reclaim);
        EXPECT_EQ(record->reclaimTime(c.days, CTimeT(c.lag), c.percent, c.shortage).value(),
                  c.reclaim);
    }
    const int64_t now = CTimeT::now().value();
    record->setLeaseCommit(CTimeT(now));
    record->setLeaseDuration(60);
    EXPECT_NEAR(record->remainingLeaseTime(), 60u, 1u);
    record->setLeaseCommit(CTimeT(now - 3600));
    EXPECT_EQ(record->remainingLeaseTime(), 0u);
    record->setLeaseDuration(0xFFFFFFFFu);
    EXPECT_EQ(record->remainingLeaseTime(), 0xFFFFFFFFu);
    EXPECT_EQ(record->leaseExpire().value(), now - 3600 + 4294967295LL);
    record->setPoolOID(-3);
    record->setAccountOID(-1);
    EXPECT_EQ(record->poolOID(), 0);
    EXPECT_EQ(record->accountOID(), 0);
}

TEST_F(CPrstBinding4Test, SelectsByAddressClientTrustedIdPoolRangeAndExpiry) {
    const struct {
        const char* address;
        const char* client;
        const char* tid;
        int64_t commit;
        uint32_t duration;
        int32_t pool;
    } rows[] = {
        {"10.0.0.9", "01-AA", "x' OR '1'='1", 100, 50, 1616},
        {"10.0.0.10", "01-BB", "plain", 100, 900, 1616},
        {"10.0.0.100", "01-AA", "plain", 1000, 0xFFFFFFFFu, 1632},
        {"10.0.1.1", "01-CC", "", 5000, 10, 0},
    };
    for (const auto& r : rows) {
        auto record = fresh4();
        record->setIPAddress(CIPAddress(r.address));
        record->setRelay(CIPAddress("10.0.0.1"));
        record->setClientId(qel::CHexStore(r.client, "-"));
        record->setTid(r.tid);
        record->setTidType(CDHCPTIDType(5));
        record->setLeaseCommit(CTimeT(r.commit));
        record->setLeaseDuration(r.duration);
        record->setPoolOID(r.pool);
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
    open();
    Binding4& proto = prototype<Binding4>();
    const AdminToken admin;
    EXPECT_EQ(addresses(proto.fastSelectRec(CIPAddress("10.0.0.10"), qel::kPrstDBMode, 50)),
              "10.0.0.10");
    EXPECT_EQ(addresses(proto.fastSelectRec(CIPAddress("10.0.0.10"), admin, qel::kPrstDBMode, 50)),
              "10.0.0.10");
    EXPECT_EQ(addresses(proto.fastSelectRec(CBinding4Identifier(qel::CHexStore("01-aa")), admin,
                                            qel::kPrstDBMode, 50)),
              "10.0.0.9 10.0.0.100");
    EXPECT_EQ(addresses(proto.fastSelectRec(CBinding4Identifier(qel::CHexStore("01-AA")),
                                            CIPAddress("10.0.0.1"), admin, qel::kPrstDBMode, 50)),
              "10.0.0.9 10.0.0.100");
    EXPECT_EQ(addresses(proto.fastSelectRec(CBinding4Identifier(qel::CHexStore("01-AA")),
                                            CIPAddress("10.0.0.2"), admin, qel::kPrstDBMode, 50)),
              "");
    EXPECT_EQ(
        addresses(proto.fastSelectIDByAddr(CBinding4Identifier(qel::CHexStore("01-AA")),
                                           CIPAddress("10.0.0.100"), admin, qel::kPrstDBMode, 50)),
        "10.0.0.100");
    // A hostile trusted id matches only itself.
    EXPECT_EQ(addresses(proto.fastSelectRec("x' OR '1'='1", CDHCPTIDType(5), qel::kPrstDBMode, 50)),
              "10.0.0.9");
    EXPECT_EQ(addresses(proto.fastSelectRec("plain", CDHCPTIDType(4), qel::kPrstDBMode, 50)), "");
    EXPECT_EQ(proto.tidCount(CDHCPTIDType(5), "plain"), 2u);
    EXPECT_EQ(proto.bindingsCount(), 4u);
    // A record made from its row counts through the same catalogue statements.
    {
        CIPrstBinding::ObjectListPtr found =
            proto.fastSelectRec(CIPAddress("10.0.0.10"), qel::kPrstDBMode, 50);
        ASSERT_EQ(found->size(), 1u);
        CIPrstBinding* record = found->front();
        EXPECT_EQ(record->bindingsCount(), 4u);
        EXPECT_EQ(record->tidCount(CDHCPTIDType(5), "plain"), 2u);
        EXPECT_EQ(addresses(std::move(found)), "10.0.0.10");
    }
    EXPECT_EQ(addresses(proto.selectByPool(1616, 50)), "10.0.0.9 10.0.0.10");
    auto first = proto.selectByPoolPaged(1616, 0, 50);
    ASSERT_EQ(first->size(), 2u);
    const int32_t firstOid = first->front()->oid();
    (void)addresses(std::move(first));
    EXPECT_EQ(addresses(proto.selectByPoolPaged(1616, firstOid, 50)), "10.0.0.10");
    // Fixed-width texts order as the addresses do: 10.0.0.9 < 10.0.0.10 < 10.0.0.100.
    EXPECT_EQ(addresses(proto.selectByRange(
                  qel::CIPAddressRange(CIPAddress("10.0.0.9"), CIPAddress("10.0.0.100")), 50)),
              "10.0.0.9 10.0.0.10 10.0.0.100");
    EXPECT_EQ(addresses(proto.selectExpired(CTimeT(0), CTimeT(1001), 50)), "10.0.0.9 10.0.0.10");
    // An infinite lease expires after 2038 and only there.
    EXPECT_EQ(addresses(proto.selectExpired(CTimeT(4294968295LL), CTimeT(4294968296LL), 50)),
              "10.0.0.100");
    EXPECT_EQ(addresses(proto.selectExpiredInPool(CTimeT(0), CTimeT(6000), 0, 50)), "10.0.1.1");
    EXPECT_EQ(addresses(proto.selectAll(50)), "10.0.0.9 10.0.0.10 10.0.0.100 10.0.1.1");
}

TEST_F(CPrstBinding4Test, IdentifiersOfTheOtherFamilyAreRefused) {
    auto record = fresh4();
    record->setIdentifier(CBinding4Identifier(qel::CHexStore("0A-0B")));
    EXPECT_EQ(record->clientId().string(), "0A-0B");
    record->setClientId(qel::CHexStore("0C"));
    EXPECT_EQ(record->identifier().string(), "0C");
    const CBinding6Identifier six(qel::CHexStore("01"), CIAType(1), 7);
    CStringMap args;
    expectFailure<qel::CPrstException<10>>(
        [&] { six.writeBindingArgs(*record, args); },
        "Cannot set arguments for an ipv6 binding identifier.",
        "Identifier type 'CBinding6Identifier' is not compatible with type "
        "'CPrstAddressBinding4'.");
    EXPECT_THROW(record->setIdentifier(six), qel::CException);
    EXPECT_EQ(record->clientId().string(), "0C");

    auto network = fresh<CIPrstBinding, CPrstNetworkBinding4>();
    network->setPrefixLen(64);
    EXPECT_EQ(network->prefixLen(), 0u);
    expectFailure<qel::CPrstException<10>>(
        [&] {
            prototype<CPrstNetworkBinding4>().fastSelectRec(
                CBinding4Identifier(qel::CHexStore("01")), AdminToken(), qel::kPrstDBMode, 50);
        },
        "Identifier type: CBinding4Identifier', is incompatible with class "
        "'CPrstNetworkBinding4'.",
        "Incompatible types.");
    network->string("ipaddr=10.0.0.0\nrelay=10.0.0.1\nlease_duration=1");
    EXPECT_EQ(network->string().find("prefix_len"), std::string::npos);
    EXPECT_EQ(network->string().find("client_id"), std::string::npos);
}

TEST_F(CPrstBinding4Test, CopiesColumnsButNotPolicies) {
    auto source = fresh4();
    source->string(std::string("ipaddr=10.0.0.1\n") + kBase +
                   "lease_duration=1:0:0\npolicies=p\noption routers=10.0.0.254\n");
    auto target = fresh4();
    target->setPolicies("mine");
    *target = *source;
    EXPECT_EQ(target->policies(), "mine");
    target->setPolicies("p");
    EXPECT_EQ(stable(target->string()), stable(source->string()));
    // The store is the target's own.
    target->options()->clearValues();
    EXPECT_NE(source->string().find("routers"), std::string::npos);
}

// Bindings as a server leaves them: a client's lease with options, a BOOTP lease with an empty
// client id and no options, a lease of a pool and account, a network lease; each read back
// from the database is written in key order with every column's key once.
TEST_F(CPrstBinding4Test, TextsAreWrittenInKeyOrderWithEveryKeyOnce) {
    const std::string own = "domains,fixed,ipaddr,lease_commit,lease_duration,lease_expire,"
                            "mod_time,oid,policies,protocol,relay,source_account,source_pool,"
                            "tid,tid_type";
    const KeyOrderCase cases[] = {
        {"client with options", false,
         "ipaddr=10.1.2.3\nrelay=10.1.2.1\nclient_id=01-00-1A-2B-3C-4D-5E\n"
         "lease_commit=Mon Dec 28 12:00:00 2026\nlease_duration=1:0:0\nprotocol=dhcpv4\n"
         "option routers=10.1.2.1\noption host-name=\"pc-7\"\n",
         "client_id," + own},
        {"bootp with an empty client id", false,
         "ipaddr=10.1.2.4\ngiaddr=0.0.0.0\nclient_id=\nlease_duration=infinite\nprotocol=bootp\n"
         "fixed=false\n",
         "client_id," + own},
        {"policies and a host id", false,
         "ipaddr=10.1.2.5\nrelay=10.1.2.1\nclient_id=01-02-03\nlease_duration=0:30:0\n"
         "tid=host-7\ntid_type=5\npolicies=gold,silver\n",
         "client_id," + own},
        {"network lease", true, "ipaddr=10.2.0.0\nrelay=10.1.2.1\nlease_duration=1:0:0\n", own},
    };
    std::vector<int32_t> keys;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CIPrstBinding> record;
        if (c.network)
            record = fresh<CIPrstBinding, CPrstNetworkBinding4>();
        else
            record = fresh4();
        record->string(c.text);
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
        keys.push_back(record->id().simpleID().pk());
    }
    open();
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].network)
            expectKeyOrder(load<CIPrstBinding, CPrstNetworkBinding4>(keys[i]).get(), cases[i].keys);
        else
            expectKeyOrder(load<CIPrstBinding, Binding4>(keys[i]).get(), cases[i].keys);
    }
}

} // namespace
