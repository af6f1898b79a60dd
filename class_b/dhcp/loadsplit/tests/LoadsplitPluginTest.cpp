// class_b/dhcp/loadsplit/tests/LoadsplitPluginTest.cpp
// The built libloadsplit.so, loaded as the host loads it.
#include "class_a/extended/tests/support/PluginLibrary.h"
#include "class_b/dhcp/dhcp_base/CDHCPQueryContext.h"
#include "class_b/dhcp/dhcp_base/CILoadsplitFactory.h"
#include "class_b/dhcp/loadsplit/tests/support/LoadsplitTestSupport.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::test::PluginLibrary;

TEST(LoadsplitPlugin, ExportsOnlyItsTwoEntryPoints) {
    PluginLibrary library(QEL_PLUGIN_FILE);
    ASSERT_TRUE(library.hasEntryPoints());
    EXPECT_EQ(library.exportedSymbols(),
              (std::set<std::string>{"pluginCreator", "pluginDestroyer"}));
}

TEST(LoadsplitPlugin, HandsOutBalancersThroughTheFrameworksInterface) {
    qel::test::TestController controller;
    controller.settings().set("ipv4.dhcpv4.lbalancer.local.hba", qel::test::hbaText({175}));
    PluginLibrary library(QEL_PLUGIN_FILE);
    auto* factory = dynamic_cast<qel::CILoadsplitFactory*>(library.factory);
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(factory->implements("CILoadsplitFactory"));
    factory->setController(&controller);
    qel::test::FamilyContext context(&controller, 4, "dhcp4");
    {
        qel::LoadsplitPtr balancer = factory->instance(&context);
        ASSERT_TRUE(balancer.get() != nullptr);
        qel::CDHCPQueryContext query{CProtocolFamily(4)};
        query.clientKey() = qel::CHexStore("00"); // bucket 175
        EXPECT_TRUE(balancer->isServed(query, 0));
        query.clientKey() = qel::CHexStore("01"); // bucket 251
        EXPECT_FALSE(balancer->isServed(query, 0));
    }
    factory->stop();
}
