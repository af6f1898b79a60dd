// class_a/extended/tests/CISystemBusSubscriberTest.cpp
#include "class_a/extended/CISystemBusSubscriber.h"

#include "class_a/extended/CEventQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qel::CAppEvent;
using qel::CEventQueue;
using qel::CGeneralPtr;
using qel::CISystemBusSubscriber;

namespace {

/// Records the events it is handed, in order.
class RecordingSubscriber : public CISystemBusSubscriber {
public:
    // Passes the topic text to the base class uncut, so the tests go through the real splitting.
    // The null controller is enough because no test here makes the subscriber use one.
    RecordingSubscriber(const std::string& topics, void* user = nullptr)
        : CISystemBusSubscriber(nullptr, user, topics) {}
    // Stores the bare address for comparison and takes no ownership, so the queue must still hold
    // the events when a test compares them.
    void onEvent(CGeneralPtr<CAppEvent> event) override { received.push_back(event.get()); }
    std::vector<CAppEvent*> received;
};

using Topics = CISystemBusSubscriber::Topics;

struct TopicCase {
    const char* text;
    Topics topics;
};
// A comma ends a topic, so a trailing one adds nothing: "config," gives one topic. A leading or
// doubled comma does leave an empty topic, and "," alone gives exactly one. Blanks belong to the
// topic, as in " peer_index". The result is a set, so "config,config" collapses to one.
const TopicCase kTopicTexts[] = {
    {"", {}},
    {"config", {"config"}},
    {"config,peer_index", {"config", "peer_index"}},
    {"config,", {"config"}},
    {"config,peer_index,", {"config", "peer_index"}},
    {",config", {"", "config"}},
    {"config,,peer_index", {"config", "", "peer_index"}},
    {",", {""}},
    {"config, peer_index", {"config", " peer_index"}},
    {" config ", {" config "}},
    {"config,config", {"config"}},
    {"*", {"*"}},
};

TEST(CISystemBusSubscriberTopics, CutsAtEachCommaWithoutTrimming) {
    for (const auto& c : kTopicTexts) {
        RecordingSubscriber subscriber(c.text);
        EXPECT_EQ(subscriber.topics(), c.topics) << '"' << c.text << '"';
        // The static function must cut the text just as the constructor does, so the two are held
        // to the same table.
        EXPECT_EQ(CISystemBusSubscriber::topicSet(c.text), c.topics) << '"' << c.text << '"';
    }
}

struct MatchCase {
    const char* topics;
    const char* topic;
    bool subscribed;
};
// A topic matches by exact text, case and blanks included: "config, peer_index" subscribes to "
// peer_index" and not to "peer_index". An empty topic matches only when the list holds an empty
// entry or the star. The star counts only as a topic of its own, so " *" is an ordinary name.
const MatchCase kMatches[] = {
    {"config, peer_index", "config", true},
    {"config, peer_index", "peer_index", false},
    {"config, peer_index", " peer_index", true},
    {"config", "Config", false},
    {"config", "", false},
    {",config", "", true},
    {"", "config", false},
    {"lease,*", "anything", true},
    {"lease,*", "", true},
    {" *", "anything", false},
};

TEST(CISystemBusSubscriberTopics, SubscribedToItsTopicsOrToEverythingWithStar) {
    for (const auto& c : kMatches) {
        RecordingSubscriber subscriber(c.topics);
        EXPECT_EQ(subscriber.isSubscribed(c.topic), c.subscribed)
            << '"' << c.topics << "\" asked for \"" << c.topic << '"';
    }
}

// The star is kept as one more member of the set and does not replace the others. Removing it
// therefore ends the match for "lease" and leaves "peer_index" to be removed on its own. Removing
// a topic that is not there does nothing.
TEST(CISystemBusSubscriberTopics, AddAndRemoveChangeTheSet) {
    RecordingSubscriber subscriber("");
    EXPECT_FALSE(subscriber.isSubscribed("peer_index"));
    subscriber.addTopic("peer_index");
    EXPECT_TRUE(subscriber.isSubscribed("peer_index"));
    subscriber.addTopic("*");
    EXPECT_TRUE(subscriber.isSubscribed("lease"));
    subscriber.removeTopic("*");
    EXPECT_FALSE(subscriber.isSubscribed("lease"));
    subscriber.removeTopic("peer_index");
    subscriber.removeTopic("never added");
    EXPECT_TRUE(subscriber.topics().empty());
}

// The user pointer is handed back as given.
TEST(CISystemBusSubscriber, KeepsControllerAndUserPointer) {
    int marker = 0;
    RecordingSubscriber subscriber("a", &marker);
    EXPECT_EQ(subscriber.user(), &marker);
    EXPECT_EQ(subscriber.controller(), nullptr);
}

TEST(CISystemBusSubscriberBatch, EmptyQueueCallsNothing) {
    RecordingSubscriber subscriber("*");
    CEventQueue queue;
    subscriber.onEvents(queue);
    EXPECT_TRUE(subscriber.received.empty());
}

// onEvents passes a batch on as single onEvent calls, so a subscriber that overrides only onEvent
// still gets whole batches, in the order they were pushed.
TEST(CISystemBusSubscriberBatch, HandsEachEventOnInOrder) {
    RecordingSubscriber subscriber("*");
    CEventQueue queue;
    std::vector<CAppEvent*> sent;
    for (int i = 0; i < 3; ++i) {
        CGeneralPtr<CAppEvent> event(new CAppEvent(0, "add", "lease", i));
        sent.push_back(event.get());
        queue.push(event);
    }
    subscriber.onEvents(queue);
    EXPECT_EQ(subscriber.received, sent);
    // The batch still holds every event.
    EXPECT_EQ(queue.size(), 3u);
    // Delivery reads the batch without consuming it, so the same queue can be handed to another
    // subscriber.
    EXPECT_EQ(queue.begin()->get(), sent.front());
}

} // namespace
