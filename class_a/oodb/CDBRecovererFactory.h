// class_a/oodb/CDBRecovererFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

namespace qel {

class CDBRecoverer;

/// Makes an engine's recovery services (product 9).
class CDBRecovererFactory : public CDBProductFactory {
public:
    using Product = CDBRecoverer;

    CDBRecovererFactory() = default;
    ~CDBRecovererFactory() override;

    virtual CDBRecoverer* create() = 0;
};

} // namespace qel
