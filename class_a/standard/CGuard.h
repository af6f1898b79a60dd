// class_a/standard/CGuard.h
#pragma once

namespace qel {

/// Scoped lock: acquires the lock on construction, waiting for it, and releases it on
/// destruction, also when an exception leaves the scope. The results are not looked at.
template <class Lock>
class CGuard {
public:
    explicit CGuard(Lock& lock) : _lock(&lock) { _lock->acquire(); }
    virtual ~CGuard() { _lock->release(); }
    CGuard(const CGuard&) = delete;
    CGuard& operator=(const CGuard&) = delete;

private:
    Lock* _lock;
};

} // namespace qel
