// class_a/oodb/CDBAbstractFactoryThreadFacade.h
#pragma once
#include "class_a/oodb/CDBAbstractFactoryFacade.h"

namespace qel {

/// A thread's clone of the database abstract factory facade: it carries the context of the
/// thread that made it and the database proxy that thread works with, so that products are made
/// without the per-thread table. It refuses every change of the registration.
class CDBAbstractFactoryThreadFacade : public CDBAbstractFactoryFacade {
public:
    CDBAbstractFactoryThreadFacade(CDBController* controller, CDBAbstractFactoryContext* context)
        : CDBAbstractFactoryFacade(controller), _context(context) {}
    /// Leaves the context and the proxy alone.
    ~CDBAbstractFactoryThreadFacade() override;

    void dbProxy(CDBDatabaseProxyI* proxy) override { _proxy = proxy; }
    /// None before dbProxy.
    CDBDatabaseProxyI* currentDbProxy() override { return _proxy; }
    CDBAbstractFactoryContext* context() override { return _context; }

    // These always throw.
    CDBAbstractFactoryThreadFacade* threadClone() override;
    void deRegisterFactory() override;
    uint64_t registerAbstractFactory(CDBDatabaseDescriptor* descriptor, CDBAbstractFactory* factory,
                                     intptr_t argument) override;
    void registerFactory(uint32_t index, CDBFactoryEntry* entry) override;

private:
    CDBAbstractFactoryContext* _context;
    CDBDatabaseProxyI* _proxy = nullptr;
};

} // namespace qel
