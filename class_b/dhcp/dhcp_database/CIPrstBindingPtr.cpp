// class_b/dhcp/dhcp_database/CIPrstBindingPtr.cpp
#include "class_b/dhcp/dhcp_database/CIPrstBinding.h"

namespace qel {

template class qel::CGeneralPtr<CIPrstBinding, qel::CSTInvasiveOwnerPolicy,
                                qel::CSecuredNoMethodLockPolicy, qel::CNoObjectLockPolicy,
                                qel::CConstructorDeepCopyPolicy, qel::CSecuredLockProxy>;
template class qel::CPrstUserClassPtr<CIPrstBinding>;

} // namespace qel
