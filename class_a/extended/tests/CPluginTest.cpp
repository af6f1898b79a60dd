// class_a/extended/tests/CPluginTest.cpp
#include "class_a/extended/CPlugin.h"

#include "class_a/extended/tests/support/StubPlugin.h"
#include "class_a/extended/tests/support/TestController.h"

#include <gtest/gtest.h>

#include <string>

using namespace qel;

namespace {

/// Only the pure operations are filled in; everything else is the base's.
using BarePlugin = qel::test::StubPlugin<>;

/// A plug-in with a given interface list.
class ListedPlugin : public BarePlugin {
public:
    explicit ListedPlugin(std::string list) : _list(std::move(list)) {}
    std::string interfaces() override { return _list; }

private:
    std::string _list;
};

TEST(CPluginDefaults, AnswerTheBaseValues) {
    BarePlugin plugin;
    EXPECT_EQ(plugin.name(), "<unnamed>");
    EXPECT_EQ(plugin.interfaces(), "CPlugin");
    EXPECT_EQ(plugin.requiredInterfaces(), "");
    EXPECT_EQ(plugin.runOrder(), 0);
    EXPECT_EQ(plugin.run(), 0);
    EXPECT_EQ(plugin.controller(), nullptr);
    EXPECT_EQ(plugin.module(), nullptr);
    EXPECT_TRUE(plugin.implements("CPlugin"));
}

TEST(CPluginDefaults, KeepControllerAndModule) {
    BarePlugin plugin;
    qel::test::TestController controller;
    int library = 0;
    plugin.setController(&controller);
    plugin.setModule(&library);
    EXPECT_EQ(plugin.controller(), &controller);
    EXPECT_EQ(plugin.module(), &library);
}

struct ImplementsCase {
    const char* list;
    const char* name;
    bool expected;
};

const ImplementsCase kImplements[] = {
    {"CILeasecastFactory,CIDHCPAutonomousObjectFactory,CPlugin", "CIDHCPAutonomousObjectFactory",
     true},
    {"CILeasecastFactory,CIDHCPAutonomousObjectFactory,CPlugin", "CPlugin", true},
    {"CILeasecastFactory,CIDHCPAutonomousObjectFactory,CPlugin", "CILeasecast", false},
    // Blanks around an item are dropped; blanks around the name are not.
    {" CIAlpha  ,  CPlugin ", "CIAlpha", true},
    {" CIAlpha  ,  CPlugin ", "CPlugin", true},
    {"CIAlpha,CPlugin", " CIAlpha", false},
    {"CIAlpha,CPlugin", "CIAlpha ", false},
    // Tabs are not blanks.
    {"\tCIAlpha,CPlugin", "CIAlpha", false},
    {"\tCIAlpha,CPlugin", "\tCIAlpha", true},
    // Letter case counts.
    {"CIAlpha,CPlugin", "cplugin", false},
    {"CIAlpha,CPlugin", "CPLUGIN", false},
    // Empty lists and empty items.
    {"", "", false},
    {"", "CPlugin", false},
    {"CIAlpha,,CPlugin", "", true},
    {"CIAlpha, ,CPlugin", "", true},
    {"CIAlpha,CPlugin,", "", false},
    {",", "", true},
    // Items match whole, not as prefixes.
    {"CIAlphaBeta,CPlugin", "CIAlpha", false},
    {"CIAlpha,CPlugin", "CIAlphaBeta", false},
};

TEST(CPluginImplements, SplitsTheListAtCommasAndComparesTrimmedItems) {
    for (const auto& c : kImplements) {
        ListedPlugin plugin(c.list);
        EXPECT_EQ(plugin.implements(c.name), c.expected)
            << "list \"" << c.list << "\", name \"" << c.name << '"';
    }
}

} // namespace
