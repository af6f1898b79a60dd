// class_a/oodb/CDBTypeStringMap.h
#pragma once
#include "class_a/standard/CStringMap.h"

namespace qel {

/// Column name to type tag. Keys compare without regard to ASCII letter case (without
/// allocating); a copy from any string map takes its pairs and separator and stays case-blind.
class CDBTypeStringMap : public CStringMap {
public:
    CDBTypeStringMap() : CStringMap(true) {}
    CDBTypeStringMap(const CStringMap& other) : CStringMap(true) { CStringMap::operator=(other); }
    CDBTypeStringMap(const CDBTypeStringMap& other) : CStringMap(true) {
        CStringMap::operator=(other);
    }
    CDBTypeStringMap& operator=(const CStringMap& other) {
        CStringMap::operator=(other);
        return *this;
    }
    CDBTypeStringMap& operator=(const CDBTypeStringMap& other) {
        CStringMap::operator=(other);
        return *this;
    }
    ~CDBTypeStringMap() override;
};

} // namespace qel
