// class_a/extended/CISystemBusFactory.h
#pragma once
#include "class_a/extended/CISystemBus.h"
#include "class_a/extended/CPlugin.h"
#include "class_a/standard/CGeneralPtr.h"
#include "class_a/standard/CNoMethodLockPolicy.h"
#include "class_a/standard/CNoObjectLockPolicy.h"
#include "class_a/standard/CSTOwnerPolicy.h"

namespace qel {

/// The plug-in interface "CISystemBusFactory": hands out the host's system bus.
class CISystemBusFactory : public CPlugin {
public:
    /// Each holder's own handle; the last copy deletes it, the bus lives on.
    using BusPtr = qel::CGeneralPtr<qel::CISystemBus, qel::CSTOwnerPolicy, qel::CNoMethodLockPolicy,
                                    qel::CNoObjectLockPolicy>;

    ~CISystemBusFactory() override;

    virtual BusPtr bus() = 0;
};

} // namespace qel
