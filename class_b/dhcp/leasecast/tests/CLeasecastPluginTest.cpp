// class_b/dhcp/leasecast/tests/CLeasecastPluginTest.cpp
#include "class_a/extended/tests/support/PluginLibrary.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Loads the built plug-in library, checks that it exports exactly its two entry points, and reads
// the plug-in's name and interface lists through the factory pointer the library holds.
TEST(LeasecastPlugin, LoadsAndExportsOnlyItsTwoEntryPoints) {
    qel::test::PluginLibrary library(QEL_PLUGIN_FILE);
    ASSERT_TRUE(library.hasEntryPoints());
    EXPECT_EQ(library.exportedSymbols(),
              (std::set<std::string>{"pluginCreator", "pluginDestroyer"}));
    // Fatal on failure, since the lines below go through this pointer.
    ASSERT_NE(library.factory, nullptr);
    EXPECT_EQ(library.factory->name(), "Leasecast");
    EXPECT_EQ(library.factory->interfaces(),
              "CILeasecastFactory,CIDHCPAutonomousObjectFactory,CPlugin");
    EXPECT_TRUE(library.factory->implements("CILeasecastFactory"));
    EXPECT_EQ(library.factory->requiredInterfaces(), "CIDatabaseInit,CISystemBusFactory");
}

} // namespace
