// class_a/prst_generic/CPrstRolePtr.cpp
#include "class_a/prst_generic/CPrstRole.h"

namespace qel {

// Instantiates the owning pointer to CPrstRole and its CPrstUserClassPtr, so that their members
// are compiled in this unit.
template class CGeneralPtr<CPrstRole, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                           CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CSecuredLockProxy>;
template class CPrstUserClassPtr<CPrstRole>;

} // namespace qel
