// class_b/dhcp/tallyhook/tests/TallyhookPluginTest.cpp
// libtallyhook.so through the host's plug-in loader: its exports, its requirements, a plug-in
// that refuses to load beside it, and a handler obtained across the library boundary.
#include "class_a/extended/CMasterController.h"
#include "class_a/extended/tests/support/TestController.h"
#include "class_b/dhcp/dhcp_base/CDHCPMetricEnums.h"
#include "class_b/dhcp/dhcp_base/CITallyhookFactory.h"
#include "class_b/dhcp/tallyhook/tests/support/TallyhookTestSupport.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace qel;

namespace fs = std::filesystem;
using qel::test::TestController;
using tallyhook::test::ContextLog;
using tallyhook::test::FakeBus;
using tallyhook::test::TestContext;

namespace {

std::string buildFolder() {
    return fs::path(qel::platform::executablePath()).parent_path().string();
}
std::string pluginPath() {
    return QEL_PLUGIN_FILE;
}
std::string fixturePath(const std::string& name) {
    return buildFolder() + "/test-plugins/" + name + ".so";
}

std::vector<std::string> names(const CMasterController::PluginList& plugins) {
    std::vector<std::string> out;
    for (CPlugin* p : plugins)
        out.push_back(p->name());
    return out;
}

class TallyhookPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(pluginPath())) << pluginPath();
        ASSERT_TRUE(fs::exists(fixturePath("tallyneeds")));
    }
    void TearDown() override {
        controller.stopPlugins();
        controller.unloadPlugins();
    }
    void load(const std::vector<std::string>& paths) {
        std::string list;
        for (const auto& p : paths)
            list += (list.empty() ? "" : ",") + p;
        controller.settings().set("system.plugins", list);
        controller.loadPlugins(controller.config());
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& e : controller.recorder.entries)
            if (e.level == qel::CException::Error)
                out.push_back(e.text);
        return out;
    }

    TestController controller;
};

TEST_F(TallyhookPlugin, ExportsOnlyTheCreatorAndTheDestroyer) {
    void* library = ::dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    EXPECT_NE(::dlsym(library, "pluginCreator"), nullptr);
    EXPECT_NE(::dlsym(library, "pluginDestroyer"), nullptr);
    for (const char* hidden : {"_ZN17CTallyhookFactoryC1Ev", "_ZN14CTallyhookTask6sampleEv"})
        EXPECT_EQ(::dlsym(library, hidden), nullptr) << hidden;
    ::dlclose(library);
}

TEST_F(TallyhookPlugin, ALoaderRefusesThePluginThatWillNotLoadBesideIt) {
    load({fixturePath("tallyshy"), pluginPath(), fixturePath("tallyneeds")});
    EXPECT_EQ(names(controller.loadedPlugins()),
              (std::vector<std::string>{"tallyneeds", "Tallyhook"}));
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(TallyhookPlugin, IsNotInitialisedWithoutWhatItRequires) {
    load({pluginPath()});
    EXPECT_TRUE(controller.loadedPlugins().empty());
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "Dependency failure for plugin 'Tallyhook'. This plugin requires: "
                            "'CIDatabaseInit,CISystemBusFactory'."});
}

TEST_F(TallyhookPlugin, HandsOutHandlersAcrossTheLibraryBoundary) {
    load({pluginPath(), fixturePath("tallyneeds")});
    const auto found = controller.findPlugins("CITallyhookFactory");
    ASSERT_EQ(found.size(), 1u);
    auto* factory = dynamic_cast<CITallyhookFactory*>(found.front());
    ASSERT_NE(factory, nullptr);
    FakeBus bus;
    TestContext context(&controller, &bus, std::make_shared<ContextLog>());
    CDHCPMeasurementSpec spec("eth0", 3, 4);
    spec.select(CDHCPMetricEnums::PacketsV4Discover);
    {
        CITallyhookPtr handler = factory->instance(&context, spec);
        ASSERT_NE(handler.get(), nullptr);
        handler->increment(CDHCPMetricEnums::PacketsV4Discover);
        handler->increment(CDHCPMetricEnums::PacketsV4Discover);
        CITallyhook::SamplePtr sample = handler->sample();
        const CDHCPCounterArray* block = sample->find(spec);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->string(), "[4].[eth0].[3].packets.v4_discover=2\n");
    }
    controller.stopPlugins();
    EXPECT_EQ(bus.unsubscribeCalls.load(), 1);
}

} // namespace
