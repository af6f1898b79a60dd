// class_b/dhcp/bindprobe/tests/BindprobePluginTest.cpp
// The built libbindprobe.so, loaded as the host loads it.
#include "class_a/extended/tests/support/PluginLibrary.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/bindprobe/tests/support/BindprobeTestSupport.h"
#include "class_b/dhcp/dhcp_base/CIBindprobeFactory.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::test::PluginLibrary;

// Loads the built library through PluginLibrary and checks it from outside: first the symbols it
// exports, then the handlers its factory gives out for a DHCPv4 and a DHCPv6 context. The second
// test sets the controller before it asks for an instance, and stops the factory only after the
// scope that holds the handlers has closed.
TEST(BindprobePlugin, ExportsOnlyItsTwoEntryPoints) {
    PluginLibrary library(QEL_PLUGIN_FILE);
    ASSERT_TRUE(library.hasEntryPoints());
    EXPECT_EQ(library.exportedSymbols(),
              (std::set<std::string>{"pluginCreator", "pluginDestroyer"}));
}

TEST(BindprobePlugin, HandsOutHandlersThroughTheFrameworksInterface) {
    PluginLibrary library(QEL_PLUGIN_FILE);
    auto* factory = dynamic_cast<qel::CIBindprobeFactory*>(library.factory);
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(factory->implements("CIBindprobeFactory"));
    EXPECT_EQ(factory->name(), "Bindprobe");
    qel::test::LeaseQueryBed v4(4), v6(6);
    factory->setController(&v4.controller);
    {
        // Without DHCP records the handlers have no bindings to report.
        qel::CIBindprobePtr handler4 = factory->instance(&v4.context);
        const qel::test::Answer a = v4.ask4(*handler4.get(), "192.0.2.1", v4.byAddress("10.0.0.5"));
        EXPECT_EQ(a.disposition, qel::CIBindprobe::kSend4);
        EXPECT_EQ(a.number("53"), 11u);
        qel::CIBindprobePtr handler6 = factory->instance(&v6.context);
        qel::test::LeaseQueryBed::Query6 q;
        q.address = "2001:db8::5";
        const qel::test::Answer b = v6.ask6(*handler6.get(), "2001:db8::99", q);
        EXPECT_EQ(b.number("13/1"), 0u) << "no pool records: every link counts as served";
        EXPECT_EQ(
            handler6->handleQuery4(qel::CDHCPQueryContext(CProtocolFamily(6)), *b.reply, *b.reply),
            qel::CIBindprobe::kDrop);
    }
    // Family 0 is neither 4 nor 6, so the factory has no handler to give and must fail with both
    // texts.
    qel::test::FamilyOnlyContext none(nullptr, 0);
    qel::test::expectFailure([&] { factory->instance(&none); },
                             "Cannot create lease query instance.", "Unknown protocol family.");
    factory->stop();
}
