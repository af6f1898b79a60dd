// class_b/dhcp/dhcp_database/CIPrstPoolPtr.cpp
#include "class_b/dhcp/dhcp_database/CIPrstPool.h"

namespace qel {

template class qel::CGeneralPtr<CIPrstPool, qel::CSTInvasiveOwnerPolicy,
                                qel::CSecuredNoMethodLockPolicy, qel::CNoObjectLockPolicy,
                                qel::CConstructorDeepCopyPolicy, qel::CSecuredLockProxy>;
template class qel::CPrstUserClassPtr<CIPrstPool>;

} // namespace qel
