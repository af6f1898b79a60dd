// class_a/oodb/CDBTransNotify.cpp
#include "class_a/oodb/CDBTransNotify.h"

#include "class_a/oodb/CDBTransParam.h"

namespace qel {

CDBTransNotify::~CDBTransNotify() = default;

void CDBTransNotify::fillParam(CDBTransParam& param) const {
    param.setId(_id);
    param.setMode(_mode);
}

} // namespace qel
