// class_a/oodb/CDBStringMap.cpp
#include "class_a/oodb/CDBStringMap.h"

#include <utility>

namespace qel {

CDBStringMap::~CDBStringMap() = default;

void CDBStringMap::swap(CDBStringMap& other) {
    if (&other == this)
        return;
    CStringMap::operator=(other);
    std::swap(_modified, other._modified);
    std::swap(_tableName, other._tableName);
}

void CDBStringMap::assign(const CDBStringMap& other) {
    if (&other == this)
        return;
    CDBStringMap copy(other);
    swap(copy);
}

} // namespace qel
