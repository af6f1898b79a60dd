// class_b/dhcp/dhcp_database/tests/CPrstBinding6Test.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/tests/BindingTextOrder.h"
#include "class_b/dhcp/dhcp_database/tests/SelectedRecords.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h"

#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/standard/CIPAddressRange.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

using namespace qel;

using namespace lease::test;
using qel::CHexStore;
using qel::CIPAddress;
using qel::CStringMap;
using qel::test::expectFailure;

namespace {

class AnyToken : public qel::CAccessToken {
public:
    AnyToken() { _domains.insert(qel::CDomainID::administrators()); }
    void clear() override { _domains.clear(); }
    void refresh() override {}
};

class CPrstBinding6Test : public LeaseFirebirdTest {
protected:
    CPrstBinding6Test() : LeaseFirebirdTest(6) {}
    template <class C>
    int32_t stored(const std::string& text) {
        auto record = fresh<CIPrstBinding, C>();
        record->string(text);
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
        return record->id().simpleID().pk();
    }
    template <class C>
    std::string reloaded(int32_t key) {
        auto loaded = load<CIPrstBinding, C>(key);
        CStringMap map(loaded->string(), "\n");
        map.erase("mod_time");
        map.erase("oid");
        return map.string();
    }
};

const char* const kLease = "relay=2001:db8::1\nlease_commit=Thu Jan 01 00:01:40 1970\n"
                           "lease_duration=infinite\n";
const char* const kOut = "lease_commit=Thu Jan 01 00:01:40 1970\nlease_duration=infinite\n"
                         "lease_expire=Sun Feb 07 06:29:55 2106\npolicies=\nprotocol=dhcpv6\n"
                         "relay=2001:db8::1\nsource_account=0\nsource_pool=0\ntid=\ntid_type=0\n";

TEST_F(CPrstBinding6Test, AddressAndPrefixTextsSurviveTheDatabase) {
    const struct {
        bool network;
        std::string text, expected;
    } cases[] = {
        {false,
         std::string("ipaddr=2001:db8::10\nclient_id=00-01-0a\niatype=ia_na\niaid=4294967295\n") +
             kLease,
         std::string("client_id=00-01-0A\ndomains=Administrators,All devices,Observers\nfixed=true\niaid=4294967295\niatype=iana\n"
                     "ipaddr=2001:db8::10\n") +
             kOut},
        {false,
         std::string("ipaddr=2001:db8::11\nduid=AB\nclient_id=CD\niatype=iata\niaid=0\n") + kLease,
         std::string("client_id=CD\ndomains=Administrators,All devices,Observers\nfixed=true\niaid=0\niatype=iata\nipaddr=2001:db8::11\n") +
             kOut},
        {false, std::string("ipaddr=2001:db8::12\nduid=AB\niatype=IAPD\niaid=7\n") + kLease,
         std::string("client_id=AB\ndomains=Administrators,All devices,Observers\nfixed=true\niaid=7\niatype=iapd\nipaddr=2001:db8::12\n") +
             kOut},
        {true,
         std::string("ipaddr=2001:db8:1::\nprefix_len=48\nduid=AB\niatype=iapd\niaid=9\n") + kLease,
         std::string("client_id=AB\ndomains=Administrators,All devices,Observers\nfixed=true\niaid=9\niatype=iapd\nipaddr=2001:db8:1::\n") +
             kOut},
    };
    std::vector<int32_t> keys;
    for (const auto& c : cases)
        keys.push_back(c.network ? stored<CPrstNetworkBinding6>(c.text)
                                 : stored<CPrstAddressBinding6>(c.text));
    open();
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        if (!cases[i].network) {
            EXPECT_EQ(reloaded<CPrstAddressBinding6>(keys[i]), cases[i].expected);
            continue;
        }
        // The prefix length comes first among the keys.
        const std::string text = reloaded<CPrstNetworkBinding6>(keys[i]);
        CStringMap map(text, "\n");
        EXPECT_EQ(map.get("prefix_len"), "48");
        map.erase("prefix_len");
        EXPECT_EQ(map.string(), cases[i].expected);
    }
    const auto rows = tableRows("SELECT CLIENT_ID, IAID, IATYPE FROM DHCP_ABINDINGS6 ORDER BY PK");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "00-01-0A|4294967295|1");
    // A binding of this family that names no protocol is a DHCPv6 one.
    EXPECT_EQ(tableRows("SELECT DISTINCT BOOT_PROTO FROM DHCP_ABINDINGS6"),
              std::vector<std::string>{"dhcpv6"});
}

TEST_F(CPrstBinding6Test, RefusesTextsWithTheirReasons) {
    const std::string need = "Failed to set a binding record from text.";
    const std::string base = std::string("ipaddr=2001:db8::1\n") + kLease;
    const struct {
        bool network;
        std::string text, reason;
    } cases[] = {
        {false, base + "iatype=iana\niaid=1", "Missing 'client_id' key."},
        {true, base + "prefix_len=64\niatype=iana\niaid=1", "Missing 'duid' key."},
        {true, base + "duid=01\niatype=iana\niaid=1", "Missing 'prefix_len' key."},
        {false, base + "duid=01\niaid=1", "Missing 'iatype' key."},
        {false, base + "duid=01\niatype=iana", "Missing 'iaid' key."},
        {false,
         "ipaddr=10.0.0.1\nrelay=2001:db8::1\nlease_duration=1\nduid=01\niatype=iana\niaid=1",
         "Incorrect ip address type for key 'ipaddr'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.network) {
            auto record = fresh<CIPrstBinding, CPrstNetworkBinding6>();
            expectFailure([&] { record->string(c.text); }, need, c.reason);
        } else {
            auto record = fresh<CIPrstBinding, CPrstAddressBinding6>();
            expectFailure([&] { record->string(c.text); },
                          c.reason.find("type") != std::string::npos &&
                                  c.reason.find("iatype") == std::string::npos
                              ? "Cannot set binding record from text."
                              : need,
                          c.reason);
        }
    }
    auto record = fresh<CIPrstBinding, CPrstAddressBinding6>();
    for (const char* bad : {"iatype=bogus\niaid=1", "iatype=iana\niaid=4294967296",
                            "iatype=iana\niaid=-1", "iatype=iana\niaid=0x10"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(record->string(base + "duid=01\n" + bad), qel::CException);
    }
}

TEST_F(CPrstBinding6Test, SelectsByDuidIaidAndLinkAddress) {
    const struct {
        const char* address;
        const char* duid;
        uint32_t iaid;
        int type;
        const char* relay;
    } rows[] = {
        {"2001:db8::a", "00-01-AA", 4294967295u, 1, "2001:db8::1"},
        {"2001:db8::b", "00-01-AA", 1, 1, "2001:db8::1"},
        {"2001:db8::c", "00-01-AA", 4294967295u, 0, "2001:db8::2"},
        {"2001:db8::d", "00-01-BB", 4294967295u, 1, "2001:db8::2"},
    };
    for (const auto& r : rows) {
        auto record = fresh<CIPrstBinding, CPrstAddressBinding6>();
        record->setIPAddress(CIPAddress(r.address));
        record->setRelay(CIPAddress(r.relay));
        record->setIdentifier(CBinding6Identifier(CHexStore(r.duid), CIAType(r.type), r.iaid));
        record->setLeaseDuration(60);
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
    open();
    auto& proto = prototype<CPrstAddressBinding6>();
    const AnyToken token;
    const CBinding6Identifier wanted(CHexStore("00-01-aa"), CIAType(1), 4294967295u);
    CStringMap args;
    wanted.writeBindingArgs(proto, args);
    EXPECT_EQ(args.get("IAID"), "4294967295");
    EXPECT_EQ(addresses(proto.fastSelectRec(wanted, token, qel::kPrstDBMode, 50)), "2001:db8::a");
    EXPECT_EQ(addresses(proto.fastSelectRec(wanted, CIPAddress("2001:db8::1"), token,
                                            qel::kPrstDBMode, 50)),
              "2001:db8::a");
    EXPECT_EQ(addresses(proto.fastSelectRec(wanted, CIPAddress("2001:db8::2"), token,
                                            qel::kPrstDBMode, 50)),
              "");
    EXPECT_EQ(addresses(proto.fastSelectRec(CIPAddress("2001:db8::d"), qel::kPrstDBMode, 50)),
              "2001:db8::d");

    auto loaded = proto.fastSelectRec(CIPAddress("2001:db8::c"), qel::kPrstDBMode, 50);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ(loaded->front()->identifier().string(), "00-01-AA,iata,4294967295");
    delete loaded->front();
    expectFailure<qel::CPrstException<10>>(
        [&] {
            proto.fastSelectRec(CBinding4Identifier(CHexStore("01")), token, qel::kPrstDBMode, 50);
        },
        "Identifier type: CBinding4Identifier', is incompatible with class "
        "'CPrstAddressBinding6'.",
        "Incompatible types.");
    EXPECT_EQ(CPrstBinding::pcsnDomBid(context.get()), "binding6.dom_bid");
}

TEST_F(CPrstBinding6Test, FixedWidthAddressesOrderAsAddressesInTheDatabase) {
    // Short and long groups, and a group above 0x9fff whose hex text sorts after digits.
    for (const char* address : {"2001:db8::ffff", "2001:db8::a", "2001:db8::1:0", "2001:db8::9",
                                "2001:db8::10", "2001:db8:0:1::", "2001:db9::", "2001:db8::abcd"}) {
        auto record = fresh<CIPrstBinding, CPrstAddressBinding6>();
        record->setIPAddress(CIPAddress(address));
        record->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
    open();
    EXPECT_EQ(
        addresses(prototype<CPrstAddressBinding6>().selectByRange(
            qel::CIPAddressRange(CIPAddress("2001:db8::a"), CIPAddress("2001:db8:0:1::")), 50)),
        "2001:db8::a 2001:db8::10 2001:db8::abcd 2001:db8::ffff 2001:db8::1:0 "
        "2001:db8:0:1::");
    const auto rows = tableRows("SELECT IPADDR FROM DHCP_ABINDINGS6 ORDER BY IPADDR");
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], "2001:0db8:0000:0000:0000:0000:0000:0009");
    EXPECT_EQ(rows[7], "2001:0db9:0000:0000:0000:0000:0000:0000");
}

TEST_F(CPrstBinding6Test, CopyTakesTheClientColumnsAndKeepsTheIdentifierObject) {
    auto source = fresh<CIPrstBinding, CPrstAddressBinding6>();
    source->setIdentifier(CBinding6Identifier(CHexStore("0A"), CIAType(2), 5));
    auto target = fresh<CIPrstBinding, CPrstAddressBinding6>();
    const CBindingIdentifier* held = &target->identifier();
    *target = *source;
    EXPECT_EQ(&target->identifier(), held);
    EXPECT_EQ(target->identifier().string(), "0A,iapd,5");
    EXPECT_EQ(target->iaType().value(), 2);
}

// DHCPv6 leases as a server writes them (DUID-LLT and DUID-LL clients, IA_NA, IA_TA and IA_PD
// with their IAIDs) read back in key order with every column's key once.
TEST_F(CPrstBinding6Test, TextsAreWrittenInKeyOrderWithEveryKeyOnce) {
    const std::string keys = "client_id,domains,fixed,iaid,iatype,ipaddr,lease_commit,"
                             "lease_duration,lease_expire,mod_time,oid,policies,";
    const std::string tail = "protocol,relay,source_account,source_pool,tid,tid_type";
    const KeyOrderCase cases[] = {
        {"ia_na", false,
         "ipaddr=2001:db8::10\nclient_id=00-01-00-01-2B-3C-4D-5E-00-1A-2B-3C-4D-5E\n"
         "iatype=ia_na\niaid=1\nrelay=2001:db8::1\nlease_commit=Mon Dec 28 12:00:00 2026\n"
         "lease_duration=1:0:0\n",
         keys + tail},
        {"ia_ta", false,
         "ipaddr=2001:db8::11\nclient_id=00-01-00-01-2B-3C-4D-5E-00-1A-2B-3C-4D-5E\n"
         "iatype=iata\niaid=4294967295\nrelay=::\nlease_duration=infinite\n",
         keys + tail},
        {"ia_pd", true,
         "ipaddr=2001:db8:1::\nprefix_len=56\nclient_id=00-03-00-01-00-1A-2B-3C-4D-5E\n"
         "iatype=iapd\niaid=7\nrelay=2001:db8::1\nlease_duration=2:0:0\n",
         keys + "prefix_len," + tail},
    };
    std::vector<int32_t> stored;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stored.push_back(c.network ? this->stored<CPrstNetworkBinding6>(c.text)
                                   : this->stored<CPrstAddressBinding6>(c.text));
    }
    open();
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].network)
            expectKeyOrder(load<CIPrstBinding, CPrstNetworkBinding6>(stored[i]).get(),
                           cases[i].keys);
        else
            expectKeyOrder(load<CIPrstBinding, CPrstAddressBinding6>(stored[i]).get(),
                           cases[i].keys);
    }
}

} // namespace
