// class_a/security/CSecuredNoMethodLockPolicy.h
#pragma once
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CSecuredLockProxy.h"

#include <cstdint>
#include <memory>

namespace qel {

/// Method-lock policy of the pointers that hold persistent records: takes no lock and may carry
/// a security strategy. With a strategy, every object that enters the pointer by assignment is
/// stamped by it, and checked proxies ask it for read access. Without one, an object that
/// enters by assignment gets all rights and every access is unchecked: code inside the server
/// acts as the server itself, so this is no protection against remote callers.
///
/// Copies of a pointer share its strategy under a count: a copy that takes another object
/// continues with its own copy of the strategy, and a strategy is deleted only by the last
/// policy that refers to it, so no pointer is ever left with a strategy bound to another
/// object or with a deleted one.
template <class T> class CSecuredNoMethodLockPolicy {
public:
    using Strategy = CSecurityStrategy<T>;
    using Proxy = CSecuredLockProxy<T, CSecuredNoMethodLockPolicy>;

    CSecuredNoMethodLockPolicy() = default;
    /// The object is not stamped; its rights stay as they are.
    explicit CSecuredNoMethodLockPolicy(T* pointee) : _pointee(pointee) {}
    CSecuredNoMethodLockPolicy(const CSecuredNoMethodLockPolicy& other)
        : _pointee(other._pointee), _strategy(other._strategy), _users(other._users) {
        if (_users != nullptr)
            ++*_users;
    }
    CSecuredNoMethodLockPolicy& operator=(const CSecuredNoMethodLockPolicy& other) {
        if (other._users != nullptr)
            ++*other._users;
        _drop();
        _pointee = other._pointee;
        _strategy = other._strategy;
        _users = other._users;
        return *this;
    }
    /// The new object is stamped by the strategy (a shared strategy is copied first), or gets
    /// all rights when there is none.
    CSecuredNoMethodLockPolicy& operator=(T* pointee) {
        if (_strategy != nullptr && *_users > 1 && pointee != _strategy->object())
            _own(std::make_unique<Strategy>(*_strategy));
        _pointee = pointee;
        if (_strategy != nullptr)
            _strategy->setObject(pointee);
        else if (pointee != nullptr)
            pointee->setRights(CAccessRights(CAccessRights::All));
        return *this;
    }
    virtual ~CSecuredNoMethodLockPolicy() { _drop(); }

    /// Takes over a heap strategy and stamps the current object with it; null changes nothing.
    CSecuredNoMethodLockPolicy& _setStrategy(Strategy* strategy) {
        if (strategy == nullptr)
            return *this;
        if (strategy != _strategy)
            _own(std::unique_ptr<Strategy>(strategy));
        _strategy->setObject(_pointee);
        return *this;
    }
    Strategy* strategy() const { return _strategy; }

    /// Unchecked.
    Proxy makeProxy() const { return Proxy(_pointee, this); }
    /// Checked when a strategy is asked for and this policy holds one. The check always uses
    /// the strategy bound to this policy's object, so a caller's stale pointer is never
    /// followed.
    Proxy makeProxy(const Strategy* strategy) const {
        if (strategy == nullptr || _strategy == nullptr)
            return Proxy(_pointee, this);
        return Proxy(_strategy, this);
    }
    /// The last release of the object: the strategy clears the object's rights and this policy
    /// lets it go.
    void freeLock() {
        if (_strategy == nullptr)
            return;
        _strategy->detachObject();
        _drop();
    }

protected:
    T* _pointee = nullptr;

private:
    /// Replaces this policy's share by sole ownership of the strategy.
    void _own(std::unique_ptr<Strategy> strategy) {
        auto users = std::make_unique<int32_t>(1);
        _drop();
        _strategy = strategy.release();
        _users = users.release();
    }
    void _drop() {
        if (_users != nullptr && --*_users == 0) {
            delete _strategy;
            delete _users;
        }
        _strategy = nullptr;
        _users = nullptr;
    }

    Strategy* _strategy = nullptr;
    int32_t* _users = nullptr;
};

} // namespace qel
