// class_b/dhcp/dhcp_database/CPrstPoolChanges.cpp
#include "class_b/dhcp/dhcp_database/CPrstPoolChanges.h"

#include <atomic>

namespace qel {

namespace {

std::atomic<uint64_t>& changes() {
    static std::atomic<uint64_t> count{0};
    return count;
}

} // namespace

void CPrstPoolChanges::note() {
    changes().fetch_add(1, std::memory_order_acq_rel);
}

uint64_t CPrstPoolChanges::count() {
    return changes().load(std::memory_order_acquire);
}

} // namespace qel
