// class_a/standard/CSnmpOid.cpp
#include "class_a/standard/CSnmpOid.h"

CSnmpOid::~CSnmpOid() = default;
