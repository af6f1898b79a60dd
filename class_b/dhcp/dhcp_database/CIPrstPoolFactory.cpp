// class_b/dhcp/dhcp_database/CIPrstPoolFactory.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"

namespace qel {

template class qel::CPrstUserClassFactory<CIPrstPool>;

} // namespace qel
