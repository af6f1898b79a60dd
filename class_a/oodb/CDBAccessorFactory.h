// class_a/oodb/CDBAccessorFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

#include <cstdint>
#include <string>

namespace qel {

class CDBAccessorI;

/// Makes an engine's accessors (product 0); holds the name of the next one.
class CDBAccessorFactory : public CDBProductFactory {
public:
    using Product = CDBAccessorI;

    explicit CDBAccessorFactory(intptr_t value = 0) : _value(value) {}
    ~CDBAccessorFactory() override;

    /// A new accessor named by the factory's name, owned by the caller.
    virtual CDBAccessorI* create() = 0;

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    intptr_t value() const { return _value; }
    void setValue(intptr_t value) { _value = value; }

private:
    std::string _name;
    intptr_t _value;
};

} // namespace qel
