// class_a/oodb/CDBResultPrototype.cpp
#include "class_a/oodb/CDBResultPrototype.h"

#include "class_a/oodb/CDBLargeBlobMap.h"

namespace qel {

CDBResultPrototype::CDBResultPrototype() : CDBResultClone(this) {}

CDBResultPrototype::CDBResultPrototype(const std::string& name, CDBBaseSession* session,
                                       std::unique_ptr<CDBLargeBlobMap> largeBlobs)
    : CDBResultClone(name, session, std::move(largeBlobs)), _name(name) {}

CDBResultPrototype::~CDBResultPrototype() {
    // The cache's references were given back when the records were cached: take them again so
    // that clearing the cache leaves every count as it was.
    while (!_recordCache.empty()) {
        const auto first = _recordCache.begin();
        if (first->second.isValid() && first->second->prototype() == this)
            first->second->detachPrototype();
        _erase(first);
    }
}

std::pair<CDBClonePtr, bool> CDBResultPrototype::cacheRecord(int32_t key, CDBResultClone* record) {
    bool found = false;
    CDBClonePtr cached = findCached(key, found);
    if (found)
        return {cached, false};
    putCached(key, CDBClonePtr(record));
    if (record != nullptr) {
        record->dropRef();
        _uncounted.insert(key);
    }
    return {cachedRecord(key), true};
}

CDBClonePtr CDBResultPrototype::cachedRecord(int32_t key) const {
    const auto it = _recordCache.find(key);
    return it == _recordCache.end() ? CDBClonePtr() : it->second;
}

CDBClonePtr CDBResultPrototype::findCached(int32_t key, bool& found) const {
    const auto it = _recordCache.find(key);
    found = it != _recordCache.end();
    return found ? it->second : CDBClonePtr();
}

bool CDBResultPrototype::takeBack(CDBResultClone*) {
    return false;
}

CDBResultClone* CDBResultPrototype::cachedRecordRaw(int32_t key) const {
    const auto it = _recordCache.find(key);
    return it == _recordCache.end() ? nullptr : it->second.get();
}

CDBResultClone* CDBResultPrototype::uncache(int32_t key) {
    const auto it = _recordCache.find(key);
    if (it == _recordCache.end())
        return nullptr;
    CDBResultClone* const record = it->second.get();
    _erase(it);
    return record;
}

void CDBResultPrototype::putCached(int32_t key, const CDBClonePtr& record) {
    if (record.isValid())
        record->setPrimaryKey(static_cast<uint32_t>(key));
    const auto it = _recordCache.find(key);
    if (it != _recordCache.end() && it->second == record) {
        if (_uncounted.erase(key) != 0)
            record->addRef();
        return;
    }
    if (it != _recordCache.end())
        _erase(it);
    _recordCache.emplace(key, record);
}

void CDBResultPrototype::_erase(RecordCache::iterator it) {
    if (_uncounted.erase(it->first) != 0)
        it->second.addRef();
    _recordCache.erase(it);
}

bool CDBResultPrototype::cacheIfAbsent(int32_t key, const CDBClonePtr& record) {
    if (_recordCache.count(key) != 0)
        return true;
    putCached(key, record);
    return false;
}

} // namespace qel
