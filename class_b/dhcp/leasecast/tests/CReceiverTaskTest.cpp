#include "class_b/dhcp/leasecast/CReceiverTask.h"

#include "class_a/extended/tests/FakeSystemBus.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CIReplicatePeerSource.h"
#include "class_b/dhcp/leasecast/CIReplicatedObjectFinder.h"
#include "class_b/dhcp/leasecast/CWriterTask.h"
#include "class_b/dhcp/leasecast/tests/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using leasecast::test::StorageFixture;

namespace {

class BusContext : public CIDHCPContext {
public:
    BusContext(CMasterController* controller, qel::test::FakeSystemBus* bus)
        : CIDHCPContext(controller, "dhcpv4"), _bus(bus) {}
    CProtocolFamily family() const override { return CProtocolFamily(4); }
    CProtocolFamily protocolFamily() const override { return CProtocolFamily(4); }
    CIDHCPFamilyProvider* familyProvider() const override { return nullptr; }
    CIDHCPContext* clone() const override { return new BusContext(controller(), _bus); }
    void open() override {}
    void close() override {}
    CISystemBusFactory* busProvider() const override { return _bus; }

private:
    qel::test::FakeSystemBus* _bus;
};

class NoPeers : public CIReplicatePeerSource {
public:
    std::vector<CReplicatePeerInfo> replicatePeers() override { return {}; }
};

/// Finds every address pool; the first lookup waits until the test lets it go.
class GatedFinder : public CIReplicatedObjectFinder {
public:
    qel::CGeneralPtr<qel::CQuerySpec> find(const std::string&, int32_t oid,
                                           qel::CStringMap& object) override {
        std::unique_lock<std::mutex> lock(_lock);
        ++_entered;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _open; });
        _found.insert(oid);
        object.assign("start=10.0.0.1\nend=10.0.0.9\n");
        qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(2));
        spec->add("OID", std::to_string(oid));
        return spec;
    }
    bool waitEntered() {
        std::unique_lock<std::mutex> lock(_lock);
        return _changed.wait_for(lock, std::chrono::seconds(60), [this] { return _entered > 0; });
    }
    void release() {
        std::lock_guard<std::mutex> guard(_lock);
        _open = true;
        _changed.notify_all();
    }
    std::set<int32_t> found() {
        std::lock_guard<std::mutex> guard(_lock);
        return _found;
    }

private:
    std::mutex _lock;
    std::condition_variable _changed;
    int _entered = 0;
    bool _open = false;
    std::set<int32_t> _found;
};

qel::CGeneralPtr<qel::CAppEvent> poolAdded(int32_t oid) {
    qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(2));
    spec->add("OID", std::to_string(oid));
    return qel::CGeneralPtr<qel::CAppEvent>(
        new qel::CPrstObjectEvent(1, "add", "address_pool", oid, spec));
}

} // namespace

// A change queued on the receiver while its thread is busy still becomes a record when the
// receiver is stopped: none is dropped with the queue.
TEST(ReceiverTask, StopRunsEveryEventQueuedBeforeIt) {
    StorageFixture storage;
    CMasterController* controller = &storage.controller;
    qel::test::FakeSystemBus bus;
    BusContext context(controller, &bus);
    CWriterTask writer(controller, leasecast::test::noPublisher);
    ASSERT_EQ(writer.run(), 0);
    auto finder = std::make_shared<GatedFinder>();
    CReceiverTask receiver(&context, nullptr, &writer, std::make_shared<NoPeers>(), finder);
    ASSERT_EQ(receiver.run(), 0);
    ASSERT_TRUE(bus.waitUntil([&] {
        const auto classes = bus.subscribedClasses();
        return std::find(classes.begin(), classes.end(), "address_pool") != classes.end();
    }));

    constexpr int32_t kEvents = 40;
    bus.publish(poolAdded(1), 0);
    ASSERT_TRUE(finder->waitEntered());
    for (int32_t oid = 2; oid <= kEvents; ++oid)
        bus.publish(poolAdded(oid), 0);

    std::thread stopper([&] { receiver.stop(); });
    // The stop has begun: either it set the stop flag or its own command joined the queue.
    const bool begun = StorageFixture::eventually([&] {
        return receiver.stopping() ||
               receiver.pendingCommands() == static_cast<size_t>(kEvents);
    });
    finder->release();
    stopper.join();
    ASSERT_TRUE(begun);

    std::set<int32_t> expected;
    for (int32_t oid = 1; oid <= kEvents; ++oid)
        expected.insert(oid);
    EXPECT_EQ(finder->found(), expected);
    writer.stop();
}
