// platform/ThreadNumber.cpp
#include "platform/ThreadNumber.h"

#include "platform/ThreadExitHook.h"

#include <atomic>

namespace qel::platform {

namespace {
std::atomic<uint32_t> gLastNumber{0};
// Trivially destructible, so it stays readable while the thread's other objects are destroyed.
thread_local uint32_t tNumber = 0;
} // namespace

/// Lives from a thread's first number request to the thread's end, which it announces.
struct ThreadEndAnnouncer {
    ~ThreadEndAnnouncer() { ThreadExitHook::_announce(tNumber); }
};

uint32_t currentThreadNumber() {
    if (tNumber == 0) {
        tNumber = gLastNumber.fetch_add(1, std::memory_order_relaxed) + 1;
        thread_local ThreadEndAnnouncer announcer;
        (void)announcer;
    }
    return tNumber;
}

} // namespace qel::platform
