// class_a/standard/CGeneralPtrPool.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CGeneralPtrPoolSizeException.h"
#include "class_a/standard/CObject.h"
#include "platform/ThreadNumber.h"

#include <cstdint>
#include <deque>
#include <string>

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
        while (!_entries.empty())
            _entries.pop_front();
    }

    void string(const std::string&) override {}
    std::string string() const override { return std::string(); }

    /// A free entry, blanked; it stays in the pool (at the back) while the caller holds it.
    P top() {
        _lastUser = platform::currentThreadNumber();
        if (_entries.empty())
            QEL_THROW_SEV(CGeneralPtrPoolSizeException, CException::Debug, "CGeneralPtrPool::top",
                          CMessage("Cache miss in smart pointer pool."),
                          CMessage("Cache '%1' is empty.") << _name);
        if (!_isFree(_entries.front())) {
            _compact();
            if (!_isFree(_entries.front()))
                QEL_THROW_SEV(CGeneralPtrPoolSizeException, CException::Debug,
                              "CGeneralPtrPool::top", CMessage("Cache miss in smart pointer pool."),
                              CMessage("Cache '%1' with size %2 is too small.")
                                  << _name << static_cast<uint64_t>(_entries.size()));
        }
        P entry = _entries.front();
        _entries.pop_front();
        if (entry.count() != 1) {
            _entries.push_back(entry);
            QEL_THROW(CException, "CGeneralPtrPool::top",
                      CMessage("Logical inconsistency in cache '%1' with size %2.")
                          << _name << static_cast<uint64_t>(_entries.size()),
                      CMessage("Attempt to recycle an in-use pointer."));
        }
        entry->reset();
        _entries.push_back(entry);
        return entry;
    }
    /// Adds the entry at the front.
    void push(P entry) {
        _lastUser = platform::currentThreadNumber();
        _entries.push_front(entry);
    }
    uint64_t size() const { return _entries.size(); }
    const std::string& name() const { return _name; }
    uint32_t lastUser() const { return _lastUser; }

private:
    static bool _isFree(const P& entry) { return entry.isValid() && entry.count() == 1; }
    /// Gathers the free entries at the front, in their order.
    void _compact() {
        size_t write = 0;
        for (size_t read = 0; read < _entries.size(); ++read)
            if (_isFree(_entries[read])) {
                if (read != write)
                    std::swap(_entries[read], _entries[write]);
                ++write;
            }
    }

    std::deque<P> _entries;
    uint32_t _lastUser = 0;
    std::string _name;
};

} // namespace qel
