// class_a/oodb/CDBResultClone.h
#pragma once
#include "class_a/oodb/CDBForeignKeyMap.h"
#include "class_a/oodb/CDBLargeBlobMap.h"
#include "class_a/oodb/CDBStringMap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

class CDBBaseSession;
class CDBResultPrototype;

/// One row of one table: column texts by case-sensitive name, state flags, the prototype and
/// session it came from, its large blobs and foreign keys. A record lives on the heap and is
/// owned by its reference count (CDBClonePtr holders); at 0 it leaves its prototype's cache and
/// deletes itself, unless the prototype takes it back to make it again. One thread at a time.
class CDBResultClone : public CDBStringMap {
public:
    /// A record of the prototype's table: its columns at the prototype's values, its session,
    /// the given large-blob map (taken over) and an empty foreign-key map.
    CDBResultClone(CDBResultPrototype* prototype, bool refreshable,
                   std::unique_ptr<CDBLargeBlobMap> largeBlobs);
    /// The record part of a prototype: no prototype link, an empty foreign-key map.
    CDBResultClone(const std::string& tableName, CDBBaseSession* session,
                   std::unique_ptr<CDBLargeBlobMap> largeBlobs);
    /// Only a prototype link (a default prototype passes itself); no foreign-key map.
    explicit CDBResultClone(CDBResultPrototype* prototype);
    /// Pairs, flags, prototype, session and refreshable; a count of 0, a clone of the blob map
    /// and a copy of the foreign-key map.
    CDBResultClone(const CDBResultClone& other);
    CDBResultClone& operator=(const CDBResultClone&) = delete;
    ~CDBResultClone() override;

    /// "PK" as an unsigned 32-bit number; 0 when the record was never stored.
    uint32_t primaryKey() const;
    void setPrimaryKey(uint32_t key);
    void clearPrimaryKey();
    bool isNew() const;
    static const std::string& keyColumn();
    /// The key a new record is stored with, taken from its table's sequence before it is
    /// written (0: none, the facade takes the next one). Copies and renewed records hold none.
    uint32_t reservedKey() const { return _reservedKey; }
    void reserveKey(uint32_t key) { _reservedKey = key; }

    bool isDeleted() const { return _deleted; }
    /// Deleted and modified.
    void markDeleted();
    /// Not deleted, modified.
    void unmarkDeleted();
    /// Not deleted; modified stays.
    void clearDeleted() { _deleted = false; }

    CDBResultPrototype* prototype() const { return _prototype; }
    /// A prototype that goes before its cached records cuts their links, so that their
    /// release does not look into it.
    void detachPrototype() { _prototype = nullptr; }
    CDBBaseSession* session() const { return _session; }
    CDBLargeBlobMap* largeBlobs() const { return _largeBlobs.get(); }
    CDBForeignKeyMap* foreignKeys() const { return _foreignKeys.get(); }
    bool refreshable() const { return _refreshable; }
    void setRefreshable(bool refreshable) { _refreshable = refreshable; }

    int32_t refCount() const { return _refCount; }
    void addRef() { ++_refCount; }
    /// One reference less, never deleting (a prototype's cache gives its reference back).
    void dropRef() { --_refCount; }
    /// One reference less; at 0 the record leaves its prototype's cache and deletes itself.
    /// Returns the remaining count.
    int32_t release();

    /// Lets go of what a deleted record lets go of (its large blobs, the records its foreign
    /// keys hold) and keeps the room of its pairs and key columns, for renew.
    void letGo() {
        _largeBlobs.reset();
        if (_foreignKeys)
            for (auto& [column, value] : *_foreignKeys)
                if (value.hasRecord()) [[unlikely]]
                    value.setRecord(CDBClonePtr());
    }
    /// The state the first constructor gives for the prototype, without large blobs, except
    /// that the pairs and foreign keys stay for the caller to replace: a record given back to
    /// its prototype is made again without new room.
    void renew(CDBResultPrototype* prototype, bool refreshable);

    /// The other's pairs, modified true and the other's loaded flag.
    bool refreshFrom(const CDBResultClone& other);

protected:
    void setPrototype(CDBResultPrototype* prototype) { _prototype = prototype; }
    void setSession(CDBBaseSession* session) { _session = session; }
    void setForeignKeys(std::unique_ptr<CDBForeignKeyMap> keys);

private:
    /// The cache key of a stored record; false for a new record or a key that is no number.
    bool _cacheKey(int32_t& key) const noexcept;

    bool _deleted = false;
    CDBResultPrototype* _prototype = nullptr;
    int32_t _refCount = 0;
    CDBBaseSession* _session = nullptr;
    std::unique_ptr<CDBLargeBlobMap> _largeBlobs;
    std::unique_ptr<CDBForeignKeyMap> _foreignKeys;
    bool _refreshable = false;
    uint32_t _reservedKey = 0;
};

} // namespace qel
