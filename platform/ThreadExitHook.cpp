// platform/ThreadExitHook.cpp
#include "platform/ThreadExitHook.h"

#include <mutex>
#include <utility>

namespace qel::platform {

namespace {
// Constant-initialised and trivially destructible: usable by threads that end during exit.
constinit std::mutex gLock;
ThreadExitHook* gFirst = nullptr;
// The hook that the running announcement visits next; a hook removed meanwhile moves it on.
ThreadExitHook* gNext = nullptr;
// True on the thread that runs the announcement, which already holds gLock.
thread_local bool tAnnouncing = false;

std::unique_lock<std::mutex> lockList() {
    return tAnnouncing ? std::unique_lock<std::mutex>() : std::unique_lock<std::mutex>(gLock);
}
} // namespace

ThreadExitHook::ThreadExitHook(std::function<void(uint32_t)> callback)
    : _callback(std::move(callback)) {
    auto guard = lockList();
    _next = gFirst;
    if (gFirst != nullptr)
        gFirst->_previous = this;
    gFirst = this;
}

ThreadExitHook::~ThreadExitHook() {
    auto guard = lockList();
    if (gNext == this)
        gNext = _next;
    if (_previous != nullptr)
        _previous->_next = _next;
    else
        gFirst = _next;
    if (_next != nullptr)
        _next->_previous = _previous;
}

void ThreadExitHook::_announce(uint32_t threadNumber) {
    std::lock_guard<std::mutex> guard(gLock);
    tAnnouncing = true;
    for (ThreadExitHook* hook = gFirst; hook != nullptr; hook = gNext) {
        gNext = hook->_next;
        try {
            if (hook->_callback)
                hook->_callback(threadNumber);
        } catch (...) {
            // A thread that is ending has nobody to report to.
        }
    }
    gNext = nullptr;
    tAnnouncing = false;
}

} // namespace qel::platform
