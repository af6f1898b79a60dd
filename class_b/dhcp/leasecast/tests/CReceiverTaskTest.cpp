#include "class_b/dhcp/leasecast/CReceiverTask.h"

#include "class_a/extended/tests/support/FakeSystemBus.h"
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CIReplicatePeerSource.h"
#include "class_b/dhcp/leasecast/CIReplicatedObjectFinder.h"
#include "class_b/dhcp/leasecast/CWriterTask.h"
#include "class_b/dhcp/leasecast/tests/support/GatedObjectFinder.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using leasecast::test::GatedObjectFinder;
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

/// A writer and a receiver on a fake bus whose lookups wait at a latch, started and subscribed.
struct HeldReceiver {
    HeldReceiver()
        : context(&storage.controller, &bus), writer(&storage.controller, leasecast::test::noPublisher),
          finder(std::make_shared<GatedObjectFinder>()),
          receiver(&context, nullptr, &writer, std::make_shared<NoPeers>(), finder) {}
    /// Starts both; the first event's lookup holds the receiver's thread, the others queue
    /// behind it.
    void startHeld(int32_t events) {
        ASSERT_EQ(writer.run(), 0);
        ASSERT_EQ(receiver.run(), 0);
        ASSERT_TRUE(bus.waitUntil([&] {
            const auto classes = bus.subscribedClasses();
            return std::find(classes.begin(), classes.end(), "address_pool") != classes.end();
        }));
        bus.publish(GatedObjectFinder::poolAdded(1), 0);
        ASSERT_TRUE(finder->waitEntered());
        for (int32_t oid = 2; oid <= events; ++oid)
            bus.publish(GatedObjectFinder::poolAdded(oid), 0);
    }
    /// What the stops logged of commands they left undone.
    std::vector<std::string> leftUndone() const {
        std::vector<std::string> out;
        for (const std::string& text : storage.controller.log.texts())
            if (text.find("queued commands not run") != std::string::npos)
                out.push_back(text);
        return out;
    }
    ~HeldReceiver() {
        finder->release();
        receiver.stop();
        writer.stop();
    }

    StorageFixture storage;
    qel::test::FakeSystemBus bus;
    BusContext context;
    CWriterTask writer;
    std::shared_ptr<GatedObjectFinder> finder;
    CReceiverTask receiver;
};

} // namespace

// A change queued on the receiver while its thread is busy still becomes a record when the
// receiver is stopped: none is dropped with the queue.
TEST(ReceiverTask, StopRunsEveryEventQueuedBeforeIt) {
    HeldReceiver f;
    constexpr int32_t kEvents = 40;
    ASSERT_NO_FATAL_FAILURE(f.startHeld(kEvents));

    std::thread stopper([&] { f.receiver.stop(); });
    // The stop has begun: either it set the stop flag or its own command joined the queue.
    const bool begun = StorageFixture::eventually([&] {
        return f.receiver.stopping() ||
               f.receiver.pendingCommands() == static_cast<size_t>(kEvents);
    });
    f.finder->release();
    stopper.join();
    ASSERT_TRUE(begun);

    std::set<int32_t> expected;
    for (int32_t oid = 1; oid <= kEvents; ++oid)
        expected.insert(oid);
    EXPECT_EQ(f.finder->found(), expected);
    EXPECT_EQ(f.leftUndone(), std::vector<std::string>{});
}

// A receiver held up (as on a database lock) holds its stop up no longer than the drain limit:
// the stop logs how many events it leaves undone and goes on; the event in hand still ends.
TEST(ReceiverTask, AHeldReceiverStopsAfterTheDrainLimitAndSaysWhatItLeft) {
    HeldReceiver f;
    constexpr int32_t kEvents = 40;
    ASSERT_NO_FATAL_FAILURE(f.startHeld(kEvents));
    EXPECT_EQ(f.receiver.drainLimit(), ACE_Time_Value(CLeasecastTask::kDrainSeconds));
    f.receiver.setDrainLimit(ACE_Time_Value(0, 50000));
    f.receiver.setStopRounds(1, ACE_Time_Value(0, 50000));

    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        f.receiver.stop();
        stopped = true;
    });
    const bool returned = StorageFixture::eventually([&] { return stopped.load(); });
    f.finder->release();
    stopper.join();
    ASSERT_TRUE(returned) << "the stop waited for the held thread";

    EXPECT_EQ(f.leftUndone(),
              std::vector<std::string>{"Task 'dhcpv4-sync-receiver' stops with 39 queued commands "
                                       "not run: they did not run within 50 milliseconds."});
    // The thread ends with the event it held; what queued behind it is not run.
    EXPECT_TRUE(StorageFixture::eventually([&] { return f.receiver.thr_count() == 0; }));
    EXPECT_EQ(f.finder->found(), std::set<int32_t>{1});
}
