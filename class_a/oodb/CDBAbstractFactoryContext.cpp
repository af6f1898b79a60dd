// class_a/oodb/CDBAbstractFactoryContext.cpp
#include "class_a/oodb/CDBAbstractFactoryContext.h"

#include "class_a/oodb/CDBAbstractFactory.h"
#include "class_a/oodb/CDBDatabaseDescriptor.h"

namespace qel {

// Ties an engine's registry, its factory argument and its database descriptor into one
// registration. The registry is owned, while the descriptor is only pointed at and must outlive
// every engineKind call.
CDBAbstractFactoryContext::CDBAbstractFactoryContext(CDBDatabaseDescriptor* descriptor,
                                                     CDBAbstractFactory* factory,
                                                     intptr_t factoryArgument)
    : _factory(factory), _factoryArgument(factoryArgument), _descriptor(descriptor) {}

// Defined here, where CDBAbstractFactory is complete, because the unique_ptr has to delete it.
CDBAbstractFactoryContext::~CDBAbstractFactoryContext() = default;

// Read from the descriptor at each call, so a changed kind shows at once.
int32_t CDBAbstractFactoryContext::engineKind() const {
    return _descriptor != nullptr ? _descriptor->engineKind() : -1;
}

} // namespace qel
