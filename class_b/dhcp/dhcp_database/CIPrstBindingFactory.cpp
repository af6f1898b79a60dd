// class_b/dhcp/dhcp_database/CIPrstBindingFactory.cpp
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"

template class qel::CPrstUserClassFactory<CIPrstBinding>;
