// class_a/oodb/CDBFieldSet.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <map>
#include <string>

namespace qel {

class CDBFieldInterface;

/// The fields of a statement's current row by column name (letter case ignored), as an engine's
/// statement answers them; the fields belong to the engine.
class CDBFieldSet {
public:
    using Map = std::map<std::string, CDBFieldInterface*, less_string>;
    using iterator = Map::iterator;

    CDBFieldSet() : _fields(less_string(false)) {}
    virtual ~CDBFieldSet();

    iterator begin() { return _fields.begin(); }
    iterator end() { return _fields.end(); }
    /// The position of the name, or end.
    iterator find(const std::string& name) { return _fields.find(name); }
    /// The field of the name; null when the set has none.
    CDBFieldInterface* field(const std::string& name) const;
    /// Files the field under its name, replacing one of the same name.
    void set(const std::string& name, CDBFieldInterface* field) { _fields[name] = field; }
    size_t size() const { return _fields.size(); }

private:
    Map _fields;
};

} // namespace qel
