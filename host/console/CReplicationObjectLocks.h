// host/console/CReplicationObjectLocks.h
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qel::host {

/// The objects the replication appliers of this process have looked up, each held by one
/// applier from its look-up to the end of that applier's database transaction: two sessions
/// that add one object at once (a peer's change and an operator's) would otherwise both find it
/// absent and both store it. An object is named by its key's hash; two keys of one hash only
/// make one applier wait for the other.
class CReplicationObjectLocks {
public:
    using Owner = const void*;

    /// The reason of a refusal when another applier held the object past the wait.
    static const char* heldFailure() {
        return "Another session's open transaction holds the same object.";
    }

    /// The process's one set.
    static CReplicationObjectLocks& instance();

    /// Holds the object for the owner, which may hold it already; waits while another owner
    /// holds it, at most `wait`. False when the other still holds it.
    bool hold(const std::string& key, Owner owner, std::chrono::milliseconds wait);
    /// Lets go of every object the owner holds.
    void release(Owner owner);

private:
    std::mutex _lock;
    std::condition_variable _released;
    std::unordered_map<uint64_t, Owner> _holders;
    std::unordered_map<Owner, std::vector<uint64_t>> _byOwner;
};

} // namespace qel::host
