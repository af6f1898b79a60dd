// class_a/oodb/CDBAccessorI.cpp
#include "class_a/oodb/CDBAccessorI.h"

#include "class_a/oodb/CDBAbstractFactoryFacade.h"
#include "class_a/oodb/CDBAccessorTimeOutACT.h"
#include "class_a/oodb/CDBAccessorTimeOutHndl.h"
#include "class_a/oodb/CDBController.h"
#include "class_a/oodb/CDBDatabaseProxyI.h"
#include "class_a/oodb/CDBException.h"
#include "class_a/oodb/CDBFieldInterface.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb/CDBPrototypeMgr.h"
#include "class_a/oodb/CDBResultPrototype.h"
#include "class_a/oodb/CDBTableInterface.h"
#include "class_a/oodb/CDBTableInterfaceProxy.h"
#include "class_a/oodb/CDBTypeStringMap.h"
#include "class_a/standard/CGuard.h"
#include "platform/ThreadNumber.h"

#include <ace/Reactor.h>

#include <limits>

namespace qel {

namespace {

// Manages one table for many threads: it opens or creates the table, registers threads with a
// table proxy each, hands out keys and takes the controller's access lock with a time-out.
// Registration describes the table, checks its fields, stores the thread's proxy and only then
// counts the thread; the last thread to leave triggers onLastThread. _threadsLock guards the
// registered and timed-out sets and the thread count, while _keyLock covers nextKey and countDown.
// A waiting thread stops when it gets the access lock or when onLockTimeOut has marked and woken
// it.
uint32_t self() {
    return platform::currentThreadNumber();
}

// The test runs one way only: a required string accepts a varying column, but a required varying
// does not accept a string column. Likewise numeric accepts long, double, short and float, while a
// required long matches only long.
bool compatible(const std::string& required, const std::string& defined) {
    if (required == defined)
        return true;
    if (required == CDBFieldType::dbTypeString())
        return defined == CDBFieldType::dbTypeVarying();
    if (required == CDBFieldType::dbTypeNumeric())
        return defined == CDBFieldType::dbTypeLong() || defined == CDBFieldType::dbTypeDouble() ||
               defined == CDBFieldType::dbTypeShort() || defined == CDBFieldType::dbTypeFloat();
    return false;
}

} // namespace

// A null controller is allowed and leaves the factory facade null as well; setController must then
// supply both before the accessor is used.
CDBAccessorI::CDBAccessorI(const std::string& name, CDBController* controller)
    : _name(name), _handler(std::make_unique<CDBAccessorTimeOutHndl>()), _controller(controller),
      _factory(controller != nullptr ? controller->abstractFactory() : nullptr) {
    _timeOutMgr.open();
    _managerOpen = true;
}

// The copy gets its own handler and time-out manager, so its timers are independent. Registered
// threads, table proxies and the owner are not taken over, so threads must register with the copy
// themselves. The open flag is copied: a copy of an open accessor does not open the table again.
CDBAccessorI::CDBAccessorI(const CDBAccessorI& other)
    : _name(other._name), _mark(other._mark), _open(other._open), _keyCounter(other._keyCounter),
      _countDown(other._countDown), _handler(std::make_unique<CDBAccessorTimeOutHndl>()),
      _controller(other._controller), _factory(other._factory), _lockTimeOut(other._lockTimeOut) {
    _timeOutMgr.open();
    _managerOpen = true;
}

CDBAccessorI::~CDBAccessorI() {
    if (_managerOpen) {
        // The reactor still refers to the handler while timers are pending, so they are cancelled
        // before the member is destroyed. The 1 tells ACE not to call the handler's handle_close.
        if (ACE_Reactor* reactor = _timeOutMgr.reactor())
            reactor->cancel_timer(_handler.get(), 1);
        _timeOutMgr.close();
    }
}

void CDBAccessorI::setController(CDBController* controller) {
    _controller = controller;
    _factory = controller != nullptr ? controller->abstractFactory() : nullptr;
}

void CDBAccessorI::openOrCreate(const std::string& tableName, const CStringMap& fields,
                                intptr_t creationArgument) {
    if (_open)
        return;
    if (_controller->threadPrototypeMgr()->tableExists(tableName, false))
        openTable(fields);
    else
        createTable(fields, creationArgument);
    // Set only after success: if opening or creating throws, the accessor stays closed and the
    // next call tries again.
    _open = true;
}

void CDBAccessorI::reopen() {
    if (_open)
        return;
    CDBTypeStringMap first;
    CDBTypeStringMap second;
    describeTable(first, second);
    // The fields come from the table's own description, since the caller supplies none here.
    openTable(second);
    _open = true;
}

bool CDBAccessorI::fieldsMatch(const CStringMap& required, const CStringMap& defined) {
    // The loop looks only for required names, so without this test a table with an additional
    // column would pass.
    if (required.size() != defined.size())
        return false;
    for (const auto& [name, type] : required) {
        const auto it = defined.find(name);
        if (it == defined.end() || !compatible(type, it->second))
            return false;
    }
    return true;
}

// A null result tells both registerThread forms that the thread is already registered, and they
// return without doing anything; this makes repeated registration harmless.
CDBDatabaseProxyI* CDBAccessorI::_describeForRegistration(CDBTypeStringMap& first,
                                                          CDBTypeStringMap& second) {
    if (isRegistered(self()))
        return nullptr;
    CDBDatabaseProxyI* database = _factory->getDatabase<CDBDatabaseProxyI>();
    describeTable(first, second);
    return database;
}

void CDBAccessorI::registerThread(const CStringMap& requiredFields, CDBBaseSession* session) {
    CDBTypeStringMap first;
    CDBTypeStringMap second;
    CDBDatabaseProxyI* database = _describeForRegistration(first, second);
    if (database == nullptr)
        return;
    // An empty description means that the table does not exist. It is created from the required
    // fields, which then also serve as its description, so the match below succeeds.
    if (second.empty()) {
        database->createTable(_name, requiredFields);
        first = requiredFields;
        second = requiredFields;
    }
    // Thrown before a proxy is stored or the thread counted, so a refused thread leaves no
    // registration behind.
    if (!fieldsMatch(requiredFields, second))
        QEL_THROW(CDBException<5>, "CDBAccessorI::registerThread()",
                  CMessage("Failed to register a thread for table '%1'.") << _name,
                  CMessage("Required fields '%1' do not match defined fields '%2'.")
                      << requiredFields.string() << second.string());
    _completeRegistration(database, first, second, session);
}

void CDBAccessorI::registerThread(intptr_t, CDBResultPrototype* prototype,
                                  CDBBaseSession* session) {
    CDBTypeStringMap first;
    CDBTypeStringMap second;
    CDBDatabaseProxyI* database = _describeForRegistration(first, second);
    if (database == nullptr)
        return;
    // This form has no field list to create a table from, so a missing table is an error here.
    if (second.empty())
        QEL_THROW(CDBException<5>, "CDBAccessorI::registerThread()",
                  CMessage("Failed to register a thread for table '%1'.") << _name,
                  CMessage("No such table."));
    const CDBTypeStringMap upper = CDBPrototypeMgr::upperKeys(second);
    if (prototype != nullptr) {
        // The cast assigns only the map part of the prototype; its other state is kept and the
        // column types are set separately.
        static_cast<CStringMap&>(*prototype) = upper;
        prototype->setColumnTypes(upper);
    }
    _completeRegistration(database, first, upper, session);
}

void CDBAccessorI::_completeRegistration(CDBDatabaseProxyI* database, const CStringMap& first,
                                         const CStringMap& second, CDBBaseSession* session) {
    auto proxy = std::make_unique<CDBTableInterfaceProxy>(_name, first, second, this, session);
    // The unique_ptr lets go only after the insert has succeeded, so a throwing insert does not
    // leak the proxy.
    _tableProxies.insert(proxy.get());
    proxy.release();
    database->addUserThread(self());
    // The set and the count change under one lock, so no other thread sees one without the other.
    std::lock_guard<std::mutex> guard(_threadsLock);
    _registered.insert(self());
    ++_threadCount;
}

// Call it once per registration, as the count drops without looking at the set. The proxy is
// deleted before the count drops, so when the last thread reaches 0 the other threads' proxies are
// gone too.
int32_t CDBAccessorI::unregisterThread() {
    {
        std::lock_guard<std::mutex> guard(_threadsLock);
        _registered.erase(self());
    }
    delete _tableProxies.remove();
    int32_t left = 0;
    {
        std::lock_guard<std::mutex> guard(_threadsLock);
        left = --_threadCount;
    }
    // Called with _threadsLock released, so onLastThread may use threadCount or isRegistered,
    // which take that non-recursive mutex.
    if (left == 0)
        onLastThread();
    return left;
}

CDBDatabaseProxyI* CDBAccessorI::releaseDatabase() {
    CDBDatabaseProxyI* database = _controller->threadDatabaseProxy();
    // With 0 user threads left the database proxy is closed; otherwise it is only removed for this
    // thread and the others keep using theirs.
    if (database->removeUserThread(self()) == 0)
        return _controller->closeThreadDatabaseProxy();
    return _controller->removeThreadDatabaseProxy();
}

int32_t CDBAccessorI::nextKey(const std::string& fieldName) {
    // Held for the whole call, so two threads cannot both find -1 and set up the counter twice.
    CGuard<CNRMutex> guard(_keyLock);
    bool flag = false;
    // The value -1 means that the counter has not been set up yet. Only then is the largest key
    // compared with the stored counter; later calls just read the stored one.
    if (_keyCounter == -1) {
        flag = beginKeyUpdate();
        if (!hasKeyCounter())
            return -1;
        CDBTableInterfaceProxy* proxy = tableProxy();
        CDBFieldInterface* field = proxy->field(fieldName);
        // Held in 64 bits so that the range test sees the real value. A missing field counts as 0:
        // with a stored counter of 0 the first key is 1.
        const int64_t largest = field != nullptr ? field->intValue() : 0;
        const int32_t stored = readKeyCounter(proxy->name(), flag);
        // Keys are 32-bit: a table whose largest key leaves no next one gets none.
        if (largest < std::numeric_limits<int32_t>::min() ||
            (largest >= std::numeric_limits<int32_t>::max() && largest >= stored))
            QEL_THROW(CDBException<14>, "CDBAccessorI::nextKey",
                      CMessage("Unable to allocate a key for table '%1'.") << _name,
                      CMessage("The key range is exhausted."));
        // The counter must lie above the largest key in use. With largest 41 and stored 100 the
        // key is 100 and nothing is written; with stored 7 the key is 42 and 42 is written back.
        if (largest < stored) {
            _keyCounter = stored;
        } else {
            _keyCounter = static_cast<int32_t>(largest + 1);
            writeKeyCounter(proxy->name(), static_cast<uint32_t>(_keyCounter), flag);
        }
        // Only a set flag leads to ending a transaction here, and beforeCommit has to run on the
        // table while that transaction is still open.
        if (flag) {
            proxy->table()->beforeCommit();
            proxy->endTransaction(0, 0, 0);
        }
    } else {
        _keyCounter = readKeyCounter(tableProxy()->name(), flag);
    }
    return _keyCounter;
}

// Without a key counter nothing is written. _keyCounter is left as it is, because nextKey reads
// the stored counter again.
void CDBAccessorI::setKey(uint32_t key) {
    bool flag = beginKeyUpdate();
    if (hasKeyCounter())
        writeKeyCounter(tableProxy()->name(), key, flag);
}

void CDBAccessorI::lock() {
    CDBAccessLock& access = _controller->accessLock();
    const uint32_t thread = self();
    if (access.tryLock()) {
        // A mark left from an earlier wait would make this thread's next wait give up at once.
        _clearTimedOut(thread);
        return;
    }
    // The token lives until the timer is cancelled below; a cancel waits for a dispatch.
    CDBAccessorTimeOutACT token(this, thread);
    ACE_Reactor* reactor = _timeOutMgr.reactor();
    // Without a reactor, or if scheduling fails, the timer is -1 and the wait goes on until the
    // lock is free.
    const long timer =
        reactor != nullptr ? reactor->schedule_timer(_handler.get(), &token, _lockTimeOut) : -1;
    // The condition runs under the access lock's mutex and takes _threadsLock inside it; code
    // holding _threadsLock must therefore never call into the access lock.
    const bool taken = access.lock([&] { return _isTimedOut(thread); });
    if (timer != -1)
        reactor->cancel_timer(timer, nullptr, 1);
    if (taken) {
        // A time-out that came with the lock is moot.
        _clearTimedOut(thread);
        return;
    }
    // The wait ended without the lock, so this thread's mark is set and the call throws.
    _checkForLockTimeOut();
}

void CDBAccessorI::unlock() {
    _controller->unlockAccess();
}

void CDBAccessorI::_checkForLockTimeOut() {
    {
        std::lock_guard<std::mutex> guard(_threadsLock);
        // Erasing uses up the mark, so the exception is raised once and the thread may try again
        // afterwards.
        if (_timedOut.erase(self()) == 0)
            return;
    }
    QEL_THROW(CDBException<7>, "CDBAccessorI::_checkForLockTimeOut",
              CMessage("Failed to acquire a lock on database '%1'.") << _name,
              CMessage("Database failure."));
}

// The mark is set before the wake, since the woken thread tests it at once. _threadsLock is
// released in between because wake takes the access lock's mutex, and the waiter takes the two in
// the opposite order.
void CDBAccessorI::onLockTimeOut(uint32_t threadId) {
    {
        std::lock_guard<std::mutex> guard(_threadsLock);
        _timedOut.insert(threadId);
    }
    if (_controller != nullptr)
        _controller->accessLock().wake();
}

bool CDBAccessorI::_isTimedOut(uint32_t threadId) const {
    std::lock_guard<std::mutex> guard(_threadsLock);
    return _timedOut.count(threadId) != 0;
}

void CDBAccessorI::_clearTimedOut(uint32_t threadId) {
    std::lock_guard<std::mutex> guard(_threadsLock);
    _timedOut.erase(threadId);
}

CDBTableInterfaceProxy* CDBAccessorI::tableProxy() {
    return _tableProxies.get();
}

bool CDBAccessorI::isPrecompiled(const std::string& statementName) {
    // Tested first so that a thread without a table proxy gets false; the answer concerns only the
    // calling thread's table.
    if (!_tableProxies.exists())
        return false;
    CDBTableInterface* table = _tableProxies.get()->table();
    return table != nullptr && table->hasStmnt(statementName);
}

int32_t CDBAccessorI::threadCount() const {
    std::lock_guard<std::mutex> guard(_threadsLock);
    return _threadCount;
}

bool CDBAccessorI::isRegistered(uint32_t threadId) const {
    std::lock_guard<std::mutex> guard(_threadsLock);
    return _registered.count(threadId) != 0;
}

int32_t CDBAccessorI::countDown() {
    // Decrement and read happen under one lock, so each caller gets a different value and just one
    // of them sees 0.
    CGuard<CNRMutex> guard(_keyLock);
    return --_countDown;
}

void CDBAccessorI::swap(CDBAccessorI& other) {
    if (&other == this)
        return;
    std::swap(_name, other._name);
    std::swap(_mark, other._mark);
    std::swap(_open, other._open);
    // scoped_lock takes both mutexes without deadlock, even if another thread swaps the same two
    // the other way round. Locking one mutex twice is not allowed, hence the early return for the
    // same object.
    std::scoped_lock guard(_threadsLock, other._threadsLock);
    std::swap(_threadCount, other._threadCount);
}

// Replaces any earlier owner without asking; the last thread to call it is the owner.
void CDBAccessorI::takeOwner() {
    _owner.store(self());
}

bool CDBAccessorI::isOwner() const {
    return _owner.load() == self();
}

// Compares the calling thread's tables, so the thread must be registered with both accessors. A
// missing table on either side gives false, even when both are missing.
bool CDBAccessorI::operator==(CDBAccessorI& other) {
    CDBTableInterface* mine = tableProxy()->table();
    CDBTableInterface* theirs = other.tableProxy()->table();
    return mine != nullptr && theirs != nullptr && *mine == *theirs;
}

} // namespace qel
