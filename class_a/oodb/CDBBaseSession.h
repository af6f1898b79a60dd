// class_a/oodb/CDBBaseSession.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qel {

class CDBAbstractFactoryThreadFacade;
class CDBController;
class CDBEnginePrototype;
class CDBTransNotify;
class CDBTransactionVisitor;

/// One thread's view of the database on the engine side: it names the record prototypes of the
/// thread's tables (their owners delete them), keeps one visitor per transaction id, holds the
/// thread's clone of the abstract factory facade and relays transaction notifications between
/// the tables. Belongs to one thread; takes no lock.
class CDBBaseSession {
public:
    explicit CDBBaseSession(CDBController* controller);
    CDBBaseSession(const CStringMap& settings, CDBController* controller);
    CDBBaseSession(const CDBBaseSession&) = delete;
    CDBBaseSession& operator=(const CDBBaseSession&) = delete;
    /// Leaves the prototypes alive; deletes the kept visitors and the thread facades.
    virtual ~CDBBaseSession();

    /// The prototype of exactly that name; an unknown name throws CDBException<14>.
    CDBEnginePrototype& operator[](const std::string& name) const;
    /// A new name sets the prototype's name and answers true; a known one now names the given
    /// prototype and answers false.
    bool registerPrototype(const std::string& name, CDBEnginePrototype* prototype);
    /// The prototype that was registered; none for an unknown name.
    CDBEnginePrototype* unregisterPrototype(const std::string& name);
    /// Hands the notification to the table interface proxy of every prototype, in name order.
    void broadcast(const CDBTransNotify& notification);
    /// A new visitor for the transaction, made by the visitor kept for its id.
    std::unique_ptr<CDBTransactionVisitor> visitor(int32_t transactionId);
    /// Makes the thread's facade; one made earlier stays alive with the session.
    CDBAbstractFactoryThreadFacade* makeThreadFacade();
    void mergeSettings(const CStringMap& settings);

    CDBTransactionVisitor* currentVisitor() const { return _currentVisitor; }
    void setCurrentVisitor(CDBTransactionVisitor* visitor) { _currentVisitor = visitor; }
    CDBController* controller() const { return _controller; }
    void setController(CDBController* controller) { _controller = controller; }
    CDBAbstractFactoryThreadFacade* threadFacade() const { return _threadFacade.get(); }
    int32_t flushDefault() const { return _flushDefault; }
    void setFlushDefault(int32_t value) { _flushDefault = value; }
    int32_t spareValue() const { return _spareValue; }
    void setSpareValue(int32_t value) { _spareValue = value; }
    bool flag() const { return _flag; }
    void setFlag(bool flag) { _flag = flag; }
    const std::map<std::string, CDBEnginePrototype*>& prototypes() const { return _prototypes; }
    const CStringMap& settings() const { return _settings; }
    const std::string& controllerName() const;

private:
    CDBTransactionVisitor* _currentVisitor = nullptr;
    std::map<int32_t, std::unique_ptr<CDBTransactionVisitor>> _visitors;
    std::map<std::string, CDBEnginePrototype*> _prototypes;
    int32_t _spareValue = 0;
    CStringMap _settings;
    int32_t _flushDefault = 1;
    CDBController* _controller;
    std::unique_ptr<CDBAbstractFactoryThreadFacade> _threadFacade;
    // Facades replaced by a later makeThreadFacade: tables made with them still use them.
    std::vector<std::unique_ptr<CDBAbstractFactoryThreadFacade>> _oldFacades;
    bool _flag = true;
};

} // namespace qel
