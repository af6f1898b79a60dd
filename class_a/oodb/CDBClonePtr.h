// class_a/oodb/CDBClonePtr.h
#pragma once
#include <cstdint>

namespace qel {

class CDBResultClone;

/// Intrusive counting handle of a heap record: holding a record means holding one reference,
/// and the record deletes itself when its last holder lets go. One thread at a time.
class CDBClonePtr {
public:
    CDBClonePtr() = default;
    /// Adds a reference when the record is not null.
    CDBClonePtr(CDBResultClone* record) { _attach(record); }
    CDBClonePtr(const CDBClonePtr& other) { _attach(other._record); }
    /// Takes the other's reference; the other is left empty.
    CDBClonePtr(CDBClonePtr&& other) noexcept : _record(other._record) { other._record = nullptr; }
    /// An empty holder (one moved from, as a rule) makes no call.
    ~CDBClonePtr() {
        if (_record != nullptr)
            _release();
    }
    /// Nothing happens when both hold the same record.
    CDBClonePtr& operator=(const CDBClonePtr& other);
    /// Takes the other's reference and lets go of the one held before; the other is left
    /// empty. Moving a holder into itself changes nothing.
    CDBClonePtr& operator=(CDBClonePtr&& other) noexcept;
    CDBClonePtr& operator=(CDBResultClone* record) {
        reset(record);
        return *this;
    }

    /// The same rule as assignment, for a raw record.
    void reset(CDBResultClone* record = nullptr);
    /// One more reference on the held record, without a second holder.
    void addRef();

    CDBResultClone* get() const { return _record; }
    CDBResultClone* operator->() const { return _record; }
    CDBResultClone& operator*() const { return *_record; }
    bool isValid() const { return _record != nullptr; }

    bool operator==(const CDBClonePtr& other) const { return _record == other._record; }
    bool operator!=(const CDBClonePtr& other) const { return _record != other._record; }

    void _attach(CDBResultClone* record);
    /// Releases the held record, if any, and becomes empty.
    void _release();

private:
    CDBResultClone* _record = nullptr;
};

} // namespace qel
