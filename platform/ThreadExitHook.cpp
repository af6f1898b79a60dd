// platform/ThreadExitHook.cpp
#include "platform/ThreadExitHook.h"

#include <mutex>
#include <utility>

namespace qel::platform {

namespace {
/// One running announcement: the hook it visits next. A hook unlinked meanwhile moves every
/// walk that would visit it on to its successor.
struct Walk {
    ThreadExitHook* next = nullptr;
    Walk* other = nullptr;
};

// Constant-initialised and trivially destructible: usable by threads that end during exit.
// Guards the list, the walks and each hook's running count; never held across a callback.
constinit std::mutex gLock;
ThreadExitHook* gFirst = nullptr;
Walk* gWalks = nullptr;
// The hook whose callback this thread runs; the hook's destructor clears it when the callback
// destroys its own hook.
thread_local ThreadExitHook* tRunning = nullptr;
} // namespace

ThreadExitHook::ThreadExitHook(std::function<void(uint32_t)> callback)
    : _callback(std::move(callback)) {
    std::lock_guard<std::mutex> guard(gLock);
    _next = gFirst;
    if (gFirst != nullptr)
        gFirst->_previous = this;
    gFirst = this;
}

ThreadExitHook::~ThreadExitHook() {
    std::unique_lock<std::mutex> guard(gLock);
    _closing = true;
    const uint32_t own = tRunning == this ? 1 : 0;
    if (own != 0)
        tRunning = nullptr; // the walk that runs this callback no longer touches the hook
    _idle.wait(guard, [&] { return _running == own; });
    for (Walk* walk = gWalks; walk != nullptr; walk = walk->other)
        if (walk->next == this)
            walk->next = _next;
    if (_previous != nullptr)
        _previous->_next = _next;
    else
        gFirst = _next;
    if (_next != nullptr)
        _next->_previous = _previous;
}

void ThreadExitHook::_announce(uint32_t threadNumber) {
    Walk walk;
    std::unique_lock<std::mutex> guard(gLock);
    walk.other = gWalks;
    gWalks = &walk;
    for (ThreadExitHook* hook = gFirst; hook != nullptr; hook = walk.next) {
        walk.next = hook->_next;
        if (hook->_closing || !hook->_callback)
            continue;
        // Counted, the hook stays linked and alive until the call is done.
        ++hook->_running;
        tRunning = hook;
        guard.unlock();
        try {
            hook->_callback(threadNumber);
        } catch (...) {
            // A thread that is ending has nobody to report to.
        }
        guard.lock();
        if (tRunning == hook) {
            // Notified under the lock: the destructor cannot go on, and free the hook, before
            // this walk lets go of it.
            --hook->_running;
            if (hook->_closing)
                hook->_idle.notify_all();
        }
        tRunning = nullptr;
    }
    Walk** link = &gWalks;
    while (*link != &walk)
        link = &(*link)->other;
    *link = walk.other;
}

} // namespace qel::platform
