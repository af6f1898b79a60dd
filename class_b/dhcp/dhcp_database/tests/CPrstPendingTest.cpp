// class_b/dhcp/dhcp_database/tests/CPrstPendingTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending6.h"
#include "class_b/dhcp/dhcp_database/tests/SelectedRecords.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h"

#include "class_a/oodb_persistence/CPrstException.h"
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

std::string stable(const std::string& text) {
    CStringMap map(text, "\n");
    map.erase("mod_time");
    map.erase("oid");
    return map.string();
}

class CPrstPending4Test : public LeaseFirebirdTest {};

TEST_F(CPrstPending4Test, OffersAreStoredSelectedAndReplicatedAsText) {
    auto fresh4 = [this] { return fresh<CIPrstPending, CPrstAddressPending4>(); };
    {
        auto blank = fresh4();
        EXPECT_EQ(blank->poolOid(), -1);
        EXPECT_EQ(blank->offerTime().value(), 0);
        EXPECT_EQ(blank->ipAddress(), CIPAddress(4));
    }
    const int64_t now = CTimeT::now().value();
    const struct {
        const char* address;
        const char* client;
        int64_t offered;
        int32_t pool;
    } rows[] = {{"10.0.0.5", "01-AA", now - 600, 1616},
                {"10.0.0.6", "01-BB", now - 10, 1616},
                {"10.0.0.7", "01-AA", now - 900, 1632}};
    for (const auto& r : rows) {
        auto record = fresh4();
        record->setIpAddress(CIPAddress(r.address));
        record->setRelay(CIPAddress("10.0.0.1"));
        record->setIdentifier(CBinding4Identifier(CHexStore(r.client)));
        record->setOfferTime(CTimeT(r.offered));
        record->setPoolOid(r.pool);
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
    open();
    auto& proto = prototype<CPrstAddressPending4>();
    EXPECT_EQ(addresses(proto.fastSelectRec(300u, qel::kPrstDBMode, 50)), "10.0.0.5 10.0.0.7");
    EXPECT_EQ(addresses(proto.fastSelectRec(1616, qel::kPrstDBMode, 50)), "10.0.0.5 10.0.0.6");
    EXPECT_EQ(addresses(proto.fastSelectRec(CBinding4Identifier(CHexStore("01-aa")),
                                            CIPAddress("10.0.0.1"), qel::kPrstDBMode, 50)),
              "10.0.0.5 10.0.0.7");
    EXPECT_EQ(addresses(proto.fastSelectAll(50)), "10.0.0.5 10.0.0.6 10.0.0.7");

    // The text written goes back into a new record: a replicated offer is accepted.
    auto list = proto.fastSelectRec(1632, qel::kPrstDBMode, 50);
    ASSERT_EQ(list->size(), 1u);
    const std::string text = list->front()->string();
    delete list->front();
    EXPECT_NE(text.find("source_pool=1632\n"), std::string::npos);
    EXPECT_NE(text.find("client_id=01-AA\n"), std::string::npos);
    auto copy = fresh4();
    copy->string(text);
    EXPECT_EQ(stable(copy->string()), stable(text));

    const std::string set = "Cannot set a pending record from text.";
    const struct {
        std::string text, reason;
    } bad[] = {
        {"", "Missing 'ipaddr' key."},
        {"ipaddr=10.0.0.1\noffer_time=Thu Jan 01 00:00:00 1970", "Missing 'relay' key."},
        {"ipaddr=::1\nrelay=10.0.0.1\noffer_time=Thu Jan 01 00:00:00 1970\nclient_id=01",
         "Incorrect ip address type for key 'ipaddr'."},
        {"ipaddr=10.0.0.1\nrelay=10.0.0.1\noffer_time=now\nclient_id=01",
         "Invalid date 'now' for key 'offer_time'."},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        auto record = fresh4();
        expectFailure([&] { record->string(c.text); }, set, c.reason);
    }
    auto placeholder = fresh<CIPrstPending, CPrstNetworkPending4>();
    expectFailure<qel::CPrstException<10>>(
        [&] {
            placeholder->fastSelectRec(CBinding4Identifier(CHexStore("01")), CIPAddress("10.0.0.1"),
                                       qel::kPrstDBMode, 50);
        },
        "Cannot set arguments for an ipv4 binding identifier.",
        "Identifier type 'CBinding4Identifier' is not compatible with type "
        "'CPrstNetworkPending4'.");
}

class CPrstPending6Test : public LeaseFirebirdTest {
protected:
    CPrstPending6Test() : LeaseFirebirdTest(6) {}
};

TEST_F(CPrstPending6Test, OffersOfDHCPv6ByDuidIaidAndRelay) {
    const CBinding6Identifier client(CHexStore("00-03-01"), CIAType(1), 4294967295u);
    {
        auto record = fresh<CIPrstPending, CPrstAddressPending6>();
        record->setIpAddress(CIPAddress("2001:db8::5"));
        record->setRelay(CIPAddress("2001:db8::1"));
        record->setIdentifier(client);
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
        const std::string text = record->string();
        EXPECT_NE(text.find("iatype=iana\n"), std::string::npos) << text;
        EXPECT_NE(text.find("iaid=4294967295\n"), std::string::npos) << text;
        auto network = fresh<CIPrstPending, CPrstNetworkPending6>();
        network->setIpAddress(CIPAddress("2001:db8:1::"));
        network->setPrefixLen(56);
        network->setIdentifier(CBinding6Identifier(CHexStore("00-03-01"), CIAType(2), 1));
        EXPECT_NE(network->string().find("prefix_len=56\n"), std::string::npos);
        EXPECT_NE(network->string().find("iatype=iapd\n"), std::string::npos);
    }
    open();
    auto& proto = prototype<CPrstAddressPending6>();
    EXPECT_EQ(
        addresses(proto.fastSelectRec(client, CIPAddress("2001:db8::1"), qel::kPrstDBMode, 50)),
        "2001:db8::5");
    EXPECT_EQ(
        addresses(proto.fastSelectRec(CBinding6Identifier(CHexStore("00-03-01"), CIAType(1), 7),
                                      CIPAddress("2001:db8::1"), qel::kPrstDBMode, 50)),
        "");
    auto list = proto.fastSelectAll(50);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front()->identifier().string(), "00-03-01,iana,4294967295");
    delete list->front();
    EXPECT_EQ(CPrstPending::pcsnBidRelay(context.get()), "pending6.bid_relay");
}

} // namespace
