// class_b/dhcp/dhcp_database/CPrstDHCP6ObjectAbstractFactory.cpp
#include "class_b/dhcp/dhcp_database/CPrstDHCP6ObjectAbstractFactory.h"

CPrstDHCP6ObjectAbstractFactory::~CPrstDHCP6ObjectAbstractFactory() = default;
