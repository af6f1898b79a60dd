// class_b/dhcp/pulsewire/tests/CPulsewirePluginTest.cpp
#include "class_a/extended/tests/support/PluginLibrary.h"
#include "class_b/dhcp/pulsewire/CPulsewireFactory.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Loads the built plugin as a shared library and checks what a host can see of it: exactly two
// exported symbols, and the name and interfaces its factory reports.
TEST(PulsewirePlugin, LoadsAndExportsOnlyItsTwoEntryPoints) {
    qel::test::PluginLibrary library(QEL_PLUGIN_FILE);
    ASSERT_TRUE(library.hasEntryPoints());
    EXPECT_EQ(library.exportedSymbols(),
              (std::set<std::string>{"pluginCreator", "pluginDestroyer"}));
    // An ASSERT, since the lines below dereference the factory.
    ASSERT_NE(library.factory, nullptr);
    EXPECT_EQ(library.factory->name(), "Pulsewire");
    EXPECT_TRUE(library.factory->implements("CIDHCPAutonomousObjectFactory"));
    EXPECT_EQ(library.factory->requiredInterfaces(), "CISystemBusFactory,CILeasecastFactory");
}

} // namespace
