// class_b/dhcp/dhcp_database/tests/CDHCPRecordCopyTest.cpp
// Copies of every copyable DHCP record: a copy of a stored record writes the same text, a change
// to the copy leaves the source alone, the copy commits to its own row, and a copy outlives its
// source. The failover forms, sessions and controllers cannot be copied.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_base/tests/support/PacketTestSupport.h"
#include "class_b/dhcp/dhcp_base/tests/support/ScapyPackets.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CPolicyRecord.h"
#include "class_b/dhcp/dhcp_database/CPrstAPoolMark.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPending6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPDBSession.h"
#include "class_b/dhcp/dhcp_database/CPrstElementAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstFAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstFNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstNPoolMark.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPending6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstOptionAttributes.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "class_b/dhcp/dhcp_database/CPrstRule.h"
#include "class_b/dhcp/dhcp_database/CPrstVendorAttributes.h"
#include "class_b/dhcp/dhcp_database/tests/DHCPDefaultClassesTest.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

using namespace qel;
using namespace qel::test;

namespace {

static_assert(!std::is_copy_constructible_v<CPrstFAddressBinding4>);
static_assert(!std::is_copy_constructible_v<CPrstFAddressBinding6>);
static_assert(!std::is_copy_constructible_v<CPrstFNetworkBinding4>);
static_assert(!std::is_copy_constructible_v<CPrstFNetworkBinding6>);
static_assert(!std::is_copy_constructible_v<CPrstDHCPDBSession>);
static_assert(!std::is_copy_constructible_v<CPrstDHCPController>);

using Record = std::unique_ptr<CPrstUserBase>;

/// The copy constructor of the record's own class.
template <class C>
Record copyOf(CPrstUserBase& source) {
    return Record(new C(dynamic_cast<C&>(source)));
}

/// The copy assignment of the record's own class, onto a record of that class.
template <class C>
void assign(CPrstUserBase& target, const CPrstUserBase& source) {
    dynamic_cast<C&>(target) = dynamic_cast<const C&>(source);
}

struct CopyCase {
    int family;
    const char* className;
    std::string text;
    std::string change; // set on the copy; the copy's text differs afterwards
    Record (*copy)(CPrstUserBase&);
    void (*assign)(CPrstUserBase&, const CPrstUserBase&);
};

template <class C>
constexpr auto kCopy = &copyOf<C>;
template <class C>
constexpr auto kAssign = &assign<C>;

/// A stored packet's text with a captured client packet.
std::string packetText(size_t capture, const char* primary) {
    const std::vector<uint8_t> raw = dhcp::test::bytes(dhcp::test::kScapyClient4[capture].hex);
    return "pkt=" + CHexStore(raw.data(), raw.size(), "-").string() +
           "\npkt_type=ack\nprimary_id=" + primary + "\nsecondary_id=00-11\n";
}

const std::vector<CopyCase> kCases = {
    {4, "CPrstAddressBinding4",
     "ipaddr=10.0.0.5\nrelay=10.0.0.1\nclient_id=01-02\nlease_duration=3600\ntid=a\n"
     "option routers=10.0.0.1\n",
     "ipaddr=10.0.0.5\nrelay=10.0.0.9\nclient_id=01-03\nlease_duration=60\ntid=b\n"
     "option routers=10.0.0.2\n",
     kCopy<CPrstAddressBinding4>, kAssign<CPrstAddressBinding4>},
    {4, "CPrstNetworkBinding4", "ipaddr=10.0.1.0\nrelay=10.0.0.1\nlease_duration=1\n",
     "ipaddr=10.0.1.0\nrelay=10.0.0.2\nlease_duration=2\noption host-name=\"x\"\n",
     kCopy<CPrstNetworkBinding4>, kAssign<CPrstNetworkBinding4>},
    {4, "CPrstAddressPending4",
     "ipaddr=10.0.0.7\nrelay=10.0.0.1\noffer_time=Thu Jan 01 00:01:40 1970\nclient_id=01\n",
     "ipaddr=10.0.0.8\nrelay=10.0.0.1\noffer_time=Thu Jan 01 00:01:41 1970\nclient_id=02\n",
     kCopy<CPrstAddressPending4>, kAssign<CPrstAddressPending4>},
    {4, "CPrstNetworkPending4",
     "ipaddr=10.0.3.0\nrelay=10.0.0.1\noffer_time=Thu Jan 01 00:01:40 1970\n",
     "ipaddr=10.0.4.0\nrelay=10.0.0.1\noffer_time=Thu Jan 01 00:01:40 1970\n",
     kCopy<CPrstNetworkPending4>, kAssign<CPrstNetworkPending4>},
    {4, "CPrstAddressPool4",
     "name=p4\nrangestart=10.0.0.1\nrangestop=10.0.0.200\nrelay=10.0.0.1\nprefix_len=24\n"
     "valid_lt=3600\noption routers=10.0.0.1\n",
     "name=p4b\nrangestart=10.0.0.1\nrangestop=10.0.0.200\nrelay=10.0.0.1\nprefix_len=24\n"
     "valid_lt=60\noption routers=10.0.0.3\n",
     kCopy<CPrstAddressPool4>, kAssign<CPrstAddressPool4>},
    {4, "CPrstNetworkPool4",
     "name=n4\nrangestart=10.1.0.0\nrangestop=10.1.255.0\nrelay=10.0.0.1\nvalid_lt=3600\n"
     "sub_prefix_len=24\nprefix_len=16\nprefix=10.1.0.0\n",
     "name=n4b\nrangestart=10.1.0.0\nrangestop=10.1.255.0\nrelay=10.0.0.2\nvalid_lt=60\n"
     "sub_prefix_len=28\nprefix_len=16\nprefix=10.1.0.0\n",
     kCopy<CPrstNetworkPool4>, kAssign<CPrstNetworkPool4>},
    {4, "CPrstPkt", packetText(0, "01"), packetText(1, "02"), kCopy<CPrstPkt>, kAssign<CPrstPkt>},
    {4, "CPolicyRecord",
     "name=gold\nenforce=false\ndescription=the best\noption routers=10.0.0.1\n",
     "name=silver\nenforce=true\ndescription=good\noption routers=10.0.0.4\n", kCopy<CPolicyRecord>,
     nullptr},
    {4, "CPrstRule", "condition=[mac == 1]\ndomains_result=[\"Lab\"]\npersist=True\npri=7\n",
     "condition=[mac == 2]\ndescription=other\npri=8\n", kCopy<CPrstRule>, kAssign<CPrstRule>},
    {4, "CPrstOptionAttributes",
     "tagpath=125\ntype=32bit\nname=bounded\narrayed=true\nsigned=true\nunit=s\nmin_value=-5\n",
     "tagpath=126\ntype=32bit\nname=other\narrayed=false\nsigned=false\nunit=ms\nmin_value=-7\n",
     kCopy<CPrstOptionAttributes>, nullptr},
    {4, "CPrstVendorAttributes",
     "vendor_id=4491\nvendor_class=docsis3.0\nvendor_name=cable\ndescription=modems\n",
     "vendor_id=311/2\nvendor_class=MSFT 5.0\nvendor_name=pc\n", kCopy<CPrstVendorAttributes>,
     nullptr},
    {4, "CPrstAPoolMark", "pool_oid=1616\nmark=10.9.9.9\n", "pool_oid=1632\nmark=10.9.9.8\n",
     kCopy<CPrstAPoolMark>, kAssign<CPrstAPoolMark>},
    {4, "CPrstNPoolMark", "pool_oid=1616\nmark=10.8.0.0\n", "pool_oid=1632\nmark=10.7.0.0\n",
     kCopy<CPrstNPoolMark>, kAssign<CPrstNPoolMark>},
    {6, "CPrstAddressBinding6",
     "ipaddr=2001:db8::10\nrelay=2001:db8::1\nclient_id=00-01-0a\niatype=iana\n"
     "iaid=4294967295\nlease_duration=infinite\noption dns-servers=2001:db8::53\n",
     "ipaddr=2001:db8::10\nrelay=2001:db8::1\nclient_id=00-01-0b\niatype=iata\n"
     "iaid=3\nlease_duration=60\noption dns-servers=2001:db8::54\n",
     kCopy<CPrstAddressBinding6>, kAssign<CPrstAddressBinding6>},
    {6, "CPrstNetworkBinding6",
     "ipaddr=2001:db8:1::\nprefix_len=56\nrelay=2001:db8::1\nclient_id=0b\niatype=iapd\n"
     "iaid=7\nlease_duration=60\n",
     "ipaddr=2001:db8:1::\nprefix_len=48\nrelay=2001:db8::1\nclient_id=0c\niatype=iapd\n"
     "iaid=8\nlease_duration=60\n",
     kCopy<CPrstNetworkBinding6>, kAssign<CPrstNetworkBinding6>},
    {6, "CPrstAddressPending6",
     "ipaddr=2001:db8::12\nrelay=2001:db8::1\noffer_time=Thu Jan 01 00:01:40 1970\n"
     "client_id=0e\niatype=0\niaid=0\n",
     "ipaddr=2001:db8::13\nrelay=2001:db8::1\noffer_time=Thu Jan 01 00:01:40 1970\n"
     "client_id=0f\niatype=iana\niaid=5\n",
     kCopy<CPrstAddressPending6>, kAssign<CPrstAddressPending6>},
    {6, "CPrstNetworkPending6",
     "ipaddr=2001:db8:3::\nprefix_len=64\nrelay=2001:db8::1\n"
     "offer_time=Thu Jan 01 00:01:40 1970\nclient_id=0f\niatype=iapd\niaid=9\n",
     "ipaddr=2001:db8:3::\nprefix_len=60\nrelay=2001:db8::1\n"
     "offer_time=Thu Jan 01 00:01:40 1970\nclient_id=0f\niatype=iapd\niaid=10\n",
     kCopy<CPrstNetworkPending6>, kAssign<CPrstNetworkPending6>},
    {6, "CPrstAddressPool6",
     "name=p6\nrangestart=2001:db8::1\nrangestop=2001:db8::ff\nrelay=2001:db8::1\n"
     "prefix_len=64\nvalid_lt=3600\n",
     "name=p6b\nrangestart=2001:db8::1\nrangestop=2001:db8::ff\nrelay=2001:db8::1\n"
     "prefix_len=64\nvalid_lt=60\n",
     kCopy<CPrstAddressPool6>, kAssign<CPrstAddressPool6>},
    {6, "CPrstNetworkPool6",
     "name=n6\nrangestart=2001:db8:1::\nrangestop=2001:db8:1:ff::\nrelay=2001:db8::1\n"
     "valid_lt=3600\nsub_prefix_len=56\nprefix_len=48\nprefix=2001:db8:1::\n",
     "name=n6b\nrangestart=2001:db8:1::\nrangestop=2001:db8:1:ff::\nrelay=2001:db8::2\n"
     "valid_lt=60\nsub_prefix_len=60\nprefix_len=48\nprefix=2001:db8:1::\n",
     kCopy<CPrstNetworkPool6>, kAssign<CPrstNetworkPool6>},
};

class CDHCPRecordCopyTest : public DHCPDefaultClassesTest {
protected:
    int32_t keyOf(const CPrstUserBase& record) { return record.id().simpleID().pk(); }
    /// The check on every case, each on a new set-up of its family; a case that fails is
    /// reported and the next one runs.
    template <class CHECK>
    void eachCase(CHECK check) {
        for (const int family : {4, 6})
            for (const CopyCase& c : kCases) {
                if (c.family != family)
                    continue;
                SCOPED_TRACE(c.className);
                setUpDefault(family);
                if (HasFatalFailure())
                    return;
                try {
                    check(c);
                } catch (CException& e) {
                    ADD_FAILURE() << e.text() << " at " << e.method() << ": " << e.reason().text();
                }
            }
    }
    /// The record of the class and key as a new session reads it.
    std::string storedText(const std::string& className, int32_t key) {
        setUpDefault(_family);
        Record record = loaded(className, key);
        return record == nullptr ? std::string("(none)") : record->string();
    }
};

TEST_F(CDHCPRecordCopyTest, ACopyWritesItsSourcesTextAndChangesOnItsOwn) {
    eachCase([&](const CopyCase& c) {
        int32_t key = -1;
        {
            Record first = made(c.className, c.text);
            ASSERT_NE(first, nullptr);
            first->commit(kPrstArgument, kPrstDBMode);
            key = keyOf(*first);
        }
        ASSERT_GE(key, 0);
        setUpDefault(c.family);
        Record source = loaded(c.className, key);
        ASSERT_NE(source, nullptr);
        const std::string text = source->string();
        Record copy = c.copy(*source);
        EXPECT_EQ(copy->userClassName(), c.className);
        EXPECT_EQ(copy->string(), text);
        EXPECT_EQ(keyOf(*copy), key);

        copy->string(c.change);
        const std::string changed = copy->string();
        EXPECT_NE(changed, text);
        EXPECT_EQ(source->string(), text);

        // The copy stands for the same row: its commit writes there, and it goes on
        // working when its source is gone.
        source.reset();
        copy->commit(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(keyOf(*copy), key);
        const std::string committed = copy->string();
        copy.reset();
        EXPECT_EQ(storedText(c.className, key), committed);
    });
}

TEST_F(CDHCPRecordCopyTest, AssignmentCopiesTheValuesAndIgnoresItself) {
    eachCase([&](const CopyCase& c) {
        if (c.assign == nullptr)
            return;
        Record source = made(c.className, c.text);
        Record target = made(c.className, c.change);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(target, nullptr);
        const std::string text = source->string();
        c.assign(*source, *source);
        EXPECT_EQ(source->string(), text);
        c.assign(*target, *source);
        EXPECT_EQ(target->string(), text);
        // Each keeps its own values (and option store) afterwards.
        target->string(c.change);
        EXPECT_EQ(source->string(), text);
        EXPECT_NE(target->string(), text);
    });
}

TEST_F(CDHCPRecordCopyTest, ALeaseCopyOwnsAnIdentifierOfItsOwn) {
    setUpDefault(6);
    ASSERT_FALSE(HasFatalFailure());
    Record made6 = made("CPrstAddressBinding6", kCases[13].text);
    auto& source = dynamic_cast<CPrstAddressBinding6&>(*made6);
    CPrstAddressBinding6 copy(source);
    const CBindingIdentifier& own = copy.identifier();
    EXPECT_NE(&own, &source.identifier());
    EXPECT_EQ(own.string(), source.identifier().string());
    copy.setIdentifier(CBinding6Identifier(CHexStore("0a-0b"), CIAType(2), 12));
    EXPECT_EQ(copy.identifier().string(), "0A-0B,iapd,12");
    EXPECT_EQ(source.identifier().string(), "00-01-0A,iana,4294967295");
    // The option stores are two.
    EXPECT_NE(copy.options().get(), source.options().get());

    Record pending = made("CPrstAddressPending6", kCases[15].text);
    auto& offer = dynamic_cast<CPrstAddressPending6&>(*pending);
    CPrstAddressPending6 offerCopy(offer);
    EXPECT_NE(&offerCopy.identifier(), &offer.identifier());
    EXPECT_EQ(offerCopy.identifier().string(), offer.identifier().string());
}

TEST_F(CDHCPRecordCopyTest, AnOptionDefinitionCopyHasAnElementRecordOfItsOwn) {
    setUpDefault(4);
    ASSERT_FALSE(HasFatalFailure());
    int32_t key = -1;
    {
        Record first = made("CPrstOptionAttributes", kCases[9].text);
        first->commit(kPrstArgument, kPrstDBMode);
        key = keyOf(*first);
    }
    setUpDefault(4);
    Record loadedSource = loaded("CPrstOptionAttributes", key);
    ASSERT_NE(loadedSource, nullptr);
    auto& source = dynamic_cast<CPrstOptionAttributes&>(*loadedSource);
    const std::string text = source.string();
    std::unique_ptr<CPrstOptionAttributes> copy(new CPrstOptionAttributes(source));
    EXPECT_NE(&copy->elementAttributes(), &source.elementAttributes());
    EXPECT_EQ(copy->elementAttributes().string(), source.elementAttributes().string());
    EXPECT_EQ(copy->elementAttributes().unit(), "s");
    copy->elementAttributes().setUnit("ms");
    EXPECT_EQ(source.elementAttributes().unit(), "s");
    EXPECT_EQ(source.string(), text);
    // The copy's element record is a new row; the source's stays as it was.
    const int32_t sourceElement = source.elementReference().id().simpleID().pk();
    copy->commit(kPrstArgument, kPrstDBMode);
    const int32_t copyElement = copy->elementReference().id().simpleID().pk();
    EXPECT_GE(copyElement, 0);
    EXPECT_NE(copyElement, sourceElement);
    copy.reset();
    loadedSource.reset();
    setUpDefault(4);
    Record again = loaded("CPrstOptionAttributes", key);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dynamic_cast<CPrstOptionAttributes&>(*again).elementAttributes().unit(), "ms");
}

TEST_F(CDHCPRecordCopyTest, ACopyOfANewRecordStandsForTheSameNewRow) {
    eachCase([&](const CopyCase& c) {
        Record source = made(c.className, c.text);
        ASSERT_NE(source, nullptr);
        Record copy = c.copy(*source);
        copy->string(c.change);
        copy->commit(kPrstArgument, kPrstDBMode);
        const int32_t key = keyOf(*copy);
        EXPECT_GE(key, 0);
        // The source commits to the row its copy made, not to a second one.
        source->commit(kPrstArgument, kPrstDBMode);
        EXPECT_EQ(keyOf(*source), key);
        const std::string last = source->string();
        copy.reset();
        source.reset();
        EXPECT_EQ(storedText(c.className, key), last);
    });
}

} // namespace
