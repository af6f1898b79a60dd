// class_a/oodb/CDBController.cpp
#include "class_a/oodb/CDBController.h"

#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBAbstractFactoryFacade.h"
#include "class_a/oodb/CDBAccessorI.h"
#include "class_a/oodb/CDBDatabaseProxyI.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBPrototypeMgr.h"
#include "class_a/standard/CGuard.h"

namespace qel {

// Keeps the accessors by table name and counts, for each database proxy, the threads that hold it.
// openDatabase and registerSharedProxyForThread file an armed ThreadProxy in the per-thread table
// and count it in _holds; closeThreadDatabaseProxy, a failed open and the end of a thread count it
// down again. Whoever takes the count to zero has the proxy to itself, and closes or deletes it
// after _holdsLock is released. An armed ThreadProxy takes that lock in its destructor, so code
// that already holds the lock must disarm it before deleting it.
class CDBController::ThreadProxy {
public:
    ThreadProxy(CDBController* controller, CDBDatabaseProxyI* proxy)
        : _controller(controller), _proxy(proxy) {}
    ThreadProxy(const ThreadProxy&) = delete;
    ThreadProxy& operator=(const ThreadProxy&) = delete;
    /// Still armed, the hold belonged to a thread that ended: the last holder closes and
    /// deletes the proxy.
    ~ThreadProxy() {
        if (!_armed)
            return;
        bool last = false;
        {
            std::lock_guard<std::mutex> guard(_controller->_holdsLock);
            last = _controller->_releaseHold(_proxy);
        }
        if (last) {
            // A destructor must not let an exception out, and the delete below has to run even
            // when close fails.
            try {
                _proxy->close();
            } catch (...) {
                // The thread is gone; nobody can take the failure.
            }
            delete _proxy;
        }
    }

    CDBDatabaseProxyI* proxy() const { return _proxy; }
    /// Once filed in the table, the hold gives the proxy up when its thread ends.
    void arm() { _armed = true; }
    void disarm() { _armed = false; }

private:
    CDBController* _controller;
    CDBDatabaseProxyI* _proxy;
    bool _armed = false;
};

CDBController::CDBController(CMasterController* owner)
    : _abstractFactory(std::make_unique<CDBAbstractFactoryFacade>(this)), _owner(owner) {}

CDBController::~CDBController() {
    // Destroyed outside the lock: their per-thread tables wait for threads that end, and an
    // ending thread may be giving up its proxy hold.
    std::map<std::string, std::unique_ptr<CDBAccessorI>> accessors;
    std::unique_ptr<CDBAbstractFactoryFacade> factory;
    {
        CGuard<CNRMutex> guard(_accessorsLock);
        // The swap only exchanges the maps' contents, so no accessor is destroyed while the lock
        // is held.
        accessors.swap(_accessors);
        factory = std::move(_abstractFactory);
    }
    accessors.clear();
    factory.reset();
    // The proxies themselves stay with the threads that did not give them up.
    while (ThreadProxy* hold = _databaseProxies.pop()) {
        // Deleting an armed hold would count it down and could close and delete the proxy.
        hold->disarm();
        delete hold;
    }
}

CDBAccessorI* CDBController::createAccessor(const std::string& name) {
    CDBAccessorI* raw = nullptr;
    _abstractFactory->createAccessor(name, raw);
    // Owned from here on, so the accessor is not lost if one of the setters throws.
    std::unique_ptr<CDBAccessorI> accessor(raw);
    if (accessor) {
        accessor->setController(this);
        accessor->setName(name);
    }
    return accessor.release();
}

CDBAccessorI* CDBController::accessor(const std::string& name) {
    CGuard<CNRMutex> guard(_accessorsLock);
    auto it = _accessors.find(name);
    if (it == _accessors.end()) {
        // Creation runs with the accessor lock held, which is why a second thread cannot make
        // another one for the same name. If it throws, nothing is filed and the next request tries
        // again. The caller gets a plain pointer; the map stays the owner.
        std::unique_ptr<CDBAccessorI> made(createAccessor(name));
        it = _accessors.emplace(name, std::move(made)).first;
    }
    return it->second.get();
}

void CDBController::log(int32_t severity, const CMessage& message) const {
    CILogger* logger = _owner != nullptr ? _owner->logger() : nullptr;
    if (logger == nullptr)
        return;
    try {
        logger->log(severity, message, 0);
    } catch (...) {
        // A logger that fails cannot take its own failure either.
    }
}

void CDBController::lockAccess() {
    _accessLock.lock();
}

bool CDBController::unlockAccess() {
    return _accessLock.unlock();
}

CDBPrototypeMgr* CDBController::threadPrototypeMgr() {
    return _prototypeManagers.get();
}

void CDBController::registerThreadPrototypeMgr(CDBPrototypeMgr* manager) {
    _prototypeManagers.insert(manager);
}

void CDBController::deleteThreadPrototypeMgr() {
    delete _prototypeManagers.remove();
}

CDBDatabaseProxyI* CDBController::threadDatabaseProxy() {
    return _databaseProxies.get()->proxy();
}

int32_t CDBController::openDatabase(intptr_t first, void* second, uint32_t third, bool shared) {
    CDBDatabaseProxyI* raw = nullptr;
    _abstractFactory->createDatabaseProxy(raw);
    std::unique_ptr<CDBDatabaseProxyI> proxy(raw);
    if (!proxy)
        QEL_THROW(CDBException<13>, "CDBController::openDatabase",
                  CMessage("Unable to open a database connection."),
                  CMessage("The database implementation made no proxy."));
    {
        // Still unarmed while it is being filed: if the insert throws, the hold goes without
        // touching the proxy, and the unique_ptr above deletes the proxy exactly once.
        auto hold = std::make_unique<ThreadProxy>(this, proxy.get());
        std::lock_guard<std::mutex> guard(_holdsLock);
        _databaseProxies.insert(hold.get());
        hold.release()->arm();
        _holds[proxy.get()] = 1;
        if (shared)
            _sharedProxy = proxy.get();
    }
    CDBDatabaseProxyI* opened = proxy.release();
    try {
        return opened->open(first, second, third, shared);
    } catch (...) {
        bool last = false;
        {
            std::lock_guard<std::mutex> guard(_holdsLock);
            // A shared proxy can already have been taken by another thread, since it is published
            // before open runs. Then the count stays above zero and the proxy is left to that
            // thread.
            last = _dropThreadEntry() != nullptr;
        }
        if (last)
            delete opened;
        throw;
    }
}

void CDBController::registerSharedProxyForThread() {
    std::lock_guard<std::mutex> guard(_holdsLock);
    // The test, the filing and the counting share one lock, so the last holder cannot give the
    // proxy up in between.
    if (_sharedProxy == nullptr)
        QEL_THROW(CDBException<13>, "CDBController::registerSharedProxyForThread",
                  CMessage("Unable to share a database connection."),
                  CMessage("No shared database connection is open."));
    auto hold = std::make_unique<ThreadProxy>(this, _sharedProxy);
    _databaseProxies.insert(hold.get());
    hold.release()->arm();
    // Counted after the insert, so a refused insert leaves the count as it was.
    ++_holds[_sharedProxy];
}

CDBDatabaseProxyI* CDBController::closeThreadDatabaseProxy() {
    CDBDatabaseProxyI* last = nullptr;
    {
        std::lock_guard<std::mutex> guard(_holdsLock);
        last = _dropThreadEntry();
    }
    // No hold is left at this point, so close can run without the lock and other threads need not
    // wait for it.
    if (last != nullptr)
        last->close();
    return last;
}

CDBDatabaseProxyI* CDBController::removeThreadDatabaseProxy() {
    return closeThreadDatabaseProxy();
}

bool CDBController::hasSharedProxy() const {
    std::lock_guard<std::mutex> guard(_holdsLock);
    return _sharedProxy != nullptr;
}

CDBDatabaseProxyI* CDBController::_dropThreadEntry() {
    ThreadProxy* hold = _databaseProxies.remove();
    CDBDatabaseProxyI* proxy = hold->proxy();
    // The caller holds _holdsLock; an armed destructor would lock it a second time and count the
    // same hold down twice.
    hold->disarm();
    delete hold;
    return _releaseHold(proxy) ? proxy : nullptr;
}

bool CDBController::_releaseHold(CDBDatabaseProxyI* proxy) {
    const auto it = _holds.find(proxy);
    // With two holders the first call goes from 2 to 1 and answers false; the second reaches 0,
    // erases the entry and answers true. A proxy without an entry also counts as given up.
    if (it != _holds.end() && --it->second > 0)
        return false;
    if (it != _holds.end())
        _holds.erase(it);
    // Cleared with the last hold, so that no thread can register a proxy about to be deleted.
    if (_sharedProxy == proxy)
        _sharedProxy = nullptr;
    return true;
}

} // namespace qel
