// host/console/CReplicationObjectLocks.cpp
#include "host/console/CReplicationObjectLocks.h"

#include <optional>

namespace qel::host {

// Keeps one table of held objects for the whole process, on which appliers block. `hold` loops
// under the mutex: it looks for a refusal, then for a free or own object, then for a circle of
// waiters, and otherwise sleeps until `release` or a refusal wakes it. `_holders` and `_waiting`
// together form the chain that `_youngestOfCircle` follows. What an owner took stays held until
// `release`, also after Busy or Deadlock, so its caller must call that at the end.
CReplicationObjectLocks& CReplicationObjectLocks::instance() {
    static CReplicationObjectLocks locks;
    return locks;
}

CReplicationObjectLocks::Owner CReplicationObjectLocks::_youngestOfCircle(Owner owner,
                                                                          Owner holder) const {
    // Say A (age 1) holds x and waits for y, and B (age 2) holds y and asks for x. The walk starts
    // at A, goes through y back to B, and returns B, the higher age.
    Owner youngest = owner;
    const auto ageOf = [&](Owner o) {
        const auto found = _owners.find(o);
        return found == _owners.end() ? uint64_t{0} : found->second.age;
    };
    // Each owner waits for one object: the chain from the holder is a path, which either ends
    // or comes back to the owner. Any other loop would not pass through it.
    Owner at = holder;
    // A path visits each waiting owner once at most, so the size of `_waiting` bounds the walk
    // even if it meets a loop without the owner.
    for (size_t steps = 0; steps <= _waiting.size(); ++steps) {
        if (at == owner)
            return youngest;
        if (ageOf(at) > ageOf(youngest))
            youngest = at;
        const auto waits = _waiting.find(at);
        if (waits == _waiting.end())
            return nullptr;
        const auto next = _holders.find(waits->second);
        if (next == _holders.end())
            return nullptr;
        at = next->second.owner;
    }
    return nullptr;
}

CReplicationObjectLocks::Result
CReplicationObjectLocks::hold(const std::string& key, Owner owner, std::chrono::milliseconds wait,
                              const std::string& session, const Notice& notice) {
    const uint64_t id = std::hash<std::string>{}(key);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock<std::mutex> guard(_lock);
    OwnerState& own = _owners[owner];
    // Ages start at 1, so 0 marks a state just created by the look-up above.
    if (own.age == 0) {
        own.age = ++_ages;
        own.session = session;
    }
    for (;;) {
        // Looked at before the object, so a refused owner gets Deadlock even if the object has
        // become free meanwhile.
        if (_refused.erase(owner) != 0) {
            _waiting.erase(owner);
            return Result::Deadlock;
        }
        const auto found = _holders.find(id);
        if (found == _holders.end()) {
            Hold& taken = _holders[id];
            taken.owner = owner;
            taken.since = Clock::now();
            _owners[owner].objects.push_back(id);
            _waiting.erase(owner);
            return Result::Held;
        }
        if (found->second.owner == owner) {
            _waiting.erase(owner);
            return Result::Held;
        }
        if (const Owner youngest = _youngestOfCircle(owner, found->second.owner)) {
            if (youngest == owner) {
                _waiting.erase(owner);
                return Result::Deadlock;
            }
            // The younger one is told at its next look, and lets go of what it holds.
            _refused.insert(youngest);
            // All waiters share one condition variable, so all are woken for the refused one to
            // see its mark.
            _released.notify_all();
        }
        std::optional<Holder> tell;
        // `told` is set only when a notice goes out; a hold passed over because of the interval
        // can still be told of later.
        if (notice && !found->second.told) {
            OwnerState& holding = _owners[found->second.owner];
            const auto now = Clock::now();
            if (!holding.noticed || now - holding.lastNotice >= kNoticeEvery) {
                holding.noticed = true;
                holding.lastNotice = now;
                found->second.told = true;
                tell = Holder{holding.session, found->second.since};
            }
        }
        // Recorded before the mutex is let go, so that other owners' circle searches see this
        // wait.
        _waiting[owner] = id;
        if (tell) {
            guard.unlock();
            notice(*tell);
            guard.lock();
            // Anything may have changed while the mutex was free, so the object is looked up
            // afresh.
            continue;
        }
        if (_released.wait_until(guard, deadline) == std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline) {
            // At the deadline the object may just have become free or this owner been refused;
            // then the loop runs once more to return that result instead of Busy.
            const auto still = _holders.find(id);
            if (still != _holders.end() && still->second.owner != owner &&
                _refused.count(owner) == 0) {
                _waiting.erase(owner);
                return Result::Busy;
            }
        }
    }
}

// Dropping the owner's state drops its age too: if it holds again, it counts as the youngest.
void CReplicationObjectLocks::release(Owner owner) {
    {
        std::lock_guard<std::mutex> guard(_lock);
        _waiting.erase(owner);
        _refused.erase(owner);
        const auto found = _owners.find(owner);
        if (found == _owners.end())
            return;
        for (const uint64_t object : found->second.objects)
            _holders.erase(object);
        _owners.erase(found);
    }
    _released.notify_all();
}

} // namespace qel::host
