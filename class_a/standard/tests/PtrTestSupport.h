// class_a/standard/tests/PtrTestSupport.h
#pragma once
#include "class_a/standard/CLockProxy.h"
#include "class_a/standard/CMREvent.h"
#include "class_a/standard/CMethodLockPolicy.h"
#include "class_a/standard/CMutex.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace qel::test {

/// What happened to the pointees of one test.
struct Tally {
    int deleted = 0;
    int locks = 0;
    int unlocks = 0;
};

/// A pointee that counts its deletion and its own lock calls.
class Tracked {
public:
    explicit Tracked(Tally& tally, int value = 0) : _tally(&tally), _value(value) {}
    virtual ~Tracked() { ++_tally->deleted; }
    int lock() { return ++_tally->locks; }
    int unlock() { return ++_tally->unlocks; }

    Tally* _tally;
    int _value;
};

/// Base of persistent-like objects: counts its holders itself.
class RefCounted {
public:
    virtual ~RefCounted() = default;
    void addReference() { ++_references; }
    int32_t removeReference() { return --_references; }
    int32_t references() const { return _references; }

private:
    int32_t _references = 0;
};

class IRecord : public RefCounted {
public:
    virtual int id() const = 0;
};

class Record : public IRecord {
public:
    Record(int& deleted, int id) : _deleted(&deleted), _id(id) {}
    ~Record() override { ++*_deleted; }
    int id() const override { return _id; }

private:
    int* _deleted;
    int _id;
};

/// Starts threads together and joins them at the end of the scope.
class ThreadGroup {
public:
    template <class Fn>
    void start(Fn fn) {
        _threads.emplace_back([this, fn]() mutable {
            _gate.wait();
            fn();
        });
    }
    void go() { _gate.signal(); }
    void join() {
        go();
        for (auto& t : _threads)
            if (t.joinable())
                t.join();
    }
    ~ThreadGroup() { join(); }

private:
    CMREvent _gate;
    std::vector<std::thread> _threads;
};

/// The hooks a pointer calls, in order.
inline std::vector<std::string>& hookLog() {
    static std::vector<std::string> log;
    return log;
}

template <class T>
class SpyOwnerPolicy : public CSTOwnerPolicy<T> {
    using Base = CSTOwnerPolicy<T>;

public:
    SpyOwnerPolicy() = default;
    explicit SpyOwnerPolicy(T* p) : Base(p) {}
    SpyOwnerPolicy& operator=(T* p) {
        Base::operator=(p);
        return *this;
    }
    void increment() {
        hookLog().push_back("increment");
        Base::increment();
    }
    int32_t decrement() {
        const int32_t remaining = Base::decrement();
        hookLog().push_back("decrement " + std::to_string(remaining));
        return remaining;
    }
    void freeCount() {
        hookLog().push_back("freeCount");
        Base::freeCount();
    }
    bool owns() const {
        hookLog().push_back("owns");
        return Base::owns();
    }
};

template <class T>
class SpyMethodLockPolicy : public CNoMethodLockPolicy<T> {
    using Base = CNoMethodLockPolicy<T>;

public:
    SpyMethodLockPolicy() = default;
    explicit SpyMethodLockPolicy(T* p) : Base(p) {}
    SpyMethodLockPolicy& operator=(T* p) {
        Base::operator=(p);
        return *this;
    }
    CLockProxy<T, SpyMethodLockPolicy> makeProxy() const {
        hookLog().push_back("makeProxy");
        return {this->_pointee, this};
    }
    void freeLock() { hookLog().push_back("freeLock"); }
};

template <class T>
class SpyObjectLockPolicy : public CNoObjectLockPolicy<T> {
    using Base = CNoObjectLockPolicy<T>;

public:
    SpyObjectLockPolicy() = default;
    explicit SpyObjectLockPolicy(T* p) : Base(p) {}
    SpyObjectLockPolicy& operator=(T* p) {
        Base::operator=(p);
        return *this;
    }
    void lock() { hookLog().push_back("lock"); }
    void unlock() { hookLog().push_back("unlock"); }
};

/// A pointee whose destruction shows in the hook log.
struct Logged {
    virtual ~Logged() { hookLog().push_back("delete"); }
};

/// Reaches the family mutex of a method-locked pointer.
template <class Ptr>
class MutexProbe : public Ptr {
public:
    using Ptr::Ptr;
    using Ptr::operator=;
    CMutex* mutex() const { return this->_mutex; }
};

/// True when the calling thread holds the mutex: it can unlock it (and then locks it again).
inline bool heldHere(CMutex* mutex) {
    if (mutex->unlock() == 0)
        return false;
    mutex->lock();
    return true;
}

/// How many times the calling thread holds the mutex; leaves it held as often.
inline int holdDepth(CMutex* mutex) {
    int depth = 0;
    while (mutex->unlock() != 0)
        ++depth;
    for (int i = 0; i < depth; ++i)
        mutex->lock();
    return depth;
}

} // namespace qel::test
