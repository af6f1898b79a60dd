// class_a/standard/CMultiPtr.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CGuard.h"
#include "platform/ThreadExitHook.h"
#include "platform/ThreadNumber.h"

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>

namespace qel {

/// One pointer per thread, keyed by the calling thread's number (never reused). Every operation
/// but pop, empty, copying and the destructor works on the calling thread's entry only.
/// The table never creates a pointee; the user deletes what remove and pop hand back. When a
/// thread ends, its entry goes and the pointee it inserted is deleted, since nobody can reach it
/// any more; entries copied from another table are only dropped (that table owns them).
template <class T, class Lock> class CMultiPtr {
    static_assert(std::is_pointer_v<T>, "a per-thread table holds raw pointers");

public:
    CMultiPtr() { _watch(); }
    explicit CMultiPtr(T first) {
        _watch();
        CGuard<Lock> guard(_lock);
        _entries.emplace(_self(), Entry{first, true});
    }
    CMultiPtr(const CMultiPtr& other) : _entries(_borrowed(other._entries)) { _watch(); }
    CMultiPtr& operator=(const CMultiPtr& other) {
        if (&other == this)
            return *this; // keeps the entries it inserted its own
        Entries copy = _borrowed(other._entries);
        {
            CGuard<Lock> guard(_lock);
            _entries.swap(copy);
        }
        return *this;
    }
    virtual ~CMultiPtr() {
        _unwatch();
        CGuard<Lock> guard(_lock);
        _entries.clear();
    }

    bool exists() const {
        CGuard<Lock> guard(_lock);
        return _entries.find(_self()) != _entries.end();
    }
    bool empty() const {
        CGuard<Lock> guard(_lock);
        return _entries.empty();
    }
    /// The calling thread's pointer; valid until the entry is removed.
    const T& get() const {
        CGuard<Lock> guard(_lock);
        const auto it = _entries.find(_self());
        if (it == _entries.end())
            QEL_THROW(CException, "CMultiPtr::get",
                      CMessage("Failed to find in a multi-pointer object."),
                      CMessage("No Thread Local Storage."));
        return it->second.pointer;
    }
    T& get() {
        CGuard<Lock> guard(_lock);
        const auto it = _entries.find(_self());
        if (it == _entries.end())
            QEL_THROW(CException, "CMultiPtr::get",
                      CMessage("Failed to find in a multi-pointer object."),
                      CMessage("No Thread Local Storage."));
        return it->second.pointer;
    }
    /// Adds the calling thread's entry; returns the number of entries.
    uint64_t insert(T pointer) {
        const uint32_t self = _self();
        CGuard<Lock> guard(_lock);
        const auto it = _entries.lower_bound(self);
        if (it != _entries.end() && it->first == self)
            QEL_THROW(CException, "CMultiPtr::insert",
                      CMessage("Failed to insert in a multi-pointer object for thread id %1.")
                          << self,
                      CMessage("Thread Local Storage already exists."));
        _entries.emplace_hint(it, self, Entry{pointer, true});
        return _entries.size();
    }
    /// Takes the calling thread's entry out; the caller owns the pointer.
    T remove() {
        CGuard<Lock> guard(_lock);
        const auto it = _entries.find(_self());
        if (it == _entries.end())
            QEL_THROW(CException, "CMultiPtr::remove",
                      CMessage("Failed to remove in a multi-pointer object."),
                      CMessage("No Thread Local Storage."));
        T pointer = it->second.pointer;
        _entries.erase(it);
        return pointer;
    }
    /// Takes out the entry of the lowest thread number, whichever thread calls; null when empty.
    T pop() {
        CGuard<Lock> guard(_lock);
        if (_entries.empty())
            return T();
        const auto it = _entries.begin();
        T pointer = it->second.pointer;
        _entries.erase(it);
        return pointer;
    }

private:
    struct Entry {
        T pointer;
        bool owned; // inserted here, not copied from another table
    };
    using Entries = std::map<uint32_t, Entry>;

    static uint32_t _self() { return qel::platform::currentThreadNumber(); }

    static Entries _borrowed(const Entries& entries) {
        Entries copy(entries);
        for (auto& e : copy)
            e.second.owned = false;
        return copy;
    }

    void _watch() {
        _hook = std::make_unique<platform::ThreadExitHook>(
            [this](uint32_t thread) { _threadEnded(thread); });
    }
    // After this no thread-end callback runs on the table any more.
    void _unwatch() { _hook.reset(); }

    // Runs on the ending thread; the pointee is deleted outside the table's lock.
    void _threadEnded(uint32_t thread) {
        Entry entry{T(), false};
        {
            CGuard<Lock> guard(_lock);
            const auto it = _entries.find(thread);
            if (it == _entries.end())
                return;
            entry = it->second;
            _entries.erase(it);
        }
        static_assert(sizeof(*entry.pointer) > 0, "the pointee type must be complete here");
        if (entry.owned)
            delete entry.pointer;
    }

    Entries _entries;
    mutable Lock _lock;
    std::unique_ptr<platform::ThreadExitHook> _hook;
};

} // namespace qel
