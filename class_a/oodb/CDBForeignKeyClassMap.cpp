// class_a/oodb/CDBForeignKeyClassMap.cpp
#include "class_a/oodb/CDBForeignKeyClassMap.h"

#include <memory>

namespace qel {

// Keeps foreign keys by column together with the set of prototypes they point to. insert() and
// remove() update both, and a prototype leaves the set only when no remaining key uses it. With
// _shared at 0 the map owns its keys and copies are deep; otherwise it holds them without
// deleting.
CDBForeignKeyClassMap::CDBForeignKeyClassMap(const CDBForeignKeyClassMap& other)
    : _shared(other._shared) {
    copyFrom(other);
}

CDBForeignKeyClassMap& CDBForeignKeyClassMap::operator=(const CDBForeignKeyClassMap& other) {
    // Without this test, _clear() would empty the source before it is copied. Assignment leaves
    // _shared as it was.
    if (&other == this)
        return *this;
    _clear();
    copyFrom(other);
    return *this;
}

CDBForeignKeyClassMap::~CDBForeignKeyClassMap() {
    _clear();
}

void CDBForeignKeyClassMap::insert(const std::string& column, CDBForeignKeyClass* key) {
    CDBForeignKeyClass*& slot = _keys[column];
    CDBForeignKeyClass* const old = slot;
    slot = key;
    if (old != nullptr && old != key) {
        // The name is copied because the old key may be deleted before the name is used.
        const std::string target = old->prototype();
        if (_shared == 0)
            delete old;
        _dropTargetIfUnused(target);
    }
    if (key != nullptr)
        _targets.insert(key->prototype());
}

CDBForeignKeyClass* CDBForeignKeyClassMap::remove(const std::string& column) {
    const auto it = _keys.find(column);
    if (it == _keys.end())
        return nullptr;
    CDBForeignKeyClass* const key = it->second;
    // Erased first so that the search for other users of the prototype no longer finds this key.
    // The key is not deleted but handed to the caller.
    _keys.erase(it);
    if (key != nullptr)
        _dropTargetIfUnused(key->prototype());
    return key;
}

CDBForeignKeyClass* CDBForeignKeyClassMap::find(const std::string& column) const {
    const auto it = _keys.find(column);
    return it == _keys.end() ? nullptr : it->second;
}

bool CDBForeignKeyClassMap::isTargetUsed(const std::string& prototype) const {
    for (const auto& entry : _keys)
        if (entry.second != nullptr && entry.second->prototype() == prototype)
            return true;
    return false;
}

// Adds to the present entries; a column found in both maps takes the other's key.
void CDBForeignKeyClassMap::copyFrom(const CDBForeignKeyClassMap& other) {
    for (const auto& entry : other._keys) {
        auto copy = entry.second != nullptr ? std::make_unique<CDBForeignKeyClass>(*entry.second)
                                            : nullptr;
        // A shared map does not own what it holds, so it keeps the other's keys.
        insert(entry.first, _shared == 0 ? copy.release() : entry.second);
    }
}

// Deletes the keys whatever _shared says, unlike _clear().
void CDBForeignKeyClassMap::deleteKeys() {
    for (auto& entry : _keys)
        delete entry.second;
    _keys.clear();
    _targets.clear();
}

// Call this after the key has left _keys, or the key itself still counts as a user.
void CDBForeignKeyClassMap::_dropTargetIfUnused(const std::string& prototype) {
    if (!isTargetUsed(prototype))
        _targets.erase(prototype);
}

void CDBForeignKeyClassMap::_clear() {
    if (_shared == 0)
        for (auto& entry : _keys)
            delete entry.second;
    _keys.clear();
    _targets.clear();
}

} // namespace qel
