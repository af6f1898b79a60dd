// class_a/oodb/CDBDatabaseProxyI.cpp
#include "class_a/oodb/CDBDatabaseProxyI.h"

namespace qel {

// Keeps the set of thread ids using a proxy, with each access under _usersLock, and answers null
// for both native databases unless an engine overrides them.
CDBDatabaseProxyI::~CDBDatabaseProxyI() = default;

CDBFbDatabase* CDBDatabaseProxyI::firebirdDatabase() {
    return nullptr;
}

Code4* CDBDatabaseProxyI::codebaseDatabase() {
    return nullptr;
}

void CDBDatabaseProxyI::addUserThread(uint32_t threadId) {
    std::lock_guard<std::mutex> guard(_usersLock);
    _userThreads.insert(threadId);
}

uint32_t CDBDatabaseProxyI::removeUserThread(uint32_t threadId) {
    std::lock_guard<std::mutex> guard(_usersLock);
    _userThreads.erase(threadId);
    // Counted under the same lock as the erase: with ids 7 and 9, removing 7 gives 1, and removing
    // it again still gives 1.
    return static_cast<uint32_t>(_userThreads.size());
}

uint32_t CDBDatabaseProxyI::userThreadCount() const {
    std::lock_guard<std::mutex> guard(_usersLock);
    return static_cast<uint32_t>(_userThreads.size());
}

bool CDBDatabaseProxyI::hasUserThread(uint32_t threadId) const {
    std::lock_guard<std::mutex> guard(_usersLock);
    return _userThreads.count(threadId) != 0;
}

} // namespace qel
