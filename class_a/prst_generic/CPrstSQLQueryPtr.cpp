// class_a/prst_generic/CPrstSQLQueryPtr.cpp
#include "class_a/prst_generic/CPrstSQLQuery.h"

namespace qel {

// Explicitly instantiates the two pointer templates for the stored SQL query class, emitting their
// members in this unit.
template class CGeneralPtr<CPrstSQLQuery, CSTInvasiveOwnerPolicy, CSecuredNoMethodLockPolicy,
                           CNoObjectLockPolicy, CConstructorDeepCopyPolicy, CSecuredLockProxy>;
template class CPrstUserClassPtr<CPrstSQLQuery>;

} // namespace qel
