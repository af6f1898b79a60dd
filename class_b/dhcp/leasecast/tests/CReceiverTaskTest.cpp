// class_b/dhcp/leasecast/tests/CReceiverTaskTest.cpp
// A receiver over a scripted bus and peer list, feeding a writer whose files are checked, and
// its stop with events still queued.
#include "class_b/dhcp/leasecast/CReceiverTask.h"

#include "class_a/ace_ext/CExQueueFull.h"
#include "class_a/extended/tests/support/FakeSystemBus.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_b/dhcp/dhcp_database/CLeaseEvent.h"
#include "class_b/dhcp/dhcp_database/CPeerIndexEvent.h"
#include "class_b/dhcp/dhcp_database/tests/support/FakeContext.h"
#include "class_b/dhcp/dhcp_database/tests/support/FakePeerSource.h"
#include "class_b/dhcp/dhcp_database/tests/support/RecordingNotifier.h"
#include "class_b/dhcp/leasecast/CPublisherTask.h"
#include "class_b/dhcp/leasecast/CReceiverSubscriber.h"
#include "class_b/dhcp/leasecast/CReceiverTLS.h"
#include "class_b/dhcp/leasecast/CWriterTask.h"
#include "class_b/dhcp/leasecast/tests/support/FakeObjectFinder.h"
#include "class_b/dhcp/leasecast/tests/support/GatedObjectFinder.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace qel;

using leasecast::test::FakeObjectFinder;
using leasecast::test::GatedObjectFinder;
using leasecast::test::noPublisher;
using leasecast::test::StorageFixture;
using qel::CAppEvent;
using qel::CGeneralPtr;
using namespace qel::test;

namespace {

/// A writer and a receiver on a fake bus whose lookups wait at a latch, started and subscribed.
struct HeldReceiver {
    HeldReceiver()
        : context(&storage.controller, 4, &bus), writer(&storage.controller, noPublisher),
          finder(std::make_shared<GatedObjectFinder>()),
          receiver(&context, nullptr, &writer, onePeer(), finder) {}
    /// A peer for the changes: a change that no peer takes is not read at all.
    static std::shared_ptr<FakePeerSource> onePeer() {
        auto peers = std::make_shared<FakePeerSource>();
        peers->set({"target=peer\nlogdir=peer\noid=1\nclasses=*\nenabled=true\n"});
        return peers;
    }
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
    FakeSystemBus bus;
    FakeContext context;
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

namespace {

struct ReceiverFixture : StorageFixture {
    ReceiverFixture()
        : context(&controller, 4, &bus), peers(std::make_shared<FakePeerSource>()),
          finder(std::make_shared<FakeObjectFinder>()) {
        writer = std::make_unique<CWriterTask>(&controller, noPublisher);
        EXPECT_EQ(writer->run(), 0);
    }
    ~ReceiverFixture() {
        if (receiver)
            receiver->stop();
        receiver.reset();
        writer->stop();
    }
    void start() {
        receiver =
            std::make_unique<CReceiverTask>(&context, &notifier, writer.get(), peers, finder);
        ASSERT_EQ(receiver->run(), 0);
    }
    /// Delivers on the receiver's thread and waits until the writer has run what it queued.
    void deliver(CGeneralPtr<CAppEvent> event) {
        FakeSystemBus::deliverTo(receiver->state().subscriber(), event);
        settle();
    }
    void settle() { settleOn(*receiver); }
    void settleOn(CReceiverTask& task) {
        // A peer command waits for the writer; one more waited command on the receiver's
        // thread therefore follows everything queued before it.
        auto done = std::make_shared<std::atomic<bool>>(false);
        task.sendCommand(qel::CICommandQueueTask::CommandPtr(
            new qel::test::FunctionCommand([this, done](int32_t) {
                writer->refreshPeerIndex(-99, qel::CIPAddress("127.0.0.1"), 0);
                *done = true;
            })));
        EXPECT_TRUE(eventually([&] { return done->load(); }));
    }
    void rotate() {
        auto done = std::make_shared<std::atomic<bool>>(false);
        writer->sendCommand(qel::CICommandQueueTask::CommandPtr(
            new qel::test::FunctionCommand([this, done](int32_t) {
                writer->state().dispatch();
                *done = true;
            })));
        EXPECT_TRUE(eventually([&] { return done->load(); }));
    }
    std::string closed(const std::string& logdir, int n) const {
        char name[32];
        std::snprintf(name, sizeof(name), "%012d-transactions.log", n);
        return read(peerFolder(logdir) + "/" + name);
    }
    static CGeneralPtr<CAppEvent> objectEvent(int32_t server, const std::string& type,
                                              const std::string& eventClass, int32_t oid) {
        CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(2));
        spec->add("OID", std::to_string(oid));
        return CGeneralPtr<CAppEvent>(
            new qel::CPrstObjectEvent(server, type, eventClass, oid, spec));
    }

    FakeSystemBus bus;
    FakeContext context;
    std::shared_ptr<FakePeerSource> peers;
    std::shared_ptr<FakeObjectFinder> finder;
    RecordingNotifier notifier;
    std::unique_ptr<CWriterTask> writer;
    std::unique_ptr<CReceiverTask> receiver;
};

TEST(ReceiverTaskWriting, SubscribesTheReplicatedClassesAndAddsThePeersAtStart) {
    ReceiverFixture f;
    f.peers->set({"target=a\noid=1\nclasses=*\n", "target=b\noid=2\nclasses=*\n"});
    f.start();
    EXPECT_EQ(f.bus.subscribedClasses(), CReceiverTLS::eventClasses(true));
    EXPECT_EQ(CReceiverTLS::eventClasses(true).size(), 21u);
    EXPECT_EQ(CReceiverTLS::eventClasses(false).size(), 17u);
    EXPECT_TRUE(std::filesystem::is_directory(f.peerFolder("a")));
    EXPECT_TRUE(std::filesystem::is_directory(f.peerFolder("b")));
    f.receiver->stop();
    EXPECT_EQ(f.logged("The leasecast receiver is running."), 1u);
    EXPECT_EQ(f.bus.unsubscribeCalls.load(), 1);
    EXPECT_EQ(f.logged("The leasecast receiver has exited."), 1u);
}

TEST(ReceiverTaskWriting, PeersAreAddedRefreshedAndRemovedAsTheirEventsSay) {
    ReceiverFixture f;
    f.start();
    f.peers->set({"target=a\nlogdir=first\noid=26\nclasses=*\n"});
    f.deliver(CGeneralPtr<CAppEvent>(new CAppEvent(0, "add", "replicate_peer", "0x1A")));
    EXPECT_TRUE(std::filesystem::is_directory(f.peerFolder("first")));

    f.peers->set({"target=a\nlogdir=second\noid=26\nclasses=*\n"});
    f.deliver(CGeneralPtr<CAppEvent>(new CAppEvent(0, "modify", "replicate_peer", "26")));
    EXPECT_FALSE(std::filesystem::exists(f.peerFolder("first")));
    EXPECT_TRUE(std::filesystem::is_directory(f.peerFolder("second")));

    f.deliver(CGeneralPtr<CAppEvent>(new CAppEvent(0, "del", "replicate_peer", "26")));
    EXPECT_FALSE(std::filesystem::exists(f.peerFolder("second")));
    // Each event was passed on once, with the receiver's own family.
    const auto calls = f.notifier.snapshot();
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls)
        EXPECT_EQ(call, (std::pair<std::string, int>{"replicate_peer", 4}));
}

TEST(ReceiverTaskWriting, EveryPeerIsReadNotOnlyAThousand) {
    ReceiverFixture f;
    std::vector<std::string> texts;
    for (int i = 0; i < 1005; ++i)
        texts.push_back("target=p" + std::to_string(i) + "\noid=" + std::to_string(i) +
                        "\nclasses=*\n");
    f.peers->set(texts);
    f.start();
    f.settle();
    EXPECT_TRUE(std::filesystem::is_directory(f.peerFolder("p1004")));
}

TEST(ReceiverTaskWriting, ObjectAndLeaseEventsBecomeRecordsInThePeersLogs) {
    ReceiverFixture f;
    f.peers->set({"target=a\noid=1\nclasses=*\n", "target=origin\noid=2\nclasses=*\n"});
    f.finder->add("keyvalue", 5, "class=c\nkey=k\nvalue=v\noid=5\n");
    CGeneralPtr<qel::CQuerySpec> bindingSpec(new qel::CQuerySpec(77));
    bindingSpec->add("ADDRESS", "10.0.0.5");
    f.finder->add("address_binding", 8, "address=10.0.0.5\noid=8\n", bindingSpec);
    f.start();
    f.deliver(CGeneralPtr<CAppEvent>(new CPeerIndexEvent(0, 2, qel::CIPAddress("127.0.0.1"), 7)));
    f.deliver(ReceiverFixture::objectEvent(7, "add", "keyvalue", 5));
    f.deliver(ReceiverFixture::objectEvent(0, "del", "keyvalue", 5));
    // Not persistent: only logged.
    f.deliver(CGeneralPtr<CAppEvent>(new CAppEvent(0, "modify", "keyvalue", "5")));
    // Gone before it was read (added and deleted at once): skipped at debug level, for an
    // object and for a lease alike; its deletion comes with its own event.
    f.deliver(ReceiverFixture::objectEvent(0, "modify", "keyvalue", 6));
    f.finder->vanishing("keyvalue", 7);
    f.deliver(ReceiverFixture::objectEvent(0, "add", "keyvalue", 7));
    f.deliver(CGeneralPtr<CAppEvent>(new CLeaseEvent(
        0, "renew", "address_lease", qel::CIPAddress("10.0.0.6"), nullptr, "h", 0, 9)));
    // A class without a finder is still an error.
    f.deliver(ReceiverFixture::objectEvent(0, "modify", "nonesuch", 3));
    f.deliver(CGeneralPtr<CAppEvent>(new CLeaseEvent(
        0, "obtain", "address_lease", qel::CIPAddress("10.0.0.5"), nullptr, "h", 0, 8)));
    f.deliver(CGeneralPtr<CAppEvent>(new CLeaseEvent(
        0, "release", "address_lease", qel::CIPAddress("10.0.0.5"), nullptr, "h", 0, 8)));
    f.settle();
    f.rotate();
    const std::string log = f.closed("a", 0);
    EXPECT_EQ(
        log.rfind("set_context=4\n\nsync_keyvalue\n_event_operation=add\n_event_server=7\n", 0), 0u)
        << log;
    EXPECT_NE(log.find("query=2\nquery.OID=5\nclass=c\nkey=k\nvalue=v\n\nsync_keyvalue\n"
                       "_event_operation=del\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("sync_address_binding\n_event_operation=add\n"), std::string::npos) << log;
    EXPECT_NE(log.find("query=77\nquery.ADDRESS=10.0.0.5\naddress=10.0.0.5\n\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("oid="), std::string::npos) << log;
    EXPECT_EQ(log.find("query.OID=6"), std::string::npos) << log;
    // The peer where the add was made does not get it back.
    const std::string origin = f.closed("origin", 0);
    EXPECT_EQ(origin.find("_event_server=7"), std::string::npos) << origin;
    EXPECT_NE(origin.find("_event_operation=del"), std::string::npos) << origin;
    EXPECT_EQ(f.logged("The sync module receiver cannot replicate 'keyvalue', instance oid 5. "
                       "Object is not persistent."),
              1u);
    std::vector<std::string> errors;
    std::vector<std::string> skipped;
    for (const auto& e : f.controller.log.entries()) {
        if (e.level <= qel::CException::Error)
            errors.push_back(e.text);
        if (e.text.find(" skips ") != std::string::npos && e.level == qel::CException::Debug)
            skipped.push_back(e.text);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"Failed to locate record type 'nonesuch' with oid "
                                                "3. (Invalid event class.)"}));
    EXPECT_EQ(skipped,
              (std::vector<std::string>{
                  "The sync module receiver skips 'keyvalue', instance oid 6. The object is gone.",
                  "The sync module receiver skips 'keyvalue', instance oid 7. The object is gone.",
                  "The sync module receiver skips 'address_binding', instance oid 9. The object "
                  "is gone."}));
}

// The bus publishes more events than the queue of a held receiver holds: the publisher waits
// for room, and a change that still cannot be queued makes every peer owe a full copy.
TEST(ReceiverTaskWriting, AFullQueueHoldsThePublisherAndAChangeThatCannotWaitMakesThePeersOweACopy) {
    struct QueueCase {
        int waitMs;
        bool everyChange;
    };
    constexpr int kEvents = 40;
    constexpr size_t kCapacity = 4;
    for (const QueueCase& c : {QueueCase{60000, true}, QueueCase{20, false}}) {
        ReceiverFixture f;
        f.peers->set({"target=a\noid=1\nclasses=*\n"});
        f.finder->add("keyvalue", 5, "class=c\nkey=k\nvalue=v\noid=5\n");
        f.receiver = std::make_unique<CReceiverTask>(&f.context, &f.notifier, f.writer.get(),
                                                     f.peers, f.finder);
        f.receiver->setQueueCapacity(kCapacity);
        f.receiver->setFullQueueWait(std::chrono::milliseconds(c.waitMs));
        ASSERT_EQ(f.receiver->run(), 0);
        std::promise<void> opened;
        std::shared_future<void> gate = opened.get_future().share();
        f.receiver->sendCommand(qel::CICommandQueueTask::CommandPtr(
            new qel::test::FunctionCommand([gate](int32_t) { gate.wait(); })));
        std::atomic<int> refused{0};
        std::thread publisher([&] {
            for (int i = 0; i < kEvents; ++i) {
                try {
                    FakeSystemBus::deliverTo(
                        f.receiver->state().subscriber(),
                        ReceiverFixture::objectEvent(0, "modify", "keyvalue", 5));
                } catch (const qel::CExQueueFull&) {
                    ++refused;
                }
            }
        });
        // Let go once the queue is full, and without a wait once a change was refused.
        EXPECT_TRUE(f.eventually([&] {
            return f.receiver->pendingCommands() >= kCapacity && (c.everyChange || refused > 0);
        })) << c.waitMs;
        opened.set_value();
        publisher.join();
        EXPECT_TRUE(f.eventually([&] { return f.receiver->pendingCommands() == 0; }));
        f.settle();
        f.rotate();
        const std::string log = f.closed("a", 0);
        size_t written = 0;
        for (size_t at = log.find("sync_keyvalue"); at != std::string::npos;
             at = log.find("sync_keyvalue", at + 1))
            ++written;
        const std::string owes = "Task 'dhcpv4-sync-receiver' could not take every change: each "
                                 "replication peer gets a full copy when the plug-in starts again.";
        f.receiver->stop();
        f.writer->stop();
        if (c.everyChange) {
            EXPECT_EQ(refused.load(), 0);
            EXPECT_EQ(written, static_cast<size_t>(kEvents));
            EXPECT_EQ(f.logged(owes), 0u);
            EXPECT_FALSE(std::filesystem::exists(f.sync() + "/+running/a"));
            continue;
        }
        EXPECT_GT(refused.load(), 0);
        EXPECT_EQ(written + static_cast<size_t>(refused.load()), static_cast<size_t>(kEvents));
        EXPECT_EQ(f.logged(owes), 1u);
        EXPECT_EQ(f.logged("Server a gets a full copy when the plug-in starts again: changes could "
                           "not be written to its log."),
                  1u);
        // The mark stays, so that the next start makes the copy.
        EXPECT_TRUE(std::filesystem::exists(f.sync() + "/+running/a"));
    }
}

TEST(ReceiverTaskWriting, AValueWithALineBreakIsLoggedWithItsClassAndIdAndNotWritten) {
    ReceiverFixture f;
    f.peers->set({"target=a\noid=1\nclasses=*\n"});
    f.finder->add("keyvalue", 5, "class=c\nkey=k\noid=5\n");
    f.start();
    // The finder's map is filled from the object's own text; a value that slipped a break
    // through would otherwise split the record.
    CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(134));
    spec->add("KKEY", "k\nsync_account");
    f.deliver(CGeneralPtr<CAppEvent>(new qel::CPrstObjectEvent(0, "del", "keyvalue", 5, spec)));
    f.rotate();
    EXPECT_EQ(StorageFixture::names(f.peerFolder("a")),
              std::vector<std::string>{"transactions.log"});
    const auto texts = f.controller.log.texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("Cannot replicate object 5 of class 'keyvalue'.") != std::string::npos;
    })) << ::testing::PrintToString(texts);
}

// A change larger than a peer's console takes in one transaction could never be sent: it is
// refused where it is made, named by its class and object id.
TEST(ReceiverTaskWriting, AChangeLargerThanTheByteCapIsLoggedWithItsClassAndIdAndNotWritten) {
    ReceiverFixture f;
    f.controller.config()->set("rconsole.replication.max_bytes", "300");
    f.peers->set({"target=a\noid=1\nclasses=*\n"});
    f.finder->add("keyvalue", 5, "class=c\nkey=k\nvalue=" + std::string(300, 'x') + "\noid=5\n");
    f.finder->add("keyvalue", 6, "class=c\nkey=small\nvalue=v\noid=6\n");
    f.start();
    f.deliver(ReceiverFixture::objectEvent(0, "add", "keyvalue", 5));
    f.deliver(ReceiverFixture::objectEvent(0, "add", "keyvalue", 6));
    f.rotate();
    const std::string log = f.closed("a", 0);
    EXPECT_EQ(log.find("query.OID=5"), std::string::npos) << log;
    EXPECT_NE(log.find("query.OID=6"), std::string::npos) << log;
    std::vector<std::string> errors;
    for (const auto& e : f.controller.log.entries())
        if (e.level <= qel::CException::Error)
            errors.push_back(e.text);
    EXPECT_EQ(errors, (std::vector<std::string>{"Cannot replicate object 5 of class 'keyvalue'. (It "
                                                "is larger than the 300 bytes of a replicated "
                                                "transaction.)"}));
}

} // namespace

namespace {

/// The factory's rule: the DHCPv4 receiver writes the classes that are not kept per family.
class SharedByFour : public RecordingNotifier {
public:
    bool writesSharedClasses(CProtocolFamily family) const override { return family == 4; }
};

/// Both families' receivers on one bus, as the host runs them, each reading its own family's
/// tables, and one writer.
struct BothFamiliesFixture : ReceiverFixture {
    BothFamiliesFixture()
        : context6(&controller, 6, &bus), finder6(std::make_shared<FakeObjectFinder>()) {}
    ~BothFamiliesFixture() {
        if (receiver6)
            receiver6->stop();
        receiver6.reset();
    }
    void startBoth() {
        receiver = std::make_unique<CReceiverTask>(&context, &shared, writer.get(), peers, finder);
        ASSERT_EQ(receiver->run(), 0);
        receiver6 =
            std::make_unique<CReceiverTask>(&context6, &shared, writer.get(), peers, finder6);
        ASSERT_EQ(receiver6->run(), 0);
    }
    /// Every event reaches both receivers, DHCPv4's first.
    void publish(CGeneralPtr<CAppEvent> event) {
        FakeSystemBus::deliverTo(receiver->state().subscriber(), event);
        settle();
        FakeSystemBus::deliverTo(receiver6->state().subscriber(), event);
        settleOn(*receiver6);
    }
    static CGeneralPtr<CAppEvent> keyed(const std::string& type, const std::string& eventClass,
                                        int32_t oid, const std::string& key,
                                        const std::string& value, int family = 0) {
        return CGeneralPtr<CAppEvent>(
            new qel::CPrstObjectEvent(0, type, eventClass, oid, query(key, value), family));
    }
    static CGeneralPtr<qel::CQuerySpec> query(const std::string& key, const std::string& value) {
        CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(key == "IPADDR" ? 131 : 130));
        spec->add(key, value);
        return spec;
    }
    /// Each record of a log as "family class operation query-value".
    static std::vector<std::string> records(const std::string& log) {
        std::vector<std::string> out;
        std::string family = "?";
        size_t at = 0;
        while (at < log.size()) {
            size_t end = log.find("\n\n", at);
            if (end == std::string::npos)
                end = log.size();
            const std::string record = log.substr(at, end - at);
            at = end + 2;
            if (record.rfind("set_context=", 0) == 0) {
                family = record.substr(12);
                continue;
            }
            qel::CStringMap keys(false);
            keys.assign(record.substr(record.find('\n') + 1));
            std::string value;
            for (const auto& [key, text] : keys)
                if (key.rfind("query.", 0) == 0)
                    value = text;
            out.push_back(family + " " + record.substr(5, record.find('\n') - 5) + " " +
                          keys.getOr("_event_operation", "") + " " + value);
        }
        return out;
    }

    FakeContext context6;
    std::shared_ptr<FakeObjectFinder> finder6;
    SharedByFour shared;
    std::unique_ptr<CReceiverTask> receiver6;
};

TEST(ReceiverTaskBothFamilies, EachChangeIsWrittenOnceUnderTheFamilyThatKeepsIt) {
    BothFamiliesFixture f;
    f.peers->set({"target=a\noid=1\nclasses=*\n"});
    // Generic tables are shared; per-family tables give the same ids to different objects.
    for (auto* finder : {f.finder.get(), f.finder6.get()})
        finder->add("keyvalue", 5, "class=c\nkey=k\nvalue=v\noid=5\n",
                    BothFamiliesFixture::query("KKEY", "k"));
    f.finder->add("address_binding", 1, "ipaddr=10.0.0.5\noid=1\n",
                  BothFamiliesFixture::query("IPADDR", "10.0.0.5"));
    f.finder6->add("address_binding", 1, "ipaddr=2001:db8::5\noid=1\n",
                   BothFamiliesFixture::query("IPADDR", "2001:db8::5"));
    f.finder->add("address_pool", 3, "name=p4\noid=3\n", BothFamiliesFixture::query("NAME", "p4"));
    f.finder6->add("address_pool", 3, "name=p6\noid=3\n",
                   BothFamiliesFixture::query("NAME", "p6"));
    f.startBoth();
    using F = BothFamiliesFixture;
    f.publish(F::keyed("add", "keyvalue", 5, "KKEY", "k", 4));
    f.publish(F::keyed("add", "address_binding", 1, "IPADDR", "10.0.0.5"));
    f.publish(F::keyed("modify", "address_binding", 1, "IPADDR", "2001:db8::5"));
    // The event names the family; without it the object found must be the one the query names.
    f.publish(F::keyed("modify", "address_pool", 3, "NAME", "p6", 6));
    f.publish(F::keyed("modify", "address_pool", 3, "NAME", "p4"));
    f.publish(CGeneralPtr<CAppEvent>(new CLeaseEvent(
        0, "renew", "address_lease", qel::CIPAddress("2001:db8::5"), nullptr, "h", 0, 1)));
    f.publish(F::keyed("del", "address_binding", 1, "IPADDR", "10.0.0.5"));
    f.publish(F::keyed("del", "address_pool", 3, "NAME", "p6", 6));
    f.publish(F::keyed("del", "address_pool", 3, "NAME", "p4"));
    f.publish(F::keyed("del", "keyvalue", 5, "KKEY", "k"));
    f.rotate();
    EXPECT_EQ(BothFamiliesFixture::records(f.closed("a", 0)),
              (std::vector<std::string>{"4 keyvalue add k",
                                        "4 address_binding add 10.0.0.5",
                                        "6 address_binding modify 2001:db8::5",
                                        "6 address_pool modify p6",
                                        "4 address_pool modify p4",
                                        "6 address_binding modify 2001:db8::5",
                                        "4 address_binding del 10.0.0.5",
                                        "6 address_pool del p6",
                                        "4 address_pool del p4",
                                        "4 keyvalue del k"}));
}

} // namespace
