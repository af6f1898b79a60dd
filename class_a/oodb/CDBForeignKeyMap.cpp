// class_a/oodb/CDBForeignKeyMap.cpp
#include "class_a/oodb/CDBForeignKeyMap.h"

#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBForeignKeyClassMap.h"
#include "class_a/oodb/CDBResultClone.h"

namespace qel {

CDBForeignKeyMap::~CDBForeignKeyMap() = default;

void CDBForeignKeyMap::build(const CDBForeignKeyClassMap& classes, CDBResultClone& record) {
    for (const auto& entry : classes) {
        _values.emplace(entry.first, CDBForeignKeyValue(entry.second));
        record.setLong(entry.first, -1);
    }
}

bool CDBForeignKeyMap::insert(const std::string& column, const CDBForeignKeyValue& value) {
    return _values.emplace(column, value).second;
}

CDBForeignKeyValue& CDBForeignKeyMap::find(const std::string& column) {
    const auto it = _values.find(column);
    if (it == _values.end())
        QEL_THROW(CDBException<14>, "CDBForeignKeyMap::find",
                  CMessage("Unable to find foreign key value for attribute '%1'.") << column,
                  CMessage("No such attribute."));
    return it->second;
}

void CDBForeignKeyMap::remove(const std::string& column) {
    const auto it = _values.find(column);
    if (it == _values.end())
        QEL_THROW(CDBException<14>, "CDBForeignKeyMap::remove",
                  CMessage("Failed to remove foreign key value attribute '%1'.") << column,
                  CMessage("No such attribute."));
    _values.erase(it);
}

void CDBForeignKeyMap::setAllStale(bool stale) {
    for (auto& entry : _values)
        entry.second.setStale(stale);
}

} // namespace qel
