// class_b/dhcp/dhcp_base/COptionPtr.cpp
#include "class_b/dhcp/dhcp_base/COption.h"

template class qel::CGeneralPtr<COption, qel::CSTOwnerPolicy>;
