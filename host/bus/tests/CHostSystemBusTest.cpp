// host/bus/tests/CHostSystemBusTest.cpp
#include "host/bus/CHostSystemBus.h"

#include "class_a/ace_ext/CCommandQueueTask.h"
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/extended/CISystemBusSubscriber.h"
#include "class_a/prst_generic/CPrstGenericClassNames.h"
#include "class_a/prst_generic/CPrstObjectEvent.h"
#include "class_a/standard/CMREvent.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qel;

using qel::CAppEvent;
using qel::CGeneralPtr;
using qel::CISystemBusSubscriber;
using qel::host::CHostSystemBus;
using namespace qel::test;

namespace {

using EventPtr = CGeneralPtr<CAppEvent>;

// Exercises the host's system bus by publishing events, mostly from the test thread, and comparing
// what the subscribers recorded: which events, in which order and on which thread. A BusTask owns
// a RecordingSubscriber and receives its events through its command queue. Subscribing must happen
// on that task's thread, so tests do it inside runHere(), which queues a function and waits for
// it. Deliveries use the same queue, so drain() after a publish shows the final result without
// sleeping. Where a thread has to be kept busy, blockingClass, entered and gate hold it inside
// onEvent().
EventPtr makeEvent(const std::string& eventClass, int32_t instance = 0) {
    return EventPtr(new CAppEvent(0, "modify", eventClass, instance));
}

/// Records what it is handed and on which thread; an event of the blocking class makes it
/// signal `entered` and wait for `gate`.
class RecordingSubscriber : public CISystemBusSubscriber {
public:
    RecordingSubscriber(CMasterController* controller, qel::CICommandQueueTask* task,
                        const std::string& topics)
        : CISystemBusSubscriber(controller, task, topics) {}

    // The block comes before the lock is taken, so a test can call events() while the subscriber
    // is held; under the lock that call would hang until the gate opens. A held event is not yet
    // recorded, so it does not count in waitFor().
    void onEvent(EventPtr event) override {
        if (!blockingClass.empty() && event.get()->eventClass() == blockingClass) {
            entered.signal();
            gate.wait();
        }
        std::lock_guard<std::mutex> guard(_lock);
        // Only the raw pointer is kept, for comparing identity. It may be dereferenced only while
        // the test itself still holds the event. The three vectors grow together under the lock,
        // so one index describes the same event in each of them.
        _events.push_back(event.get());
        _classes.push_back(event.get()->eventClass());
        _threads.push_back(qel::platform::currentThreadNumber());
        _changed.notify_all();
    }

    // Returns false if the count is not reached within kHangGuard. More events than asked for also
    // satisfy it, so a test that needs the exact number compares the recorded lists afterwards.
    bool waitFor(size_t count) {
        std::unique_lock<std::mutex> lock(_lock);
        return _changed.wait_for(lock, kHangGuard, [&] { return _events.size() >= count; });
    }
    // Returns a copy made under the lock, so the caller can walk through it while the task's
    // thread goes on recording.
    std::vector<CAppEvent*> events() const {
        std::lock_guard<std::mutex> guard(_lock);
        return _events;
    }
    std::vector<std::string> classes() const {
        std::lock_guard<std::mutex> guard(_lock);
        return _classes;
    }
    std::vector<uint32_t> threads() const {
        std::lock_guard<std::mutex> guard(_lock);
        return _threads;
    }

    // Read by onEvent() without the lock, so it has to be set before the first event is published.
    // Left empty, it blocks nothing.
    std::string blockingClass;
    qel::CMREvent entered;
    qel::CMREvent gate;

private:
    mutable std::mutex _lock;
    std::condition_variable _changed;
    std::vector<CAppEvent*> _events;
    std::vector<std::string> _classes;
    std::vector<uint32_t> _threads;
};

/// A command-queue task with one subscriber of its own, whose events its thread receives.
class BusTask : public qel::CCommandQueueTask<qel::CSTReactor> {
public:
    // The subscriber is given `this` during construction; the base class is already built by then,
    // because members are constructed after bases.
    BusTask(CMasterController* controller, const std::string& name,
            const std::string& topics = std::string())
        : qel::CCommandQueueTask<qel::CSTReactor>(controller, name, 1),
          subscriber(controller, this, topics) {}
    // Stops the thread while the subscriber still exists. Members are destroyed after this body
    // and the base class after them, so leaving the stop to the base would let a delivery reach a
    // destroyed subscriber.
    ~BusTask() override { stop(); }

    /// Runs the function on the task's thread and waits for it; its CException comes back.
    void runHere(const std::function<void()>& fn) {
        // The command captures these locals by reference, which holds only because this function
        // waits for `done` before it returns.
        qel::CMREvent done;
        std::exception_ptr failure;
        sendCommand(CommandPtr(new FunctionCommand(
            [&](int32_t) {
                // Catches everything, not just CException, and carries it over to the waiting
                // caller, so a refusal by the bus shows up in the test that asked for the call.
                try {
                    fn();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            [&] { done.signal(); })));
        done.wait();
        // Read only after `done` was signalled, when the task's thread has finished writing it.
        if (failure)
            std::rethrow_exception(failure);
    }
    /// Every command and delivery queued before has run once this returns.
    void drain() {
        runHere([] {});
    }
    uint32_t threadNumber() {
        uint32_t number = 0;
        runHere([&] { number = qel::platform::currentThreadNumber(); });
        return number;
    }

    RecordingSubscriber subscriber;
};

// The controller is declared before the bus that points to it, so it is destroyed after the bus.
// Tasks are locals of the test bodies and go before both.
class CHostSystemBusTest : public ::testing::Test {
protected:
    void SetUp() override { bus.setController(&controller); }

    /// A running task whose subscriber is attached from the task's own thread.
    std::unique_ptr<BusTask> subscribedTask(const std::string& name,
                                            const std::string& subscriberTopics,
                                            const std::string& busTopics = std::string(),
                                            const std::vector<std::string>& classes = {}) {
        // Topics can come from three places: the subscriber's own text, the text given to
        // subscribe() and later addEventClass() calls. The task must be running before runHere()
        // can finish. Adding classes follows subscribing in the same function, because
        // addEventClass() works on the calling thread's subscription and throws when there is
        // none.
        auto task = std::make_unique<BusTask>(&controller, name, subscriberTopics);
        EXPECT_EQ(task->run(), 0);
        BusTask* raw = task.get();
        task->runHere([&] {
            bus.subscribe(&raw->subscriber, busTopics);
            for (const auto& c : classes)
                bus.addEventClass(c);
        });
        return task;
    }

    TaskController controller;
    CHostSystemBus bus;
};

TEST_F(CHostSystemBusTest, DeliversOnTheSubscribersTaskThread) {
    auto task = subscribedTask("bus-a", "", "lease");
    const uint32_t taskThread = task->threadNumber();
    // The test keeps its own hold on the event, so the pointer comparison below proves that this
    // very object arrived and not a copy.
    EventPtr event = makeEvent("lease", 42);
    bus.publish(event, 1);
    ASSERT_TRUE(task->subscriber.waitFor(1));
    EXPECT_EQ(task->subscriber.events(), std::vector<CAppEvent*>{event.get()});
    EXPECT_EQ(task->subscriber.threads(), std::vector<uint32_t>{taskThread});
    EXPECT_NE(taskThread, qel::platform::currentThreadNumber());
}

// If publish() waited for delivery, this test would hang at the second event, since the gate is
// opened only after all three are published. Waiting for `entered` makes sure that the first event
// really occupies the thread by then.
TEST_F(CHostSystemBusTest, PublisherNeverWaitsForABusySubscriber) {
    auto task = subscribedTask("bus-a", "*");
    task->subscriber.blockingClass = "first";
    bus.publish(makeEvent("first"), 1);
    ASSERT_EQ(task->subscriber.entered.wait(), 0);
    // The subscriber's thread is held inside onEvent: these return all the same.
    bus.publish(makeEvent("second"), 1);
    bus.publish(makeEvent("third"), 1);
    EXPECT_TRUE(task->subscriber.events().empty());
    task->subscriber.gate.signal();
    ASSERT_TRUE(task->subscriber.waitFor(3));
    EXPECT_EQ(task->subscriber.classes(), (std::vector<std::string>{"first", "second", "third"}));
}

// One row of the filter test: the three sources of topics and the classes that must arrive, listed
// in publishing order.
struct FilterCase {
    const char* name;
    const char* subscriberTopics;
    const char* busTopics;
    std::vector<std::string> addedClasses;
    std::vector<std::string> expected;
};

TEST_F(CHostSystemBusTest, EachSubscriptionGetsTheClassesItTookOnly) {
    const std::vector<std::string> published = {"config", "lease", "peer_index", "system_mode",
                                                "end"};
    // The sources add up: "mixed" takes one class from each and gets three of the five events. The
    // "blank" row shows that topics are not trimmed: " lease,end" holds " lease" with its leading
    // blank, which does not equal "lease", so only "end" arrives.
    const std::vector<FilterCase> cases = {
        {"added", "", "", {"config", "peer_index", "end"}, {"config", "peer_index", "end"}},
        {"own-set", "lease,end", "", {}, {"lease", "end"}},
        {"bus-text", "", "system_mode,end", {}, {"system_mode", "end"}},
        {"star", "*", "", {}, published},
        {"blank", "", " lease,end", {}, {"end"}},
        {"mixed", "config", "lease", {"end"}, {"config", "lease", "end"}},
    };
    std::vector<std::unique_ptr<BusTask>> tasks;
    for (const auto& c : cases)
        tasks.push_back(subscribedTask(std::string("bus-") + c.name, c.subscriberTopics,
                                       c.busTopics, c.addedClasses));
    EXPECT_EQ(bus.subscriptions(), cases.size());
    // All rows are subscribed at once and see the same five events, so the exact comparison below
    // catches a class that leaks from one subscription into another as well as one that is lost.
    for (const auto& eventClass : published)
        bus.publish(makeEvent(eventClass), 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        tasks[i]->drain();
        EXPECT_EQ(tasks[i]->subscriber.classes(), cases[i].expected) << cases[i].name;
    }
}

TEST_F(CHostSystemBusTest, AddEventClassActsOnTheCallingThreadsSubscription) {
    auto a = subscribedTask("bus-a", "end");
    auto b = subscribedTask("bus-b", "end");
    a->runHere([&] { bus.addEventClass("peer_index"); });
    bus.publish(makeEvent("peer_index"), 1);
    bus.publish(makeEvent("end"), 1);
    a->drain();
    b->drain();
    EXPECT_EQ(a->subscriber.classes(), (std::vector<std::string>{"peer_index", "end"}));
    EXPECT_EQ(b->subscriber.classes(), (std::vector<std::string>{"end"}));

    // The test thread never subscribed, so this throws, unlike unsubscribe(), which only logs a
    // warning in that situation.
    expectFailure([&] { bus.addEventClass("lease"); }, "Cannot add event class 'lease'.",
                  "The calling thread has no subscription.");
}

// The first command holds the task's thread while the event is queued behind it, then
// unsubscribes. When the delivery's turn comes, the subscription has ended and nothing is handed
// over. The drain runs after that delivery, so the empty list is a result and not merely an early
// look. The empty log shows that a justified unsubscribe reports nothing.
TEST_F(CHostSystemBusTest, UnsubscribeStopsEventsAlreadyQueued) {
    auto task = subscribedTask("bus-a", "*");
    qel::CMREvent busy;
    qel::CMREvent release;
    task->sendCommand(qel::CICommandQueueTask::CommandPtr(new FunctionCommand([&](int32_t) {
        busy.signal();
        release.wait();
        bus.unsubscribe(); // on the subscribing thread
    })));
    ASSERT_EQ(busy.wait(), 0);
    bus.publish(makeEvent("lease"), 1); // queued behind the unsubscribing command
    release.signal();
    task->drain();
    EXPECT_TRUE(task->subscriber.events().empty());
    EXPECT_EQ(bus.subscriptions(), 0u);
    EXPECT_TRUE(controller.log.entries().empty());
}

// The logged form puts the reason in brackets after the operation; expectFailure() takes the two
// separately.
const char kNoSubscription[] =
    "Cannot unsubscribe from the system bus. (The calling thread has no subscription.)";

// Three of the calls matter for the log: the first unsubscribe succeeds, while the repeated one
// and the one from the test thread each add a warning, which makes two entries. None of them
// throws, or runHere() would pass the exception on.
TEST_F(CHostSystemBusTest, UnsubscribeWithoutASubscriptionIsReportedAndChangesNothing) {
    auto task = subscribedTask("bus-a", "*");
    task->runHere([&] { bus.unsubscribe(); });
    task->runHere([&] { bus.unsubscribe(); }); // once more on the same thread
    auto other = subscribedTask("bus-b", "*");
    bus.unsubscribe(); // from a thread that never subscribed
    const auto entries = controller.log.entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.text, kNoSubscription);
        EXPECT_EQ(entry.level, qel::CException::Warning);
        EXPECT_EQ(entry.method, "CHostSystemBus::unsubscribe");
    }
    // The other task's subscription stays where it belongs.
    EXPECT_EQ(bus.subscriptions(), 1u);
    bus.publish(makeEvent("lease"), 1);
    other->drain();
    EXPECT_EQ(other->subscriber.classes(), std::vector<std::string>{"lease"});
}

// Tries the test thread, another task's thread and a plain thread; all get the same refusal, and
// no subscription may be left behind.
TEST_F(CHostSystemBusTest, OnlyAThreadOfTheSubscribersTaskMaySubscribeForIt) {
    auto task = std::make_unique<BusTask>(&controller, "bus-a", "*");
    ASSERT_EQ(task->run(), 0);
    auto other = std::make_unique<BusTask>(&controller, "bus-b", "*");
    ASSERT_EQ(other->run(), 0);
    const std::string reason = "The calling thread is not a thread of task 'bus-a'.";
    expectFailure([&] { bus.subscribe(&task->subscriber, ""); },
                  "Cannot subscribe to the system bus.", reason);
    other->runHere([&] {
        expectFailure([&] { bus.subscribe(&task->subscriber, ""); },
                      "Cannot subscribe to the system bus.", reason);
    });
    std::thread plain([&] {
        expectFailure([&] { bus.subscribe(&task->subscriber, ""); },
                      "Cannot subscribe to the system bus.", reason);
    });
    plain.join();
    EXPECT_EQ(bus.subscriptions(), 0u);
    // The task goes while the threads that tried live on: nothing may reach it any more.
    task.reset();
    // Had a refused attempt left an entry for the other task's thread, this event would be sent to
    // a subscriber that no longer exists.
    bus.publish(makeEvent("lease"), 1);
    other->drain();
    EXPECT_TRUE(other->subscriber.events().empty());
}

// Stopping alone removes the subscription, without unsubscribe(). The task object is kept for a
// while after stop() so its record can still be read, then destroyed before a further publish.
TEST_F(CHostSystemBusTest, SubscriptionGoesWhenItsTaskStops) {
    auto task = subscribedTask("bus-a", "*");
    auto other = subscribedTask("bus-b", "*");
    EXPECT_EQ(bus.subscriptions(), 2u);
    task->stop();
    EXPECT_EQ(bus.subscriptions(), 1u);
    bus.publish(makeEvent("lease"), 1);
    other->drain();
    EXPECT_TRUE(task->subscriber.events().empty());
    EXPECT_EQ(other->subscriber.classes(), std::vector<std::string>{"lease"});
    task.reset();
    bus.publish(makeEvent("end"), 1);
    other->drain();
    EXPECT_EQ(other->subscriber.classes(), (std::vector<std::string>{"lease", "end"}));
}

TEST_F(CHostSystemBusTest, SecondSubscriptionOfAThreadReplacesTheFirst) {
    auto task = subscribedTask("bus-a", "*");
    // Names the same task as its target, which lets that task's thread subscribe for it. Its
    // "lease" topic overlaps the first subscriber's "*", so the empty first record proves
    // replacement and not mere addition.
    RecordingSubscriber second(&controller, task.get(), "lease");
    task->runHere([&] { bus.subscribe(&second, ""); });
    EXPECT_EQ(bus.subscriptions(), 1u);
    bus.publish(makeEvent("lease"), 1);
    task->drain();
    EXPECT_TRUE(task->subscriber.events().empty());
    EXPECT_EQ(second.classes(), std::vector<std::string>{"lease"});
    // `second` is declared after the task and so destroyed before it, while the task's thread
    // still runs; its subscription has to end first.
    task->runHere([&] { bus.unsubscribe(); });
}

// With room for one waiting command, "first" is taken off the queue and held in onEvent(),
// "second" fills the single place and "third" is refused and logged. publish() does not throw, and
// the other task still gets all three.
TEST_F(CHostSystemBusTest, FullQueueCostsOnlyThatSubscriberTheEvent) {
    auto full = std::make_unique<BusTask>(&controller, "bus-full", "*");
    full->setQueueCapacity(1);
    ASSERT_EQ(full->run(), 0);
    full->runHere([&] { bus.subscribe(&full->subscriber, ""); });
    auto other = subscribedTask("bus-other", "*");
    full->subscriber.blockingClass = "first";

    bus.publish(makeEvent("first"), 1);
    // Without this wait "first" might still sit in the queue, and "second" would be the one
    // refused.
    ASSERT_EQ(full->subscriber.entered.wait(), 0);
    bus.publish(makeEvent("second"), 1); // fills the queue of one
    bus.publish(makeEvent("third"), 1);  // refused there
    other->drain();
    EXPECT_EQ(other->subscriber.classes(), (std::vector<std::string>{"first", "second", "third"}));
    ASSERT_TRUE(controller.log.waitFor(1));
    const auto entries = controller.log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Failed to send command 'cmd-bus-full-bus-event' to task "
                               "'bus-full'. (Command queue overflow.)");

    full->subscriber.gate.signal();
    // Once two events are recorded, "second" has left the queue, so the command that drain() sends
    // finds room in it.
    ASSERT_TRUE(full->subscriber.waitFor(2));
    full->drain();
    EXPECT_EQ(full->subscriber.classes(), (std::vector<std::string>{"first", "second"}));
}

// How the two publishers interleave varies from run to run, so no particular order is expected.
// Both subscribers must simply have recorded the same 400 pointers in the same sequence.
TEST_F(CHostSystemBusTest, ConcurrentPublishersReachEverySubscriberInOneOrder) {
    auto a = subscribedTask("bus-a", "*");
    auto b = subscribedTask("bus-b", "*");
    constexpr int kPerPublisher = 200;
    auto publishMany = [&](const std::string& eventClass) {
        for (int i = 0; i < kPerPublisher; ++i)
            bus.publish(makeEvent(eventClass, i), 1);
    };
    std::thread first(publishMany, "one");
    std::thread second(publishMany, "two");
    first.join();
    second.join();
    a->drain();
    b->drain();
    ASSERT_EQ(a->subscriber.events().size(), 2u * kPerPublisher);
    EXPECT_EQ(a->subscriber.events(), b->subscriber.events());
}

TEST_F(CHostSystemBusTest, RefusesWhatItCannotDeliver) {
    expectFailure([&] { bus.subscribe(nullptr, ""); }, "Cannot subscribe to the system bus.",
                  "The subscriber is null.");
    // A subscriber can be built without a task; it is subscribe() that refuses it. The reason
    // given shows that the missing task is noticed before the calling thread is compared with it.
    RecordingSubscriber homeless(&controller, nullptr, "*");
    expectFailure([&] { bus.subscribe(&homeless, ""); }, "Cannot subscribe to the system bus.",
                  "The subscriber names no task to deliver to.");
    EXPECT_EQ(bus.subscriptions(), 0u);
    expectFailure([&] { bus.publish(EventPtr(), 1); }, "Cannot publish an event.",
                  "The event is null.");
}

// The handles are distinct objects, yet a subscription made through the first is extended and
// ended through the second. A handle with a bus of its own would make addEventClass() throw, as
// its calling thread would have no subscription there.
TEST_F(CHostSystemBusTest, HandlesForwardToTheOneBusAndGoWithTheirHolders) {
    auto task = std::make_unique<BusTask>(&controller, "bus-a", "*");
    ASSERT_EQ(task->run(), 0);
    {
        CISystemBusFactory::BusPtr first = bus.bus();
        CISystemBusFactory::BusPtr second = bus.bus();
        EXPECT_NE(first.get(), second.get());
        task->runHere([&] {
            first->subscribe(&task->subscriber, "");
            second->addEventClass("extra");
        });
        EXPECT_EQ(bus.subscriptions(), 1u);
        second->publish(makeEvent("lease"), 1);
        task->drain();
        EXPECT_EQ(task->subscriber.classes(), std::vector<std::string>{"lease"});
        task->runHere([&] { second->unsubscribe(); });
    }
    EXPECT_EQ(bus.subscriptions(), 0u);
}

TEST_F(CHostSystemBusTest, OffersItselfAsTheBusFactoryPlugin) {
    EXPECT_TRUE(bus.implements("CISystemBusFactory"));
    EXPECT_TRUE(bus.implements("CPlugin"));
    // Compared as one text, so the order of the names counts too.
    EXPECT_EQ(bus.interfaces(), "CISystemBusFactory,CPlugin");
    EXPECT_EQ(bus.requiredInterfaces(), "");
    EXPECT_TRUE(bus.canLoad({}));
    EXPECT_EQ(bus.initialize(), 0);
    EXPECT_EQ(bus.controller(), &controller);
}

} // namespace

namespace {

// A persistent object's change, published as the record classes publish it, reaches the
// subscriber of its event class on the subscriber's task thread, still an object event.
TEST_F(CHostSystemBusTest, ObjectEventsReachTheSubscriberOfTheirClassOnItsTaskThread) {
    using qel::CPrstObjectEvent;
    const std::string& topic = qel::CPrstGenericClassNames::eventClass("CPrstDeviceAccount");
    auto task = subscribedTask("bus-objects", "", topic);
    auto other = subscribedTask("bus-others", "", "domain");
    const uint32_t taskThread = task->threadNumber();
    // Handed to the event's QuerySpecPtr below; the raw pointer stays only to check that the
    // received event carries this same object.
    auto* spec = new qel::CQuerySpec(129);
    spec->add("NAME", "cable-7");
    EventPtr event(new CPrstObjectEvent(0, CAppEvent::eventModify(), topic, 1616,
                                        CPrstObjectEvent::QuerySpecPtr(spec)));
    // Same event class but a plain CAppEvent: the filter goes by class text, not by C++ type. Its
    // failing cast at the end shows that the successful cast of the first event means something.
    EventPtr plain = makeEvent(topic, 1);
    bus.publish(event, 1);
    bus.publish(plain, 1);
    ASSERT_TRUE(task->subscriber.waitFor(2));
    other->drain();
    EXPECT_TRUE(other->subscriber.events().empty());
    EXPECT_EQ(task->subscriber.threads(), (std::vector<uint32_t>{taskThread, taskThread}));
    // `event` and `plain` are still held here, so the recorded pointers can be cast and read.
    const std::vector<CAppEvent*> got = task->subscriber.events();
    const CPrstObjectEvent* received = dynamic_cast<CPrstObjectEvent*>(got.at(0));
    ASSERT_NE(received, nullptr);
    // The instance was given as the number 1616 and is read back as text.
    EXPECT_EQ(received->instance(), "1616");
    EXPECT_EQ(received->querySpec().get(), spec);
    EXPECT_EQ(received->querySpec().get()->kind(), 129);
    EXPECT_EQ(dynamic_cast<CPrstObjectEvent*>(got.at(1)), nullptr);
}

} // namespace
