// class_a/oodb/CDBForeignKeyClassMap.h
#pragma once
#include "class_a/oodb/CDBForeignKeyClass.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace qel {

/// The foreign-key columns of one table by case-sensitive column name, with the set of target
/// prototypes they name. An owning map (shared 0) deletes its keys; a shared one leaves them.
class CDBForeignKeyClassMap {
public:
    using Map = std::map<std::string, CDBForeignKeyClass*>;
    using const_iterator = Map::const_iterator;

    CDBForeignKeyClassMap() = default;
    explicit CDBForeignKeyClassMap(int32_t shared) : _shared(shared) {}
    /// Deep copies of the other's keys; the sharing flag is the other's.
    CDBForeignKeyClassMap(const CDBForeignKeyClassMap& other);
    /// Nothing for the map itself; otherwise drops the keys and deep-copies the other's.
    CDBForeignKeyClassMap& operator=(const CDBForeignKeyClassMap& other);
    virtual ~CDBForeignKeyClassMap();

    /// Stores the key under the column; an owning map deletes a key it replaces.
    void insert(const std::string& column, CDBForeignKeyClass* key);
    /// Takes the column's key out (the caller owns it); null when absent.
    CDBForeignKeyClass* remove(const std::string& column);
    CDBForeignKeyClass* find(const std::string& column) const;
    bool hasTarget(const std::string& prototype) const { return _targets.count(prototype) != 0; }
    /// A key of the map names the target.
    bool isTargetUsed(const std::string& prototype) const;
    /// Adds deep copies of the other's keys.
    void copyFrom(const CDBForeignKeyClassMap& other);
    /// Deletes every key and empties the map.
    void deleteKeys();

    uint64_t size() const { return _keys.size(); }
    bool empty() const { return _keys.empty(); }
    const_iterator begin() const { return _keys.begin(); }
    const_iterator end() const { return _keys.end(); }
    int32_t shared() const { return _shared; }

private:
    void _dropTargetIfUnused(const std::string& prototype);
    void _clear();

    Map _keys;
    std::set<std::string> _targets;
    int32_t _shared = 0;
};

} // namespace qel
