// class_a/oodb/CDBResultPrototype.h
#pragma once
#include "class_a/oodb/CDBClonePtr.h"
#include "class_a/oodb/CDBForeignKeyClassMap.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBTypeStringMap.h"

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>

namespace qel {

/// The row layout of one table (its columns at their default texts, their types, the
/// foreign-key classes) and the cache of the table's live records by primary key. Cached
/// records are not kept alive by the cache: each leaves it when its last outside holder lets
/// go. Belongs to the session of one thread.
class CDBResultPrototype : public CDBResultClone {
public:
    using RecordCache = std::map<int32_t, CDBClonePtr>;

    /// No name; the prototype is its own prototype link.
    CDBResultPrototype();
    CDBResultPrototype(const std::string& name, CDBBaseSession* session,
                       std::unique_ptr<CDBLargeBlobMap> largeBlobs);
    CDBResultPrototype(const CDBResultPrototype&) = delete;
    CDBResultPrototype& operator=(const CDBResultPrototype&) = delete;
    /// Records still cached and held elsewhere stay alive with their counts unchanged and lose
    /// their prototype link; other records of the prototype must be released before it.
    ~CDBResultPrototype() override;

    /// Caches the record under the key unless the key is cached already, without counting the
    /// cache's reference. Returns the cached record and whether it was inserted.
    virtual std::pair<CDBClonePtr, bool> cacheRecord(int32_t key, CDBResultClone* record);
    /// Offered a record of this prototype whose last holder let go and that is in no cache;
    /// true when the prototype keeps it for reuse instead of its deletion. Keeps nothing.
    virtual bool takeBack(CDBResultClone* record);

    /// A new holder of the record cached under the key; empty when none.
    CDBClonePtr cachedRecord(int32_t key) const;
    CDBClonePtr findCached(int32_t key, bool& found) const;
    /// The cached record without a holder; null when none.
    CDBResultClone* cachedRecordRaw(int32_t key) const;
    /// Erases the key's entry and returns its record (no holder); null when none.
    CDBResultClone* uncache(int32_t key);
    /// Sets the record's key and stores it, replacing an entry; the cache's holder counts.
    void putCached(int32_t key, const CDBClonePtr& record);
    /// putCached unless the key is cached; true when it was cached already.
    bool cacheIfAbsent(int32_t key, const CDBClonePtr& record);
    uint64_t cacheSize() const { return _recordCache.size(); }
    bool cacheEmpty() const { return _recordCache.empty(); }

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    CDBTypeStringMap& columnTypes() { return _columnTypes; }
    const CDBTypeStringMap& columnTypes() const { return _columnTypes; }
    void setColumnTypes(const CStringMap& types) { _columnTypes = types; }
    CDBForeignKeyClassMap& foreignKeyClasses() { return _foreignKeyClasses; }
    const CDBForeignKeyClassMap& foreignKeyClasses() const { return _foreignKeyClasses; }
    /// A deep copy of the keys.
    void setForeignKeyClasses(const CDBForeignKeyClassMap& classes) { _foreignKeyClasses = classes; }
    int32_t skipFlush() const { return _skipFlush; }
    void setSkipFlush(int32_t skip) { _skipFlush = skip; }

protected:
    RecordCache& recordCache() { return _recordCache; }

private:
    /// Drops the entry of the key; an entry whose reference was given back takes it again
    /// first, so that erasing it leaves the record's count as it was.
    void _erase(RecordCache::iterator it);

    RecordCache _recordCache;
    /// Keys whose cache reference was given back by cacheRecord.
    std::set<int32_t> _uncounted;
    int32_t _skipFlush = 1;
    CDBForeignKeyClassMap _foreignKeyClasses;
    std::string _name;
    CDBTypeStringMap _columnTypes;
};

} // namespace qel
