// class_a/oodb/CDBRecordBatch.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace qel {

/// The records of one select in the order they were added, with a status byte that the batch
/// only carries along. Room for 1000 records is reserved when the first comes, so that a batch
/// that stays empty allocates nothing.
class CDBRecordBatch {
public:
    using Records = std::vector<CDBClonePtr>;
    using iterator = Records::iterator;
    using const_iterator = Records::const_iterator;
    static constexpr uint64_t kReserved = 1000;

    CDBRecordBatch() = default;
    CDBRecordBatch(const CDBRecordBatch& other) : _status(other._status) {
        if (!other._records.empty())
            _reserve();
        _records = other._records;
    }
    CDBRecordBatch& operator=(const CDBRecordBatch& other);
    virtual ~CDBRecordBatch();

    bool status() const { return _status; }
    void setStatus(bool status) { _status = status; }

    /// Copies of the other's records at the end, then the other's status; nothing for itself.
    void append(const CDBRecordBatch& other);
    /// Adds a holder; a holder that is an element of this batch is safe.
    void push_back(const CDBClonePtr& record);
    /// Takes the holder's reference; the holder is left empty. Inline while room is left.
    [[gnu::always_inline]] void push_back(CDBClonePtr&& record) {
        if (_records.size() < _records.capacity()) [[likely]]
            _records.push_back(std::move(record));
        else
            _grow(std::move(record));
    }
    void clear() { _records.clear(); }
    iterator erase(iterator first, iterator last) { return _records.erase(first, last); }
    iterator erase(iterator position) { return _records.erase(position); }

    uint64_t size() const { return _records.size(); }
    bool empty() const { return _records.empty(); }
    /// Unchecked.
    CDBClonePtr& operator[](uint64_t index) { return _records[index]; }
    const CDBClonePtr& operator[](uint64_t index) const { return _records[index]; }
    iterator begin() { return _records.begin(); }
    iterator end() { return _records.end(); }
    const_iterator begin() const { return _records.begin(); }
    const_iterator end() const { return _records.end(); }

private:
    /// push_back of a batch without room left.
    void _grow(CDBClonePtr&& record);
    void _reserve() {
        if (_records.capacity() < kReserved)
            _records.reserve(kReserved);
    }

    bool _status = false;
    Records _records;
};

} // namespace qel
