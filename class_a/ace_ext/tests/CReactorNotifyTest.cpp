// class_a/ace_ext/tests/CReactorNotifyTest.cpp
#include "class_a/ace_ext/CReactorNotify.h"
#include "class_a/ace_ext/CExNotifyFull.h"
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/ace_ext/tests/ReactorTestSupport.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <thread>
#include <vector>

using qel::CExNotifyFull;
using qel::CReactorNotify;
using qel::CSTReactor;
using qel::test::expectFailure;

namespace {

/// Keeps every item it consumes, in order.
class CollectingNotify : public CReactorNotify {
public:
    using CReactorNotify::CReactorNotify;
    int handle_input(ACE_HANDLE) override {
        Item item = 0;
        if (_peek(item))
            items.push_back(_readData());
        return 0;
    }
    Item readData() { return _readData(); }
    bool peek(Item& item) { return _peek(item); }
    size_t takeAll(std::vector<Item>& batch) { return _takeAll(batch); }
    void releaseTaken() { _releaseTaken(); }
    bool putBack(const std::vector<Item>& items) { return _putBack(items.data(), items.size()); }
    size_t takeBatch(std::vector<Item>& batch) { return _takeBatch(batch); }
    void endBatch(std::chrono::nanoseconds linger) { _endBatch(linger); }

    std::vector<Item> items;
};

/// Works off every waiting item per call, as a command channel does, keeping the wake-up while
/// it works; the linger of each batch end is the next of a few.
class BatchNotify : public CReactorNotify {
public:
    using CReactorNotify::CReactorNotify;
    int handle_input(ACE_HANDLE) override {
        _takeBatch(_batch);
        for (const Item item : _batch) {
            items.push_back(item);
            delivered.store(items.size(), std::memory_order_release);
            _releaseTaken();
        }
        static constexpr std::chrono::nanoseconds kLingers[] = {std::chrono::nanoseconds(0),
                                                                std::chrono::microseconds(1),
                                                                std::chrono::microseconds(30)};
        _endBatch(kLingers[_calls++ % std::size(kLingers)]);
        return 0;
    }

    std::vector<Item> items;
    std::atomic<size_t> delivered{0};

private:
    std::vector<Item> _batch;
    size_t _calls = 0;
};

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

// Runs the loop without blocking until the channel is empty; false if it never empties.
bool consumeAll(CSTReactor& reactor, const CReactorNotify& channel) {
    for (int i = 0; i < 1000000 && channel.pending() > 0; ++i) {
        ACE_Time_Value zero(0);
        if (reactor.handle_events(&zero) < 0)
            return false;
    }
    return channel.pending() == 0;
}

TEST(CReactorNotify, RefusesItemsBeforeOpenAndAfterClose) {
    CReactorNotify channel;
    auto e = expectFailure<CExNotifyFull>([&] { channel.notify(0); },
                                          "Failed to accept reactor notification.",
                                          "The reactor does not exist.");
    EXPECT_EQ(e.module(), "ace_ext");
    EXPECT_EQ(e.method(), "CReactorNotify::notify");

    CSTReactor reactor;
    channel.open(&reactor);
    EXPECT_EQ(channel.notify(0), 8);
    channel.close();
    EXPECT_EQ(channel.get_handle(), ACE_INVALID_HANDLE);
    expectFailure<CExNotifyFull>([&] { channel.notify(0); },
                                 "Failed to accept reactor notification.",
                                 "The reactor does not exist.");
    channel.close(); // a second close does nothing
}

TEST(CReactorNotify, RegistersItsDescriptorForInputWithTheReactor) {
    CSTReactor reactor;
    const size_t before = reactor.size();
    CReactorNotify channel;
    channel.open(&reactor);
    ASSERT_NE(channel.get_handle(), ACE_INVALID_HANDLE);
    EXPECT_EQ(reactor.size(), before + 1);
    EXPECT_EQ(reactor.mask_ops(channel.get_handle(), 0, ACE_Reactor::GET_MASK), 1);
    channel.close();
    EXPECT_EQ(reactor.size(), before);
}

TEST(CReactorNotify, DescriptorIsReadableExactlyWhileItemsWait) {
    CSTReactor reactor;
    CollectingNotify channel;
    channel.open(&reactor);
    const int fd = channel.get_handle();
    EXPECT_FALSE(readable(fd));
    channel.notify(11);
    channel.notify(12);
    EXPECT_TRUE(readable(fd));
    EXPECT_EQ(channel.readData(), 11u);
    EXPECT_TRUE(readable(fd));
    EXPECT_EQ(channel.readData(), 12u);
    EXPECT_FALSE(readable(fd));
    channel.notify(13);
    EXPECT_TRUE(readable(fd));
}

TEST(CReactorNotify, TakenBatchKeepsItsPlaceInTheCountUntilEachItemIsReleased) {
    using Items = std::vector<CReactorNotify::Item>;
    CSTReactor reactor;
    CollectingNotify channel(4);
    channel.open(&reactor);
    const int fd = channel.get_handle();
    Items batch{99}; // emptied first
    EXPECT_EQ(channel.takeAll(batch), 0u);
    EXPECT_TRUE(batch.empty());
    for (CReactorNotify::Item i = 1; i <= 4; ++i)
        channel.notify(i);
    EXPECT_EQ(channel.readData(), 1u); // a consumed head is not taken again
    EXPECT_EQ(channel.takeAll(batch), 3u);
    EXPECT_EQ(batch, (Items{2, 3, 4}));
    EXPECT_FALSE(readable(fd));
    EXPECT_EQ(channel.pending(), 3u);
    channel.notify(5);
    // Three taken and one queued fill the channel of four.
    expectFailure<CExNotifyFull>([&] { channel.notify(6); },
                                 "Failed to accept reactor notification.",
                                 "Notification pipe overflow.");
    channel.releaseTaken(); // item 2 is worked off
    EXPECT_EQ(channel.pending(), 3u);
    channel.notify(6);
    // What was not worked off goes back ahead of what came meanwhile.
    EXPECT_TRUE(channel.putBack(Items{3, 4}));
    EXPECT_EQ(channel.pending(), 4u);
    EXPECT_TRUE(readable(fd));
    EXPECT_TRUE(consumeAll(reactor, channel));
    EXPECT_EQ(channel.items, (Items{3, 4, 5, 6}));
    // Once the queue is empty, a putBack makes the descriptor readable again.
    channel.notify(7);
    EXPECT_EQ(channel.takeAll(batch), 1u);
    EXPECT_FALSE(readable(fd));
    EXPECT_TRUE(channel.putBack(batch));
    EXPECT_TRUE(readable(fd));
    EXPECT_EQ(channel.takeAll(batch), 1u);
    channel.close();
    EXPECT_FALSE(channel.putBack(batch)); // closed meanwhile: the items stay the caller's
    EXPECT_EQ(channel.pending(), 0u);
}

TEST(CReactorNotify, BatchKeepsTheWakeUpUntilItEndsOnAnEmptyQueue) {
    using Items = std::vector<CReactorNotify::Item>;
    using std::chrono::nanoseconds;
    CSTReactor reactor;
    CollectingNotify channel;
    channel.open(&reactor);
    const int fd = channel.get_handle();
    Items batch;
    channel.notify(1);
    EXPECT_EQ(channel.takeBatch(batch), 1u);
    EXPECT_TRUE(readable(fd)); // kept while the batch is worked off
    channel.releaseTaken();
    channel.notify(2); // sent meanwhile
    channel.endBatch(nanoseconds(0));
    EXPECT_TRUE(readable(fd)); // for the next call
    EXPECT_EQ(channel.pending(), 1u);
    EXPECT_EQ(channel.takeBatch(batch), 1u);
    EXPECT_EQ(batch, Items{2});
    channel.releaseTaken();
    channel.endBatch(nanoseconds(0));
    EXPECT_FALSE(readable(fd)); // nothing waits: let go
    channel.notify(3);
    EXPECT_TRUE(readable(fd)); // the next sender writes it again

    // A nested batch that ends on an empty queue lets the descriptor go; the outer one ends
    // with what came after that still readable.
    EXPECT_EQ(channel.takeBatch(batch), 1u);
    channel.releaseTaken();
    Items inner;
    EXPECT_EQ(channel.takeBatch(inner), 0u);
    channel.endBatch(nanoseconds(0));
    EXPECT_FALSE(readable(fd));
    channel.notify(4);
    channel.endBatch(nanoseconds(0));
    EXPECT_TRUE(readable(fd));
    EXPECT_TRUE(consumeAll(reactor, channel));
    EXPECT_EQ(channel.items, Items{4});

    // A batch end that lingers with nobody sending lets go once the linger is over; so does
    // one that finds only a sender's late write left over.
    EXPECT_EQ(channel.takeBatch(batch), 0u);
    channel.endBatch(std::chrono::milliseconds(1));
    EXPECT_FALSE(readable(fd));
    const uint64_t late = 1;
    ASSERT_EQ(::write(fd, &late, sizeof late), static_cast<ssize_t>(sizeof late));
    EXPECT_EQ(channel.takeBatch(batch), 0u);
    channel.endBatch(nanoseconds(0));
    EXPECT_FALSE(readable(fd));
    EXPECT_EQ(channel.pending(), 0u);
}

TEST(CReactorNotify, SenderRacingTheEndOfABatchIsNeverLeftWaiting) {
    // Each item waits for the one before it to be worked off, so that nearly every item meets
    // a batch that is ending, with or without a linger. A wake-up lost there would leave the
    // sender and the loop waiting for each other until the guard.
    constexpr size_t kItems = 20000;
    CSTReactor reactor;
    BatchNotify channel;
    channel.open(&reactor);
    const auto deadline = std::chrono::steady_clock::now() + qel::test::kGuard * 3;
    auto late = [&] { return std::chrono::steady_clock::now() >= deadline; };
    std::thread sender([&] {
        for (size_t i = 1; i <= kItems && !late(); ++i) {
            channel.notify(i);
            while (channel.delivered.load(std::memory_order_acquire) < i && !late())
                if (i % 3 == 0) // now and then the sender comes back at once
                    std::this_thread::yield();
        }
    });
    while (channel.delivered.load() < kItems && !late()) {
        ACE_Time_Value tenth(0, 100000);
        if (reactor.handle_events(&tenth) < 0)
            break;
    }
    sender.join();
    // A sender's write that came after its item was taken leaves a readiness over, which the
    // next call takes back.
    ACE_Time_Value zero(0);
    reactor.handle_events(&zero);
    ASSERT_EQ(channel.items.size(), kItems);
    for (size_t i = 0; i < kItems; ++i)
        ASSERT_EQ(channel.items[i], i + 1);
    EXPECT_EQ(channel.pending(), 0u);
    EXPECT_FALSE(readable(channel.get_handle()));
}

TEST(CReactorNotify, ChannelThatNeverEmptiesKeepsItsOrder) {
    CSTReactor reactor;
    CollectingNotify channel(100000);
    channel.open(&reactor);
    CReactorNotify::Item sent = 0;
    CReactorNotify::Item expected = 0;
    while (sent < 3000)
        channel.notify(++sent);
    for (int round = 0; round < 20000; ++round) {
        ASSERT_EQ(channel.readData(), ++expected);
        channel.notify(++sent);
        if (round % 7 == 0) // now and then the consumer keeps up better
            ASSERT_EQ(channel.readData(), ++expected);
    }
    EXPECT_EQ(channel.pending(), size_t(sent - expected));
    while (channel.pending() > 0)
        ASSERT_EQ(channel.readData(), ++expected);
    EXPECT_EQ(expected, sent);
}

TEST(CReactorNotify, ReadingAnEmptyChannelFails) {
    CSTReactor reactor;
    CollectingNotify channel;
    channel.open(&reactor);
    CReactorNotify::Item item = 99;
    EXPECT_FALSE(channel.peek(item));
    EXPECT_EQ(item, 99u);
    expectFailure([&] { channel.readData(); }, "Failed to receive reactor notification.",
                  "No data available.");
}

TEST(CReactorNotify, FullChannelRefusesTheNextItemAndKeepsWhatItAccepted) {
    CSTReactor reactor;
    CollectingNotify channel(5);
    channel.open(&reactor);
    for (CReactorNotify::Item i = 1; i <= 5; ++i)
        EXPECT_EQ(channel.notify(i), 8);
    const auto e = expectFailure<CExNotifyFull>([&] { channel.notify(6); },
                                                "Failed to accept reactor notification.",
                                                "Notification pipe overflow.");
    EXPECT_EQ(e.errorCode(), 0);
    EXPECT_EQ(channel.pending(), 5u);
    ASSERT_TRUE(consumeAll(reactor, channel));
    EXPECT_EQ(channel.items, (std::vector<CReactorNotify::Item>{1, 2, 3, 4, 5}));
    EXPECT_EQ(channel.notify(7), 8); // room again
}

TEST(CReactorNotify, CapacityCanBeChangedAndDefaultsTo65536) {
    CReactorNotify plain;
    EXPECT_EQ(plain.capacity(), 65536u);
    CSTReactor reactor;
    CollectingNotify channel(1);
    channel.open(&reactor);
    channel.notify(1);
    expectFailure<CExNotifyFull>([&] { channel.notify(2); },
                                 "Failed to accept reactor notification.",
                                 "Notification pipe overflow.");
    channel.setCapacity(2);
    EXPECT_EQ(channel.capacity(), 2u);
    EXPECT_EQ(channel.notify(2), 8);
}

TEST(CReactorNotify, PlainChannelConsumesWakeUpsOnePerCall) {
    CSTReactor reactor;
    CReactorNotify channel;
    channel.open(&reactor);
    channel.notify(0);
    channel.notify(0);
    EXPECT_EQ(channel.handle_input(channel.get_handle()), 0);
    EXPECT_EQ(channel.pending(), 1u);
    EXPECT_EQ(channel.handle_input(channel.get_handle()), 0);
    EXPECT_EQ(channel.pending(), 0u);
    EXPECT_EQ(channel.handle_input(channel.get_handle()), 0); // nothing there: still 0
}

TEST(CReactorNotify, PlainChannelConsumesAndRejectsAnItemWithData) {
    CSTReactor reactor;
    CReactorNotify channel;
    channel.open(&reactor);
    channel.notify(42);
    const auto e = expectFailure([&] { channel.handle_input(channel.get_handle()); },
                                 "Error reading a reactor notification pipe.",
                                 "Specialized data received out of context.");
    EXPECT_EQ(e.method(), "CReactorNotify::handle_input");
    EXPECT_EQ(channel.pending(), 0u);
}

TEST(CReactorNotify, RejectedItemLeavesTheReactorLoop) {
    CSTReactor reactor;
    CReactorNotify channel;
    channel.open(&reactor);
    channel.notify(42);
    ACE_Time_Value zero(0);
    expectFailure([&] { reactor.handle_events(&zero); },
                  "Error reading a reactor notification pipe.",
                  "Specialized data received out of context.");
    EXPECT_EQ(reactor.handle_events(&zero), 0); // consumed: the next round finds nothing
}

TEST(CReactorNotify, DrainConsumesWakeUpsAndStopsAtAnItemWithData) {
    CSTReactor reactor;
    CReactorNotify channel;
    channel.open(&reactor);
    channel.notify(0);
    channel.notify(0);
    channel.notify(5);
    channel.notify(0);
    expectFailure([&] { channel.drain(); }, "Error reading a reactor notification pipe.",
                  "Specialized data received out of context.");
    EXPECT_EQ(channel.pending(), 2u); // the item with data and what follows it
}

TEST(CReactorNotify, CloseDiscardsPendingWakeUpsAndUnregisters) {
    CSTReactor reactor;
    const size_t before = reactor.size();
    CReactorNotify channel;
    channel.open(&reactor);
    for (int i = 0; i < 10; ++i)
        channel.notify(0);
    channel.close();
    EXPECT_EQ(channel.pending(), 0u);
    EXPECT_EQ(reactor.size(), before);
}

TEST(CReactorNotify, ManySendersLoseNothingAndKeepEachSendersOrder) {
    constexpr int kSenders = 8;
    constexpr uint32_t kEach = 25000;
    CSTReactor reactor;
    CollectingNotify channel(1000); // small, so that senders meet a full channel
    channel.open(&reactor);

    std::atomic<int> refused{0};
    std::atomic<bool> abandon{false};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&, s] {
            for (uint32_t i = 1; i <= kEach; ++i) {
                const CReactorNotify::Item item = (CReactorNotify::Item(s) << 32) | i;
                while (!abandon.load()) {
                    try {
                        channel.notify(item);
                        break;
                    } catch (const CExNotifyFull&) {
                        // Back off so that the loop can make room; no timing is relied on.
                        refused.fetch_add(1);
                        refused.notify_all();
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    }
                }
            }
        });

    // Nothing is consumed until a sender has met the full channel.
    refused.wait(0);
    const auto deadline = std::chrono::steady_clock::now() + qel::test::kGuard * 3;
    while (channel.items.size() < kSenders * kEach && std::chrono::steady_clock::now() < deadline) {
        ACE_Time_Value tenth(0, 100000);
        if (reactor.handle_events(&tenth) < 0)
            break;
    }
    abandon.store(true); // senders give up rather than wait for a loop that has stopped
    for (auto& t : senders)
        t.join();

    ASSERT_EQ(channel.items.size(), size_t(kSenders) * kEach);
    std::vector<uint32_t> next(kSenders, 1);
    for (const auto item : channel.items) {
        const auto s = static_cast<size_t>(item >> 32);
        ASSERT_LT(s, size_t(kSenders));
        ASSERT_EQ(static_cast<uint32_t>(item), next[s]) << "sender " << s;
        ++next[s];
    }
    EXPECT_EQ(channel.pending(), 0u);
}

} // namespace
