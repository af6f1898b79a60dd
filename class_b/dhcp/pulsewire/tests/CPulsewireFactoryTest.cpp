// class_b/dhcp/pulsewire/tests/CPulsewireFactoryTest.cpp
#include "class_b/dhcp/pulsewire/CPulsewireFactory.h"

#include "class_a/extended/tests/support/StubPlugin.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/pulsewire/CPulsewireTask.h"
#include "class_b/dhcp/pulsewire/tests/support/CPulsewireFactoryProbe.h"
#include "class_b/dhcp/pulsewire/tests/support/PulsewireTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qel;

namespace {

using namespace pulsewire::test;
using qel::CIPulsewireFactory;
using qel::CPulsewireFactory;
using qel::CPulsewireTask;
using qel::test::expectFailure;

/// A loaded plug-in that implements the named interface.
class OtherPlugin : public qel::test::StubPlugin<> {
public:
    explicit OtherPlugin(std::string interfaces) : _interfaces(std::move(interfaces)) {}
    std::string interfaces() override { return _interfaces; }

private:
    std::string _interfaces;
};

struct FactoryFixture {
    FactoryFixture()
        : peers(std::make_shared<FakePeerSource>()), v4(&controller, 4, &bus4),
          v6(&controller, 6, &bus6), other(&controller, 0, &bus4) {
        factory.setController(&controller);
        factory.setReplicatePeerSource(peers);
    }

    HeartbeatController controller;
    FakeBus bus4;
    FakeBus bus6;
    std::shared_ptr<FakePeerSource> peers;
    FakeContext v4;
    FakeContext v6;
    FakeContext other;
    CPulsewireFactory factory;
};

TEST(CPulsewireFactoryPlugin, NamesAndInterfaces) {
    CPulsewireFactory factory;
    EXPECT_EQ(factory.name(), "Pulsewire");
    EXPECT_EQ(factory.typeCode(), 0);
    EXPECT_EQ(factory.runOrder(), 0);
    EXPECT_EQ(factory.initialize(), 0);
    EXPECT_EQ(factory.interfaces(), "CIPulsewireFactory,CIDHCPAutonomousObjectFactory,CPlugin");
    EXPECT_EQ(factory.requiredInterfaces(), "CISystemBusFactory,CILeasecastFactory");
    EXPECT_TRUE(factory.implements("CIDHCPAutonomousObjectFactory"));
}

TEST(CPulsewireFactoryPlugin, RelinquishesToAFailoverManagerOnce) {
    FactoryFixture f;
    OtherPlugin bus("CISystemBusFactory,CPlugin");
    OtherPlugin failover("CIDHCPFailoverAddrMgrFactory,CPlugin");
    EXPECT_TRUE(f.factory.canLoad({&bus, &f.factory}));
    EXPECT_TRUE(f.controller.log.entries().empty());
    EXPECT_FALSE(f.factory.canLoad({&bus, &failover, &f.factory}));
    const auto entries = f.controller.log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 16);
    EXPECT_EQ(entries[0].text, "The Pulsewire plugin is relinquishing control to the "
                               "CIDHCPFailoverAddrMgrFactory plugin.");
}

TEST(CPulsewireFactoryInstances, OneTaskPerFamilyUntilTheLastRelease) {
    FactoryFixture f;
    f.factory.baseInstance(&f.v4);
    f.factory.baseInstance(&f.v4);
    const auto task = CPulsewireFactoryProbe::task(f.factory, 4);
    ASSERT_TRUE(task);
    EXPECT_EQ(CPulsewireFactoryProbe::referenceCount(f.factory, 4), 2);
    EXPECT_EQ(f.v4.counts->clones.load(), 1);
    EXPECT_FALSE(CPulsewireFactoryProbe::task(f.factory, 6));
    // Without an IPv6 task a release of IPv6 changes nothing.
    f.factory.release(&f.v6);
    EXPECT_EQ(CPulsewireFactoryProbe::referenceCount(f.factory, 6), 0);
    f.factory.release(&f.v4);
    EXPECT_EQ(CPulsewireFactoryProbe::task(f.factory, 4), task);
    f.factory.release(&f.v4);
    EXPECT_FALSE(CPulsewireFactoryProbe::task(f.factory, 4));
    EXPECT_EQ(CPulsewireFactoryProbe::referenceCount(f.factory, 4), 0);
    EXPECT_EQ(f.v4.counts->closes.load(), 1);
    EXPECT_EQ(f.controller.logged("The pulsewire manager has exited.").size(), 1u);
}

TEST(CPulsewireFactoryInstances, RefusesAnUnknownFamily) {
    FactoryFixture f;
    const auto thrown =
        expectFailure([&] { f.factory.baseInstance(&f.other); },
                      "Cannot create a pulsewire instance.", "Unknown protocol family.");
    EXPECT_EQ(thrown.method(), "CPulsewireFactory::baseInstance");
    EXPECT_EQ(thrown.module(), "pulsewire");
    EXPECT_EQ(thrown.severity(), 4);
    expectFailure([&] { f.factory.release(&f.other); }, "Cannot shutdown a pulsewire instance.",
                  "Unknown protocol family.");
    EXPECT_EQ(CPulsewireFactoryProbe::referenceCount(f.factory, 4) +
                  CPulsewireFactoryProbe::referenceCount(f.factory, 6),
              0);
}

TEST(CPulsewireFactoryInstances, AFailedStartHoldsNothingAndTheNextContextTriesAgain) {
    FactoryFixture f;
    f.peers->fail = true;
    f.factory.baseInstance(&f.v4);
    EXPECT_FALSE(CPulsewireFactoryProbe::task(f.factory, 4));
    EXPECT_EQ(CPulsewireFactoryProbe::referenceCount(f.factory, 4), 0);
    EXPECT_EQ(f.controller.logged("Cannot list the replication peers.").size(), 1u);
    // The failed task's context copy was closed and deleted.
    EXPECT_EQ(f.v4.counts->closes.load(), 1);
    EXPECT_EQ(f.v4.counts->deletes.load(), 1);
    f.peers->fail = false;
    f.factory.baseInstance(&f.v4);
    ASSERT_TRUE(CPulsewireFactoryProbe::task(f.factory, 4));
    // One context holds the task, so one release stops it.
    f.factory.release(&f.v4);
    EXPECT_FALSE(CPulsewireFactoryProbe::task(f.factory, 4));
}

TEST(CPulsewireFactoryNotify, ReachesOnlyTheOtherFamilies) {
    FactoryFixture f;
    const CGeneralPtr<CAppEvent> event(new CAppEvent(0, "modify", "replicate_peer", 1));
    f.factory.notify(event, 0); // no task: nothing happens
    f.factory.baseInstance(&f.v4);
    f.factory.baseInstance(&f.v6);
    ASSERT_EQ(f.bus4.modes().size(), 1u);
    ASSERT_EQ(f.bus6.modes().size(), 1u);
    struct Case {
        int family;
        size_t v4;
        size_t v6;
    };
    const Case cases[] = {{4, 1, 2}, {6, 2, 2}, {0, 3, 3}};
    for (const auto& c : cases) {
        f.factory.notify(event, c.family);
        // Each rebuild without targets publishes servicing once.
        EXPECT_TRUE(f.bus4.waitUntil([&] { return f.bus4.modes().size() >= c.v4; }));
        EXPECT_TRUE(f.bus6.waitUntil([&] { return f.bus6.modes().size() >= c.v6; }));
        EXPECT_EQ(f.bus4.modes().size(), c.v4) << c.family;
        EXPECT_EQ(f.bus6.modes().size(), c.v6) << c.family;
    }
    f.factory.release(&f.v4);
    f.factory.release(&f.v6);
}

TEST(CPulsewireFactoryInstances, TheDestructorStopsTasksLeftRunning) {
    FactoryFixture f;
    auto factory = std::make_unique<CPulsewireFactory>();
    factory->setController(&f.controller);
    factory->setReplicatePeerSource(f.peers);
    factory->baseInstance(&f.v4);
    ASSERT_TRUE(CPulsewireFactoryProbe::task(*factory, 4));
    factory.reset();
    EXPECT_EQ(f.controller.logged("The pulsewire manager has exited.").size(), 1u);
}

} // namespace
