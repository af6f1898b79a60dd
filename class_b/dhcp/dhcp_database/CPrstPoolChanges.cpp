// class_b/dhcp/dhcp_database/CPrstPoolChanges.cpp
#include "class_b/dhcp/dhcp_database/CPrstPoolChanges.h"

#include <atomic>

namespace qel {

namespace {

std::atomic<uint64_t>& changes() {
    static std::atomic<uint64_t> count{0};
    return count;
}

// Whether this thread noted a pool commit since it last settled.
thread_local bool unsettled = false;

} // namespace

void CPrstPoolChanges::note() {
    unsettled = true;
    changes().fetch_add(1, std::memory_order_acq_rel);
}

uint64_t CPrstPoolChanges::count() {
    return changes().load(std::memory_order_acquire);
}

void CPrstPoolChanges::settle() {
    if (!unsettled)
        return;
    unsettled = false;
    changes().fetch_add(1, std::memory_order_acq_rel);
}

} // namespace qel
