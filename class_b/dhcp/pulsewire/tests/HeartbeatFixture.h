// class_b/dhcp/pulsewire/tests/HeartbeatFixture.h
#pragma once
#include "class_b/dhcp/pulsewire/CPulsewireTask.h"
#include "class_b/dhcp/pulsewire/tests/support/PulsewireTestSupport.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace pulsewire::test {

/// One heartbeat task (IPv4 unless told otherwise) over fake peers, a fake bus and a controller of
/// the given index.
class HeartbeatFixture {
public:
    explicit HeartbeatFixture(int index = 0, int maxTimeout = 3, int family = 4)
        : controller(index, maxTimeout), peers(std::make_shared<FakePeerSource>()),
          context(&controller, family, &bus) {}
    ~HeartbeatFixture() { stop(); }

    void start() {
        task = std::make_unique<qel::CPulsewireTask>(&context, &notifier, peers);
        ASSERT_EQ(task->run(), 0);
    }
    void stop() {
        if (task) {
            task->stop();
            task.reset();
        }
    }
    /// Waits until the last published mode is the given one.
    bool waitForMode(const std::string& mode, int seconds = 20) {
        return bus.waitUntil(
            [&] {
                const auto modes = bus.modes();
                return !modes.empty() && modes.back() == mode;
            },
            std::chrono::seconds(seconds));
    }
    /// Waits until the task has run the given tick (the first is tick 0). The count is read
    /// under the lock a tick holds throughout, so the tick is whole once counted.
    bool waitForTick(int32_t tick, int seconds = 20) {
        return bus.waitUntil([&] { return task->tickCount() >= tick; },
                             std::chrono::seconds(seconds));
    }
    /// The one target's state.
    qel::CHeartbeatPeer target() const {
        const auto all = task->targets();
        EXPECT_EQ(all.size(), 1u);
        return all.at(0);
    }

    HeartbeatController controller;
    FakeBus bus;
    std::shared_ptr<FakePeerSource> peers;
    RecordingNotifier notifier;
    FakeContext context;
    std::unique_ptr<qel::CPulsewireTask> task;
};

} // namespace pulsewire::test
