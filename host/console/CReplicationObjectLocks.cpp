// host/console/CReplicationObjectLocks.cpp
#include "host/console/CReplicationObjectLocks.h"

#include <functional>

namespace qel::host {

CReplicationObjectLocks& CReplicationObjectLocks::instance() {
    static CReplicationObjectLocks locks;
    return locks;
}

bool CReplicationObjectLocks::hold(const std::string& key, Owner owner,
                                   std::chrono::milliseconds wait) {
    const uint64_t object = std::hash<std::string>{}(key);
    std::unique_lock<std::mutex> guard(_lock);
    const auto free = [&] {
        const auto found = _holders.find(object);
        return found == _holders.end() || found->second == owner;
    };
    if (!_released.wait_for(guard, wait, free))
        return false;
    if (_holders.emplace(object, owner).second)
        _byOwner[owner].push_back(object);
    return true;
}

void CReplicationObjectLocks::release(Owner owner) {
    std::vector<uint64_t> objects;
    {
        std::lock_guard<std::mutex> guard(_lock);
        const auto found = _byOwner.find(owner);
        if (found == _byOwner.end())
            return;
        objects.swap(found->second);
        _byOwner.erase(found);
        for (const uint64_t object : objects)
            _holders.erase(object);
    }
    _released.notify_all();
}

} // namespace qel::host
