// class_a/oodb/CDBStringMap.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <string>

namespace qel {

/// The string map of a record: case-sensitive column names, the table name and two flags.
class CDBStringMap : public CStringMap {
public:
    CDBStringMap() : CStringMap(false) {}
    explicit CDBStringMap(const std::string& tableName)
        : CStringMap(false), _tableName(tableName) {}
    CDBStringMap(const CDBStringMap& other) = default;
    /// Pairs, separator, modified flag and table name; the loaded flag stays.
    CDBStringMap& operator=(const CDBStringMap& other) {
        assign(other);
        return *this;
    }
    ~CDBStringMap() override;

    /// Takes the other's pairs and exchanges the modified flags and table names; the loaded
    /// flags stay.
    void swap(CDBStringMap& other);
    /// The other's pairs, modified flag and table name; this map keeps its loaded flag.
    void assign(const CDBStringMap& other);

    const std::string& tableName() const { return _tableName; }
    void setTableName(const std::string& name) { _tableName = name; }
    bool isModified() const { return _modified; }
    void setModified(bool modified) { _modified = modified; }
    bool isLoaded() const { return _loaded; }
    void setLoaded(bool loaded) { _loaded = loaded; }

private:
    bool _modified = false;
    std::string _tableName;
    bool _loaded = false;
};

} // namespace qel
