// class_a/prst_generic/CPrstDomainPtr.cpp
#include "class_a/prst_generic/CPrstDomain.h"

namespace qel {

template class CGeneralPtr<CPrstDomain, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                           CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CSecuredLockProxy>;
template class CPrstUserClassPtr<CPrstDomain>;

} // namespace qel
