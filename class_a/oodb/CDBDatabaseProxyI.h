// class_a/oodb/CDBDatabaseProxyI.h
#pragma once
#include "class_a/standard/CStringMap.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

namespace qel {

class CDBFbDatabase;
class Code4;

/// One open database of an engine as the layer sees it: the engine derives from it; the layer
/// keeps the threads that use it and calls open, close and table creation.
class CDBDatabaseProxyI {
public:
    explicit CDBDatabaseProxyI(intptr_t value = 0) : _value(value) {}
    CDBDatabaseProxyI(const CDBDatabaseProxyI&) = delete;
    CDBDatabaseProxyI& operator=(const CDBDatabaseProxyI&) = delete;
    virtual ~CDBDatabaseProxyI();

    /// Called by the controller when it drops the calling thread's proxy, before it hands the
    /// proxy back for deletion.
    virtual void close() = 0;
    /// Creates a table with the given columns (name to type tag); the result is not used.
    virtual void createTable(const std::string& name, const CStringMap& fields) = 0;
    /// The Firebird engine's native database object; none here.
    virtual CDBFbDatabase* firebirdDatabase();
    /// The CodeBase engine's native object; none here.
    virtual Code4* codebaseDatabase();
    /// Called by the controller right after it stored the proxy for the calling thread, with the
    /// values of its own request; the result goes back to its caller unchanged.
    virtual int32_t open(intptr_t first, void* second, uint32_t third, bool shared) = 0;

    /// A thread id is kept once however often it is added.
    void addUserThread(uint32_t threadId);
    /// Erases the id when present; the number of ids left.
    uint32_t removeUserThread(uint32_t threadId);
    uint32_t userThreadCount() const;
    bool hasUserThread(uint32_t threadId) const;

    void setFirstFlag(bool flag) { _firstFlag = flag; }
    void setSecondFlag(bool flag) { _secondFlag = flag; }
    bool secondFlag() const { return _secondFlag; }
    intptr_t value() const { return _value; }
    void setThirdFlag(bool flag) { _thirdFlag = flag; }
    bool thirdFlag() const { return _thirdFlag; }

private:
    // Accessors of several threads change the set of a shared proxy.
    mutable std::mutex _usersLock;
    std::set<uint32_t> _userThreads;
    bool _firstFlag = false;
    bool _secondFlag = false;
    intptr_t _value;
    bool _thirdFlag = true;
};

} // namespace qel
