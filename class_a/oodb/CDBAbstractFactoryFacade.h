// class_a/oodb/CDBAbstractFactoryFacade.h
#pragma once
#include "class_a/standard/CMultiPtr.h"
#include "class_a/standard/CNRMutex.h"
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <string>

namespace qel {

class CDBAbstractFactory;
class CDBAbstractFactoryContext;
class CDBAbstractFactoryThreadFacade;
class CDBAccessorI;
class CDBBaseSession;
class CDBController;
class CDBDatabaseDescriptor;
class CDBDatabaseProxyI;
class CDBEnginePrototype;
class CDBErrorCodeMap;
class CDBExpressionEvaluator;
class CDBFactoryEntry;
class CDBFbDatabase;
class CDBFieldInterface;
class CDBInternalTransaction;
class CDBPrecompiledStatement;
class CDBRecoverer;
class CDBTableInterface;
class CDBTableInterfaceProxy;
class CDBTransactionFactory;
class CDBTransactionVisitor;
class Code4;

/// The one place where engine objects are made. A thread registers its engine's abstract
/// factory and factory entries; every create operation then asks the calling thread's context
/// (or a thread facade's own) for the product's factory, gives it the request's arguments and
/// lets it make the product, which the caller owns. Every failure is an exception.
class CDBAbstractFactoryFacade {
public:
    /// Product indexes of the abstract factory.
    enum Product : uint32_t {
        AccessorProduct = 0,
        DatabaseProxyProduct = 1,
        TransactionFactoryProduct = 2,
        FieldProduct = 3,
        TableProduct = 4,
        VisitorProduct = 5,
        ErrorCodeMapProduct = 6,
        TableNameProduct = 7,
        ResultPrototypeProduct = 8,
        RecovererProduct = 9,
        ExpressionEvaluatorProduct = 10,
        PrecompiledStatementProduct = 11,
        InternalTransactionProduct = 12,
    };

    explicit CDBAbstractFactoryFacade(CDBController* controller);
    CDBAbstractFactoryFacade(const CDBAbstractFactoryFacade&) = delete;
    CDBAbstractFactoryFacade& operator=(const CDBAbstractFactoryFacade&) = delete;
    /// Contexts still registered stay with their threads' registrations.
    virtual ~CDBAbstractFactoryFacade();

    /// Only a thread facade keeps a database proxy: here it always throws.
    virtual void dbProxy(CDBDatabaseProxyI* proxy);
    /// The controller's database proxy of the calling thread.
    virtual CDBDatabaseProxyI* currentDbProxy();
    /// The calling thread's context.
    virtual CDBAbstractFactoryContext* context();

    /// A thread facade over the calling thread's context, owned by the caller.
    virtual CDBAbstractFactoryThreadFacade* threadClone();
    /// Removes the calling thread's context and deletes it with its abstract factory.
    virtual void deRegisterFactory();
    /// Registers the engine's abstract factory for the calling thread, which the context then
    /// owns; the number of registered threads. A refused registration leaves the factory the
    /// caller's.
    virtual uint64_t registerAbstractFactory(CDBDatabaseDescriptor* descriptor,
                                             CDBAbstractFactory* factory, intptr_t argument);
    /// Gives the entry the context's factory argument, lets it initialise and stores it in the
    /// context's abstract factory under the index.
    virtual void registerFactory(uint32_t index, CDBFactoryEntry* entry);

    /// The object behind the current database proxy, for T = CDBFbDatabase (engine kind 0 only),
    /// Code4 (kind 1 only; none) or CDBDatabaseProxyI (any kind: the proxy itself).
    template <class T>
    T* getDatabase();

    bool createAccessor(const std::string& name, CDBAccessorI*& out);
    bool createDatabaseProxy(CDBDatabaseProxyI*& out);
    bool createTransactionFactory(CDBTableInterfaceProxy* proxy, CDBTransactionFactory*& out);
    bool createField(const std::string& first, const std::string& second, intptr_t value,
                     CDBFieldInterface*& out);
    bool createTable(const CStringMap& first, const CStringMap& second,
                     CDBTableInterfaceProxy* proxy, CDBTableInterface*& out);
    bool createVisitor(int32_t transactionId, CDBTransactionVisitor*& out);
    bool createErrorCodeMap(CDBErrorCodeMap*& out);
    bool createTableName(const std::string& first, const std::string& second, std::string*& out);
    bool createResultPrototype(const std::string& name, CDBBaseSession* session,
                               CDBEnginePrototype*& out);
    bool createRecoverer(CDBRecoverer*& out);
    bool createExpressionEvaluator(intptr_t first, intptr_t second, CDBExpressionEvaluator*& out);
    bool createPrecompiledStatement(int32_t cursorNumber, int32_t fieldSetSelector,
                                    CDBPrecompiledStatement*& out);
    bool createInternalTransaction(CDBInternalTransaction*& out);

    CDBController* controller() const { return _controller; }

private:
    CMultiPtr<CDBAbstractFactoryContext*, CNRMutex> _contexts;
    CDBController* _controller;
};

template <>
CDBFbDatabase* CDBAbstractFactoryFacade::getDatabase<CDBFbDatabase>();
template <>
Code4* CDBAbstractFactoryFacade::getDatabase<Code4>();
template <>
CDBDatabaseProxyI* CDBAbstractFactoryFacade::getDatabase<CDBDatabaseProxyI>();

} // namespace qel
