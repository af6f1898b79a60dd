// class_a/oodb/CDBAbstractFactoryFacade.cpp
#include "class_a/oodb/CDBAbstractFactoryFacade.h"

#include "class_a/oodb/CDBAbstractFactory.h"
#include "class_a/oodb/CDBAbstractFactoryContext.h"
#include "class_a/oodb/CDBAbstractFactoryProxy.h"
#include "class_a/oodb/CDBAbstractFactoryThreadFacade.h"
#include "class_a/oodb/CDBAccessorFactory.h"
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBDatabaseProxyFactory.h"
#include "class_a/oodb/CDBDatabaseProxyPtr.h"
#include "class_a/oodb/CDBErrorCodeMapFactory.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBExprEvaluatorFactory.h"
#include "class_a/oodb/CDBFactoryEntry.h"
#include "class_a/oodb/CDBFieldFactory.h"
#include "class_a/oodb/CDBInternalTransFactory.h"
#include "class_a/oodb/CDBPrecompiledStmntFactory.h"
#include "class_a/oodb/CDBRecovererFactory.h"
#include "class_a/oodb/CDBResultPrototypeFactory.h"
#include "class_a/oodb/CDBTableFactory.h"
#include "class_a/oodb/CDBTableNameFactory.h"
#include "class_a/oodb/CDBTransMetaFactory.h"
#include "class_a/oodb/CDBVisitorFactory.h"

#include <memory>

namespace qel {

namespace {

// Makes engine products for the calling thread from a table of contexts, one per registered
// thread. A thread registers its abstract factory first and its entries after it, because
// registerFactory stores into the context that registerAbstractFactory made. A create operation
// finds the product's factory through a proxy on the stack, hands it the request's arguments and
// has it make the product. The context and the database proxy are fetched through virtual methods,
// so the same create and getDatabase code serves a thread facade, which answers with its own.
template <class F>
using Proxy = CDBAbstractFactoryProxy<typename F::Product, F>;

} // namespace

CDBAbstractFactoryFacade::CDBAbstractFactoryFacade(CDBController* controller)
    : _controller(controller) {}

CDBAbstractFactoryFacade::~CDBAbstractFactoryFacade() = default;

// This facade is shared by threads and has no place for one thread's proxy; the thread facade
// overrides this to store it.
void CDBAbstractFactoryFacade::dbProxy(CDBDatabaseProxyI*) {
    QEL_THROW(CDBException<13>, "CDBAbstractFactoryFacade::dbProxy",
              CMessage("Cannot assign thread-reference to a database connection."),
              CMessage("Object is not thread specific."));
}

// Asked of the controller at every call and not kept here, so the answer follows the calling
// thread.
CDBDatabaseProxyI* CDBAbstractFactoryFacade::currentDbProxy() {
    return _controller->threadDatabaseProxy();
}

CDBAbstractFactoryContext* CDBAbstractFactoryFacade::context() {
    return _contexts.get();
}

// The clone receives the context pointer itself, not a copy, so the calling thread must be
// registered first. The clone has no database proxy until its dbProxy is called.
CDBAbstractFactoryThreadFacade* CDBAbstractFactoryFacade::threadClone() {
    return new CDBAbstractFactoryThreadFacade(_controller, context());
}

// The context leaves the table before it is deleted, so the table never holds a dead pointer.
// Clones made from this context still point at it and must be done with it before this call.
void CDBAbstractFactoryFacade::deRegisterFactory() {
    delete _contexts.remove();
}

uint64_t CDBAbstractFactoryFacade::registerAbstractFactory(CDBDatabaseDescriptor* descriptor,
                                                           CDBAbstractFactory* factory,
                                                           intptr_t argument) {
    // The context owns the factory from here on, and the unique_ptr owns the context until the
    // table has it.
    auto context = std::make_unique<CDBAbstractFactoryContext>(descriptor, factory, argument);
    try {
        const uint64_t count = _contexts.insert(context.get());
        // The table now holds the pointer, and deRegisterFactory will delete it; without the
        // release the context would be freed on return.
        context.release();
        return count;
    } catch (...) {
        // The unwinding unique_ptr deletes the context, which would delete the factory too. Taking
        // the factory out first leaves it with the caller, as the interface promises.
        context->releaseAbstractFactory();
        throw;
    }
}

// Works on the calling thread's context, so registerAbstractFactory must have run on this thread
// before.
void CDBAbstractFactoryFacade::registerFactory(uint32_t index, CDBFactoryEntry* entry) {
    CDBAbstractFactoryContext* ctx = context();
    CDBAbstractFactory* registry = ctx->abstractFactory();
    if (registry == nullptr || entry == nullptr)
        QEL_THROW(CDBException<13>, "CDBAbstractFactoryFacade::registerFactory",
                  CMessage("Unable to register a database factory."), CMessage("Invalid object."));
    // The argument is set before init so that the entry can use it while initialising. The entry
    // is stored last: if init throws, the registry does not get a half-prepared entry.
    entry->setArgument(ctx->factoryArgument());
    entry->init();
    registry->setEntry(index, entry);
}

// The kind is tested before the proxy is unwrapped, because the template arguments fix both the
// kind and the type expected behind it. Kind 1, or -1 for a context without a descriptor, throws
// with that number in the message.
template <>
CDBFbDatabase* CDBAbstractFactoryFacade::getDatabase<CDBFbDatabase>() {
    const int32_t kind = context()->engineKind();
    if (kind != 0)
        QEL_THROW(CDBException<13>, "CDBAbstractFactoryFacade::getDatabase",
                  CMessage("Wrong database implementation '%1' found.") << static_cast<int>(kind),
                  CMessage("Invalid database."));
    return CDBDatabaseProxyPtr<0, CDBFbDatabase>(currentDbProxy()).get();
}

// The counterpart for kind 1: a context of kind 0 is refused here just as kind 1 is refused for
// CDBFbDatabase.
template <>
Code4* CDBAbstractFactoryFacade::getDatabase<Code4>() {
    const int32_t kind = context()->engineKind();
    if (kind != 1)
        QEL_THROW(CDBException<13>, "CDBAbstractFactoryFacade::getDatabase",
                  CMessage("Wrong database implementation '%1' found.") << static_cast<int>(kind),
                  CMessage("Invalid database."));
    return CDBDatabaseProxyPtr<1, Code4>(currentDbProxy()).get();
}

template <>
CDBDatabaseProxyI* CDBAbstractFactoryFacade::getDatabase<CDBDatabaseProxyI>() {
    // No kind is refused at this point: kind 0 takes the second return and every other kind, -1
    // included, takes this one.
    if (context()->engineKind() != 0)
        return CDBDatabaseProxyPtr<1, CDBDatabaseProxyI>(currentDbProxy()).get();
    return CDBDatabaseProxyPtr<0, CDBDatabaseProxyI>(currentDbProxy()).get();
}

// The first create finds the factory under index 0 and gives it the name; the second finds the
// same factory again and makes the accessor. The name stays in the factory until the next request
// replaces it. If the first lookup throws, out is untouched; if the making throws, out is null.
// The result is never false, since failures are exceptions.
bool CDBAbstractFactoryFacade::createAccessor(const std::string& name, CDBAccessorI*& out) {
    Proxy<CDBAccessorFactory> proxy(context());
    proxy.create(AccessorProduct)->setName(name);
    return proxy.create(AccessorProduct, out);
}

bool CDBAbstractFactoryFacade::createDatabaseProxy(CDBDatabaseProxyI*& out) {
    Proxy<CDBDatabaseProxyFactory> proxy(context());
    // The product's factory must know the controller before it makes the proxy, so this step comes
    // first.
    proxy.create(DatabaseProxyProduct)->setController(_controller);
    return proxy.create(DatabaseProxyProduct, out);
}

bool CDBAbstractFactoryFacade::createTransactionFactory(CDBTableInterfaceProxy* tableProxy,
                                                        CDBTransactionFactory*& out) {
    Proxy<CDBTransMetaFactory> proxy(context());
    // The table proxy belongs to this request, so it is set anew each time; otherwise the factory
    // would still hold the one from the request before.
    proxy.create(TransactionFactoryProduct)->setTableProxy(tableProxy);
    return proxy.create(TransactionFactoryProduct, out);
}

bool CDBAbstractFactoryFacade::createField(const std::string& first, const std::string& second,
                                           intptr_t value, CDBFieldInterface*& out) {
    Proxy<CDBFieldFactory> proxy(context());
    // The pointer belongs to the registered entry and is only borrowed to set the arguments; it
    // must not be deleted here.
    CDBFieldFactory* factory = proxy.create(FieldProduct);
    factory->setFirstText(first);
    factory->setSecondText(second);
    factory->setValue(value);
    return proxy.create(FieldProduct, out);
}

bool CDBAbstractFactoryFacade::createTable(const CStringMap& first, const CStringMap& second,
                                           CDBTableInterfaceProxy* tableProxy,
                                           CDBTableInterface*& out) {
    Proxy<CDBTableFactory> proxy(context());
    // All three arguments are replaced before the product is made, so nothing from an earlier
    // table request remains in the factory.
    CDBTableFactory* factory = proxy.create(TableProduct);
    factory->setFirstMap(first);
    factory->setSecondMap(second);
    factory->setTableProxy(tableProxy);
    return proxy.create(TableProduct, out);
}

bool CDBAbstractFactoryFacade::createVisitor(int32_t transactionId, CDBTransactionVisitor*& out) {
    // The transaction id goes straight to the factory's create and is not stored in it, so one
    // lookup is enough.
    return Proxy<CDBVisitorFactory>(context()).create(VisitorProduct, transactionId, out);
}

bool CDBAbstractFactoryFacade::createErrorCodeMap(CDBErrorCodeMap*& out) {
    // There are no arguments to set, so a temporary proxy and a single lookup do.
    return Proxy<CDBErrorCodeMapFactory>(context()).create(ErrorCodeMapProduct, out);
}

// The product is a std::string on the heap, which the caller has to delete like any other product.
bool CDBAbstractFactoryFacade::createTableName(const std::string& first, const std::string& second,
                                               std::string*& out) {
    Proxy<CDBTableNameFactory> proxy(context());
    CDBTableNameFactory* factory = proxy.create(TableNameProduct);
    factory->setFirstText(first);
    factory->setSecondText(second);
    return proxy.create(TableNameProduct, out);
}

bool CDBAbstractFactoryFacade::createResultPrototype(const std::string& name,
                                                     CDBBaseSession* session,
                                                     CDBEnginePrototype*& out) {
    Proxy<CDBResultPrototypeFactory> proxy(context());
    CDBResultPrototypeFactory* factory = proxy.create(ResultPrototypeProduct);
    factory->setName(name);
    // The session is handed over as a pointer and stays the caller's concern; only the prototype
    // made from it is returned as a new object.
    factory->setSession(session);
    return proxy.create(ResultPrototypeProduct, out);
}

bool CDBAbstractFactoryFacade::createRecoverer(CDBRecoverer*& out) {
    return Proxy<CDBRecovererFactory>(context()).create(RecovererProduct, out);
}

bool CDBAbstractFactoryFacade::createExpressionEvaluator(intptr_t first, intptr_t second,
                                                         CDBExpressionEvaluator*& out) {
    Proxy<CDBExprEvaluatorFactory> proxy(context());
    CDBExprEvaluatorFactory* factory = proxy.create(ExpressionEvaluatorProduct);
    // Both values are set at every request, because the factory outlives the request and would
    // otherwise reuse old ones.
    factory->setFirstValue(first);
    factory->setSecondValue(second);
    return proxy.create(ExpressionEvaluatorProduct, out);
}

bool CDBAbstractFactoryFacade::createPrecompiledStatement(int32_t cursorNumber,
                                                          int32_t fieldSetSelector,
                                                          CDBPrecompiledStatement*& out) {
    Proxy<CDBPrecompiledStmntFactory> proxy(context());
    CDBPrecompiledStmntFactory* factory = proxy.create(PrecompiledStatementProduct);
    factory->setCursorNumber(cursorNumber);
    factory->setFieldSetSelector(fieldSetSelector);
    // The controller comes from this facade and not from the caller; a thread facade passes on the
    // one it was built with.
    factory->setController(_controller);
    return proxy.create(PrecompiledStatementProduct, out);
}

bool CDBAbstractFactoryFacade::createInternalTransaction(CDBInternalTransaction*& out) {
    Proxy<CDBInternalTransFactory> proxy(context());
    // As with the database proxy, the controller has to be in the factory before the second
    // create.
    proxy.create(InternalTransactionProduct)->setController(_controller);
    return proxy.create(InternalTransactionProduct, out);
}

} // namespace qel
