// class_a/oodb/CDBTransParam.cpp
#include "class_a/oodb/CDBTransParam.h"

namespace qel {

CDBTransParam::~CDBTransParam() = default;

} // namespace qel
