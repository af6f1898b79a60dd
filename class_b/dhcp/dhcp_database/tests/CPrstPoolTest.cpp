// class_b/dhcp/dhcp_database/tests/CPrstPoolTest.cpp
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPIPAddressRange.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool6.h"
#include "class_b/dhcp/dhcp_database/tests/support/LeaseFirebirdTest.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/CFSessionID.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qel;

using namespace lease::test;
using qel::CIPAddress;
using qel::CStringMap;
using qel::test::expectFailure;

namespace {

class Token : public qel::CAccessToken {
public:
    Token() { _domains.insert(qel::CDomainID::administrators()); }
    void clear() override { _domains.clear(); }
    void refresh() override {}
};

// The text form without the keys a commit stamps.
std::string stable(const std::string& text) {
    const size_t options = text.find("option ");
    CStringMap map(options == std::string::npos ? text : text.substr(0, options), "\n");
    map.erase("mod_time");
    map.erase("oid");
    return map.string() + (options == std::string::npos ? "" : text.substr(options));
}

template <class LIST>
std::string names(LIST list) {
    std::string text;
    for (auto* record : *list) {
        text += (text.empty() ? "" : " ") + record->name();
        delete record;
    }
    return text;
}

class CPrstPool4Test : public LeaseFirebirdTest {
protected:
    std::unique_ptr<CPrstAddressPool4> pool4() { return fresh<CIPrstPool, CPrstAddressPool4>(); }
    int32_t stored(const std::string& text) {
        auto pool = pool4();
        pool->string(text);
        pool->commit(qel::kPrstArgument, qel::kPrstDBMode);
        return pool->id().simpleID().pk();
    }
};

const char* const kPool = "name=office\nrangestart=10.1.2.10\nrangestop=10.1.2.200\n"
                          "relay=10.1.2.1,10.1.3.1\nxrange=10.1.2.50-10.1.2.59,10.1.2.99\n"
                          "valid_lt=3600\nprefix_len=24\noption routers=10.1.2.1\n"
                          "option lease-time=60\ndescription=first floor\nweight=7\n"
                          "policies=gold\nsession_id=3\n";

TEST_F(CPrstPool4Test, TextSurvivesTheDatabaseWithRangesRelaysAndOptions) {
    const int32_t key = stored(kPool);
    open();
    auto loaded = load<CIPrstPool, CPrstAddressPool4>(key);
    ASSERT_NE(loaded, nullptr);
    const std::string expected =
        "allow=\ndeny=\ndescription=first floor\ndomains=Administrators,All devices,Observers\n"
        "enabled=true\nname=office\npolicies=gold\n"
        "pref_lt=1800\nprefix=10.1.2.0\nprefix_len=24\nrangesize=191\nrangestart=10.1.2.10\n"
        "rangestop=10.1.2.200\nrelay=10.1.2.1,10.1.3.1\nsession_id=3\nvalid_lt=3600\nweight=7\n"
        "xrange=10.1.2.50-10.1.2.59,10.1.2.99-10.1.2.99\n";
    const std::string text = loaded->string();
    EXPECT_EQ(stable(text).substr(0, expected.size()), expected);
    // One subnet mask of the prefix and one lease time of the valid lifetime.
    const std::string lines = text.substr(text.find("option "));
    EXPECT_EQ(lines.find("option lease-time = 60"), std::string::npos) << lines;
    EXPECT_NE(lines.find("option subnet-mask = 255.255.255.0"), std::string::npos) << lines;
    EXPECT_NE(lines.find("option routers = 10.1.2.1"), std::string::npos) << lines;
    EXPECT_TRUE(loaded->hasRelay(CIPAddress("10.1.3.1")));
    EXPECT_FALSE(loaded->hasRelay(CIPAddress("10.1.4.1")));
    EXPECT_EQ(loaded->subPrefixLen(), 32u);
    // The text read again gives the same text.
    auto again = pool4();
    again->string(text);
    EXPECT_EQ(stable(again->string()), stable(text));

    const auto relays = tableRows("SELECT ADDR, SRC_TABLE FROM QEL_ADDRESS ORDER BY PK");
    ASSERT_EQ(relays.size(), 2u);
    EXPECT_EQ(relays[0], "010.001.002.001|dhcp_apools4");
    EXPECT_EQ(tableRows("SELECT COUNT(*) FROM DHCP_EXC_ADDR_RANGE")[0], "2");
    EXPECT_EQ(tableRows("SELECT START_IP, STOP_IP FROM DHCP_ADDRESS_RANGE")[0],
              "010.001.002.010|010.001.002.200");
}

TEST_F(CPrstPool4Test, RefusesTextsWithTheirReasons) {
    const std::string set = "Cannot set pool record from text.";
    const std::string base = "rangestart=10.0.0.1\nrangestop=10.0.0.9\n";
    const std::string full = base + "name=a\nrelay=10.0.0.254\nprefix_len=24\n";
    const struct {
        std::string text, message, reason;
    } cases[] = {
        {"rangestop=10.0.0.9\nname=a", set, "Missing 'rangestart' key."},
        {"rangestart=10.0.0.1\nname=a", set, "Missing 'rangestop' key."},
        {"rangestart=::1\nrangestop=10.0.0.9", set,
         "Incorrect ip address type for key 'rangestart'."},
        {"rangestart=10.0.0.1\nrangestop=2001:db8::1", set,
         "Incorrect ip address type for key 'rangestop'."},
        {"rangestart=10.0.0.9\nrangestop=10.0.0.1", set,
         "Values for keys 'rangestart' and 'rangestop' are reversed."},
        {base + "relay=10.0.0.254", set, "Missing 'name' key."},
        {base + "name=a", set, "Missing 'relay' key."},
        {base + "name=a\nrelay=10.0.0.254,2001:db8::1\nvalid_lt=1", set,
         "Incorrect ip address type for key 'relay'."},
        {full, set, "Invalid or missing 'valid_lt' key."},
        {full + "valid_lt=0", set, "Invalid or missing 'valid_lt' key."},
        {full + "valid_lt=10\nxrange=10.0.1.1", set,
         "Exclusion range '10.0.1.1' is not within the pool's range."},
        {full + "valid_lt=10\nxrange=10.0.0.5-10.0.0.3", set,
         "Exclusion range '10.0.0.5-10.0.0.3' is not within the pool's range."},
        {"rangestart=10.0.0.1\nrangestop=10.0.1.9\nname=a\nrelay=\nprefix_len=24\nvalid_lt=9", set,
         "Values for keys 'rangestart' and 'rangestop' are not on the same network."},
        {base + "name=a\nrelay=\nvalid_lt=9", "Cannot set address pool record from text.",
         "Missing 'prefix_len' key."},
        {full + "valid_lt=9\nprefix=10.1.0.0", "Cannot set address pool record from text.",
         "The 'prefix' network does not appear to encompass the 'rangestart' value."},
        {full + "valid_lt=9\ndomains=x", "Cannot serialize secured object from text.",
         "Domain 'x' does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto pool = pool4();
        expectFailure([&] { pool->string(c.text); }, c.message, c.reason);
    }
    auto pool = pool4();
    for (const char* bad : {"relay=\nxrange=10.0.0.x", "relay=10.0.0.256", "relay=10.0.0.x",
                            "relay=\nweight=-1", "relay=\nsession_id=x"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(pool->string(base + "name=a\nprefix_len=24\nvalid_lt=9\n" + bad),
                     qel::CException);
    }
    // A mask taken from the options when the text gives no length.
    pool->string(base + "name=a\nrelay=\nvalid_lt=infinite\noption subnet-mask=255.255.0.0");
    EXPECT_EQ(pool->prefixLen(), 16u);
    EXPECT_EQ(pool->preferredLifetime(), 0xFFFFFFFFu);
    EXPECT_NE(pool->string().find("valid_lt=infinite"), std::string::npos);
    expectFailure([&] { pool->subPrefixLen(24); }, "Unable to set sub-prefix length.",
                  "The sub-prefix length is fixed at 32 for address bindings.");
}

TEST_F(CPrstPool4Test, LifetimesFollowTheirRules) {
    auto pool = pool4();
    const struct {
        uint32_t valid, preferred, stored;
    } cases[] = {{3600, 0, 1800},
                 {3600, 5000, 1800},
                 {3600, 100, 100},
                 {1, 0, 1},
                 {0xFFFFFFFFu, 0, 0x7FFFFFFFu}};
    for (const auto& c : cases) {
        pool->setValidLifetime(c.valid);
        pool->setPreferredLifetime(c.preferred);
        EXPECT_EQ(pool->preferredLifetime(), c.stored) << c.valid << "/" << c.preferred;
    }
}

TEST_F(CPrstPool4Test, PoolsAreFoundByNameRelayAndSessionAndNamedByBindings) {
    const int32_t office = stored(kPool);
    stored("name=lab\nrangestart=10.9.0.1\nrangestop=10.9.0.9\nrelay=10.9.0.254\n"
           "valid_lt=60\nprefix_len=24\nsession_id=3\n");
    open();
    auto& proto = prototype<CPrstAddressPool4>();
    const Token token;
    EXPECT_EQ(names(proto.selectByName("office", qel::kPrstDBMode, 50)), "office");
    EXPECT_EQ(names(proto.selectByName("office' OR '1'='1", qel::kPrstDBMode, 50)), "");
    EXPECT_EQ(names(proto.selectByRelay(token, CIPAddress("10.1.3.1"), qel::kPrstDBMode, 50)),
              "office");
    EXPECT_EQ(names(proto.selectByRelay(token, CIPAddress("10.9.0.254"), qel::kPrstDBMode, 50)),
              "lab");
    EXPECT_EQ(names(proto.selectBySessionId(CFSessionID(3), qel::kPrstDBMode, 50)), "office lab");
    EXPECT_EQ(names(proto.selectAll(token, qel::kPrstDBMode, 50)), "office lab");

    // A binding names its pool; the pool's OID goes into the column and its name comes back.
    auto pool = load<CIPrstPool, CPrstAddressPool4>(office);
    const int32_t oid = pool->oid();
    auto binding = fresh<CIPrstBinding, CPrstAddressBinding4>();
    binding->string("ipaddr=10.1.2.20\nrelay=10.1.2.1\nclient_id=01\nlease_duration=60\n"
                    "source_pool=office");
    EXPECT_EQ(binding->poolOID(), oid);
    EXPECT_NE(binding->string().find("source_pool=office\n"), std::string::npos);
    expectFailure(
        [&] {
            binding->string("ipaddr=10.1.2.20\nrelay=10.1.2.1\nclient_id=01\n"
                            "lease_duration=60\nsource_pool=nowhere");
        },
        "Cannot convert name 'nowhere' to an oid.", "No such record of type 'address_pool'.");

    // Two pools of one name cannot both be stored.
    auto twin = pool4();
    twin->string(std::string(kPool));
    EXPECT_THROW(twin->commit(qel::kPrstArgument, qel::kPrstDBMode), qel::CException);
}

// Relays and exclusion ranges replaced or removed with their pool leave no row behind, and
// the selections by relay follow every change.
TEST_F(CPrstPool4Test, ReplacedAndRemovedRelaysAndExclusionsLeaveNoRow) {
    const int32_t key =
        stored("name=moved\nrangestart=10.0.0.10\nrangestop=10.0.0.200\n"
               "relay=10.0.0.1,10.0.0.2,10.0.0.3\n"
               "xrange=10.0.0.50-10.0.0.59,10.0.0.99\nvalid_lt=3600\nprefix_len=24\n");
    stored("name=stays\nrangestart=10.2.0.10\nrangestop=10.2.0.20\nrelay=10.2.0.1\n"
           "xrange=10.2.0.15\nvalid_lt=3600\nprefix_len=24\n");
    const auto rows = [&] {
        return tableRows("SELECT (SELECT COUNT(*) FROM qel_address) || '/' || (SELECT COUNT(*) "
                         "FROM dhcp_apools4_relay_links) || '/' || (SELECT COUNT(*) FROM "
                         "dhcp_exc_addr_range) || '/' || (SELECT COUNT(*) FROM "
                         "dhcp_apools4_exc_links) FROM RDB$DATABASE")[0];
    };
    const auto relayed = [&](const char* address) {
        return names(prototype<CPrstAddressPool4>().selectByRelay(Token(), CIPAddress(address),
                                                                  qel::kPrstDBMode, 50));
    };
    EXPECT_EQ(rows(), "4/4/3/3");
    open();
    EXPECT_EQ(relayed("10.0.0.1"), "moved");
    {
        auto pool = load<CIPrstPool, CPrstAddressPool4>(key);
        pool->setRelays("10.0.0.7");
        pool->setExclusionRanges("10.0.0.60-10.0.0.69");
        pool->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
    EXPECT_EQ(rows(), "2/2/2/2");
    EXPECT_EQ(tableRows("SELECT ADDR FROM qel_address ORDER BY ADDR"),
              (std::vector<std::string>{"010.000.000.007", "010.002.000.001"}));
    open();
    for (const char* gone : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
        EXPECT_EQ(relayed(gone), "") << gone;
    EXPECT_EQ(relayed("10.0.0.7"), "moved");
    EXPECT_EQ((load<CIPrstPool, CPrstAddressPool4>(key)->exclusionRangesText()),
              "10.0.0.60-10.0.0.69");
    {
        auto pool = load<CIPrstPool, CPrstAddressPool4>(key);
        pool->remove();
        pool->commit(qel::kPrstArgument, qel::kPrstDBMode);
    }
    EXPECT_EQ(rows(), "1/1/1/1");
    open();
    EXPECT_EQ(relayed("10.0.0.7"), "");
    EXPECT_EQ(relayed("10.2.0.1"), "stays");
}

// A binding's pool is a pool's name or a local pool's id; nothing else is read as an id.
TEST_F(CPrstPool4Test, BindingsNamePoolsStrictlyAndDuplicateNamesAreRefusedClearly) {
    const int32_t key = stored(kPool);
    open();
    const int32_t oid = load<CIPrstPool, CPrstAddressPool4>(key)->oid();
    const std::string base = "ipaddr=10.1.2.20\nrelay=10.1.2.1\nclient_id=01\nlease_duration=60\n";
    auto binding = fresh<CIPrstBinding, CPrstAddressBinding4>();
    for (const std::string& name : {std::string("office"), std::to_string(oid)}) {
        binding->string(base + "source_pool=" + name);
        EXPECT_EQ(binding->poolOID(), oid) << name;
    }
    binding->string(base + "source_pool=0");
    EXPECT_EQ(binding->poolOID(), 0);
    for (const std::string& name : {std::to_string(oid + 1000), std::string("2616"),
                                    std::string("-3"), std::to_string(-oid)}) {
        SCOPED_TRACE(name);
        expectFailure([&] { binding->string(base + "source_pool=" + name); },
                      "Cannot convert name '" + name + "' to an oid.",
                      "No such record of type 'address_pool'.");
    }
    auto twin = pool4();
    twin->string(std::string(kPool));
    expectFailure([&] { twin->commit(qel::kPrstArgument, qel::kPrstDBMode); },
                  "Cannot commit record -1 of class CPrstAddressPool4.",
                  "A pool named 'office' exists already.");
}

class CPrstPool6Test : public LeaseFirebirdTest {
protected:
    CPrstPool6Test() : LeaseFirebirdTest(6) {}
};

TEST_F(CPrstPool6Test, AddressAndPrefixPoolsOfDHCPv6) {
    auto pool = fresh<CIPrstPool, CPrstAddressPool6>();
    const std::string base = "name=v6\nrangestart=2001:db8::10\nrangestop=2001:db8::ff\n"
                             "relay=2001:db8::1\nvalid_lt=7200\npref_lt=3600\n";
    const std::string set = "Cannot set pool record from text.";
    for (const auto& [text, reason] : std::vector<std::pair<std::string, std::string>>{
             {"name=a\nrangestart=fe80::1\nrangestop=fe80::9\nrelay=\nvalid_lt=1",
              "Key 'rangestart' specifies a link-local address."},
             {"name=a\nrangestart=2001:db8::1\nrangestop=ff01::9\nrelay=\nvalid_lt=1",
              "Key 'rangestop' specifies a node-local address."},
             {"name=a\nrangestart=10.0.0.1\nrangestop=10.0.0.2\nrelay=\nvalid_lt=1",
              "Incorrect ip address type for key 'rangestart'."}}) {
        SCOPED_TRACE(text);
        expectFailure([&, t = text] { pool->string(t); }, set, reason);
    }
    expectFailure([&] { pool->string(base); }, "Cannot set address pool record from text.",
                  "Missing 'prefix_len' key.");
    pool->string(base + "prefix_len=64");
    EXPECT_EQ(pool->prefix().string(), "2001:db8::");
    EXPECT_EQ(pool->subPrefixLen(), 128u);
    pool->commit(qel::kPrstArgument, qel::kPrstDBMode);
    const int32_t key = pool->id().simpleID().pk();

    auto network = fresh<CIPrstPool, CPrstNetworkPool6>();
    expectFailure([&] { network->string("rangestart=2001:db8:1::\nrangestop=2001:db8:1:ff::"); },
                  "Cannot set network pool record from text.", "Missing 'sub_prefix_len' key.");
    network->string("name=pd\nrangestart=2001:db8:1::\nrangestop=2001:db8:1:ff::\nrelay=\n"
                    "valid_lt=60\nsub_prefix_len=56\nprefix_len=48\nprefix=2001:db8:1::\n");
    network->commit(qel::kPrstArgument, qel::kPrstDBMode);
    const int32_t prefixKey = network->id().simpleID().pk();
    open();
    auto loaded = load<CIPrstPool, CPrstAddressPool6>(key);
    EXPECT_EQ(loaded->preferredLifetime(), 3600u);
    EXPECT_EQ(loaded->relaysText(), "2001:db8::1");
    auto prefixes = load<CIPrstPool, CPrstNetworkPool6>(prefixKey);
    EXPECT_EQ(prefixes->subPrefixLen(), 56u);
    EXPECT_NE(prefixes->string().find("sub_prefix_len=56\n"), std::string::npos);
    EXPECT_NE(prefixes->string().find("rangesize=4.70391973879593"), std::string::npos)
        << prefixes->string();
}

// Both families make pool ranges by class name, each range a record of its own that stores
// the family's addresses.
using Rows = std::function<std::vector<std::string>(const std::string&)>;
void expectRangesByClassName(qel::CIPrstAbstractFactory* registry, qel::CPrstContext* context,
                             const Rows& rows, const char* first, const char* last) {
    const std::string name = CPrstDHCPIPAddressRange::prstClassName();
    ASSERT_TRUE(registry->hasPrototype(name));
    EXPECT_NE(dynamic_cast<CPrstDHCPIPAddressRange*>(registry->prototypeObject(name)), nullptr);
    std::vector<int32_t> keys;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<qel::CPrstUserBase> made = registry->create(name, context);
        auto* range = dynamic_cast<CPrstDHCPIPAddressRange*>(made.get());
        ASSERT_NE(range, nullptr);
        range->string(std::string(first) + "-" + last);
        range->commit(qel::kPrstArgument, qel::kPrstDBMode);
        keys.push_back(range->id().simpleID().pk());
    }
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM dhcp_address_range WHERE START_IP = '" +
                   CIPAddress(first).fat_string() + "' AND STOP_IP = '" +
                   CIPAddress(last).fat_string() + "'"),
              std::vector<std::string>{"2"});
}

TEST_F(CPrstPool4Test, DHCPv4SessionsMakePoolRangesByClassName) {
    expectRangesByClassName(
        root->abstractFactory(), &context->prstContext(),
        [this](const std::string& query) { return tableRows(query); }, "10.9.0.1", "10.9.0.20");
}

TEST_F(CPrstPool6Test, DHCPv6SessionsMakePoolRangesByClassName) {
    expectRangesByClassName(
        root->abstractFactory(), &context->prstContext(),
        [this](const std::string& query) { return tableRows(query); }, "2001:db8:9::1",
        "2001:db8:9::20");
}

} // namespace
