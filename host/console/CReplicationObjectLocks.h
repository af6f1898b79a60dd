// host/console/CReplicationObjectLocks.h
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qel::host {

/// The objects the replication appliers of this process have looked up, each held by one
/// applier from its look-up to the end of that applier's database transaction: two sessions
/// that add one object at once (a peer's change and an operator's) would otherwise both find it
/// absent and both store it. An object is named by its key's hash; two keys of one hash only
/// make one applier wait for the other. Of two or more owners that wait for each other's
/// objects, the one that began holding last is refused at once and the others go on waiting,
/// so that two transactions taking the same objects in opposite orders cannot refuse each
/// other for ever. One mutex guards everything; the notice is called without it.
class CReplicationObjectLocks {
public:
    using Owner = const void*;
    using Clock = std::chrono::system_clock;

    /// The reason of a refusal when another applier held the object past the wait.
    static const char* heldFailure() {
        return "Another session's open transaction holds the same object.";
    }
    /// The reason of a refusal when the holder waits, directly or through others, for an object
    /// the refused owner holds, and began holding before it.
    static const char* deadlockFailure() {
        return "Another session's open transaction holds the same object and waits for one "
               "this transaction holds.";
    }

    enum class Result { Held, Busy, Deadlock };

    /// Who holds the object another owner waits for, and since when.
    struct Holder {
        /// The holding owner's session, as it named itself.
        std::string session;
        Clock::time_point since;
    };
    /// Called, without the lock, when an owner starts waiting for a hold not told of before,
    /// at most once a minute for each holding owner.
    using Notice = std::function<void(const Holder&)>;
    static constexpr std::chrono::seconds kNoticeEvery{60};

    /// The process's one set.
    static CReplicationObjectLocks& instance();

    /// Holds the object for the owner, which may hold it already; waits while another owner
    /// holds it, at most `wait`: Busy when the other still holds it, Deadlock when the wait
    /// closes a circle of owners waiting for each other and this owner began holding last.
    /// `session` names the owner in the notices of its holds (as its first hold named it).
    Result hold(const std::string& key, Owner owner, std::chrono::milliseconds wait,
                const std::string& session = std::string(), const Notice& notice = Notice());
    /// Lets go of every object the owner holds.
    void release(Owner owner);

private:
    struct Hold {
        Owner owner = nullptr;
        Clock::time_point since;
        bool told = false;
    };
    struct OwnerState {
        /// When it began holding, in the order of all owners.
        uint64_t age = 0;
        std::string session;
        std::vector<uint64_t> objects;
        Clock::time_point lastNotice{};
        bool noticed = false;
    };

    /// The owner that began holding last of those that wait for each other with the owner,
    /// which is about to wait for the holder; null when they do not.
    Owner _youngestOfCircle(Owner owner, Owner holder) const;

    std::mutex _lock;
    std::condition_variable _released;
    std::unordered_map<uint64_t, Hold> _holders;
    std::unordered_map<Owner, OwnerState> _owners;
    /// The object each waiting owner waits for.
    std::unordered_map<Owner, uint64_t> _waiting;
    /// Owners refused to end a circle, told at their next look.
    std::unordered_set<Owner> _refused;
    uint64_t _ages = 0;
};

} // namespace qel::host
