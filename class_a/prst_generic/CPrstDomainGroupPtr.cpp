// class_a/prst_generic/CPrstDomainGroupPtr.cpp
#include "class_a/prst_generic/CPrstDomainGroup.h"

namespace qel {

// Emits the group pointer's code and its base's, which units including the header link to, not
// instantiate.
template class CGeneralPtr<CPrstDomainGroup, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                           CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CSecuredLockProxy>;
template class CPrstUserClassPtr<CPrstDomainGroup>;

} // namespace qel
