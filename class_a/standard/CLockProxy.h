// class_a/standard/CLockProxy.h
#pragma once

namespace qel {

/// What a smart pointer's dereference returns, for one expression: hands out the pointee and,
/// when the method-lock policy P offers lock/unlock, holds that lock from its construction to
/// its destruction. Never copied: the pointer builds it in place as its return value. It must
/// not outlive the pointer that made it.
template <class T, class P>
class CLockProxy {
    static constexpr bool kLocks = requires(const P& policy) {
        policy.lock();
        policy.unlock();
    };

public:
    CLockProxy(T* pointee, const P* policy) : _pointee(pointee), _policy(policy) {
        if constexpr (kLocks)
            _policy->lock();
    }
    ~CLockProxy() {
        if constexpr (kLocks)
            _policy->unlock();
        _pointee = nullptr;
    }
    CLockProxy(const CLockProxy&) = delete;
    CLockProxy& operator=(const CLockProxy&) = delete;

    /// No check, no lock of its own.
    T& operator*() const { return *_pointee; }
    T* operator->() const { return _pointee; }

private:
    T* _pointee;
    const P* _policy;
};

} // namespace qel
