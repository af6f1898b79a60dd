// class_a/oodb/CDBAccessorI.h
#pragma once
#include "class_a/oodb/CDBTimeOutMgr.h"
#include "class_a/standard/CMultiPtr.h"
#include "class_a/standard/CNRMutex.h"
#include "class_a/standard/CStringMap.h"

#include <ace/Time_Value.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace qel {

class CDBAbstractFactoryFacade;
class CDBAccessorTimeOutHndl;
class CDBBaseSession;
class CDBController;
class CDBDatabaseProxyI;
class CDBResultPrototype;
class CDBTableInterfaceProxy;
class CDBTagSpecs;
class CDBTypeStringMap;

/// The base of an engine's accessor: the way every thread of the process reaches one table of
/// one database. It registers threads (each gets its own table interface proxy), checks the
/// fields they require, hands out keys and guards the controller's database lock.
///
/// A wait for the database lock is timed out by the "db-timeout-manager" task: when the timer
/// fires, the waiting thread is marked and woken, gives up its wait and gets
/// "Failed to acquire a lock on database '%1'.". The lock is only ever released by its holder.
class CDBAccessorI {
public:
    /// The time a thread waits for the database lock before its wait is timed out.
    static constexpr int32_t kLockTimeOutSeconds = 460;

    /// Opens the time-out manager; a manager that fails to start fails the construction.
    CDBAccessorI(const std::string& name, CDBController* controller);
    /// Name, mark, open flag, key counter, countdown, controller and factory; nothing else.
    CDBAccessorI(const CDBAccessorI& other);
    CDBAccessorI& operator=(const CDBAccessorI&) = delete;
    /// Proxies still registered are not deleted.
    virtual ~CDBAccessorI();

    /// Sets up the index of a tag; the prototype uses the low byte of the answer.
    virtual int32_t tagIndex(const std::string& indexFileName, const CDBTagSpecs& specs) = 0;
    /// Opens the table, or creates it when the calling thread's prototype manager finds none;
    /// nothing when it is open.
    virtual void openOrCreate(const std::string& tableName, const CStringMap& fields,
                              intptr_t creationArgument);
    /// Opens the described table; nothing when it is open.
    virtual void reopen();
    /// Registers the calling thread with the fields it requires (created when the table has
    /// none). The thread counts as registered only once every step has succeeded.
    virtual void registerThread(const CStringMap& requiredFields, CDBBaseSession* session);
    /// Registers the calling thread for an existing table and gives the prototype its columns.
    virtual void registerThread(intptr_t ignored, CDBResultPrototype* prototype,
                                CDBBaseSession* session);
    /// The next key of the table, under the key lock.
    virtual int32_t nextKey(const std::string& fieldName);
    virtual void setKey(uint32_t key);
    virtual void createTable(const CStringMap& fields, intptr_t creationArgument) = 0;
    virtual void openTable(const CStringMap& fields) = 0;
    /// The table's fields; an empty second map means that the table does not exist.
    virtual void describeTable(CDBTypeStringMap& first, CDBTypeStringMap& second) = 0;
    /// The remaining thread count; the last thread out calls onLastThread.
    virtual int32_t unregisterThread();
    /// Takes the calling thread off the database proxy; the proxy when it was closed (the
    /// caller deletes it), else none.
    virtual CDBDatabaseProxyI* releaseDatabase();
    virtual bool hasKeyCounter() = 0;
    /// True while the engine uses the accessor (see isFree).
    virtual bool isBusy() = 0;
    virtual void onLastThread() = 0;
    /// True when it opened a transaction that the caller must end.
    virtual bool beginKeyUpdate() = 0;
    virtual int32_t readKeyCounter(const std::string& tableName, bool& flag) = 0;
    virtual void writeKeyCounter(const std::string& tableName, uint32_t value, bool& flag) = 0;

    /// Waits for the database lock; a wait that times out throws CDBException<7> without the
    /// lock.
    void lock();
    bool acquire() {
        lock();
        return true;
    }
    /// Releases the database lock; nothing when the calling thread does not hold it.
    void unlock();
    /// Throws CDBException<7> when the calling thread is marked as timed out, taking the mark.
    void _checkForLockTimeOut();
    /// Called by the time-out handler: marks the thread and wakes the waiters.
    void onLockTimeOut(uint32_t threadId);
    void setLockTimeOut(const ACE_Time_Value& timeOut) { _lockTimeOut = timeOut; }
    const ACE_Time_Value& lockTimeOut() const { return _lockTimeOut; }

    /// The calling thread's table interface proxy.
    CDBTableInterfaceProxy* tableProxy();
    bool hasTableProxy() const { return _tableProxies.exists(); }
    bool isPrecompiled(const std::string& statementName);

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    CDBController* controller() const { return _controller; }
    /// Also takes the controller's factory.
    void setController(CDBController* controller);
    CDBAbstractFactoryFacade* factory() const { return _factory; }
    int32_t threadCount() const;
    bool isRegistered(uint32_t threadId) const;
    int32_t countDown();
    /// Exchanges name, mark, open flag and thread count.
    void swap(CDBAccessorI& other);
    bool isOpen() const { return _open; }
    void setMark(bool mark) { _mark = mark; }
    void clearMark() { _mark = false; }
    bool isFree() { return !_mark && !isBusy(); }
    void takeOwner();
    bool isOwner() const;
    void releaseOwner() { _owner.store(0); }
    /// The calling thread's table interfaces of both accessors are equal.
    bool operator==(CDBAccessorI& other);

    /// The field-match rule: as many entries, every required name defined with the same tag,
    /// or required STRING for VARYING, or required NUMERIC for LONG, DOUBLE, SHORT or FLOAT.
    static bool fieldsMatch(const CStringMap& required, const CStringMap& defined);

protected:
    void setOpen(bool open) { _open = open; }

private:
    bool _isTimedOut(uint32_t threadId) const;
    void _clearTimedOut(uint32_t threadId);
    // The database proxy and the table's fields; none when the thread is registered.
    CDBDatabaseProxyI* _describeForRegistration(CDBTypeStringMap& first, CDBTypeStringMap& second);
    // Steps shared by both registrations: the proxy is filed and the thread counted.
    void _completeRegistration(CDBDatabaseProxyI* database, const CStringMap& first,
                               const CStringMap& second, CDBBaseSession* session);

    CMultiPtr<CDBTableInterfaceProxy*, CNRMutex> _tableProxies;
    std::string _name;
    // The thread count and both sets.
    mutable std::mutex _threadsLock;
    int32_t _threadCount = 0;
    std::set<uint32_t> _timedOut;
    std::set<uint32_t> _registered;
    bool _mark = false;
    bool _open = false;
    int32_t _keyCounter = -1;
    int32_t _countDown = 2147483647;
    std::unique_ptr<CDBAccessorTimeOutHndl> _handler;
    std::atomic<uint32_t> _owner{0};
    CDBTimeOutMgr _timeOutMgr;
    bool _managerOpen = false;
    CDBController* _controller;
    CDBAbstractFactoryFacade* _factory;
    CNRMutex _keyLock;
    ACE_Time_Value _lockTimeOut{kLockTimeOutSeconds, 0};
};

} // namespace qel
