// class_a/oodb/CDBBaseSession.cpp
#include "class_a/oodb/CDBBaseSession.h"

#include "class_a/oodb/CDBAbstractFactoryFacade.h"
#include "class_a/oodb/CDBAbstractFactoryThreadFacade.h"
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBEnginePrototype.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBTableInterfaceProxy.h"
#include "class_a/oodb/CDBTransNotify.h"
#include "class_a/oodb/CDBTransactionVisitor.h"

namespace qel {

// Keeps what one thread needs to reach the database: borrowed prototypes by name, owned visitors
// by transaction id and an owned factory facade. Visitors and facades come from the controller's
// abstract factory, so a controller must be set before either is requested; the name lookup alone
// accepts a null one.
CDBBaseSession::CDBBaseSession(CDBController* controller) : _controller(controller) {}

CDBBaseSession::CDBBaseSession(const CStringMap& settings, CDBController* controller)
    : _settings(settings), _controller(controller) {}

CDBBaseSession::~CDBBaseSession() {
    // The map holds plain pointers, so clearing it deletes no prototype. Visitors are then
    // destroyed while the facades still exist.
    _prototypes.clear();
    _visitors.clear();
    _threadFacade.reset();
    _oldFacades.clear();
}

CDBEnginePrototype& CDBBaseSession::operator[](const std::string& name) const {
    const auto it = _prototypes.find(name);
    // A name filed with a null prototype fails just like an unknown name.
    if (it == _prototypes.end() || it->second == nullptr)
        QEL_THROW(CDBException<14>, "CDBBaseSession::operator[]",
                  CMessage("Failed to find object prototype '%1'.") << name,
                  CMessage("No such prototype."));
    return *it->second;
}

bool CDBBaseSession::registerPrototype(const std::string& name, CDBEnginePrototype* prototype) {
    const auto it = _prototypes.find(name);
    if (it != _prototypes.end()) {
        // Only the pointer changes here: the replaced prototype is not deleted, and the new one
        // keeps whatever name it had.
        it->second = prototype;
        return false;
    }
    if (prototype != nullptr)
        prototype->setName(name);
    _prototypes.emplace(name, prototype);
    return true;
}

CDBEnginePrototype* CDBBaseSession::unregisterPrototype(const std::string& name) {
    const auto it = _prototypes.find(name);
    if (it == _prototypes.end())
        return nullptr;
    CDBEnginePrototype* prototype = it->second;
    _prototypes.erase(it);
    return prototype;
}

void CDBBaseSession::broadcast(const CDBTransNotify& notification) {
    // The loop walks the live map, so a proxy must not unregister the current entry's prototype
    // while it handles the notification.
    for (const auto& entry : _prototypes) {
        CDBEnginePrototype* prototype = entry.second;
        CDBTableInterfaceProxy* proxy =
            prototype != nullptr ? prototype->dataPointer().tableProxy() : nullptr;
        if (proxy != nullptr)
            proxy->onNotify(notification);
    }
}

// The kept visitor serves as a maker and is not handed out itself. The first request for id 7
// creates and files one; later requests for 7 skip the factory and only call makeVisitor on it.
std::unique_ptr<CDBTransactionVisitor> CDBBaseSession::visitor(int32_t transactionId) {
    auto it = _visitors.find(transactionId);
    if (it == _visitors.end()) {
        CDBTransactionVisitor* made = nullptr;
        _controller->abstractFactory()->createVisitor(transactionId, made);
        // Owned before the map insertion, so a throwing emplace cannot leak it. A null result
        // throws before anything is filed, and the next call asks the factory again.
        std::unique_ptr<CDBTransactionVisitor> kept(made);
        if (!kept)
            QEL_THROW(CDBException<13>, "CDBBaseSession::visitor",
                      CMessage("Unable to create a visitor for transaction %1.")
                          << static_cast<int>(transactionId),
                      CMessage("The database implementation made no visitor."));
        it = _visitors.emplace(transactionId, std::move(kept)).first;
    }
    std::unique_ptr<CDBTransactionVisitor> visitor(it->second->makeVisitor());
    // The link is copied at each request, so the new visitor gets the kept one's present link. A
    // null from makeVisitor is passed on to the caller.
    if (visitor)
        visitor->setLink(it->second->link());
    return visitor;
}

CDBAbstractFactoryThreadFacade* CDBBaseSession::makeThreadFacade() {
    // Cloned before the current facade is moved away, so a throwing threadClone leaves the session
    // as it was.
    std::unique_ptr<CDBAbstractFactoryThreadFacade> made(
        _controller->abstractFactory()->threadClone());
    if (_threadFacade)
        _oldFacades.push_back(std::move(_threadFacade));
    _threadFacade = std::move(made);
    return _threadFacade.get();
}

void CDBBaseSession::mergeSettings(const CStringMap& settings) {
    _settings.update(settings);
}

const std::string& CDBBaseSession::controllerName() const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string none;
    return _controller != nullptr ? _controller->name() : none;
}

} // namespace qel
