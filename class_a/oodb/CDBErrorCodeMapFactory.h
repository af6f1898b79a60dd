// class_a/oodb/CDBErrorCodeMapFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

namespace qel {

class CDBErrorCodeMap;

/// Makes an engine's error-code maps (product 6).
class CDBErrorCodeMapFactory : public CDBProductFactory {
public:
    using Product = CDBErrorCodeMap;

    CDBErrorCodeMapFactory() = default;
    ~CDBErrorCodeMapFactory() override;

    virtual CDBErrorCodeMap* create() = 0;
};

} // namespace qel
