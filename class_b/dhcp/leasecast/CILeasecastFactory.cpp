// class_b/dhcp/leasecast/CILeasecastFactory.cpp
#include "class_b/dhcp/leasecast/CILeasecastFactory.h"

CILeasecastFactory::~CILeasecastFactory() = default;
