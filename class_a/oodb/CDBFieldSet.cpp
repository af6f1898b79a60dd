// class_a/oodb/CDBFieldSet.cpp
#include "class_a/oodb/CDBFieldSet.h"

namespace qel {

// Looks up fields by name; the map holds plain pointers, so destruction deletes no field.
CDBFieldSet::~CDBFieldSet() = default;

CDBFieldInterface* CDBFieldSet::field(const std::string& name) const {
    const auto it = _fields.find(name);
    return it == _fields.end() ? nullptr : it->second;
}

} // namespace qel
