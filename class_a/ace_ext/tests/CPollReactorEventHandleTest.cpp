// class_a/ace_ext/tests/CPollReactorEventHandleTest.cpp
#include "class_a/ace_ext/CPollReactorEventHandle.h"
#include "class_a/ace_ext/tests/support/ReactorMasks.h"

#include <gtest/gtest.h>
#include <poll.h>

using qel::CPollReactorEventHandle;

namespace {

using namespace qel::test::masks;

// A registered mask and the exact poll events it must give; a surplus bit fails as well as a
// missing one.
struct EventsCase {
    ACE_Reactor_Mask mask;
    short events;
};

// Combined masks give the union of their events. Bits with no counterpart in poll, such as
// TIMER_MASK or DONT_CALL, add nothing, so a mask made only of those gives 0.
TEST(CPollReactorEventHandle, MapsReactorMasksOntoPollEvents) {
    const EventsCase cases[] = {
        {R, POLLIN},
        {A, POLLIN},
        {W, POLLOUT},
        {C, POLLOUT},
        {X, POLLPRI},
        {R | W | X, POLLIN | POLLOUT | POLLPRI},
        {ACE_Event_Handler::ALL_EVENTS_MASK, POLLIN | POLLOUT | POLLPRI},
        {ACE_Event_Handler::TIMER_MASK | ACE_Event_Handler::SIGNAL_MASK |
             ACE_Event_Handler::DONT_CALL | ACE_Event_Handler::QOS_MASK,
         0},
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPollReactorEventHandle::toPollEvents(c.mask), c.events) << "mask " << c.mask;
}

// What poll reported, what the mask asks for, and the reactor events that must come out.
struct ReactorCase {
    short revents;
    ACE_Reactor_Mask mask;
    ACE_Reactor_Mask result;
};

// The result is not a plain bitwise AND with the mask: POLLIN with A answers R, and POLLOUT with C
// answers W. With R | X, POLLIN alone gives R, but POLLIN with POLLHUP and POLLERR gives both.
TEST(CPollReactorEventHandle, TurnsReportedEventsIntoTheReactorEventsTheMaskAsksFor) {
    const ReactorCase cases[] = {
        {POLLIN, R, R},
        {POLLIN, A, R},
        {POLLIN, W, 0},
        {POLLOUT, W, W},
        {POLLOUT, C, W},
        {POLLOUT, R, 0},
        {POLLIN | POLLOUT, R | W, R | W},
        {POLLPRI, X, X},
        {POLLPRI, R, 0},
        // A peer that hung up or failed: every asked-for kind hears of it.
        {POLLHUP, R, R},
        {POLLHUP, W, W},
        {POLLHUP, X, X},
        {POLLERR, R | X, R | X},
        {POLLIN | POLLHUP | POLLERR, R | X, R | X},
        {POLLIN, R | X, R},
        {POLLNVAL, R | W | X, R | W | X},
        {0, R | W | X, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPollReactorEventHandle::toReactorMask(c.revents, c.mask), c.result)
            << "revents " << c.revents << " mask " << c.mask;
}

TEST(CPollReactorEventHandle, KeepsPollEventsInStepWithItsMask) {
    // The 12 serves only as a key here; the test opens no descriptor and calls no poll.
    CPollReactorEventHandle handle(12, R);
    EXPECT_EQ(handle.key(), 12);
    EXPECT_EQ(handle.pollEvents(), POLLIN);
    handle.addMask(W);
    EXPECT_EQ(handle.mask(), R | W);
    EXPECT_EQ(handle.pollEvents(), POLLIN | POLLOUT);
    // Clearing removes only the given bits: R | W becomes W, and the poll events drop from POLLIN
    // | POLLOUT to POLLOUT.
    handle.clearMask(R);
    EXPECT_EQ(handle.mask(), W);
    EXPECT_EQ(handle.pollEvents(), POLLOUT);
    // The current mask filters what was reported: POLLIN is dropped because R was cleared above,
    // which leaves W.
    EXPECT_EQ(handle.activatedMask(POLLOUT | POLLIN), W);
    handle.setMask(0);
    EXPECT_EQ(handle.pollEvents(), 0);
}

} // namespace
