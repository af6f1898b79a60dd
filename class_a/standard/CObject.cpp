// class_a/standard/CObject.cpp
#include "class_a/standard/CObject.h"

#include "class_a/standard/CException.h"

#include <ostream>

namespace qel {

std::string CObject::className() const {
    return typeName<const CObject*>();
}

std::ostream& operator<<(std::ostream& out, const CObject& value) {
    return out << value.string();
}

} // namespace qel
