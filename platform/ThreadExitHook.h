// platform/ThreadExitHook.h
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>

namespace qel::platform {

/// While it lives, runs its callback on every numbered thread (see currentThreadNumber) as that
/// thread ends, with the thread's number. No lock of the hooks is held while a callback runs:
/// threads that end side by side run their callbacks side by side, one hook's callback on
/// several threads at once included, and a long callback holds up only the thread it runs on.
/// A user whose callback touches shared state locks it itself. A callback may create and
/// destroy hooks, its own too; it must not throw.
class ThreadExitHook {
public:
    explicit ThreadExitHook(std::function<void(uint32_t)> callback);
    /// Starts no callback any more, then waits while other threads run the callback. Called from
    /// the hook's own callback it does not wait for that call, which must then touch nothing the
    /// callback captured (as after `delete this`).
    ~ThreadExitHook();
    ThreadExitHook(const ThreadExitHook&) = delete;
    ThreadExitHook& operator=(const ThreadExitHook&) = delete;

private:
    friend struct ThreadEndAnnouncer;
    static void _announce(uint32_t threadNumber);

    std::function<void(uint32_t)> _callback;
    ThreadExitHook* _previous = nullptr;
    ThreadExitHook* _next = nullptr;
    // Under the list's lock: the callbacks running now, and whether the destructor has begun.
    uint32_t _running = 0;
    bool _closing = false;
    std::condition_variable _idle;
};

} // namespace qel::platform
