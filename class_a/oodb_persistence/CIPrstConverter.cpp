// class_a/oodb_persistence/CIPrstConverter.cpp
#include "class_a/oodb_persistence/CIPrstConverter.h"

#include "class_a/oodb/CDBFieldType.h"

namespace qel {

CIPrstConverter::~CIPrstConverter() = default;

bool CIPrstConverter::isNullMarker(const std::string& text) {
    const std::string& prefix = CDBFieldType::dbTypePrefix();
    if (text.compare(0, prefix.size(), prefix) != 0)
        return false;
    return CDBFieldType(text).code() != CDBFieldType::Unknown ||
           text == CDBFieldType::dbTypeUnknown();
}

} // namespace qel
