// class_a/standard/tests/support/ExceptionSink.h
#pragma once
#include "class_a/standard/CIExceptionFacade.h"

#include <vector>

namespace qel::test {

/// Keeps every exception reported to it, in order.
class ExceptionSink : public CIExceptionFacade {
public:
    void push(CGeneralPtr<CException> exception) override { _pushed.push_back(exception); }

    const std::vector<CGeneralPtr<CException>>& pushed() const { return _pushed; }

private:
    std::vector<CGeneralPtr<CException>> _pushed;
};

} // namespace qel::test
