// class_b/dhcp/leasecast/tests/CLeasecastFactoryTest.cpp
#include "class_b/dhcp/leasecast/CLeasecastFactory.h"

#include "class_a/extended/tests/support/FakeSystemBus.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/dhcp_database/tests/support/FakeContext.h"
#include "class_b/dhcp/dhcp_database/tests/support/FakePeerSource.h"
#include "class_b/dhcp/leasecast/CReceiverTask.h"
#include "class_b/dhcp/leasecast/CWriterTask.h"
#include "class_b/dhcp/leasecast/tests/support/FakeObjectFinder.h"
#include "class_b/dhcp/leasecast/tests/support/GatedObjectFinder.h"
#include "class_b/dhcp/leasecast/tests/support/CLeasecastFactoryProbe.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace qel;

using leasecast::test::CLeasecastFactoryProbe;
using leasecast::test::StorageFixture;
using namespace qel::test;

namespace {

struct FactoryFixture : StorageFixture {
    FactoryFixture()
        : v4(&controller, 4, &bus4), v6(&controller, 6, &bus6), other(&controller, 1, &bus4) {
        factory.setController(&controller);
        factory.setObjectFinder(std::make_shared<leasecast::test::FakeObjectFinder>());
    }
    FakeSystemBus bus4;
    FakeSystemBus bus6;
    FakeContext v4;
    FakeContext v6;
    FakeContext other;
    CLeasecastFactory factory;
};

/// Peers from their texts, counting the listings; once armed, a listing waits until the test
/// lets it go, as a receiver's start waits for the re-sync task to take a copy.
class GatedPeerSource : public qel::test::FakePeerSource {
public:
    std::vector<CReplicatePeerInfo> replicatePeers() override {
        {
            std::unique_lock<std::mutex> lock(_lock);
            ++_listings;
            _changed.notify_all();
            if (_armed)
                _changed.wait(lock, [this] { return _open; });
        }
        return FakePeerSource::replicatePeers();
    }
    void arm() {
        std::lock_guard<std::mutex> guard(_lock);
        _armed = true;
    }
    bool waitListings(int listings) {
        std::unique_lock<std::mutex> lock(_lock);
        return _changed.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return _listings >= listings; });
    }
    int listings() {
        std::lock_guard<std::mutex> guard(_lock);
        return _listings;
    }
    void release() {
        std::lock_guard<std::mutex> guard(_lock);
        _open = true;
        _changed.notify_all();
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    int _listings = 0;
    bool _armed = false;
    bool _open = false;
};

TEST(LeasecastFactory, InitializeMakesTheSyncFolderOwnerOnlyOrReportsWhyNot) {
    qel::test::TemporaryFolder dir("leasecast");
    qel::test::TaskController controller;
    controller.config()->set("system.storage.path", dir.path());
    CLeasecastFactory factory;
    factory.setController(&controller);
    EXPECT_EQ(factory.initialize(), 0);
    EXPECT_EQ(StorageFixture::mode(dir.path("sync")), 0700u);
    // An existing folder is used as it is.
    EXPECT_EQ(factory.initialize(), 0);

    qel::test::TaskController missing;
    missing.config()->set("system.storage.path", dir.path("absent/deeper"));
    CLeasecastFactory broken;
    broken.setController(&missing);
    EXPECT_EQ(broken.initialize(), 1);
    EXPECT_EQ(missing.log.texts(),
              std::vector<std::string>{"The Leasecast plugin failed to create sync directroy '" +
                                       dir.path("absent/deeper") + "/sync'."});
}

TEST(LeasecastFactory, OneReceiverPerFamilyAndTheWriterGoesWithTheLastContext) {
    FactoryFixture f;
    f.factory.baseInstance(&f.v4);
    f.factory.baseInstance(&f.v4);
    auto writer = CLeasecastFactoryProbe::writer(f.factory);
    ASSERT_NE(writer, nullptr);
    auto first = CLeasecastFactoryProbe::receiver(f.factory, 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CLeasecastFactoryProbe::referenceCount(f.factory, 4), 2);
    f.factory.baseInstance(&f.v6);
    EXPECT_NE(CLeasecastFactoryProbe::receiver(f.factory, 6), nullptr);
    EXPECT_EQ(CLeasecastFactoryProbe::writer(f.factory), writer);

    f.factory.release(&f.v4);
    EXPECT_EQ(CLeasecastFactoryProbe::receiver(f.factory, 4), first);
    f.factory.release(&f.v4);
    EXPECT_EQ(CLeasecastFactoryProbe::receiver(f.factory, 4), nullptr);
    EXPECT_NE(CLeasecastFactoryProbe::writer(f.factory), nullptr);
    f.factory.release(&f.v6);
    EXPECT_EQ(CLeasecastFactoryProbe::receiver(f.factory, 6), nullptr);
    EXPECT_EQ(CLeasecastFactoryProbe::writer(f.factory), nullptr);
    EXPECT_EQ(f.logged("The leasecast writer has exited."), 1u);
    // A release without a receiver changes nothing.
    f.factory.release(&f.v6);
    EXPECT_EQ(CLeasecastFactoryProbe::referenceCount(f.factory, 6), 0);
}

// The copy starts again from nothing; the peer's own logs, with the deletes made while the
// copy ran, stay to be sent after it.
TEST(LeasecastFactory, TheFirstContextEmptiesAnUnfinishedCopyAndKeepsThePeersOwnLogs) {
    FactoryFixture f;
    for (const char* dir : {"kept", "unfinished", "unfinished/resync"})
        std::filesystem::create_directory(f.peerFolder(dir));
    const std::string del = "set_context=4\n\nsync_keyvalue\n_event_operation=del\n\n";
    std::ofstream(f.peerFolder("kept") + "/000000000001-transactions.log") << del;
    std::ofstream(f.peerFolder("unfinished") + "/000000000001-transactions.log") << del;
    std::ofstream(f.peerFolder("unfinished") + "/transactions.log") << del;
    std::ofstream(f.peerFolder("unfinished/resync") + "/000000000000-transactions.log") << "x\n\n";
    std::ofstream(f.peerFolder("unfinished/resync") + "/transactions.log") << "x\n";
    f.factory.baseInstance(&f.v4);
    EXPECT_EQ(StorageFixture::names(f.sync()), (std::vector<std::string>{"kept", "unfinished"}));
    EXPECT_EQ(StorageFixture::names(f.peerFolder("kept")),
              std::vector<std::string>{"000000000001-transactions.log"});
    EXPECT_EQ(StorageFixture::names(f.peerFolder("unfinished")),
              (std::vector<std::string>{"000000000001-transactions.log", "resync",
                                        "transactions.log"}));
    EXPECT_EQ(StorageFixture::read(f.peerFolder("unfinished") + "/000000000001-transactions.log"),
              del);
    EXPECT_TRUE(StorageFixture::names(f.peerFolder("unfinished/resync")).empty());
    f.factory.release(&f.v4);
}

TEST(LeasecastFactory, AnUnknownFamilyIsRefused) {
    FactoryFixture f;
    expectFailure([&] { f.factory.baseInstance(&f.other); }, "Cannot create a leasecast instance.",
                  "Unknown protocol family.");
    // The writer started before the family was looked at; it goes with the last context.
    EXPECT_NE(CLeasecastFactoryProbe::writer(f.factory), nullptr);
    expectFailure([&] { f.factory.release(&f.other); }, "Cannot shutdown a leasecast instance.",
                  "Unknown protocol family.");
    f.factory.baseInstance(&f.v4);
    f.factory.release(&f.v4);
    EXPECT_EQ(CLeasecastFactoryProbe::writer(f.factory), nullptr);
}

TEST(LeasecastFactory, AReceiverThatCannotStartTakesNoCount) {
    // Without a bus, or without a database for its session, the receiver does not start.
    for (bool withBus : {false, true}) {
        FactoryFixture f;
        if (withBus)
            f.factory.setObjectFinder(nullptr);
        FakeContext context(&f.controller, 4, withBus ? &f.bus4 : nullptr);
        f.factory.baseInstance(&context);
        EXPECT_EQ(CLeasecastFactoryProbe::receiver(f.factory, 4), nullptr) << withBus;
        EXPECT_EQ(CLeasecastFactoryProbe::referenceCount(f.factory, 4), 0) << withBus;
        f.factory.release(&context);
        EXPECT_EQ(CLeasecastFactoryProbe::writer(f.factory), nullptr) << withBus;
    }
}

TEST(LeasecastFactory, NotifyReachesOnlyTheOtherFamiliesReceivers) {
    struct NotifyCase {
        int family;
        bool reaches4;
        bool reaches6;
    };
    const NotifyCase cases[] = {{4, false, true}, {6, true, false}, {0, true, true}};
    for (const auto& c : cases) {
        FactoryFixture f;
        f.factory.baseInstance(&f.v4);
        f.factory.baseInstance(&f.v6);
        qel::CGeneralPtr<qel::CAppEvent> event(
            new qel::CAppEvent(0, "config", "replicate_peer", "1"));
        f.factory.notify(event, CProtocolFamily(c.family));
        // A forwarded "config" type does nothing; the receiver's queue shows that it came.
        const bool drained = StorageFixture::eventually([&] {
            return CLeasecastFactoryProbe::receiver(f.factory, 4)->pendingCommands() == 0 &&
                   CLeasecastFactoryProbe::receiver(f.factory, 6)->pendingCommands() == 0;
        });
        EXPECT_TRUE(drained) << c.family;
        f.factory.release(&f.v4);
        f.factory.release(&f.v6);
    }
}

// A receiver's start waits (for the re-sync task, say) with the factory's mutex let go: the
// running receiver of the other family still relays a peer's change and asks who writes the
// shared classes meanwhile, and the change it relayed reaches the new receiver once it runs.
TEST(LeasecastFactory, AReceiverWaitingAtItsStartHoldsUpNoOtherReceiver) {
    FactoryFixture f;
    auto peers = std::make_shared<GatedPeerSource>();
    f.factory.setReplicatePeerSource(peers);
    f.factory.baseInstance(&f.v4);
    ASSERT_EQ(peers->listings(), 1);
    peers->arm();
    std::thread starter([&] { f.factory.baseInstance(&f.v6); });
    ASSERT_TRUE(peers->waitListings(2));
    // As the DHCPv4 receiver's thread does for a changed peer and for a change of a shared class.
    auto relayed = std::async(std::launch::async, [&] {
        f.factory.notify(qel::CGeneralPtr<qel::CAppEvent>(new qel::CAppEvent(
                             0, qel::CAppEvent::eventModify(), "replicate_peer", "1")),
                         CProtocolFamily(4));
        return f.factory.writesSharedClasses(CProtocolFamily(6));
    });
    const bool prompt = relayed.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    peers->release();
    starter.join();
    ASSERT_TRUE(prompt);
    EXPECT_FALSE(relayed.get());
    ASSERT_NE(CLeasecastFactoryProbe::receiver(f.factory, 6), nullptr);
    EXPECT_EQ(CLeasecastFactoryProbe::referenceCount(f.factory, 6), 1);
    // The DHCPv6 receiver read the peers again for the relayed change.
    EXPECT_TRUE(peers->waitListings(3));
    f.factory.release(&f.v6);
    f.factory.release(&f.v4);
    EXPECT_EQ(CLeasecastFactoryProbe::writer(f.factory), nullptr);
}

// While the DHCPv4 receiver starts, DHCPv6 does not yet know whether to write the shared classes:
// it waits for the start, so that a start that fails leaves no change unwritten.
TEST(LeasecastFactory, WhoWritesTheSharedClassesWaitsForADHCPv4ReceiversStart) {
    FactoryFixture f;
    auto peers = std::make_shared<GatedPeerSource>();
    f.factory.setReplicatePeerSource(peers);
    f.factory.baseInstance(&f.v6);
    peers->arm();
    std::thread starter([&] { f.factory.baseInstance(&f.v4); });
    ASSERT_TRUE(peers->waitListings(2));
    auto answer = std::async(std::launch::async,
                             [&] { return f.factory.writesSharedClasses(CProtocolFamily(6)); });
    const bool early = answer.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
    peers->release();
    starter.join();
    EXPECT_FALSE(early);
    EXPECT_FALSE(answer.get());
    f.factory.release(&f.v4);
    EXPECT_TRUE(f.factory.writesSharedClasses(CProtocolFamily(6)));
    f.factory.release(&f.v6);
}

// A change of a class that is not kept per family is written by one receiver: DHCPv4's while it
// runs, else DHCPv6's.
TEST(LeasecastFactory, OneRunningReceiverWritesTheSharedClasses) {
    FactoryFixture f;
    f.factory.baseInstance(&f.v6);
    EXPECT_TRUE(f.factory.writesSharedClasses(CProtocolFamily(6)));
    f.factory.baseInstance(&f.v4);
    EXPECT_TRUE(f.factory.writesSharedClasses(CProtocolFamily(4)));
    EXPECT_FALSE(f.factory.writesSharedClasses(CProtocolFamily(6)));
    f.factory.release(&f.v4);
    EXPECT_TRUE(f.factory.writesSharedClasses(CProtocolFamily(6)));
    f.factory.release(&f.v6);
}

// A receiver whose thread is held up past its stop still hands the event in hand to the writer:
// the release keeps the writer running until that thread has ended.
TEST(LeasecastFactory, AReleaseKeepsTheWriterForAReceiverThatOutlivesItsStop) {
    FactoryFixture f;
    auto finder = std::make_shared<leasecast::test::GatedObjectFinder>();
    f.factory.setObjectFinder(finder);
    // A peer for the changes (nobody answers there): a change no peer takes is not read.
    auto peers = std::make_shared<qel::test::FakePeerSource>();
    peers->set({"target=127.0.0.1:9\nlogdir=peer\noid=1\nclasses=*\nenabled=true\n"});
    f.factory.setReplicatePeerSource(peers);
    f.factory.baseInstance(&f.v4);
    // Held here, so that a writer stopped too early is refused to, not freed under the receiver.
    const auto writer = CLeasecastFactoryProbe::writer(f.factory);
    {
        auto receiver = CLeasecastFactoryProbe::receiver(f.factory, 4);
        ASSERT_NE(receiver, nullptr);
        receiver->setDrainLimit(ACE_Time_Value(0, 50000));
        receiver->setStopRounds(1, ACE_Time_Value(0, 50000));
    }
    ASSERT_TRUE(f.bus4.waitUntil([&] {
        const auto classes = f.bus4.subscribedClasses();
        return std::find(classes.begin(), classes.end(), "address_pool") != classes.end();
    }));
    f.bus4.publish(leasecast::test::GatedObjectFinder::poolAdded(1), 0);
    ASSERT_TRUE(finder->waitEntered());
    f.bus4.publish(leasecast::test::GatedObjectFinder::poolAdded(2), 0);

    std::thread releaser([&] { f.factory.release(&f.v4); });
    // The stop gave up on the queued event; the release then waits for the held thread, which
    // logs each round (a release that went on to the writer logs that round as it frees it).
    const std::string stuck = "Task 'dhcpv4-sync-receiver' did not stop within 50 milliseconds.";
    const bool waiting = StorageFixture::eventually([&] { return f.logged(stuck) >= 2; });
    finder->release();
    releaser.join();
    ASSERT_TRUE(waiting);
    EXPECT_EQ(f.logged("Task 'dhcpv4-sync-receiver' stops with 1 queued commands not run: they "
                       "did not run within 50 milliseconds."),
              1u);
    EXPECT_EQ(finder->found(), std::set<int32_t>{1});
    // The record of the event in hand reached the running writer, which stopped after it.
    std::vector<std::string> exits;
    for (const std::string& text : f.controller.log.texts()) {
        EXPECT_EQ(text.find("Failed to send command"), std::string::npos) << text;
        if (text.find("has exited.") != std::string::npos)
            exits.push_back(text);
    }
    EXPECT_EQ(exits, (std::vector<std::string>{"The leasecast receiver has exited.",
                                               "The leasecast writer has exited.",
                                               "The leasecast resync has exited."}));
}

} // namespace
