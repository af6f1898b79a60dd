// class_b/dhcp/fanshare/tests/CFanshareTest.cpp
#include "class_b/dhcp/fanshare/CFanshare.h"

#include "class_a/extended/tests/support/PluginLibrary.h"
#include "class_b/dhcp/fanshare/CFanshareFactory.h"

#include <gtest/gtest.h>

using namespace qel;

using qel::CFanshare;
using qel::CFanshareFactory;
using qel::FansharePtr;

TEST(CFanshareFactoryFace, DescribesItself) {
    CFanshareFactory f;
    EXPECT_EQ(f.name(), "Fanshare");
    EXPECT_EQ(f.typeCode(), 1);
    EXPECT_EQ(f.interfaces(), "CIFanshareFactory,CPlugin");
    EXPECT_EQ(f.requiredInterfaces(), "CIDatabaseInit,CISystemBusFactory");
    EXPECT_TRUE(f.canLoad({}));
    EXPECT_EQ(f.initialize(), 0);
    EXPECT_EQ(f.runOrder(), 0);
    f.stop();
}

TEST(CFanshareBalancer, EachRequestGetsItsOwnBalancerThatDoesNothing) {
    CFanshareFactory f;
    int host = 0;
    FansharePtr a = f.instance(&host);
    FansharePtr b = f.instance(nullptr);
    ASSERT_TRUE(a.get() != nullptr && b.get() != nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(dynamic_cast<CFanshare*>(a.get())->host(), &host);
    a->notify();
    EXPECT_FALSE(a->value().isKnown());
    // Copies share the balancer; the last one deletes it (the sanitizer tree checks).
    FansharePtr copy = a;
    a = FansharePtr();
    copy->notify();
}

TEST(FansharePlugin, LoadsAndExportsOnlyItsTwoEntryPoints) {
    qel::test::PluginLibrary library(QEL_PLUGIN_FILE);
    ASSERT_TRUE(library.hasEntryPoints());
    EXPECT_EQ(library.exportedSymbols(),
              (std::set<std::string>{"pluginCreator", "pluginDestroyer"}));
    auto* factory = dynamic_cast<qel::CIFanshareFactory*>(library.factory);
    ASSERT_NE(factory, nullptr);
    EXPECT_FALSE(factory->instance(nullptr)->value().isKnown());
}
