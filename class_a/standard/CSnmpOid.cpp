// class_a/standard/CSnmpOid.cpp
#include "class_a/standard/CSnmpOid.h"

namespace qel {

CSnmpOid::~CSnmpOid() = default;

} // namespace qel
