// class_a/oodb/CDBAbstractFactoryThreadFacade.cpp
#include "class_a/oodb/CDBAbstractFactoryThreadFacade.h"

#include "class_a/oodb/CDBException.h"

namespace qel {

// Refuses, by throwing, each operation that would change the registration or clone again, because
// a thread facade only borrows its context. The create operations are inherited and reach that
// context through the virtual accessor.
CDBAbstractFactoryThreadFacade::~CDBAbstractFactoryThreadFacade() = default;

// Clones are made only from the facade that holds the table, so they stay one level deep.
CDBAbstractFactoryThreadFacade* CDBAbstractFactoryThreadFacade::threadClone() {
    QEL_THROW(CDBException<13>, "CDBAbstractFactoryThreadFacade::threadClone",
              CMessage("Unable to create a thread-specific clone."),
              CMessage("A child object is not able to create thread specific clones."));
}

// The borrowed context is left intact; it ends with deRegisterFactory on the facade and thread
// that registered it.
void CDBAbstractFactoryThreadFacade::deRegisterFactory() {
    QEL_THROW(CDBException<13>, "CDBAbstractFactoryThreadFacade::deRegisterFactory",
              CMessage("Unable to deregister a database factory."),
              CMessage("Nothing to deregister."));
}

// Throws before the factory is touched, so it remains the caller's.
uint64_t CDBAbstractFactoryThreadFacade::registerAbstractFactory(CDBDatabaseDescriptor*,
                                                                 CDBAbstractFactory*, intptr_t) {
    QEL_THROW(CDBException<13>, "CDBAbstractFactoryThreadFacade::registerAbstractFactory",
              CMessage("Unable to register a database abstract factory."),
              CMessage("Invalid object."));
}

// The entry is neither initialised nor stored. Entries registered through the base facade are
// visible here, as both share the context.
void CDBAbstractFactoryThreadFacade::registerFactory(uint32_t, CDBFactoryEntry*) {
    QEL_THROW(CDBException<13>, "CDBAbstractFactoryThreadFacade::registerFactory",
              CMessage("Unable to register a database factory."), CMessage("Invalid object."));
}

} // namespace qel
