// class_b/dhcp/dhcp_database/CIPrstFBindingFactory.cpp
#include "class_b/dhcp/dhcp_database/CIPrstFBinding.h"

namespace qel {

template class qel::CPrstUserClassFactory<CIPrstFBinding>;

} // namespace qel
