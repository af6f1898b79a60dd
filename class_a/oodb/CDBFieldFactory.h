// class_a/oodb/CDBFieldFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

#include <cstdint>
#include <string>

namespace qel {

// Carries two texts and an integer, empty and 0 until set, to an engine's field factory. The
// setters copy the texts, so the caller's strings may go afterwards. create() takes no arguments;
// a derived class reads the values through the getters, as the members are private.
class CDBFieldInterface;

/// Makes an engine's fields (product 3) from two texts and a value.
class CDBFieldFactory : public CDBProductFactory {
public:
    using Product = CDBFieldInterface;

    CDBFieldFactory() = default;
    ~CDBFieldFactory() override;

    virtual CDBFieldInterface* create() = 0;

    const std::string& firstText() const { return _firstText; }
    void setFirstText(const std::string& text) { _firstText = text; }
    const std::string& secondText() const { return _secondText; }
    void setSecondText(const std::string& text) { _secondText = text; }
    intptr_t value() const { return _value; }
    void setValue(intptr_t value) { _value = value; }

private:
    std::string _firstText;
    std::string _secondText;
    intptr_t _value = 0;
};

} // namespace qel
