// class_a/oodb/CDBForeignKeyMap.h
#pragma once
#include "class_a/oodb/CDBForeignKeyValue.h"

#include <map>
#include <string>

namespace qel {

class CDBForeignKeyClassMap;
class CDBResultClone;

/// The foreign-key values of one record by exact column name.
class CDBForeignKeyMap {
public:
    using Map = std::map<std::string, CDBForeignKeyValue>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    CDBForeignKeyMap() = default;
    /// Copied values share the referenced records.
    CDBForeignKeyMap(const CDBForeignKeyMap&) = default;
    CDBForeignKeyMap& operator=(const CDBForeignKeyMap&) = default;
    virtual ~CDBForeignKeyMap();

    /// For every key class, in column order: a stale value without a record unless the column
    /// has one, and the record's column set to -1.
    void build(const CDBForeignKeyClassMap& classes, CDBResultClone& record);
    /// A copy of the value under the column unless the column has one; true when inserted.
    bool insert(const std::string& column, const CDBForeignKeyValue& value);
    /// The column's value; a column without one throws CDBException<14>.
    CDBForeignKeyValue& find(const std::string& column);
    CDBForeignKeyValue& lookup(const std::string& column) { return find(column); }
    /// A column without a value throws CDBException<14>.
    void remove(const std::string& column);
    void setAllStale(bool stale);

    uint64_t size() const { return _values.size(); }
    bool empty() const { return _values.empty(); }
    iterator begin() { return _values.begin(); }
    iterator end() { return _values.end(); }
    const_iterator begin() const { return _values.begin(); }
    const_iterator end() const { return _values.end(); }

private:
    Map _values;
};

} // namespace qel
