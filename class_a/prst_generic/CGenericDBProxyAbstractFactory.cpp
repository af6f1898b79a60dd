// class_a/prst_generic/CGenericDBProxyAbstractFactory.cpp
#include "class_a/prst_generic/CGenericDBProxyAbstractFactory.h"

#include "class_a/prst_generic/CGenericDBProxy.h"
#include "class_a/prst_generic/CPrstGenericDBSession.h"

namespace qel {

std::unique_ptr<CPrstDBProxy>
CGenericDBProxyAbstractFactory::createProxy(const CPrstProxyArgs& arguments) {
    // The session's context, when the session is a generic one.
    auto* generic = dynamic_cast<CPrstGenericDBSession*>(session());
    return std::make_unique<CGenericDBProxy>(arguments.prototype(), arguments.columnTypes(),
                                             deferredOpening(), session(),
                                             generic != nullptr ? generic->context() : _context);
}

} // namespace qel
