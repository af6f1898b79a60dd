// class_a/oodb/CDBAbstractFactoryProxy.h
#pragma once
#include "class_a/oodb/CDBAbstractFactory.h"
#include "class_a/oodb/CDBAbstractFactoryContext.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBFactoryEntry.h"
#include "class_a/standard/CMessage.h"

#include <cstdint>

namespace qel {

/// Makes one product P through its factory F registered in a thread's context; made on the
/// stack for one request. Products and factories exist only for engine kinds 0 and 1.
template <class P, class F>
class CDBAbstractFactoryProxy {
public:
    explicit CDBAbstractFactoryProxy(CDBAbstractFactoryContext* context) : _context(context) {}

    int32_t kind() const { return _context->engineKind(); }

    /// The factory registered under the index, to be given the request's arguments.
    F* create(uint32_t index) {
        _checkKind("Unable to find a factory using database implementation '%1'.");
        return _factory(index);
    }

    /// A new product from the factory registered under the index; out is null first.
    bool create(uint32_t index, P*& out) {
        out = nullptr;
        _checkKind("Unable to find a database implementation for '%1'.");
        out = _factory(index)->create();
        return true;
    }

    /// The visitor form: the factory makes the product for a transaction id.
    bool create(uint32_t index, int32_t transactionId, P*& out) {
        out = nullptr;
        _checkKind("Unable to create a visitor for database '%1'.");
        out = _factory(index)->create(transactionId);
        return true;
    }

private:
    // Only engine kinds 0 and 1 have products; the message names the kind found.
    void _checkKind(const char* message) {
        const int32_t k = kind();
        if (k != 0 && k != 1)
            QEL_THROW(CDBException<13>, "CDBAbstractFactoryProxy::create",
                      CMessage(message) << static_cast<int>(k),
                      CMessage("Database implementation not initialized."));
    }

    // An index nobody registered, or an entry of another product, is refused.
    F* _factory(uint32_t index) {
        CDBAbstractFactory* registry = _context->abstractFactory();
        CDBFactoryEntry* entry = registry != nullptr ? registry->entry(index) : nullptr;
        F* factory = entry != nullptr ? dynamic_cast<F*>(entry->productFactory()) : nullptr;
        if (factory == nullptr)
            QEL_THROW(CDBException<13>, "CDBAbstractFactoryProxy::create",
                      CMessage("Unable to find a factory for product %1.")
                          << static_cast<unsigned>(index),
                      CMessage("Factory not registered."));
        return factory;
    }

    CDBAbstractFactoryContext* _context;
};

} // namespace qel
