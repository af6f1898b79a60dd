// platform/ThreadExitHook.h
#pragma once
#include <cstdint>
#include <functional>

namespace qel::platform {

/// While it lives, runs its callback on every numbered thread (see currentThreadNumber) as that
/// thread ends, with the thread's number. Callbacks of all hooks run one thread at a time; a
/// callback may create and destroy other hooks, but not its own, and must not throw.
class ThreadExitHook {
public:
    explicit ThreadExitHook(std::function<void(uint32_t)> callback);
    /// Waits while another thread runs the callback.
    ~ThreadExitHook();
    ThreadExitHook(const ThreadExitHook&) = delete;
    ThreadExitHook& operator=(const ThreadExitHook&) = delete;

private:
    friend struct ThreadEndAnnouncer;
    static void _announce(uint32_t threadNumber);

    std::function<void(uint32_t)> _callback;
    ThreadExitHook* _previous = nullptr;
    ThreadExitHook* _next = nullptr;
};

} // namespace qel::platform
