// class_b/dhcp/dhcp_database/tests/CPrstLeaseClassesByNameTest.cpp
// Every DHCP class of the initializer's default list on both families, and the per-family lease
// and pool classes made, stored and loaded by their names alone through the session.
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/tests/DHCPDefaultClassesTest.h"

#include <gtest/gtest.h>

using namespace qel;
using namespace qel::test;

namespace {

struct LeaseCase {
    int family;
    const char* className;
    const char* kind; // the family-free name that serves the leaf
    const char* text;
};

const LeaseCase kLeases[] = {
    {4, "CPrstAddressBinding4", "CPrstAddressBinding",
     "ipaddr=10.0.0.5\nrelay=10.0.0.1\nclient_id=01-02\nlease_duration=3600\n"},
    {4, "CPrstNetworkBinding4", "CPrstNetworkBinding",
     "ipaddr=10.0.1.0\nrelay=10.0.0.1\nlease_duration=1\n"},
    {4, "CPrstFAddressBinding4", "CPrstFAddressBinding",
     "ipaddr=10.0.0.6\nrelay=10.0.0.1\nclient_id=01\nsource_pool=1\nsession_id=1\n"},
    {4, "CPrstFNetworkBinding4", "CPrstFNetworkBinding",
     "ipaddr=10.0.2.0\nrelay=10.0.0.1\nsource_pool=1\nsession_id=2\n"},
    {4, "CPrstAddressPending4", "CPrstAddressPending",
     "ipaddr=10.0.0.7\nrelay=10.0.0.1\noffer_time=Thu Jan 01 00:01:40 1970\nclient_id=01\n"},
    {4, "CPrstNetworkPending4", "CPrstNetworkPending",
     "ipaddr=10.0.3.0\nrelay=10.0.0.1\noffer_time=Thu Jan 01 00:01:40 1970\n"},
    {6, "CPrstAddressBinding6", "CPrstAddressBinding",
     "ipaddr=2001:db8::10\nrelay=2001:db8::1\nclient_id=00-01-0a\niatype=iana\n"
     "iaid=4294967295\nlease_duration=infinite\n"},
    {6, "CPrstNetworkBinding6", "CPrstNetworkBinding",
     "ipaddr=2001:db8:1::\nprefix_len=56\nrelay=2001:db8::1\nclient_id=0b\niatype=iapd\n"
     "iaid=7\nlease_duration=60\n"},
    {6, "CPrstFAddressBinding6", "CPrstFAddressBinding",
     "ipaddr=2001:db8::11\nrelay=2001:db8::1\nclient_id=0c\niatype=1\niaid=1\n"
     "source_pool=1\nsession_id=1\n"},
    {6, "CPrstFNetworkBinding6", "CPrstFNetworkBinding",
     "ipaddr=2001:db8:2::\nprefix_len=48\nrelay=2001:db8::1\nclient_id=0d\niatype=iapd\n"
     "iaid=2\nsource_pool=1\nsession_id=3\n"},
    {6, "CPrstAddressPending6", "CPrstAddressPending",
     "ipaddr=2001:db8::12\nrelay=2001:db8::1\noffer_time=Thu Jan 01 00:01:40 1970\n"
     "client_id=0e\niatype=0\niaid=0\n"},
    {6, "CPrstNetworkPending6", "CPrstNetworkPending",
     "ipaddr=2001:db8:3::\nprefix_len=64\nrelay=2001:db8::1\n"
     "offer_time=Thu Jan 01 00:01:40 1970\nclient_id=0f\niatype=iapd\niaid=9\n"},
    // A new pool owns its range record.
    {4, "CPrstAddressPool4", "CPrstAddressPool",
     "name=p4\nrangestart=10.0.0.1\nrangestop=10.0.0.200\nrelay=10.0.0.1\nprefix_len=24\nvalid_lt="
     "3600\n"},
    {6, "CPrstAddressPool6", "CPrstAddressPool",
     "name=p6\nrangestart=2001:db8::1\nrangestop=2001:db8::ff\nrelay=2001:db8::1\n"
     "prefix_len=64\nvalid_lt=3600\n"},
};

using CPrstLeaseClassesByNameTest = DHCPDefaultClassesTest;

TEST_F(CPrstLeaseClassesByNameTest, EveryDefaultDHCPClassSetsUpOnBothFamilies) {
    for (const int family : {4, 6}) {
        SCOPED_TRACE(family);
        setUpDefault(family);
        ASSERT_FALSE(HasFatalFailure());
        CPrstAbstractFactory* factory = session()->abstractFactory();
        for (const std::string& name : CPrstDHCPInitializer::dhcpClassNames())
            EXPECT_TRUE(factory->hasPrototype(name)) << name;
        const std::string own = std::to_string(family);
        const std::string other = family == 4 ? "6" : "4";
        for (const char* kind : {"CPrstFAddressBinding", "CPrstFNetworkBinding"}) {
            EXPECT_TRUE(factory->hasPrototype(kind + own)) << kind;
            EXPECT_FALSE(factory->hasPrototype(kind + other)) << kind;
            EXPECT_EQ(factory->prototypeObject(kind)->userClassName(), kind + own);
        }
        // The interface's name keeps the failover class registered first.
        EXPECT_EQ(factory->prototypeObject("CIPrstFBinding")->userClassName(),
                  "CPrstFAddressBinding" + own);
    }
}

TEST_F(CPrstLeaseClassesByNameTest, EachLeaseClassIsMadeStoredAndLoadedByName) {
    for (const int family : {4, 6}) {
        setUpDefault(family);
        ASSERT_FALSE(HasFatalFailure());
        CPrstAbstractFactory* factory = session()->abstractFactory();
        for (const LeaseCase& c : kLeases) {
            SCOPED_TRACE(c.className);
            if (c.family != family) {
                // The other family's leaf is unknown to this session.
                expectFailure([&] { factory->create(c.className, &_context->prstContext()); },
                              std::string("Unable to find prototype for class '") + c.className +
                                  "'.",
                              "No such prototype.");
                continue;
            }
            for (const char* name : {c.className, c.kind})
                try {
                    std::unique_ptr<CPrstUserBase> made =
                        factory->create(name, &_context->prstContext());
                    ASSERT_NE(made, nullptr);
                    EXPECT_EQ(made->userClassName(), c.className);
                    made->string(c.text);
                    made->commit(kPrstArgument, kPrstDBMode);
                    const int32_t key = made->id().simpleID().pk();
                    EXPECT_GE(key, 0);
                    std::unique_ptr<CPrstUserBase> loaded =
                        factory->load(name, key, &_context->prstContext());
                    ASSERT_NE(loaded, nullptr);
                    EXPECT_EQ(loaded->userClassName(), c.className);
                    EXPECT_EQ(loaded->string(), made->string());
                    made->remove();
                    made->commit(kPrstArgument, kPrstDBMode);
                } catch (CException& e) {
                    ADD_FAILURE() << name << ": " << e.text() << " at " << e.method();
                }
        }
    }
}

} // namespace
