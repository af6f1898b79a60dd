// class_a/standard/CIExceptionFacade.h
#pragma once
#include "class_a/standard/CException.h"
#include "class_a/standard/CGeneralPtr.h"

namespace qel {

/// A thread's exception stack: the sink to which caught exceptions are reported.
class CIExceptionFacade {
public:
    virtual ~CIExceptionFacade() = default;
    /// Appends the exception; the stack owns it from then on.
    virtual void push(CGeneralPtr<CException> exception) = 0;
};

} // namespace qel
