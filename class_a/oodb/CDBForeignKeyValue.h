// class_a/oodb/CDBForeignKeyValue.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"

namespace qel {

class CDBForeignKeyClass;
class CDBResultClone;

/// The value of one foreign-key column of a record: the referenced record once resolved and a
/// stale flag (true until the cached record is known to match the column).
class CDBForeignKeyValue {
public:
    /// Stale; the key class stays its prototype's.
    explicit CDBForeignKeyValue(const CDBForeignKeyClass* keyClass,
                                const CDBClonePtr& record = CDBClonePtr())
        : _record(record), _keyClass(keyClass) {}
    CDBForeignKeyValue(const CDBForeignKeyValue&) = default;
    CDBForeignKeyValue& operator=(CDBForeignKeyValue other) {
        swap(other);
        return *this;
    }
    virtual ~CDBForeignKeyValue();

    void swap(CDBForeignKeyValue& other);

    CDBClonePtr record() const { return _record; }
    bool hasRecord() const { return _record.isValid(); }
    /// The stale flag stays as it is.
    void setRecord(CDBClonePtr record) { _record = record; }
    const CDBForeignKeyClass* keyClass() const { return _keyClass; }
    bool isStale() const { return _stale; }
    void setStale(bool stale) { _stale = stale; }

    /// The cached record; a stale value throws CDBException<15>.
    CDBResultClone* operator->() const;

private:
    CDBClonePtr _record;
    bool _stale = true;
    const CDBForeignKeyClass* _keyClass = nullptr;
};

} // namespace qel
