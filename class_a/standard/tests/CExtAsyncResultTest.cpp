// class_a/standard/tests/CExtAsyncResultTest.cpp
#include "class_a/standard/CExtAsyncResult.h"
#include "class_a/standard/CAsyncCommand.h"
#include "class_a/standard/CIExceptionFacade.h"
#include "class_a/standard/tests/support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace qel;

using qel::test::expectFailure;

namespace {

using CommandPtr = qel::CGeneralPtr<CAsyncCommand>;

// A thread's exception stack as far as results use it: what was pushed, in order.
class TestFacade : public qel::CIExceptionFacade {
public:
    // Shares the exception through the counted pointer instead of copying it, which the pointer
    // comparison in the failure test depends on.
    void push(qel::CGeneralPtr<qel::CException> exception) override { stack.push_back(exception); }
    std::vector<qel::CGeneralPtr<qel::CException>> stack;
};

// Throws and catches at once so that the macro fills in place, method and reason as for a real
// failure. The caller gets a copy, which outlives the handler.
qel::CException failure(const std::string& text) {
    try {
        QEL_THROW_STATIC(qel::CException, "test::failure", qel::CMessage(text),
                         qel::CMessage("Test reason."));
    } catch (const qel::CException& e) {
        return e;
    }
}

// A request that reports into its own copy of the sender's result, as the system's
// commands do: success writes the value and the flag, a failure is handed to the result.
class Request : public CAsyncCommand {
public:
    // FailWithoutException matches neither branch in execute(), so no value, flag or exception is
    // set.
    enum Outcome { Succeed, Fail, FailWithoutException };

    // The result is copied together with the command's name. This named copy is the one that fails
    // the result if the command is destroyed without having run, and the name appears in the text
    // of that failure.
    Request(const CExtAsyncResult<bool>& result, Outcome outcome,
            const std::string& name = "cmd-test-request")
        : CAsyncCommand(name, ""), _outcome(outcome), _result(result, name) {}

    void execute(int32_t) override {
        try {
            if (_outcome == Fail)
                throw failure("Request failed.");
            if (_outcome == Succeed) {
                **_result = true;
                _result.setSucceeded(true);
            }
        } catch (const qel::CException& e) {
            // The failure ends here and goes into the shared result instead of reaching the worker
            // loop. The sender gets it on its own thread from throwIfFailed().
            _result.takeException(e);
        }
    }
    // Wakes the sender, so it has to come after execute() has recorded the outcome.
    void complete() override { _result.signal(); }

private:
    Outcome _outcome;
    CExtAsyncResult<bool> _result;
};

// A task thread with a command queue: runs execute then complete per command; a stopped task
// drops what it still holds without running it.
class TestTask {
public:
    // A held task accepts commands but starts none until release(), which lets a test fix the
    // order in which commands and results go away.
    explicit TestTask(bool held = false) : _held(held), _thread([this] { _loop(); }) {}
    ~TestTask() { stop(); }

    void send(const CommandPtr& command) {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _queue.push_back(command);
        }
        _changed.notify_one();
    }
    void release() {
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _held = false;
        }
        _changed.notify_one();
    }
    /// Ends the thread; queued commands are dropped unexecuted.
    void stop() {
        // Lets stop() be called twice: after an explicit call the destructor finds the thread
        // already joined.
        if (!_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> guard(_mutex);
            _stopping = true;
        }
        _changed.notify_one();
        _thread.join();
        // The worker has been joined, so the queue needs no lock. Clearing it destroys the
        // commands that have no other owner, and their results are then failed and signalled.
        _queue.clear();
    }

private:
    void _loop() {
        for (;;) {
            // Declared inside the loop so that each pass gives up its reference at the end.
            // Outside it, an idle worker would keep the last command alive, and with it the shared
            // result.
            CommandPtr command;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                // _stopping ends the wait whether or not the task is held or commands are queued.
                // Testing the state also covers a notify that came before the wait began.
                _changed.wait(lock, [this] { return _stopping || (!_held && !_queue.empty()); });
                if (_stopping)
                    return;
                command = _queue.front();
                // The command is taken out under the lock but runs after it is released, so send()
                // need not wait for a running command.
                _queue.pop_front();
            }
            try {
                command->execute(0);
            } catch (const qel::CException&) {
            }
            // Reached even when execute() threw a CException; otherwise the sender could wait for
            // ever.
            command->complete();
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<CommandPtr> _queue;
    bool _held;
    bool _stopping = false;
    // Declared last because members are initialised in this order: the new thread enters _loop()
    // at once and uses the mutex, queue and flags above.
    std::thread _thread;
};

// An arbitrary address that the tests compare; it must not be dereferenced.
CMasterController* const kController = reinterpret_cast<CMasterController*>(0x1000);

TEST(CExtAsyncResult, StartsUnsucceededWithoutExceptions) {
    CExtAsyncResult<bool> result(new bool(false), kController);
    EXPECT_FALSE(result.succeeded());
    EXPECT_TRUE(result.exceptions().empty());
    EXPECT_EQ(result.controller(), kController);
    CExtAsyncResult<bool> copy(result);
    copy.setSucceeded(true);
    EXPECT_TRUE(result.succeeded()); // the flag is shared
    EXPECT_EQ(copy.controller(), kController);
}

TEST(CExtAsyncResult, SenderGetsTheValueOfASucceededCommand) {
    TestTask task;
    CExtAsyncResult<bool> result(new bool(false), kController);
    task.send(CommandPtr(new Request(result, Request::Succeed)));
    // The outcome is read after wait() returns, since until then the worker may still be writing
    // it.
    result.wait();
    TestFacade facade;
    result.throwIfFailed(&facade);
    EXPECT_TRUE(result.succeeded());
    EXPECT_TRUE(**result);
    EXPECT_TRUE(facade.stack.empty());
}

TEST(CExtAsyncResult, FailureIsThrownOnTheSenderAndAppendedToItsFacade) {
    TestTask task;
    TestFacade facade;
    // An entry already on the facade shows that throwIfFailed() appends: this one stays at index 0
    // and the new failure lands at index 1.
    facade.push(qel::CGeneralPtr<qel::CException>(failure("Earlier failure.").clone()));
    // Lives outside the block so that the thrown copy can be checked after the result itself is
    // gone.
    std::optional<qel::CException> thrown;
    {
        CExtAsyncResult<bool> result(new bool(false), kController);
        task.send(CommandPtr(new Request(result, Request::Fail)));
        result.wait();
        try {
            result.throwIfFailed(&facade);
        } catch (const qel::CException& e) {
            thrown = e;
        }
        EXPECT_FALSE(result.succeeded());
        ASSERT_EQ(result.exceptions().size(), 1u);
        // The sender's facade shares the collected exception; the thrown one is a copy.
        ASSERT_EQ(facade.stack.size(), 2u);
        EXPECT_EQ(facade.stack[1].get(), result.exceptions()[0].get());
    }
    ASSERT_TRUE(thrown.has_value());
    EXPECT_EQ(thrown->message().text(), "Request failed.");
    EXPECT_EQ(thrown->reason().text(), "Test reason.");
    EXPECT_EQ(thrown->method(), "test::failure");
    EXPECT_FALSE(thrown->reported());
    // What the facade held before stays, and the result's exception outlives the result.
    EXPECT_EQ(facade.stack[0]->message().text(), "Earlier failure.");
    EXPECT_EQ(facade.stack[1]->message().text(), "Request failed.");
}

TEST(CExtAsyncResult, FailureWithoutExceptionsThrowsThatTheStackIsEmpty) {
    TestTask task;
    CExtAsyncResult<bool> result(new bool(false), kController);
    task.send(CommandPtr(new Request(result, Request::FailWithoutException)));
    result.wait();
    TestFacade facade;
    // With neither success nor a collected exception there is nothing to rethrow. throwIfFailed()
    // then throws an exception of its own and puts nothing on the facade.
    const auto e = expectFailure([&] { result.throwIfFailed(&facade); },
                                 "Cannot retrieve outer exception.", "Exception stack is empty.");
    EXPECT_EQ(e.method(), "CExtAsyncResult::throwIfFailed");
    EXPECT_EQ(e.module(), "standard");
    EXPECT_TRUE(facade.stack.empty());
}

TEST(CExtAsyncResult, CommandDroppedUnexecutedFailsItsResult) {
    CExtAsyncResult<bool> result(new bool(false), kController);
    { CommandPtr command(new Request(result, Request::Succeed, "cmd-test-dropped")); }
    EXPECT_EQ(result.wait(), 0); // signalled: nobody waits for ever
    EXPECT_FALSE(result.succeeded());
    // A null facade is accepted: the failure is still thrown, just not recorded anywhere else.
    const auto e = expectFailure([&] { result.throwIfFailed(nullptr); },
                                 "Command 'cmd-test-dropped' was dropped without being executed.",
                                 "Command not executed.");
    EXPECT_EQ(e.method(), "CExtAsyncResult::~CExtAsyncResult");
    EXPECT_EQ(e.module(), "standard");
    EXPECT_EQ(e.severity(), 4);
    EXPECT_EQ(e.file(), "class_a/standard/CExtAsyncResult.h");
}

TEST(CExtAsyncResult, StoppedTaskWakesTheWaitingSenderWithAFailure) {
    auto task = std::make_unique<TestTask>(true); // holds its queue until released
    CExtAsyncResult<bool> result(new bool(false), kController);
    task->send(CommandPtr(new Request(result, Request::Succeed, "cmd-test-queued")));
    // The sender waits on its own copy of the result. It may start waiting before or after the
    // task stops, as the signal stays set. The 1 at the end of the expected text is the number of
    // exceptions on its facade.
    auto sender = std::async(std::launch::async, [copy = result]() mutable {
        copy.wait();
        TestFacade facade;
        try {
            copy.throwIfFailed(&facade);
        } catch (qel::CException& e) {
            return e.message().text() + " / " + std::to_string(facade.stack.size());
        }
        return std::string("succeeded");
    });
    task.reset(); // stopped with the command still queued
    EXPECT_EQ(sender.get(), "Command 'cmd-test-queued' was dropped without being executed. / 1");
}

TEST(CExtAsyncResult, CommandThatRanKeepsItsOutcomeWhenDestroyedUncompleted) {
    struct Case {
        Request::Outcome outcome;
        bool succeeded;
        size_t exceptions;
        const char* last;
    };
    const Case cases[] = {
        {Request::Succeed, true, 0, ""},
        {Request::Fail, false, 1, "Request failed."},
    };
    for (const auto& c : cases) {
        CExtAsyncResult<bool> result(new bool(false), kController);
        {
            CommandPtr command(new Request(result, c.outcome));
            // The outcome is recorded but not signalled. Destroying the command must then signal,
            // without adding a "dropped" failure: the failing case expects exactly one exception.
            command->execute(0); // complete() is never called
        }
        EXPECT_EQ(result.wait(), 0) << c.outcome;
        EXPECT_EQ(result.succeeded(), c.succeeded) << c.outcome;
        ASSERT_EQ(result.exceptions().size(), c.exceptions) << c.outcome;
        // The succeeding case has no exceptions, and back() on an empty vector is undefined.
        if (c.exceptions != 0) {
            EXPECT_EQ(result.exceptions().back()->message().text(), c.last);
        }
    }
}

TEST(CExtAsyncResult, CompletedCommandAddsNothingWhenDestroyed) {
    CExtAsyncResult<bool> result(new bool(false), kController);
    {
        CommandPtr command(new Request(result, Request::FailWithoutException));
        command->execute(0);
        // Signalling settles the result even without a flag or an exception, so the command's
        // destruction adds no "dropped" failure.
        command->complete();
    }
    EXPECT_FALSE(result.succeeded());
    EXPECT_TRUE(result.exceptions().empty());
}

// Counts the live objects. The counter is atomic because the test thread creates the object and
// the worker may destroy it.
struct Counted {
    static inline std::atomic<int> alive{0};
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

TEST(CExtAsyncResult, SenderThatDoesNotWaitLeavesTheResultToTheCommand) {
    const int before = Counted::alive;
    // Declared before the task and so destroyed after its thread has ended; the command keeps a
    // reference to it.
    std::latch ran(1);
    struct Fire : CAsyncCommand {
        Fire(const CExtAsyncResult<Counted>& result, std::latch& ran)
            : CAsyncCommand("cmd-test-fire", ""), _result(result, "cmd-test-fire"), _ran(ran) {}
        void execute(int32_t) override { _result.setSucceeded(true); }
        void complete() override {
            _result.signal();
            _ran.count_down();
        }
        CExtAsyncResult<Counted> _result;
        std::latch& _ran;
    };
    TestTask task(true);
    {
        CExtAsyncResult<Counted> result(new Counted, kController);
        task.send(CommandPtr(new Fire(result, ran)));
    } // the sender's copy goes before the command runs
    // The sender's copy is gone and the task is held, so the queued command alone keeps the value
    // alive.
    EXPECT_EQ(Counted::alive, before + 1);
    task.release();
    ran.wait();
    // The latch opens inside complete(), while the worker still holds its pointer to the command.
    // Joining the thread makes sure that the count is read after this last reference is dropped.
    task.stop(); // the task has let go of the command: the shared objects are gone
    EXPECT_EQ(Counted::alive, before);
}

TEST(CExtAsyncResult, LastCopyDropsTheExceptionsNobodyTook) {
    std::vector<qel::CGeneralPtr<qel::CException>> kept;
    {
        CExtAsyncResult<bool> result(new bool(false), kController);
        result.takeException(failure("First."));
        result.takeException(failure("Second."));
        // Copies the counted pointers, so each exception gains a second owner and remains when the
        // result releases its own.
        kept = result.exceptions();
        EXPECT_EQ(result.exceptions().size(), 2u);
    }
    // Shared, not copied: what a holder kept survives the result.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->message().text(), "First.");
    EXPECT_EQ(kept[1]->message().text(), "Second.");
}

} // namespace
