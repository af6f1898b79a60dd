// class_a/oodb/CIDBTraverseService.h
#pragma once
#include "class_a/standard/CConstructorDeepCopyPolicy.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CLockProxy.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"

namespace qel {

/// A database engine's traverse service, which a record prototype keeps for its engine.
class CIDBTraverseService {
public:
    virtual ~CIDBTraverseService();
};

using CIDBTraverseServicePtr =
    CGeneralPtr<CIDBTraverseService, CSTOwnerPolicy, CNoMethodLockPolicy, CNoObjectLockPolicy,
                CConstructorDeepCopyPolicy, CLockProxy>;

} // namespace qel
