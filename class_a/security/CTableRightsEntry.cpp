// class_a/security/CTableRightsEntry.cpp
#include "class_a/security/CTableRightsEntry.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

namespace qel {

namespace {

const std::string kAllTables = "*";

} // namespace

CTableRightsEntry& CTableRightsEntry::operator=(const CTableRightsEntry& other) {
    CTableRightsEntry copy(other);
    swap(copy);
    return *this;
}

bool CTableRightsEntry::contains(const std::string& table) const {
    return _tables.find(table) != _tables.end();
}

bool CTableRightsEntry::has(const std::string& table) const {
    return contains(kAllTables) || contains(table);
}

bool CTableRightsEntry::allowsOwn(const std::string& table, int32_t bits) const {
    const auto it = _tables.find(table);
    return it != _tables.end() && it->second.allows(bits);
}

bool CTableRightsEntry::allows(const std::string& table, int32_t bits) const {
    return allowsOwn(kAllTables, bits) || allowsOwn(table, bits);
}

bool CTableRightsEntry::includesOwn(const std::string& table, const CAccessRights& rights) const {
    const auto it = _tables.find(table);
    return it != _tables.end() && (it->second | rights).value() == it->second.value();
}

bool CTableRightsEntry::includes(const std::string& table, const CAccessRights& rights) const {
    return includesOwn(kAllTables, rights) || includesOwn(table, rights);
}

const CAccessRights* CTableRightsEntry::_lookup(const std::string& table) const {
    auto it = _tables.find(table);
    if (it == _tables.end())
        it = _tables.find(kAllTables);
    // The published error catalogue gives this method text.
    if (it == _tables.end())
        QEL_THROW(CException, "CTableRightsEntry::operator[]",
                  CMessage("Unable to find access rights for table '%1'.") << table,
                  CMessage("Table entry does not exist."));
    return &it->second;
}

CAccessRights& CTableRightsEntry::operator[](const std::string& table) {
    return const_cast<CAccessRights&>(*_lookup(table));
}

const CAccessRights& CTableRightsEntry::operator[](const std::string& table) const {
    return *_lookup(table);
}

void CTableRightsEntry::set(const std::string& table, const CAccessRights& rights) {
    if (rights.value() == 0) {
        _tables.erase(table);
        return;
    }
    const auto it = _tables.find(table);
    if (it == _tables.end())
        _tables.emplace(table, rights);
    else
        it->second = rights;
}

void CTableRightsEntry::add(const std::string& table, int32_t bits) {
    add(table, CAccessRights(bits));
}

void CTableRightsEntry::add(const std::string& table, const CAccessRights& rights) {
    const auto it = _tables.find(table);
    if (it == _tables.end())
        _tables.emplace(table, rights);
    else
        it->second.add(rights);
}

void CTableRightsEntry::add(const CTableRightsEntry& other) {
    if (&other == this)
        return;
    for (const auto& [table, rights] : other._tables)
        add(table, rights);
}

bool CTableRightsEntry::remove(const std::string& table) {
    return _tables.erase(table) != 0;
}

bool CTableRightsEntry::removeRights(const std::string& table, const CAccessRights& rights) {
    if (!includesOwn(table, rights))
        return false;
    CAccessRights left = _tables.find(table)->second;
    left.remove(rights);
    set(table, left);
    return true;
}

bool CTableRightsEntry::removeRights(const std::string& table, int32_t bits) {
    if (!allowsOwn(table, bits))
        return false;
    CAccessRights left = _tables.find(table)->second;
    left.remove(bits);
    set(table, left);
    return true;
}

std::string CTableRightsEntry::toString() const {
    std::string text;
    for (const auto& [table, rights] : _tables) {
        if (!text.empty())
            text += '/';
        text += table;
        text += ':';
        text += rights.toString();
    }
    return text;
}

} // namespace qel
