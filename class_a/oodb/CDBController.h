// class_a/oodb/CDBController.h
#pragma once
#include "class_a/oodb/CDBAccessLock.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CMultiPtr.h"
#include "class_a/standard/CNRMutex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qel {

class CMasterController;

class CDBAbstractFactoryFacade;
class CDBAccessorI;
class CDBDatabaseProxyI;
class CDBPrototypeMgr;

/// The process-wide root of the engine side: it owns the database abstract factory facade and
/// one accessor per table, keeps each thread's prototype manager and database proxy, holds the
/// database access lock, and logs through its owner's logger.
///
/// A database proxy opened as shared may be taken by further threads; each thread's entry
/// holds it, and the proxy is closed only when the last entry is given up. The accessor lock
/// guards the accessors; the hold lock guards the holds and is taken before the lock of the
/// per-thread proxy table. A thread that ends takes only the hold lock, so that no lock taken
/// while tables are made or destroyed waits for an ending thread.
class CDBController {
public:
    /// The owner (not owned, may be null) gives the logger and the exception facades.
    explicit CDBController(CMasterController* owner);
    CDBController(const CDBController&) = delete;
    CDBController& operator=(const CDBController&) = delete;
    /// Deletes the accessors and the facade; what threads still registered is theirs.
    virtual ~CDBController();

    /// A new accessor for the table, given this controller and the name; the caller owns it.
    virtual CDBAccessorI* createAccessor(const std::string& name);
    /// The table's accessor, made on first request; two threads asking at once get one.
    CDBAccessorI* accessor(const std::string& name);

    CDBAbstractFactoryFacade* abstractFactory() const { return _abstractFactory.get(); }
    CMasterController* owner() const { return _owner; }
    /// Logs through the owner's logger (module "oodb"); nothing without owner or logger.
    void log(int32_t severity, const CMessage& message) const;

    /// Waits for the database access lock without time-out.
    void lockAccess();
    /// False when the calling thread does not hold the lock.
    bool unlockAccess();
    CDBAccessLock& accessLock() { return _accessLock; }

    CDBPrototypeMgr* threadPrototypeMgr();
    void registerThreadPrototypeMgr(CDBPrototypeMgr* manager);
    /// Removes the calling thread's manager and deletes it.
    void deleteThreadPrototypeMgr();

    CDBDatabaseProxyI* threadDatabaseProxy();
    /// Makes a database proxy for the calling thread (shared: one further threads may take),
    /// stores it and opens it; the result of its open. A thread that has a proxy keeps it and
    /// the new one is deleted; a proxy whose open throws is removed and deleted.
    int32_t openDatabase(intptr_t first, void* second, uint32_t third, bool shared);
    /// Gives the calling thread the shared proxy.
    void registerSharedProxyForThread();
    /// Gives up the calling thread's proxy: the last holder closes it and gets it back to
    /// delete; while other threads hold it the answer is none.
    CDBDatabaseProxyI* closeThreadDatabaseProxy();
    /// The same without closing a proxy that others still hold: the calling thread's entry
    /// goes; a proxy held by nobody else is closed and answered for deletion, else none.
    CDBDatabaseProxyI* removeThreadDatabaseProxy();
    bool hasSharedProxy() const;

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    CNRMutex& spareLock() { return _spareLock; }
    int32_t spareValue() const { return _spareValue; }
    void setSpareValue(int32_t value) { _spareValue = value; }

    /// A thread's hold on a database proxy; a thread that ends holding one gives it up.
    class ThreadProxy;

private:
    friend class ThreadProxy;

    // With the hold lock held: the calling thread's entry goes; the proxy when nobody holds it
    // any more.
    CDBDatabaseProxyI* _dropThreadEntry();
    // With the hold lock held: one hold less; true when it was the last.
    bool _releaseHold(CDBDatabaseProxyI* proxy);

    std::unique_ptr<CDBAbstractFactoryFacade> _abstractFactory;
    std::map<std::string, std::unique_ptr<CDBAccessorI>> _accessors;
    CMasterController* _owner;
    mutable CNRMutex _accessorsLock;
    CDBAccessLock _accessLock;
    CMultiPtr<CDBPrototypeMgr*, CNRMutex> _prototypeManagers;
    CMultiPtr<ThreadProxy*, CNRMutex> _databaseProxies;
    mutable std::mutex _holdsLock;
    // Threads holding each proxy, and the shared proxy, under the hold lock.
    std::map<CDBDatabaseProxyI*, int32_t> _holds;
    CDBDatabaseProxyI* _sharedProxy = nullptr;
    std::string _name;
    CNRMutex _spareLock;
    int32_t _spareValue = 0;
};

} // namespace qel
