// class_b/dhcp/dhcp_database/CPrstPoolChanges.h
#pragma once
#include <cstdint>

namespace qel {

/// How many pool commits this process has begun or ended: a reader that keeps what the pools
/// hold reads them again once the count moved. A commit counts when it starts writing and
/// again when its work ends (the transaction's commit, for the outermost work).
class CPrstPoolChanges {
public:
    static void note();
    static uint64_t count();
};

} // namespace qel
