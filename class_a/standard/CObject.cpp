// class_a/standard/CObject.cpp
#include "class_a/standard/CObject.h"

#include "class_a/standard/CException.h"

namespace qel {

std::string CObject::className() const {
    return typeName<const CObject*>();
}

} // namespace qel
