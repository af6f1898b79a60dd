// class_a/oodb/CDBProductFactory.h
#pragma once

namespace qel {

/// Base of the product factories an engine registers: a factory entry hands one out, the
/// abstract factory proxy takes it as the factory of its product.
class CDBProductFactory {
public:
    virtual ~CDBProductFactory();
};

} // namespace qel
