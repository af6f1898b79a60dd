// class_a/standard/CGeneralPtrPool.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CGeneralPtrPoolSizeException.h"
#include "class_a/standard/CObject.h"
#include "platform/ThreadNumber.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qel {

/// A pool of shared pointers of type P whose pointees are recycled: an entry is free when the
/// pool is its only holder. Free entries are kept at the front (new ones are added there),
/// handed-out ones at the back. The pointee must offer reset(), which blanks it on hand-out.
/// No lock: a pool is used by one thread at a time.
template <class P> class CGeneralPtrPool : public CObject {
public:
    explicit CGeneralPtrPool(const std::string& name) : _name(name) {}
    CGeneralPtrPool(const CGeneralPtrPool&) = delete;
    CGeneralPtrPool& operator=(const CGeneralPtrPool&) = delete;
    ~CGeneralPtrPool() override {
        // Released front first, as a queue would be.
        _normalise();
        for (P& entry : _entries)
            entry = P();
    }

    void string(const std::string&) override {}
    std::string string() const override { return std::string(); }

    /// A free entry, blanked; it stays in the pool (at the back) while the caller holds it.
    P top() { return top(platform::currentThreadNumber()); }
    /// top() for a caller that knows its thread number (platform::currentThreadNumber()).
    P top(uint32_t user) {
        return top(user, [](auto& pointee) { pointee.reset(); });
    }
    /// top(user) with `recycle(pointee)` in place of reset(), for a caller that gives the entry
    /// its new state at once (what reset() and that caller's own changes give together).
    template <class Recycle> P top(uint32_t user, Recycle&& recycle) {
        _lastUser = user;
        if (_entries.empty())
            QEL_THROW_SEV(CGeneralPtrPoolSizeException, CException::Debug, "CGeneralPtrPool::top",
                          CMessage("Cache miss in smart pointer pool."),
                          CMessage("Cache '%1' is empty.") << _name);
        if (!_isFree(_entries[_front])) {
            _compact();
            if (!_isFree(_entries[_front]))
                QEL_THROW_SEV(CGeneralPtrPoolSizeException, CException::Debug,
                              "CGeneralPtrPool::top", CMessage("Cache miss in smart pointer pool."),
                              CMessage("Cache '%1' with size %2 is too small.")
                                  << _name << static_cast<uint64_t>(_entries.size()));
        }
        P& slot = _entries[_front];
        // Moving the front entry to the back is moving the front mark past it.
        _front = _front + 1 == _entries.size() ? 0 : _front + 1;
        if (slot.count() != 1)
            QEL_THROW(CException, "CGeneralPtrPool::top",
                      CMessage("Logical inconsistency in cache '%1' with size %2.")
                          << _name << static_cast<uint64_t>(_entries.size()),
                      CMessage("Attempt to recycle an in-use pointer."));
        // Pools take no lock (see above), so the pointee is reached without the access proxy.
        recycle(*slot.get());
        return slot;
    }
    /// top(user, recycle) for the usual case, in line: the entry handed out, held by the pool
    /// (the caller takes its own copy), when the front entry is free; otherwise null and nothing
    /// changes (top then gathers the free entries or reports the miss).
    template <class Recycle> const P* takeFree(uint32_t user, Recycle&& recycle) {
        if (_entries.empty() || !_isFree(_entries[_front]))
            return nullptr;
        _lastUser = user;
        P& slot = _entries[_front];
        _front = _front + 1 == _entries.size() ? 0 : _front + 1;
        recycle(*slot.get());
        return &slot;
    }
    /// Adds the entry at the front.
    void push(P entry) {
        _lastUser = platform::currentThreadNumber();
        // Moves the entries after it: pools grow seldom and top runs for every entry handed
        // out, so the store is an array, which top indexes without a deque's block lookup.
        _entries.insert(_entries.begin() + static_cast<std::ptrdiff_t>(_front), std::move(entry));
    }
    uint64_t size() const { return _entries.size(); }
    const std::string& name() const { return _name; }
    uint32_t lastUser() const { return _lastUser; }

private:
    static bool _isFree(const P& entry) { return entry.isValid() && entry.count() == 1; }
    /// Puts the front entry first in the store: the entries are _entries[_front..] followed by
    /// _entries[..._front), so that top needs no pop and push.
    void _normalise() {
        if (_front != 0)
            std::rotate(_entries.begin(), _entries.begin() + static_cast<std::ptrdiff_t>(_front),
                        _entries.end());
        _front = 0;
    }
    /// Gathers the free entries at the front, in their order. Positions count from the front
    /// mark round the store, so that the entries need not be rotated first.
    void _compact() {
        const size_t count = _entries.size();
        size_t write = _front;
        for (size_t read = _front, seen = 0; seen < count; ++seen) {
            if (_isFree(_entries[read])) {
                if (read != write)
                    std::swap(_entries[read], _entries[write]);
                write = write + 1 == count ? 0 : write + 1;
            }
            read = read + 1 == count ? 0 : read + 1;
        }
    }

    std::vector<P> _entries;
    size_t _front = 0;
    uint32_t _lastUser = 0;
    std::string _name;
};

} // namespace qel
