// class_b/dhcp/dhcp_database/CIPrstFBindingFactory.cpp
#include "class_b/dhcp/dhcp_database/CIPrstFBinding.h"

template class qel::CPrstUserClassFactory<CIPrstFBinding>;
