// class_a/extended/tests/CAppEventTest.cpp
#include "class_a/extended/CAppEvent.h"

#include "class_a/standard/CStringMap.h"
#include "platform/ThreadNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

using qel::CAppEvent;
using qel::CStringMap;

namespace {

// The C library's own rendering of a UTC time in the system's event-time form.
std::string utcText(int64_t seconds) {
    time_t value = static_cast<time_t>(seconds);
    struct tm parts {};
    gmtime_r(&value, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &parts);
    return text;
}

struct NameCase {
    const std::string& (*accessor)();
    const char* text;
};
const NameCase kNames[] = {
    {&CAppEvent::eventAll, "*"},
    {&CAppEvent::eventSubscription, "subscription"},
    {&CAppEvent::eventConfig, "config"},
    {&CAppEvent::eventBeginTrans, "begin_trans"},
    {&CAppEvent::eventEndTrans, "end_trans"},
    {&CAppEvent::eventPrepareTrans, "prepare_trans"},
    {&CAppEvent::eventAbortTrans, "abort_trans"},
    {&CAppEvent::eventAdd, "add"},
    {&CAppEvent::eventDel, "del"},
    {&CAppEvent::eventModify, "modify"},
    {&CAppEvent::eventControl, "control"},
};

TEST(CAppEventNames, EachAccessorGivesItsOneSharedText) {
    for (const auto& c : kNames) {
        EXPECT_EQ(c.accessor(), c.text);
        EXPECT_EQ(&c.accessor(), &c.accessor()) << c.text;
    }
}

TEST(CAppEventMap, WritesTheSixKeysInDecimalAndUtc) {
    const int64_t before = qel::CTimeT::now().value();
    CAppEvent event(3, "modify", "peer_index", 42);
    const int64_t after = qel::CTimeT::now().value();
    ASSERT_GE(event.time().value(), before);
    ASSERT_LE(event.time().value(), after);

    CStringMap map;
    event.toMap(map);
    EXPECT_EQ(map.size(), 6u);
    EXPECT_EQ(map.get("event_type"), "modify");
    EXPECT_EQ(map.get("event_class"), "peer_index");
    EXPECT_EQ(map.get("event_instance"), "42");
    EXPECT_EQ(map.get("event_time"), utcText(event.time().value()));
    EXPECT_EQ(map.get("event_sequence"), "0");
    EXPECT_EQ(map.get("event_server"), "3");
}

struct NumberCase {
    int32_t server;
    int32_t instance;
    const char* serverText;
    const char* instanceText;
};
const NumberCase kNumbers[] = {
    {0, 0, "0", "0"},
    {-1, -7, "-1", "-7"},
    {2147483647, -2147483647 - 1, "2147483647", "-2147483648"},
};

TEST(CAppEventMap, NumbersAreSigned32Bit) {
    for (const auto& c : kNumbers) {
        CAppEvent event(c.server, "add", "lease", c.instance);
        CStringMap map;
        event.toMap(map);
        EXPECT_EQ(event.instance(), c.instanceText) << c.instance;
        EXPECT_EQ(map.get("event_instance"), c.instanceText) << c.instance;
        EXPECT_EQ(map.get("event_server"), c.serverText) << c.server;
    }
}

TEST(CAppEventMap, ReplacesEarlierValuesAndKeepsOtherKeys) {
    CStringMap map;
    map.set("event_type", "old");
    map.set("event_server", "99");
    map.set("address", "10.0.0.1");
    CAppEvent event(1, "del", "account", "17");
    event.toMap(map);
    EXPECT_EQ(map.count("event_type"), 1u);
    EXPECT_EQ(map.get("event_type"), "del");
    EXPECT_EQ(map.count("event_server"), 1u);
    EXPECT_EQ(map.get("event_server"), "1");
    EXPECT_EQ(map.get("address"), "10.0.0.1");
    EXPECT_EQ(map.size(), 7u);
}

TEST(CAppEvent, TextConstructorKeepsTheTextsAsGiven) {
    CAppEvent event(5, " modify", "peer_index ", "0042");
    EXPECT_EQ(event.server(), 5);
    EXPECT_EQ(event.type(), " modify");
    EXPECT_EQ(event.eventClass(), "peer_index ");
    EXPECT_EQ(event.instance(), "0042");
    EXPECT_EQ(event.sequence(), 0);
}

TEST(CAppEvent, CopyKeepsTheCreatorThreadAndTime) {
    CAppEvent* made = nullptr;
    uint32_t makerThread = 0;
    std::thread maker([&] {
        makerThread = qel::platform::currentThreadNumber();
        made = new CAppEvent(2, "add", "lease", 9);
    });
    maker.join();
    std::unique_ptr<CAppEvent> original(made);
    EXPECT_EQ(original->creatorThread(), makerThread);
    EXPECT_NE(original->creatorThread(), qel::platform::currentThreadNumber());

    CAppEvent copy(*original);
    EXPECT_EQ(copy.creatorThread(), makerThread);
    EXPECT_EQ(copy.time(), original->time());
    EXPECT_EQ(copy.instance(), "9");
    EXPECT_EQ(copy.server(), 2);

    CAppEvent here(2, "add", "lease", 9);
    EXPECT_EQ(here.creatorThread(), qel::platform::currentThreadNumber());
}

TEST(CAppEvent, ResetClearsTextsTimeAndCreatorOnly) {
    CAppEvent event(4, "modify", "system_mode", 0);
    event.reset();
    EXPECT_EQ(event.type(), "");
    EXPECT_EQ(event.eventClass(), "");
    EXPECT_EQ(event.instance(), "");
    EXPECT_EQ(event.time().value(), 0);
    EXPECT_EQ(event.creatorThread(), 0u);
    EXPECT_EQ(event.server(), 4);
    CStringMap map;
    event.toMap(map);
    EXPECT_EQ(map.get("event_time"), "Thu Jan 01 00:00:00 1970");
    EXPECT_EQ(map.get("event_server"), "4");
}

} // namespace
