// class_b/dhcp/dhcp_database/CPrstPoolChanges.h
#pragma once
#include <cstdint>

namespace qel {

/// How many pool commits this process has begun or ended: a reader that keeps what the pools
/// hold reads them again once the count moved. A commit counts when it starts writing and
/// again when its work ends (the transaction's commit, for the outermost work). A caller that
/// keeps a transaction open around pool commits settles once it ended that transaction, so
/// that what it committed counts then too.
class CPrstPoolChanges {
public:
    static void note();
    static uint64_t count();
    /// Counts once more when this thread noted a pool commit since it last settled.
    static void settle();

    /// Settles when it goes out of scope: held where a caller ends its transaction.
    struct SettleAtEnd {
        SettleAtEnd() = default;
        SettleAtEnd(const SettleAtEnd&) = delete;
        SettleAtEnd& operator=(const SettleAtEnd&) = delete;
        ~SettleAtEnd() { settle(); }
    };
};

} // namespace qel
