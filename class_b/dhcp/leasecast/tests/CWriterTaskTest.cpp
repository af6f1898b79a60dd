// class_b/dhcp/leasecast/tests/CWriterTaskTest.cpp
// The writer on its own thread with real publishers, sending to a peer's console on loopback.
#include "class_b/dhcp/leasecast/CWriterTask.h"

#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/tests/support/ExpectFailure.h"
#include "class_a/standard/tests/support/ThreadAsleep.h"
#include "class_b/dhcp/leasecast/tests/support/ConsolePeer.h"
#include "class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qel;

using leasecast::test::ConsolePeer;
using leasecast::test::peer;
using leasecast::test::StorageFixture;
using ConsoleReply = ConsolePeer::Reply;

namespace {

/// The i-th key/value of a burst, as a receiver writes its addition.
std::string keyvalueAdd(int i) {
    return "sync_keyvalue\n_event_operation=add\n_event_server=1\nquery=134\nquery.KKEY=k" +
           std::to_string(i) + "\nclass=c\nkey=k" + std::to_string(i) + "\nvalue=v\n";
}

struct WriterTaskFixture : StorageFixture {
    WriterTaskFixture() {
        controller.config()->set("sync.interval", "1");
        writer = std::make_unique<CWriterTask>(&controller);
        EXPECT_EQ(writer->run(), 0);
    }
    ~WriterTaskFixture() {
        writer->stop();
        writer.reset();
        console->stop();
    }
    std::string peerText(const std::string& logdir) const {
        return "target=" + console->target() + "\nlogdir=" + logdir +
               "\nconsole_user=sync\nconsole_pass=s3cret pass\nclasses=*\n";
    }
    std::vector<std::string> records() const {
        std::vector<std::string> out;
        for (const auto& c : console->commands())
            if (c.rfind("sync_", 0) == 0)
                out.push_back(c);
        return out;
    }

    /// A writer started again with one peer "p" and no rotation by time while a burst is
    /// written.
    void restartWithoutRotation() {
        controller.config()->set("sync.interval", "3600");
        writer->stop();
        writer = std::make_unique<CWriterTask>(&controller);
        ASSERT_EQ(writer->run(), 0);
        writer->addPeer(1, peer(peerText("p")));
    }

    std::unique_ptr<ConsolePeer> console = ConsolePeer::make("s3cret pass");
    std::unique_ptr<CWriterTask> writer;
};

TEST(WriterTask, RecordsReachThePeersConsoleInOrderAcrossRotations) {
    WriterTaskFixture f;
    f.writer->addPeer(1, peer(f.peerText("p")));
    const int kRecords = 300;
    std::vector<std::string> sent;
    for (int i = 0; i < kRecords; ++i) {
        const std::string r = "sync_keyvalue\n_event_operation=add\nquery=2\nquery.OID=" +
                              std::to_string(16 * i + 100);
        sent.push_back(r);
        f.writer->recordEvent(i % 3 == 0 ? 6 : 4, 0, "keyvalue", r + "\n");
        // The first half reaches the console before the rest is recorded: it went in a log
        // that was closed and sent, so the rest goes in another.
        if (i == kRecords / 2) {
            ASSERT_TRUE(StorageFixture::eventually(
                [&] { return f.records().size() == static_cast<size_t>(i + 1); }))
                << f.records().size();
        }
    }
    ASSERT_TRUE(StorageFixture::eventually([&] { return f.records().size() == sent.size(); }))
        << f.records().size();
    EXPECT_EQ(f.records(), sent);
    // More than one log: the rotation went on while records came. A log's end follows its
    // last record, so it may still be on its way when that record has arrived.
    auto ends = [&f](const char* command) {
        const auto all = f.console->commands();
        return std::count(all.begin(), all.end(), command);
    };
    ASSERT_TRUE(StorageFixture::eventually([&] { return ends("end_transaction") >= 2; }))
        << ends("end_transaction");
    EXPECT_EQ(ends("abort_transaction"), 0);
}

// A burst of more changes than a console takes in one transaction, all within one interval,
// reaches the peer in several logs that the console accepts.
TEST(WriterTask, ABurstOverTheConsolesCapsReachesItInSeveralTransactions) {
    WriterTaskFixture f;
    // The console's cap, as the host's console counts it: records of one transaction.
    const size_t kCap = 250000;
    struct Counts {
        std::mutex lock;
        size_t inTransaction = 0;
        size_t most = 0;
        size_t records = 0;
        bool refused = false;
    };
    auto counts = std::make_shared<Counts>();
    f.console->setFallback([counts, kCap](const std::string&, const std::string& command) {
        std::lock_guard<std::mutex> guard(counts->lock);
        if (command == "begin_transaction")
            counts->inTransaction = 0;
        else if (command.rfind("sync_", 0) == 0 && ++counts->inTransaction > kCap) {
            counts->refused = true;
            return ConsoleReply::refuse("The transaction was refused: it is too large.");
        }
        if (command.rfind("sync_", 0) == 0)
            ++counts->records;
        counts->most = std::max(counts->most, counts->inTransaction);
        return ConsoleReply::acknowledge();
    });
    ASSERT_NO_FATAL_FAILURE(f.restartWithoutRotation());
    const int kChanges = 300000;
    for (int i = 0; i < kChanges; ++i) {
        // At the pace a bus hands them on: the writer's queue holds a bounded number.
        if (i % 10000 == 0) {
            ASSERT_TRUE(
                StorageFixture::eventually([&] { return f.writer->pendingCommands() < 1000; }));
        }
        f.writer->recordEvent(i % 2 == 0 ? 4 : 6, 0, "keyvalue", keyvalueAdd(i));
    }
    // Refreshing the peer closes its log and starts its publisher again, which sends at once.
    f.writer->refreshPeer(1, peer(f.peerText("p")));
    const auto arrived = [&] {
        std::lock_guard<std::mutex> guard(counts->lock);
        return counts->refused || counts->records == static_cast<size_t>(kChanges);
    };
    ASSERT_TRUE(StorageFixture::eventually(arrived, std::chrono::milliseconds(280000)));
    ASSERT_FALSE(counts->refused);
    const auto all = f.console->commands();
    ASSERT_TRUE(StorageFixture::eventually([&] {
        const auto now = f.console->commands();
        return std::count(now.begin(), now.end(), "end_transaction") >= 2;
    }));
    EXPECT_EQ(std::count(all.begin(), all.end(), "abort_transaction"), 0);
    std::lock_guard<std::mutex> guard(counts->lock);
    EXPECT_LE(counts->most, kCap);
}

TEST(WriterTask, ABurstFasterThanItsQueueWaitsForRoomAndLosesNoChange) {
    WriterTaskFixture f;
    std::atomic<size_t> records{0};
    f.console->setFallback([&records](const std::string&, const std::string& command) {
        if (command.rfind("sync_", 0) == 0)
            ++records;
        return ConsoleReply::acknowledge();
    });
    ASSERT_NO_FATAL_FAILURE(f.restartWithoutRotation());
    // A queue far smaller than the burst, which is sent without any pause.
    f.writer->setQueueCapacity(8);
    const int kChanges = 20000;
    for (int i = 0; i < kChanges; ++i)
        f.writer->recordEvent(4, 0, "keyvalue", keyvalueAdd(i));
    f.writer->refreshPeer(1, peer(f.peerText("p")));
    EXPECT_TRUE(StorageFixture::eventually([&] { return records == kChanges; },
                                           std::chrono::milliseconds(120000)))
        << records << " of " << kChanges;
}

/// A command that holds the thread running it until it is let go.
class HoldingCommand : public CAsyncCommand {
public:
    HoldingCommand(std::mutex& lock, std::condition_variable& changed, bool& running, bool& go)
        : CAsyncCommand("cmd-test-hold", ""), _lock(lock), _changed(changed), _running(running),
          _go(go) {}
    void execute(int32_t) override {
        std::unique_lock<std::mutex> guard(_lock);
        _running = true;
        _changed.notify_all();
        _changed.wait(guard, [this] { return _go; });
    }
    void complete() override {}

private:
    std::mutex& _lock;
    std::condition_variable& _changed;
    bool& _running;
    bool& _go;
};

// While the writer is held with its queue full, a peer's refresh and a change sent behind the
// burst wait for room instead of being refused; the writer runs both once it goes on.
TEST(WriterTask, ACommandSentWhileTheQueueIsFullWaitsForRoom) {
    WriterTaskFixture f;
    ASSERT_NO_FATAL_FAILURE(f.restartWithoutRotation());
    std::mutex lock;
    std::condition_variable changed;
    bool running = false, go = false;
    f.writer->setQueueCapacity(2);
    f.writer->sendCommand(
        qel::CICommandQueueTask::CommandPtr(new HoldingCommand(lock, changed, running, go)));
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(30), [&] { return running; }));
    }
    f.writer->recordEvent(4, 0, "keyvalue", keyvalueAdd(0));
    f.writer->recordEvent(4, 0, "keyvalue", keyvalueAdd(1));
    ASSERT_EQ(f.writer->pendingCommands(), 2u);
    std::atomic<int> done{0}, refused{0};
    const auto sender = [&](std::promise<pid_t>& id, const std::function<void()>& send) {
        return std::thread([&, send] {
            id.set_value(qel::test::kernelThreadId());
            try {
                send();
                ++done;
            } catch (...) {
                ++refused;
            }
        });
    };
    std::promise<pid_t> refreshId, changeId;
    std::thread refresh =
        sender(refreshId, [&] { f.writer->refreshPeer(1, peer(f.peerText("p"))); });
    std::thread change =
        sender(changeId, [&] { f.writer->recordEvent(4, 0, "keyvalue", keyvalueAdd(2)); });
    // Both pause between tries for room.
    const auto ended = [&] { return done + refused > 0; };
    EXPECT_TRUE(qel::test::asleepIn("nanosleep", refreshId.get_future().get(), ended));
    EXPECT_TRUE(qel::test::asleepIn("nanosleep", changeId.get_future().get(), ended));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(f.writer->pendingCommands(), 2u) << "a command went past the full queue";
    {
        std::lock_guard<std::mutex> guard(lock);
        go = true;
    }
    changed.notify_all();
    refresh.join();
    change.join();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(refused, 0);
    EXPECT_TRUE(StorageFixture::eventually([&] { return f.writer->pendingCommands() == 0; }));
}

TEST(WriterTask, AFailureOnTheWriterThreadIsThrownToTheSender) {
    WriterTaskFixture f;
    // Without the sync folder, no peer folder can be made.
    std::filesystem::remove_all(f.sync());
    qel::test::expectFailure([&] { f.writer->addPeer(1, peer("target=t\n")); },
                             "Cannot create directory '" + f.peerFolder("t") +
                                 "' for synchronization with server t.",
                             "No such file or directory");
    std::filesystem::create_directory(f.sync());
    // The writer logged nothing of it: the sender reports what it got.
    for (const auto& text : f.controller.log.texts())
        EXPECT_EQ(text.find("Cannot create directory"), std::string::npos) << text;
    // The writer still runs.
    f.writer->addPeer(2, peer(f.peerText("q")));
    EXPECT_TRUE(std::filesystem::is_directory(f.peerFolder("q")));
}

TEST(WriterTask, StoppingNumbersTheWorkingLogsAndStopsThePublishers) {
    StorageFixture storage;
    // A peer nobody answers for: its records wait in the logs.
    storage.controller.config()->set("sync.interval", "3600");
    CWriterTask writer(&storage.controller);
    ASSERT_EQ(writer.run(), 0);
    writer.addPeer(1, peer("target=t\nclasses=*\nenabled=false\n"));
    writer.refreshPeer(1, peer("target=t\nclasses=*\n"));
    writer.recordEvent(4, 0, "keyvalue", "sync_keyvalue\nquery=2\n");
    writer.stop();
    EXPECT_EQ(StorageFixture::read(storage.peerFolder("t") + "/000000000000-transactions.log"),
              "set_context=4\n\nsync_keyvalue\nquery=2\n\n");
    EXPECT_EQ(storage.logged("The leasecast writer has exited."), 1u);
}

// A peer that stops reading in the middle of a log holds neither the writer nor its stop:
// the writer goes on taking and rotating records, the stop cancels the publisher's wait, and
// a writer started again sends every log whole.
TEST(WriterTask, APeerThatStopsReadingHoldsNeitherTheWriterNorItsStop) {
    std::mutex lock;
    std::condition_variable changed;
    bool stalled = false;
    bool released = false;
    auto f = std::make_unique<WriterTaskFixture>();
    f->console->setFallback([&](const std::string&, const std::string& command) {
        std::unique_lock<std::mutex> guard(lock);
        if (!released && command.rfind("sync_", 0) == 0) {
            stalled = true;
            changed.notify_all();
            changed.wait(guard, [&] { return released; });
        }
        return ConsoleReply::acknowledge();
    });
    f->writer->addPeer(1, peer(f->peerText("p")));
    const auto recordText = [](int i) {
        return "sync_keyvalue\n_event_operation=add\nquery=2\nquery.OID=" +
               std::to_string(16 * i + 100);
    };
    f->writer->recordEvent(4, 0, "keyvalue", recordText(0) + "\n");
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return stalled; }));
    }
    // The writer still takes records and closes logs while the publisher waits.
    for (int i = 1; i < 50; ++i)
        f->writer->recordEvent(4, 0, "keyvalue", recordText(i) + "\n");
    ASSERT_TRUE(StorageFixture::eventually([&] {
        return StorageFixture::names(f->peerFolder("p")).size() >= 3;
    })) << ::testing::PrintToString(StorageFixture::names(f->peerFolder("p")));
    const auto before = std::chrono::steady_clock::now();
    f->writer->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
    }
    changed.notify_all();
    // The first log was not acknowledged: it is still there, with the others.
    EXPECT_EQ(StorageFixture::names(f->peerFolder("p")).front(), "000000000000-transactions.log");
    const size_t sent = f->records().size();
    // A writer started again on the same storage sends what the logs hold, the first log whole.
    f->writer = std::make_unique<CWriterTask>(&f->controller);
    ASSERT_EQ(f->writer->run(), 0);
    f->writer->addPeer(1, peer(f->peerText("p")));
    ASSERT_TRUE(StorageFixture::eventually([&] { return f->records().size() == sent + 50; }))
        << f->records().size();
    const auto all = f->records();
    std::vector<std::string> again(all.begin() + static_cast<long>(sent), all.end());
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i)
        expected.push_back(recordText(i));
    EXPECT_EQ(again, expected);
}

} // namespace
