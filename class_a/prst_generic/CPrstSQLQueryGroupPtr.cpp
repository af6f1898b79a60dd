// class_a/prst_generic/CPrstSQLQueryGroupPtr.cpp
#include "class_a/prst_generic/CPrstSQLQueryGroup.h"

namespace qel {

// Emits the two pointer templates for the query group here, matching the extern declarations that
// spare including units.
template class CGeneralPtr<CPrstSQLQueryGroup, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                           CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CSecuredLockProxy>;
template class CPrstUserClassPtr<CPrstSQLQueryGroup>;

} // namespace qel
