// class_a/prst_generic/CPrstAccountPtr.cpp
#include "class_a/prst_generic/CPrstAccount.h"

namespace qel {

template class CGeneralPtr<CPrstAccount, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                           CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CSecuredLockProxy>;
template class CPrstUserClassPtr<CPrstAccount>;

} // namespace qel
