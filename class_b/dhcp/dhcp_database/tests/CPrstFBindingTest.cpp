// class_b/dhcp/dhcp_database/tests/CPrstFBindingTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/tests/SelectedRecords.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h"

#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using namespace lease::test;
using qel::CHexStore;
using qel::CIPAddress;
using qel::CStringMap;
using qel::CTimeT;
using qel::test::expectFailure;

namespace {

class CPrstFBinding4Test : public LeaseFirebirdTest {
protected:
    /// A committed lease binding; its OID.
    int32_t lease(const char* address, const char* tid) {
        auto binding = fresh<CIPrstBinding, CPrstAddressBinding4>();
        binding->string(std::string("ipaddr=") + address +
                        "\nrelay=10.0.0.1\nclient_id=01-02\nlease_duration=1:0:0\ntid=" + tid +
                        "\ntid_type=5\nfixed=false\nprotocol=bootp\noption routers=10.0.0.1\n");
        binding->commit(qel::kPrstArgument, qel::kPrstDBMode);
        return binding->oid();
    }
    std::unique_ptr<CPrstFAddressBinding4> failover(int session, const char* address) {
        auto* made =
            new CPrstFAddressBinding4(context.get(), CFSessionID(session), CIPAddress(address));
        CIPrstFBinding* filled =
            qel::CPrstUserClassFactory<CIPrstFBinding>(root.get())
                .createNew(CPrstFAddressBinding4::prstClassName(),
                           CPrstFAddressBinding4::tableOf(context.get()), 0, made);
        return std::unique_ptr<CPrstFAddressBinding4>(dynamic_cast<CPrstFAddressBinding4*>(filled));
    }
};

TEST_F(CPrstFBinding4Test, AdoptsItsUnderlyingBindingAndCarriesItsKeys) {
    const int32_t leaseOid = lease("10.0.0.5", "host-5");
    auto record = failover(3, "10.0.0.5");
    EXPECT_TRUE(record->hasUnderlying());
    EXPECT_EQ(record->underlyingOID(), leaseOid);
    EXPECT_EQ(record->tid(), "host-5");
    EXPECT_EQ(record->tidType().value(), 5);
    EXPECT_EQ(record->bootProto(), "bootp");
    EXPECT_NE(record->options()->string().find("routers"), std::string::npos);
    EXPECT_EQ(record->relay(), CIPAddress(4));
    record->setIdentifier(CBinding4Identifier(CHexStore("01-02")));
    record->setState(CFBindingStateType(0).fromString("ACTIVE"));
    record->setUpdateStatus(CFAckedType(0).fromString("UNACKED"));
    record->setPoolOID(1616);
    record->commit(qel::kPrstArgument, qel::kPrstDBMode);
    const int32_t key = record->id().simpleID().pk();
    const std::string text = record->string();
    CStringMap map(text.substr(0, text.find("option ")), "\n");
    EXPECT_EQ(map.get("session_id"), "3");
    EXPECT_EQ(map.get("state"), "ACTIVE");
    EXPECT_EQ(map.get("underlying_oid"), std::to_string(leaseOid));
    EXPECT_NE(text.find("ul_ipaddr=10.0.0.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ul_tid=host-5\n"), std::string::npos) << text;

    // Another address: the cached binding goes with the old one.
    record->setIPAddress(CIPAddress("10.0.0.6"));
    EXPECT_FALSE(record->hasUnderlying());
    EXPECT_EQ(record->string().find("ul_"), std::string::npos);

    open();
    auto loaded = load<CIPrstFBinding, CPrstFAddressBinding4>(key);
    EXPECT_EQ(loaded->state(), CFBindingStateType(0).fromString("ACTIVE"));
    EXPECT_EQ(loaded->identifier().string(), "01-02");
    // The text read back on a new record gives the same keys; the underlying OID is written
    // only.
    auto copy = fresh<CIPrstFBinding, CPrstFAddressBinding4>();
    copy->string(loaded->string());
    CStringMap a(loaded->string(), "\n"), b(copy->string(), "\n");
    for (const char* volatileKey : {"oid", "mod_time", "underlying_oid"})
        a.erase(volatileKey), b.erase(volatileKey);
    EXPECT_EQ(a.string(), b.string());

    auto& proto = prototype<CPrstFAddressBinding4>();
    EXPECT_EQ(addresses(proto.fastSelectRec(CIPAddress("10.0.0.5"), 50)), "10.0.0.5");
    EXPECT_EQ(addresses(proto.fastSelectBySession(CFSessionID(3), CFAckedType(4), 50)), "10.0.0.5");
    EXPECT_EQ(addresses(proto.fastSelectBySession(CFSessionID(3), CFAckedType(0), 50)), "");
    EXPECT_EQ(addresses(proto.fastSelectBySession(CFSessionID(3), CFAckedType(1), 50)), "10.0.0.5");
    EXPECT_EQ(
        addresses(proto.fastSelectByState(
            CFSessionID(3), CFBindingStateType(CFBindingStateType(0).fromString("ACTIVE")), 50)),
        "10.0.0.5");
    EXPECT_EQ(addresses(proto.fastSelectByUnderlying(CFSessionID(3), leaseOid, 50)), "10.0.0.5");
    EXPECT_EQ(addresses(proto.fastSelectByAddr(CFSessionID(4), CIPAddress("10.0.0.5"), 50)), "");
}

// Only whole option lines of the underlying binding's text are options: a value that holds
// "option " keeps the keys after it.
TEST_F(CPrstFBinding4Test, TheTextRepeatsEveryKeyOfTheUnderlyingBindingWhateverItsValues) {
    lease("10.0.0.7", "no option here");
    auto record = failover(3, "10.0.0.7");
    ASSERT_TRUE(record->hasUnderlying());
    const std::string text = record->string();
    for (const char* line : {"ul_ipaddr=10.0.0.7\n", "ul_protocol=bootp\n", "ul_relay=10.0.0.1\n",
                             "ul_tid=no option here\n", "ul_tid_type=5\n", "ul_fixed=false\n",
                             "ul_source_pool=", "ul_source_account=", "ul_policies="})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(text.find("ul_option"), std::string::npos) << text;
    EXPECT_EQ(text.find("option routers=10.0.0.1\n"), text.rfind("option routers=10.0.0.1\n"))
        << "the underlying binding's options are the record's own, written once";
}

TEST_F(CPrstFBinding4Test, StateChangesStampTheStartTimeAndTextsAreChecked) {
    auto record = fresh<CIPrstFBinding, CPrstFAddressBinding4>();
    record->setStateStartTime(CTimeT(5));
    record->setState(record->state());
    EXPECT_EQ(record->stateStartTime().value(), 5);
    record->setState(CFBindingStateType(0).fromString("EXPIRED"));
    EXPECT_GT(record->stateStartTime().value(), 5);

    const std::string failed = "Failed to set a binding record from text.";
    const std::string base = "ipaddr=10.0.0.5\nrelay=10.0.0.1\nclient_id=01\n";
    const struct {
        std::string text, message, reason;
    } cases[] = {
        {"relay=10.0.0.1\nclient_id=01", failed, "Missing 'ipaddr' key."},
        {"ipaddr=10.0.0.5\nclient_id=01\nsource_pool=1\nsession_id=1", failed,
         "Missing 'relay' key."},
        {base + "session_id=1", failed, "Missing 'source_pool' key."},
        {base + "source_pool=1", failed, "Missing 'session_id' key."},
        {"ipaddr=10.0.0.5\nrelay=10.0.0.1\nsource_pool=1\nsession_id=1", failed,
         "Missing 'client_id' key."},
        {base + "source_pool=1\nsession_id=1\nlease_exp_time=tomorrow", failed,
         "Invalid date 'tomorrow' for key 'lease_exp_time'."},
        {"ipaddr=::5\nrelay=10.0.0.1\nclient_id=01\nsource_pool=1\nsession_id=1",
         "Cannot set binding record from text.", "Incorrect ip address type for key 'ipaddr'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectFailure([&] { record->string(c.text); }, c.message, c.reason);
    }
    record->string(base + "giaddr=10.9.9.9\nsource_pool=1\nsession_id=1\n"
                          "sent_potential_exp_time=Thu Jan 01 00:01:40 1970\n");
    EXPECT_EQ(record->relay(), CIPAddress("10.0.0.1"));
    EXPECT_EQ(record->sndPotentialExpTime().value(), 100);
    EXPECT_EQ(record->sqlColumn("sent_potential_exp_time"), "T.SND_POTENTIAL_EXP_TIME");
    EXPECT_EQ(record->sqlColumn("giaddr"), "T.RELAY");
}

class CPrstFBinding6Test : public LeaseFirebirdTest {
protected:
    CPrstFBinding6Test() : LeaseFirebirdTest(6) {}
};

TEST_F(CPrstFBinding6Test, PrefixBindingsFindTheirBindingAmongNetworkBindings) {
    // An address binding and a prefix binding at the same address; only the second underlies.
    auto address = fresh<CIPrstBinding, CPrstAddressBinding6>();
    address->setIPAddress(CIPAddress("2001:db8:1::"));
    address->setTid("address");
    address->commit(qel::kPrstArgument, qel::kPrstDBMode);
    auto prefix = fresh<CIPrstBinding, CPrstNetworkBinding6>();
    prefix->setIPAddress(CIPAddress("2001:db8:1::"));
    prefix->setTid("prefix");
    prefix->commit(qel::kPrstArgument, qel::kPrstDBMode);
    CPrstFNetworkBinding6 record(context.get(), CFSessionID(1), CIPAddress("2001:db8:1::"), false);
    EXPECT_EQ(record.tid(), "prefix");
    EXPECT_EQ(record.underlyingOID(), prefix->oid());
    record.setIdentifier(CBinding6Identifier(CHexStore("00-01"), CIAType(2), 4294967295u));
    const std::string text = record.string();
    EXPECT_NE(text.find("iaid=4294967295\n"), std::string::npos) << text;
    EXPECT_NE(text.find("prefix_len=0\n"), std::string::npos) << text;
    expectFailure([&] { record.string("ipaddr=2001:db8::1\nrelay=2001:db8::2\nduid=01"); },
                  "Failed to set a binding record from text.", "Missing 'prefix_len' key.");
    expectFailure([&] { record.string("prefix_len=64\nipaddr=2001:db8::1\nrelay=2001:db8::2"); },
                  "Failed to set a binding record from text.", "Missing 'duid' key.");
}

} // namespace
