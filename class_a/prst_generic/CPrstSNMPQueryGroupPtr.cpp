// class_a/prst_generic/CPrstSNMPQueryGroupPtr.cpp
#include "class_a/prst_generic/CPrstSNMPQueryGroup.h"

namespace qel {

// Instantiates the owning pointer to CPrstSNMPQueryGroup and its CPrstUserClassPtr, matching the
// extern declarations in the class's header.
template class CGeneralPtr<CPrstSNMPQueryGroup, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                           CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CSecuredLockProxy>;
template class CPrstUserClassPtr<CPrstSNMPQueryGroup>;

} // namespace qel
