// class_b/dhcp/dhcp_database/CIPrstPendingFactory.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPending.h"

namespace qel {

template class qel::CPrstUserClassFactory<CIPrstPending>;

} // namespace qel
