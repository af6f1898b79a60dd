// class_a/prst_generic/CPrstSNMPQueryPtr.cpp
#include "class_a/prst_generic/CPrstSNMPQuery.h"

namespace qel {

// Instantiates the owning pointer to CPrstSNMPQuery and its CPrstUserClassPtr, matching the extern
// declarations in the header.
template class CGeneralPtr<CPrstSNMPQuery, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                           CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CSecuredLockProxy>;
template class CPrstUserClassPtr<CPrstSNMPQuery>;

} // namespace qel
