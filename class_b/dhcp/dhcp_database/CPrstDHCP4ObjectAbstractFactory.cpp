// class_b/dhcp/dhcp_database/CPrstDHCP4ObjectAbstractFactory.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCP4ObjectAbstractFactory.h"

CPrstDHCP4ObjectAbstractFactory::~CPrstDHCP4ObjectAbstractFactory() = default;
