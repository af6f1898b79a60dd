// class_a/oodb/CDBPrecompiledStmntFactory.h
#pragma once
#include "class_a/oodb/CDBProductFactory.h"

#include <cstdint>

namespace qel {

// Carries the inputs of a creation call as plain state: the setters store cursor number, selector
// and controller, and an engine's create override can read them back through the getters.
class CDBController;
class CDBPrecompiledStatement;

/// Makes an engine's precompiled statements (product 11) for a cursor number and a field-set
/// selector.
class CDBPrecompiledStmntFactory : public CDBProductFactory {
public:
    using Product = CDBPrecompiledStatement;

    CDBPrecompiledStmntFactory() = default;
    ~CDBPrecompiledStmntFactory() override;

    // Takes no arguments, so a caller sets the three values below before this call; they stay set
    // for the next one.
    virtual CDBPrecompiledStatement* create() = 0;

    int32_t cursorNumber() const { return _cursorNumber; }
    void setCursorNumber(int32_t number) { _cursorNumber = number; }
    int32_t fieldSetSelector() const { return _fieldSetSelector; }
    void setFieldSetSelector(int32_t selector) { _fieldSetSelector = selector; }
    CDBController* controller() const { return _controller; }
    void setController(CDBController* controller) { _controller = controller; }

private:
    int32_t _cursorNumber = 0;
    int32_t _fieldSetSelector = 0;
    // Not owned: the defaulted destructor leaves the controller alone.
    CDBController* _controller = nullptr;
};

} // namespace qel
