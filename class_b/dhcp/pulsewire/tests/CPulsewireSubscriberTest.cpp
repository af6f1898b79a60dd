// class_b/dhcp/pulsewire/tests/CPulsewireSubscriberTest.cpp
#include "class_b/dhcp/pulsewire/CPulsewireSubscriber.h"

#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_b/dhcp/pulsewire/CCmdHBReplicationPeer.h"
#include "class_b/dhcp/pulsewire/CSystemEvent.h"
#include "class_b/dhcp/pulsewire/tests/HeartbeatFixture.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

using namespace pulsewire::test;
using qel::CCmdHBReplicationPeer;
using qel::CICommandQueueTask;
using qel::CPulsewireSubscriber;
using qel::CSystemEvent;
using qel::CSystemMode;
using qel::test::expectFailure;

// Feeds bus events to a running heartbeat and checks the effect on its settings, mode, targets,
// published events and log. Most tests go through deliver(), which returns only after the task's
// own thread has caught up, so the assertions after it need no further waiting. The last two reach
// the peer rebuild without the bus, once through the task and once by executing the command
// directly.
CSystemMode mode(CSystemMode::Mode m) {
    return CSystemMode(static_cast<int32_t>(m));
}

/// Delivers the event on the task's thread and waits until the task has run it.
void deliver(HeartbeatFixture& f, CGeneralPtr<CAppEvent> event) {
    f.bus.deliver(event);
    std::mutex lock;
    std::condition_variable done;
    bool ran = false;
    // A marker command queued behind the event: once it has run, the work queued before it has run
    // too.
    f.task->sendCommand(
        qel::CICommandQueueTask::CommandPtr(new qel::test::FunctionCommand([&](int32_t) {
            // Notifying under the lock keeps the waiter from returning, and so from destroying the
            // condition variable, before notify_all has finished.
            std::lock_guard<std::mutex> guard(lock);
            ran = true;
            done.notify_all();
        })));
    std::unique_lock<std::mutex> wait(lock);
    // The flag covers a marker that ran before this wait began, whose notification would otherwise
    // be missed.
    ASSERT_TRUE(done.wait_for(wait, std::chrono::seconds(20), [&] { return ran; }));
}

TEST(CSystemEventMap, CarriesTheNewModeText) {
    const CSystemEvent event(3, mode(CSystemMode::standby));
    EXPECT_EQ(event.type(), "modify");
    // Server 3 and instance 0 differ, so a mix-up of the two would show.
    EXPECT_EQ(event.eventClass(), "system_mode");
    EXPECT_EQ(event.instance(), "0");
    EXPECT_EQ(event.server(), 3);
    qel::CStringMap map;
    event.toMap(map);
    EXPECT_EQ(map.getOr("new_mode", ""), "standby");
    EXPECT_EQ(map.getOr("event_server", ""), "3");
}

TEST(CPulsewireSubscriberEvents, ConfigRereadsTheKeysAndRefusesANonPositiveInterval) {
    HeartbeatFixture f;
    f.start();
    // The starting values differ from the 2 and 5 set below, which can therefore only come from a
    // reread.
    EXPECT_EQ(f.task->interval(), 1);
    EXPECT_EQ(f.task->maxTimeout(), 3);
    f.controller.config()->set("ipv4.dhcpv4.heartbeat.interval", "2");
    f.controller.config()->set("ipv4.dhcpv4.heartbeat.max_timeout", "5");
    deliver(f, CGeneralPtr<CAppEvent>(new CAppEvent(0, "modify", "config", 0)));
    EXPECT_EQ(f.task->interval(), 2);
    EXPECT_EQ(f.task->maxTimeout(), 5);
    f.controller.config()->set("ipv4.dhcpv4.heartbeat.interval", "0");
    deliver(f, CGeneralPtr<CAppEvent>(new CAppEvent(0, "modify", "config", 0)));
    // A refused value keeps the last accepted interval, 2, and does not fall back to the starting
    // 1.
    EXPECT_EQ(f.task->interval(), 2);
    EXPECT_EQ(f.controller
                  .logged("The value 0 of 'ipv4.dhcpv4.heartbeat.interval' is not a number of "
                          "seconds above 0.")
                  .size(),
              1u);
    f.controller.config()->set("ipv4.dhcpv4.heartbeat.interval", "ten");
    deliver(f, CGeneralPtr<CAppEvent>(new CAppEvent(0, "modify", "config", 0)));
    EXPECT_EQ(f.task->interval(), 2);
    // Reads the last entry only, so nothing else may be logged after the refusal.
    EXPECT_EQ(f.controller.log.entries().back().level, 4);
}

TEST(CPulsewireSubscriberEvents, SystemModeIsAdoptedWithoutPublishing) {
    HeartbeatFixture f;
    f.start();
    // Starting has already published a mode, so the test compares with this count instead of
    // expecting none.
    const size_t before = f.bus.published().size();
    deliver(f, CGeneralPtr<CAppEvent>(new CSystemEvent(0, mode(CSystemMode::paused))));
    EXPECT_EQ(f.task->mode().text(), "paused");
    EXPECT_EQ(f.controller.answer(), "mode=paused\nindex=0");
    EXPECT_EQ(f.bus.published().size(), before);
    // Another event under the class carries no mode, a heartbeat's own decision is not taken
    // over, and another class is not for the heartbeat.
    deliver(f, CGeneralPtr<CAppEvent>(new CAppEvent(0, "modify", "system_mode", 0)));
    deliver(f, CGeneralPtr<CAppEvent>(new CSystemEvent(0, mode(CSystemMode::standby), true)));
    deliver(f, CGeneralPtr<CAppEvent>(new CAppEvent(0, "modify", "peer_index", 0)));
    // Had the standby event been adopted, the mode would no longer be paused.
    EXPECT_EQ(f.task->mode().text(), "paused");
    EXPECT_EQ(f.bus.published().size(), before);
    EXPECT_TRUE(f.notifier.snapshot().empty());
}

TEST(CPulsewireSubscriberEvents, ReplicatePeerRebuildsInStandbyAndTellsTheOtherFamily) {
    FakePeer peer("127.0.0.2");
    peer.silence();
    HeartbeatFixture f;
    f.start();
    // Added after the start, which found no target and went straight to servicing; that is the
    // first of the two modes expected below.
    f.peers->monitor(peer.endpoint());
    deliver(f, CGeneralPtr<CAppEvent>(new CAppEvent(0, "add", "replicate_peer", 3)));
    EXPECT_EQ(f.task->targets().size(), 1u);
    EXPECT_EQ(f.bus.modes(), (std::vector<std::string>{"servicing", "standby"}));
    EXPECT_EQ(f.notifier.snapshot(),
              (std::vector<std::pair<std::string, int>>{{"replicate_peer", 4}}));
    EXPECT_TRUE(peer.waitForQueries(1));

    // A listing that fails is reported and keeps the targets and the mode.
    f.peers->fail = true;
    deliver(f, CGeneralPtr<CAppEvent>(new CAppEvent(0, "modify", "replicate_peer", 3)));
    EXPECT_EQ(f.task->targets().size(), 1u);
    EXPECT_EQ(f.task->mode().text(), "standby");
    EXPECT_EQ(f.controller.logged("Cannot list the replication peers.").size(), 1u);
    // Still the one notification from the first event: a failed rebuild passes nothing on.
    EXPECT_EQ(f.notifier.snapshot().size(), 1u);
}

TEST(CCmdHBReplicationPeerExecute, NotifyingTheTaskRebuildsOnItsThread) {
    FakePeer peer("127.0.0.2");
    peer.silence();
    HeartbeatFixture f;
    f.start();
    f.peers->monitor(peer.endpoint());
    f.task->notifyReplicationPeer(
        CGeneralPtr<CAppEvent>(new CAppEvent(0, "add", "replicate_peer", 3)));
    // No marker is queued here, so the mode change is the sign that the task's thread has done the
    // rebuild.
    ASSERT_TRUE(f.waitForMode("standby"));
    EXPECT_EQ(f.task->targets().size(), 1u);
    // Unlike the same event arriving over the bus, one handed over directly is not passed on
    // again, so two tasks do not keep notifying each other.
    EXPECT_TRUE(f.notifier.snapshot().empty());
}

TEST(CCmdHBReplicationPeerExecute, RebuildsAndWrapsAFailure) {
    HeartbeatFixture f;
    f.start();
    const CGeneralPtr<CAppEvent> event(new CAppEvent(0, "add", "replicate_peer", 3));
    CCmdHBReplicationPeer command(event, f.task.get());
    EXPECT_EQ(command.name(), "cmd-heartbeat-replication-peer");
    f.peers->fail = true;
    // Executed on the test's own thread, so the wrapped exception reaches the caller here.
    const auto thrown = expectFailure([&] { command.execute(0); },
                                      "Failed to propagate replication peer notification.",
                                      "An exception occured during notification.");
    EXPECT_EQ(thrown.method(), "CCmdHBReplicationPeer::execute");
    EXPECT_EQ(thrown.module(), "pulsewire");
    // The underlying cause reaches the log through the exception facade, hence the flush before
    // reading it.
    f.controller.exceptionFacade()->flush();
    EXPECT_EQ(f.controller.logged("Cannot list the replication peers.").size(), 1u);
    command.complete();
}

} // namespace
