// class_a/ace_ext/tests/CGeneralReactorTest.cpp
#include "class_a/ace_ext/CExNotifyFull.h"
#include "class_a/ace_ext/CMTReactor.h"
#include "class_a/ace_ext/CSTReactor.h"
#include "class_a/ace_ext/tests/ReactorTestSupport.h"
#include "class_a/ace_ext/tests/support/ReactorMasks.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <ace/Handle_Set.h>
#include <ace/Reactor.h>
#include <ace/Sig_Handler.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using qel::CSTReactor;
using namespace qel::test;

namespace {

using namespace qel::test::masks;

// Drives the single-threaded reactor through its public interface: construction and closing,
// refused operations, the event loop, and registration. A typical test makes a descriptor ready,
// runs one round with handle_events or poll0 and compares the upcalls that a RecordingHandler
// noted, in its own list or in a log shared by several handlers. A round answers the number of
// events dispatched, 0 on a timeout and -1 on failure. Handlers are declared before the CSTReactor
// they are registered with, because its destruction still calls handle_close on those that remain.
int poll0(CSTReactor& reactor) {
    ACE_Time_Value zero(0);
    return reactor.handle_events(&zero);
}

/// A connected pair of local stream sockets.
struct SocketPair {
    // Non-blocking, so a handler that reads until nothing is left gets an error instead of hanging
    // the loop.
    SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fd); }
    ~SocketPair() {
        for (int f : fd)
            if (f >= 0)
                ::close(f);
    }
    // -1 marks an end that was never opened; the destructor skips it.
    int fd[2] = {-1, -1};
};

// --- construction, opening and closing ---------------------------------------------------

class DummyNotify : public ACE_Reactor_Notify {
public:
    // Every override does nothing: the tests only need a non-null notifier to hand over, and
    // expect it to be refused.
    int open(ACE_Reactor_Impl*, ACE_Timer_Queue*, int) override { return 0; }
    int close() override { return 0; }
    int notify(ACE_Event_Handler*, ACE_Reactor_Mask, ACE_Time_Value*) override { return 0; }
    int dispatch_notifications(int&, ACE_Handle_Set&) override { return 0; }
    ACE_HANDLE notify_handle() override { return ACE_INVALID_HANDLE; }
    int is_dispatchable(ACE_Notification_Buffer&) override { return 0; }
    int dispatch_notify(ACE_Notification_Buffer&) override { return 0; }
    int read_notify_pipe(ACE_HANDLE, ACE_Notification_Buffer&) override { return 0; }
    void max_notify_iterations(int) override {}
    int max_notify_iterations() override { return 0; }
    int purge_pending_notifications(ACE_Event_Handler*, ACE_Reactor_Mask) override { return 0; }
    void dump() const override {}
    int handle_input(ACE_HANDLE) override { return 0; }
};

TEST(CGeneralReactor, RefusesAForeignNotifierOrADisabledNotifyPipe) {
    DummyNotify notify;
    expectFailure([&] { CSTReactor r(nullptr, nullptr, nullptr, 0, &notify); },
                  "Failed to create reactor.", "Notify handler must be null.");
    // Both arguments are unacceptable here, and the message shows that the notifier is checked
    // before the pipe flag.
    expectFailure([&] { CSTReactor r(nullptr, nullptr, nullptr, 1, &notify); },
                  "Failed to create reactor.", "Notify handler must be null.");
    const auto e = expectFailure([&] { CSTReactor r(nullptr, nullptr, nullptr, 1, nullptr); },
                                 "Failed to create reactor.", "Notify pipe must be zero.");
    EXPECT_EQ(e.method(), "CGeneralReactor::CGeneralReactor");
    EXPECT_EQ(e.module(), "ace_ext");

    CSTReactor reactor;
    // The reactor is constructed open, and open answers -1 on an open reactor. Closing it first
    // lets the argument checks of open be tested from a closed state.
    reactor.close();
    expectFailure([&] { reactor.open(16, false, nullptr, nullptr, 0, &notify); },
                  "Failed to open reactor.", "Notify handler must be null.");
    expectFailure([&] { reactor.open(16, false, nullptr, nullptr, 1, nullptr); },
                  "Failed to open reactor.", "Notify pipe must be zero.");
}

TEST(CGeneralReactor, ConstructedOpenWithItsChannelInTheFirstSlot) {
    CSTReactor reactor(nullptr, nullptr, nullptr, 0, nullptr, 1, -1);
    EXPECT_TRUE(reactor.initialized());
    // The notification channel counts as an entry. Size is therefore 1 with no handler registered,
    // and 4 after three registrations in a later test.
    EXPECT_EQ(reactor.size(), 1u);
    EXPECT_EQ(reactor.queueing(), -1);
    EXPECT_NE(reactor.timer_queue(), nullptr);
    EXPECT_TRUE(reactor.uses_event_associations());
    EXPECT_EQ(reactor.resumable_handler(), 0);
    EXPECT_EQ(reactor.requeue_position(), -1);
}

TEST(CGeneralReactor, OpenTwiceFailsCloseTwiceFailsTheSecondTimeAndReopenWorks) {
    RecordingHandler h;
    Pipe p;
    CSTReactor reactor;
    // The refused open changes nothing: the size still shows the channel alone.
    EXPECT_EQ(reactor.open(1024), -1);
    EXPECT_EQ(reactor.size(), 1u);
    EXPECT_EQ(reactor.close(), 0);
    EXPECT_FALSE(reactor.initialized());
    // Closing a closed reactor is reported by the return value, whereas notify on a closed one
    // throws.
    EXPECT_EQ(reactor.close(), -1);
    expectFailure<qel::CExNotifyFull>([&] { reactor.notify(); },
                                      "Failed to accept reactor notification.",
                                      "The reactor does not exist.");
    ASSERT_EQ(reactor.open(1024), 0);
    // Reopening creates a working channel again: one wake-up goes in, and the next round
    // dispatches one event.
    EXPECT_EQ(reactor.notify(), 1);
    EXPECT_EQ(poll0(reactor), 1);

    ASSERT_EQ(reactor.register_handler(p.readEnd(), &h, R), 0);
    p.put();
    EXPECT_EQ(poll0(reactor), 1);
    EXPECT_EQ(h.count("input"), 1u);
}

TEST(CGeneralReactor, CloseGivesEveryRemainingHandlerHandleClose) {
    std::vector<Upcall> log;
    // Both handlers write to one log, so the order between them is visible as well.
    RecordingHandler a(&log), b(&log);
    Pipe p, q;
    {
        // The inner block makes the destructor do the closing. The pipes live outside it, so their
        // descriptors are still open when handle_close runs.
        CSTReactor reactor;
        reactor.register_handler(p.readEnd(), &a, R);
        reactor.register_handler(q.writeEnd(), &b, W);
    }
    // The mask is ALL_EVENTS_MASK although the handlers were registered for R and W. Removal after
    // a negative result passes only the event concerned.
    EXPECT_EQ(log, (std::vector<Upcall>{
                       {"close", p.readEnd(), ACE_Event_Handler::ALL_EVENTS_MASK, nullptr},
                       {"close", q.writeEnd(), ACE_Event_Handler::ALL_EVENTS_MASK, nullptr}}));
}

// One row per refused call. The method has its own column because it can differ from the name of
// the call: find_handler reports CGeneralReactor::handler.
struct Unsupported {
    const char* name;
    std::function<void(CSTReactor&)> call;
    const char* message;
    const char* reason;
    const char* method;
};

TEST(CGeneralReactor, UnsupportedOperationsThrowInsteadOfFailingQuietly) {
    // Static, so that the lambdas below can use it without a capture.
    static RecordingHandler handler;
    const Unsupported cases[] = {
        {"current_info",
         [](CSTReactor& r) {
             size_t s;
             r.current_info(0, s);
         },
         "Failed to query reactor.", "Operation not supported.", "CGeneralReactor::current_info"},
        {"work_pending", [](CSTReactor& r) { r.work_pending(); }, "Failed to query reactor.",
         "Operation not supported.", "CGeneralReactor::work_pending"},
        {"register_handler(event, io)",
         [](CSTReactor& r) { r.register_handler(3, 4, &handler, R); },
         "Failed to register reactor handler.", "Operation not supported.",
         "CGeneralReactor::register_handler"},
        {"notify(handler)", [](CSTReactor& r) { r.notify(&handler); },
         "Failed to notify reactor handler.", "Operation not supported.",
         "CGeneralReactor::notify"},
        {"find_handler", [](CSTReactor& r) { r.find_handler(3); }, "Failed to find handler.",
         "Operation not supported.", "CGeneralReactor::handler"},
        {"handler(handle)", [](CSTReactor& r) { r.handler(3, R); },
         "Failed to register reactor handler.", "Operation not supported.",
         "CGeneralReactor::handler"},
        {"handler(signal)", [](CSTReactor& r) { r.handler(SIGINT); },
         "Failed to register reactor signal handler.", "Operation not supported.",
         "CGeneralReactor::handler"},
        {"lock", [](CSTReactor& r) { r.lock(); }, "Invalid reactor lock call.",
         "Method is deprecated.", "CGeneralReactor::lock"},
        {"dump", [](CSTReactor& r) { r.dump(); }, "Failed to dump reactor.",
         "Operation not supported.", "CGeneralReactor::dump"},
        {"isSuspended", [](CSTReactor& r) { r.isSuspended(3); },
         "Failed to query reactor suspension state.", "Operation not supported.",
         "CGeneralReactor::notify"},
        {"checkHandles", [](CSTReactor& r) { r.checkHandles(); },
         "Failed to check reactor handles.", "Operation not supported.",
         "CReactorImplPolicy::checkHandles"},
    };
    // All rows share one reactor, so each refusal must also leave it fit for the next call.
    CSTReactor reactor;
    for (const auto& c : cases) {
        // Names the row in any failure message from this round of the loop.
        SCOPED_TRACE(c.name);
        const auto e = expectFailure([&] { c.call(reactor); }, c.message, c.reason);
        EXPECT_EQ(e.method(), c.method);
        EXPECT_EQ(e.severity(), 4);
    }
}

TEST(CGeneralReactor, SmallQueriesAnswerAsDocumented) {
    CSTReactor reactor;
    // Only the form without a handler is supported; notify(&handler) throws in the test above.
    EXPECT_EQ(reactor.notify(), 1);
    EXPECT_EQ(reactor.max_notify_iterations(), 0);
    // The setter is accepted and has no effect, as the unchanged 0 on the next line shows.
    reactor.max_notify_iterations(5);
    EXPECT_EQ(reactor.max_notify_iterations(), 0);
    EXPECT_EQ(reactor.purge_pending_notifications(), 0);
    EXPECT_EQ(reactor.owner(ACE_OS::thr_self()), 0);
    EXPECT_FALSE(reactor.restart());
    // The setter answers the previous value: false here, while the following query sees the new
    // true.
    EXPECT_FALSE(reactor.restart(true));
    EXPECT_TRUE(reactor.restart());
    reactor.requeue_position(2);
    EXPECT_EQ(reactor.requeue_position(), 2);
    EXPECT_EQ(reactor.renew(), 0);
}

TEST(CGeneralReactor, OwnerIsWhicheverThreadAsks) {
    CSTReactor reactor;
    ACE_thread_t here{};
    // The call writes the asking thread's own id into its argument.
    EXPECT_EQ(reactor.owner(&here), 0);
    EXPECT_TRUE(ACE_OS::thr_equal(here, ACE_OS::thr_self()));
    ACE_thread_t there{}, thereSelf{};
    // The same call from a second thread must give that thread's id. The join makes both variables
    // readable here.
    std::thread([&] {
        reactor.owner(&there);
        thereSelf = ACE_OS::thr_self();
    }).join();
    EXPECT_TRUE(ACE_OS::thr_equal(there, thereSelf));
}

// --- the event loop ---------------------------------------------------------------------

TEST(CGeneralReactorLoop, TimesOutWithZeroWhenNothingHappens) {
    CSTReactor reactor;
    // 20000 microseconds, so this call really waits 20 ms; the two calls after it only poll,
    // through the other overloads.
    ACE_Time_Value wait(0, 20000);
    EXPECT_EQ(reactor.handle_events(&wait), 0);
    ACE_Time_Value zero(0);
    EXPECT_EQ(reactor.handle_events(zero), 0);
    EXPECT_EQ(reactor.alertable_handle_events(zero), 0);
}

TEST(CGeneralReactorLoop, WaitsForNothingWithoutADeadlineFails) {
    CSTReactor reactor;
    reactor.suspend_handlers(); // even the channel: nothing could end the wait
    // With no handle to watch and no deadline the call fails at once instead of blocking forever.
    EXPECT_EQ(reactor.handle_events(), -1);
    // Brings the channel back as well, so the wake-up sent next can end a wait without a deadline.
    reactor.resume_handlers();
    reactor.notify();
    EXPECT_EQ(reactor.handle_events(), 1);
}

TEST(CGeneralReactorLoop, OneReadyHandleGetsOneInputUpcall) {
    RecordingHandler h;
    Pipe p;
    CSTReactor reactor;
    ASSERT_EQ(reactor.register_handler(p.readEnd(), &h, R), 0);
    p.put();
    // Has no deadline; the byte written before it keeps it from blocking.
    EXPECT_EQ(reactor.handle_events(), 1);
    EXPECT_EQ(h.calls(), (std::vector<Upcall>{{"input", p.readEnd(), 0, nullptr}}));
    EXPECT_EQ(poll0(reactor), 0); // drained: nothing more
}

TEST(CGeneralReactorLoop, PeerThatClosesIsSeenAsInput) {
    RecordingHandler h;
    Pipe p;
    CSTReactor reactor;
    reactor.register_handler(p.readEnd(), &h, R);
    // No byte was written. The end of file alone makes the read end ready, and the handler learns
    // of it through handle_input.
    p.closeWrite();
    EXPECT_EQ(reactor.handle_events(), 1);
    EXPECT_EQ(h.count("input"), 1u);
}

TEST(CGeneralReactorLoop, OutputComesBeforeInputForOneHandle) {
    RecordingHandler h;
    SocketPair s;
    CSTReactor reactor;
    // The byte makes fd[0] readable while its empty send buffer makes it writable, so both events
    // fall into the same round.
    ASSERT_EQ(::write(s.fd[1], "x", 1), 1);
    reactor.register_handler(s.fd[0], &h, R | W);
    reactor.handle_events();
    EXPECT_EQ(h.calls(), (std::vector<Upcall>{{"output", s.fd[0], 0, nullptr},
                                              {"input", s.fd[0], 0, nullptr}}));
}

TEST(CGeneralReactorLoop, NegativeResultRemovesTheHandlerForThatEvent) {
    RecordingHandler h;
    Pipe p;
    CSTReactor reactor;
    h.inputResult = -1;
    reactor.register_handler(p.readEnd(), &h, R);
    // Taken after the registration, so the check below expects exactly one entry fewer.
    const size_t before = reactor.size();
    p.put();
    reactor.handle_events();
    // handle_close follows the upcall in the same round and gets R, the event whose upcall
    // returned -1.
    EXPECT_EQ(h.calls(), (std::vector<Upcall>{{"input", p.readEnd(), 0, nullptr},
                                              {"close", p.readEnd(), R, nullptr}}));
    EXPECT_EQ(reactor.size(), before - 1);
    // A second byte makes the descriptor ready again, but the reactor no longer waits for it.
    p.put();
    EXPECT_EQ(poll0(reactor), 0);
    EXPECT_EQ(h.count("input"), 1u);
}

TEST(CGeneralReactorLoop, PositiveResultMarksTheHandleReady) {
    RecordingHandler h;
    Pipe p;
    CSTReactor reactor;
    // A positive result keeps the handler registered and sets the ready bit for the event, which
    // ready_ops reads back.
    h.inputResult = 1;
    reactor.register_handler(p.readEnd(), &h, R);
    EXPECT_EQ(reactor.ready_ops(p.readEnd(), R, ACE_Reactor::GET_MASK), 0);
    p.put();
    reactor.handle_events();
    EXPECT_EQ(reactor.ready_ops(p.readEnd(), R, ACE_Reactor::GET_MASK), 1);
    EXPECT_EQ(poll0(reactor), 0); // not dispatched again without new input
    EXPECT_EQ(h.count("input"), 1u);
    // This form uses the handler's own handle. That is -1 here, so nothing is found or cleared and
    // the bit set above survives.
    EXPECT_EQ(reactor.ready_ops(&h, R, ACE_Reactor::CLR_MASK), 0); // h's own handle is -1
    // CLR_MASK answers the mask from before the change, hence 1; the following query then reads 0.
    EXPECT_EQ(reactor.ready_ops(p.readEnd(), R, ACE_Reactor::CLR_MASK), 1);
    EXPECT_EQ(reactor.ready_ops(p.readEnd(), R, ACE_Reactor::GET_MASK), 0);
}

/// Registers another handler from its first input upcall.
class RegisteringHandler : public RecordingHandler {
public:
    // target must be set before the first input arrives. Only the outer handler writes to the
    // shared log; extra keeps its own list.
    RegisteringHandler(std::vector<Upcall>* log, int newHandle)
        : RecordingHandler(log), _newHandle(newHandle) {}
    int handle_input(ACE_HANDLE h) override {
        const int result = RecordingHandler::handle_input(h);
        // Without this flag each input would register again and cut short that round's dispatch
        // too.
        if (!_done) {
            _done = true;
            target->register_handler(_newHandle, &extra, R);
        }
        return result;
    }
    RecordingHandler extra;
    CSTReactor* target = nullptr;

private:
    int _newHandle;
    bool _done = false;
};

TEST(CGeneralReactorLoop, ARegistrationDuringAnUpcallEndsTheDispatchAfterThatUpcall) {
    std::vector<Upcall> log;
    Pipe p1, p2, p3, fresh;
    RegisteringHandler first(&log, fresh.readEnd());
    RecordingHandler second(&log), third(&log);
    CSTReactor reactor;
    first.target = &reactor;
    // The lowest descriptor is dispatched first.
    ASSERT_LT(p1.readEnd(), p2.readEnd());
    ASSERT_LT(p2.readEnd(), p3.readEnd());
    reactor.register_handler(p1.readEnd(), &first, R);
    reactor.register_handler(p2.readEnd(), &second, R);
    reactor.register_handler(p3.readEnd(), &third, R);
    p1.put();
    p2.put();
    p3.put();
    reactor.handle_events();
    // p2 and p3 were ready in this round too, but the registration made by the first handler ended
    // it after one upcall.
    EXPECT_EQ(log, (std::vector<Upcall>{{"input", p1.readEnd(), 0, nullptr}}));
    // Their bytes are still in the pipes, so nothing is lost: this round delivers both. The log
    // accumulates, which is why the first entry appears again.
    reactor.handle_events();
    EXPECT_EQ(log, (std::vector<Upcall>{{"input", p1.readEnd(), 0, nullptr},
                                        {"input", p2.readEnd(), 0, nullptr},
                                        {"input", p3.readEnd(), 0, nullptr}}));
}

TEST(CGeneralReactorLoop, DispatchesEveryReadyHandleOfAWakeUpBeyondSixtyFour) {
    constexpr int kHandles = 100;
    std::vector<Upcall> log;
    std::vector<std::unique_ptr<Pipe>> pipes;
    // The reactor keeps the handlers' addresses; unique_ptr keeps these fixed while the vector
    // grows.
    std::vector<std::unique_ptr<RecordingHandler>> handlers;
    CSTReactor reactor;
    for (int i = 0; i < kHandles; ++i) {
        pipes.push_back(std::make_unique<Pipe>());
        handlers.push_back(std::make_unique<RecordingHandler>(&log));
        ASSERT_EQ(reactor.register_handler(pipes.back()->readEnd(), handlers.back().get(), R), 0);
        pipes.back()->put();
    }
    // A single call must deliver all 100, not a first batch of 64.
    EXPECT_EQ(reactor.handle_events(), kHandles);
    EXPECT_EQ(log.size(), size_t(kHandles));
    // Strictly ascending handles confirm the dispatch order and also exclude a handle served
    // twice.
    for (size_t i = 1; i < log.size(); ++i)
        EXPECT_LT(log[i - 1].handle, log[i].handle);
}

TEST(CGeneralReactorLoop, DescriptorsAboveTheSelectLimitAreServed) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    constexpr rlim_t kHigh = 3000;
    if (limit.rlim_cur <= kHigh) {
        // Raising the soft limit towards the hard one is allowed; it is never lowered.
        if (limit.rlim_max <= kHigh)
            GTEST_SKIP() << "open-file limit too low for a descriptor above " << kHigh;
        rlimit raised = limit;
        // A limit of 3001 allows descriptors up to 3000. The new limit holds for the rest of the
        // process.
        raised.rlim_cur = kHigh + 1;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
    }
    Pipe p;
    // Returns the lowest free descriptor from 2995 upwards, a second name for the pipe's read end.
    const int high = ::fcntl(p.readEnd(), F_DUPFD_CLOEXEC, static_cast<int>(kHigh) - 5);
    // 1024 is the usual FD_SETSIZE, the bound for select. The check also catches the -1 of a
    // failed fcntl.
    ASSERT_GE(high, 1024);
    RecordingHandler h;
    CSTReactor reactor;
    ASSERT_EQ(reactor.register_handler(high, &h, R), 0);
    EXPECT_EQ(reactor.mask_ops(high, 0, ACE_Reactor::GET_MASK), 1);
    p.put();
    EXPECT_EQ(reactor.handle_events(), 1);
    EXPECT_EQ(h.calls(), (std::vector<Upcall>{{"input", high, 0, nullptr}}));
    // Removed before the descriptor is closed, so the reactor does not keep polling a dead number.
    // DONT_CALL suppresses handle_close.
    reactor.remove_handler(high, R | ACE_Event_Handler::DONT_CALL);
    ::close(high);
}

TEST(CGeneralReactorLoop, AConnectionResetAlsoReportsAnException) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays zero, so the system picks a free one, and getsockname below reads it back for
    // connect.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int server = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    ASSERT_GE(server, 0);
    // Lingering switched on with a time of zero makes close abort the connection instead of
    // shutting it down in order.
    linger abort{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(client); // sends a reset

    RecordingHandler h;
    CSTReactor reactor;
    // Keeps the handler from reading the reset socket.
    h.drainInput = false;
    reactor.register_handler(server, &h, R | X);
    // One round must deliver both upcalls, each exactly once.
    reactor.handle_events();
    EXPECT_EQ(h.count("exception"), 1u);
    EXPECT_EQ(h.count("input"), 1u);
    reactor.remove_handler(server, R | X | ACE_Event_Handler::DONT_CALL);
    ::close(server);
    ::close(listener);
}

TEST(CGeneralReactorLoop, DeactivateWakesAWaitingLoopButDoesNotStopIt) {
    CSTReactor reactor;
    auto loop = std::async(std::launch::async, [&] { return reactor.handle_events(); });
    // May come before or after the loop starts to wait. A wake-up sent early stays in the channel
    // and ends the wait as soon as it begins.
    reactor.deactivate(1);
    // A bounded wait turns a missed wake-up into a failed assertion here.
    ASSERT_EQ(loop.wait_for(qel::test::kGuard), std::future_status::ready);
    EXPECT_EQ(loop.get(), 1);
    // The flag stays set, yet handle_events keeps working; ending the loop is up to whoever reads
    // deactivated().
    EXPECT_EQ(reactor.deactivated(), 1);
    ACE_Time_Value zero(0);
    EXPECT_EQ(reactor.handle_events(&zero), 0); // waits (and times out) as before
}

TEST(CGeneralReactorLoop, NotifyFromAnotherThreadWakesTheLoop) {
    CSTReactor reactor;
    // No deadline is given, so only the notification can end this call.
    auto loop = std::async(std::launch::async, [&] { return reactor.handle_events(); });
    std::thread([&] { reactor.notify(); }).join();
    ASSERT_EQ(loop.wait_for(qel::test::kGuard), std::future_status::ready);
    EXPECT_EQ(loop.get(), 1);
}

TEST(CGeneralReactorLoop, AFullChannelRefusesWakeUpsAndLosesNoneItTook) {
    CSTReactor reactor;
    size_t accepted = 0;
    // No round runs in between, so the wake-ups pile up until the channel refuses one. Only
    // accepted calls are counted.
    for (;;) {
        try {
            reactor.notify();
            ++accepted;
        } catch (qel::CExNotifyFull& e) {
            EXPECT_EQ(e.reason().text(), "Notification pipe overflow.");
            break;
        }
        // Ends the test at about a million (1048576) if the channel never refuses.
        ASSERT_LE(accepted, size_t(1) << 20);
    }
    EXPECT_EQ(accepted, 65536u);
    size_t woken = 0;
    ACE_Time_Value zero(0);
    // Counts rounds, not events. Equality with accepted shows that each round takes exactly one
    // wake-up and that none is merged or lost.
    while (reactor.handle_events(&zero) > 0)
        ++woken;
    EXPECT_EQ(woken, accepted);
    // The drained channel accepts again, so an overflow is not a lasting state.
    EXPECT_EQ(reactor.notify(), 1);
}

TEST(CGeneralReactorLoop, AnExceptionFromAnUpcallLeavesTheLoopAndTheNextRoundGoesOn) {
    class Throwing : public RecordingHandler {
    public:
        int handle_input(ACE_HANDLE h) override {
            // Records and drains before throwing, so p is quiet in the next round and only q is
            // dispatched there.
            RecordingHandler::handle_input(h);
            throw qel::CException();
        }
    };
    Throwing bad;
    RecordingHandler good;
    Pipe p, q;
    CSTReactor reactor;
    reactor.register_handler(p.readEnd(), &bad, R);
    p.put();
    // The reactor does not swallow the exception: it reaches the caller of handle_events.
    EXPECT_THROW(reactor.handle_events(), qel::CException);
    reactor.register_handler(q.readEnd(), &good, R);
    q.put();
    EXPECT_EQ(poll0(reactor), 1);
    EXPECT_EQ(good.count("input"), 1u);
}

// --- registration through the reactor -----------------------------------------------------

TEST(CGeneralReactorRegistration, HandleSetRegistrationAndRemovalStopAtTheFirstFailure) {
    std::vector<Upcall> log;
    RecordingHandler h(&log);
    Pipe a, b, c;
    CSTReactor reactor;
    ACE_Handle_Set all;
    all.set_bit(a.readEnd());
    all.set_bit(b.readEnd());
    all.set_bit(c.readEnd());
    ASSERT_EQ(reactor.register_handler(all, &h, R), 0);
    // Three handles plus the notification channel.
    EXPECT_EQ(reactor.size(), 4u);

    // Makes the removal below fail in the middle of the set. DONT_CALL keeps this step out of the
    // log.
    reactor.remove_handler(b.readEnd(), R | ACE_Event_Handler::DONT_CALL);
    // The handles are taken in ascending order: a is removed, b is unknown and ends the operation
    // with -1, and c is never reached.
    EXPECT_EQ(reactor.remove_handler(all, R), -1);
    EXPECT_EQ(log, (std::vector<Upcall>{{"close", a.readEnd(), R, nullptr}}));
    // The 1 is c's read mask, still in place.
    EXPECT_EQ(reactor.mask_ops(c.readEnd(), 0, ACE_Reactor::GET_MASK), 1);
}

TEST(CGeneralReactorRegistration, HandlerFormsUseTheHandlersOwnHandle) {
    RecordingHandler h;
    Pipe p;
    CSTReactor reactor;
    // The forms without a handle argument ask the handler for it, so it has to be set before
    // registering.
    h.handle = p.readEnd();
    ASSERT_EQ(reactor.register_handler(&h, R), 0);
    EXPECT_EQ(reactor.findHandler(p.readEnd()).get(), &h);
    // Mask operations answer the mask from before the change. Read is 1 and write adds 2, so
    // adding W answers 1 and leaves 3, and cancelling W answers 3 and leaves 1.
    EXPECT_EQ(reactor.schedule_wakeup(&h, W), 1);
    EXPECT_EQ(reactor.mask_ops(&h, 0, ACE_Reactor::GET_MASK), 3);
    EXPECT_EQ(reactor.cancel_wakeup(&h, W), 3);
    EXPECT_EQ(reactor.mask_ops(p.readEnd(), 0, ACE_Reactor::GET_MASK), 1);
    ASSERT_EQ(reactor.remove_handler(&h, R), 0);
    // An unknown handle yields an invalid pointer here, unlike find_handler, which throws.
    EXPECT_FALSE(reactor.findHandler(p.readEnd()).isValid());
}

TEST(CGeneralReactorRegistration, MaskOperationsOnUnknownHandlesFail) {
    Pipe p;
    CSTReactor reactor;
    // A mask can only be changed for a registered handle. ADD_MASK does not create an entry, as
    // the round below confirms.
    EXPECT_EQ(reactor.mask_ops(p.readEnd(), R, ACE_Reactor::ADD_MASK), -1);
    EXPECT_EQ(reactor.schedule_wakeup(p.readEnd(), R), -1);
    ACE_Time_Value zero(0);
    p.put();
    EXPECT_EQ(reactor.handle_events(&zero), 0); // nothing started waiting for it
}

TEST(CGeneralReactorRegistration, MaskOperationsChangeWhatTheLoopWaitsFor) {
    RecordingHandler h;
    Pipe p;
    CSTReactor reactor;
    reactor.register_handler(p.readEnd(), &h, R);
    p.put();
    // Answers the old mask, 1, and leaves the handle registered with an empty one.
    EXPECT_EQ(reactor.cancel_wakeup(p.readEnd(), R), 1);
    EXPECT_EQ(poll0(reactor), 0);
    // The 0 is that empty mask; an unregistered handle would give -1.
    EXPECT_EQ(reactor.schedule_wakeup(p.readEnd(), R), 0);
    // The byte stayed in the pipe while nobody waited for it, so it is dispatched now.
    EXPECT_EQ(poll0(reactor), 1);
    EXPECT_EQ(h.count("input"), 1u);
}

TEST(CGeneralReactorRegistration, SuspendedHandlesAreNotDispatchedUntilResumed) {
    RecordingHandler h;
    Pipe p;
    CSTReactor reactor;
    reactor.register_handler(p.readEnd(), &h, R);
    p.put();
    reactor.suspend_handler(p.readEnd());
    EXPECT_EQ(poll0(reactor), 0);
    // Answers the old mask 1. The 3 on the next line proves that the addition was kept while the
    // handle was suspended.
    EXPECT_EQ(reactor.mask_ops(p.readEnd(), W, ACE_Reactor::ADD_MASK), 1); // on the suspend set
    EXPECT_EQ(reactor.mask_ops(p.readEnd(), W, ACE_Reactor::CLR_MASK), 3);
    // The byte arrived before the suspension and is delivered after it, so suspending delays input
    // but does not discard it.
    reactor.resume_handler(p.readEnd());
    EXPECT_EQ(poll0(reactor), 1);
    EXPECT_EQ(h.count("input"), 1u);
}

TEST(CGeneralReactorRegistration, SuspendingAndResumingAllRestoresEveryMask) {
    RecordingHandler a, b, c;
    Pipe p, q, r;
    CSTReactor reactor;
    reactor.register_handler(p.readEnd(), &a, R);
    reactor.register_handler(q.writeEnd(), &b, W | X);
    reactor.register_handler(r.readEnd(), &c, ACE_Event_Handler::CONNECT_MASK);
    std::vector<int> before;
    for (int fd : {p.readEnd(), q.writeEnd(), r.readEnd()})
        before.push_back(reactor.mask_ops(fd, 0, ACE_Reactor::GET_MASK));
    // Read alone is 1, write (2) and exception (4) make 6, and CONNECT_MASK stands for all three:
    // 7.
    EXPECT_EQ(before, (std::vector<int>{1, 6, 7}));
    reactor.suspend_handlers();
    p.put();
    // The channel is suspended too. With a deadline this is a plain timeout and not the -1 of an
    // endless wait.
    EXPECT_EQ(poll0(reactor), 0);
    reactor.resume_handlers();
    std::vector<int> after;
    for (int fd : {p.readEnd(), q.writeEnd(), r.readEnd()})
        after.push_back(reactor.mask_ops(fd, 0, ACE_Reactor::GET_MASK));
    EXPECT_EQ(after, before);
    // At least one: q's empty pipe is writable, so its handler can be dispatched in the same
    // round.
    EXPECT_GE(poll0(reactor), 1);
    EXPECT_EQ(a.count("input"), 1u);
}

TEST(CGeneralReactorRegistration, SignalHandlersGoToTheSignalHandler) {
    RecordingHandler h;
    CSTReactor reactor;
    CSTReactor::HandlerPointer found;
    // With no handler registered the lookup answers -1 and does not throw.
    EXPECT_EQ(reactor.signalHandler(SIGUSR2, found), -1);
    ASSERT_EQ(reactor.register_handler(SIGUSR2, &h), 0);
    EXPECT_EQ(reactor.signalHandler(SIGUSR2, found), 0);
    EXPECT_EQ(found.get(), &h);
    // Signal dispositions belong to the whole process, so the test takes its handlers out again
    // instead of leaving them to later tests.
    EXPECT_EQ(reactor.remove_handler(SIGUSR2, nullptr), 0);
    EXPECT_EQ(reactor.signalHandler(SIGUSR2, found), -1);

    ACE_Sig_Set set;
    set.sig_add(SIGUSR1);
    set.sig_add(SIGUSR2);
    // The set form covers both signals in one call; the lookups before and after the removal check
    // it on SIGUSR1.
    EXPECT_EQ(reactor.register_handler(set, &h), 0);
    EXPECT_EQ(reactor.signalHandler(SIGUSR1, found), 0);
    EXPECT_EQ(reactor.remove_handler(set), 0);
    EXPECT_EQ(reactor.signalHandler(SIGUSR1, found), -1);
}

TEST(CGeneralReactorRegistration, WorksBehindAcesReactorWrapper) {
    // The true makes the wrapper delete the implementation when it is destroyed.
    ACE_Reactor reactor(new CSTReactor, true);
    RecordingHandler h;
    Pipe p;
    h.handle = p.readEnd();
    ASSERT_EQ(reactor.register_handler(&h, R), 0);
    // The handler is given the wrapper, not the CSTReactor behind it.
    EXPECT_EQ(h.reactor(), &reactor);
    p.put();
    EXPECT_EQ(reactor.handle_events(), 1);
    EXPECT_EQ(h.count("input"), 1u);
    EXPECT_EQ(reactor.notify(), 1);
    EXPECT_EQ(reactor.handle_events(), 1);
    // Here the handler is declared after the reactor and is destroyed first, so it has to be
    // removed before the test ends.
    reactor.remove_handler(&h, R | ACE_Event_Handler::DONT_CALL);
}

} // namespace
