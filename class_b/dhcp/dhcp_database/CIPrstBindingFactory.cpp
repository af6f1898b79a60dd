// class_b/dhcp/dhcp_database/CIPrstBindingFactory.cpp
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"

namespace qel {

template class qel::CPrstUserClassFactory<CIPrstBinding>;

} // namespace qel
