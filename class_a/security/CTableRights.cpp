// class_a/security/CTableRights.cpp
#include "class_a/security/CTableRights.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CNumberConversion.h"

#include <utility>

namespace qel {

CTableRights& CTableRights::operator=(const CTableRights& other) {
    CTableRights copy(other);
    swap(copy);
    return *this;
}

void CTableRights::swap(CTableRights& other) {
    _domains.swap(other._domains);
    std::swap(_administrator, other._administrator);
}

bool CTableRights::contains(const CDomainID& domain) const {
    return _domains.find(domain) != _domains.end();
}

bool CTableRights::has(const CDomainID& domain, const std::string& table) const {
    const auto it = _domains.find(domain);
    return it != _domains.end() && it->second.has(table);
}

bool CTableRights::hasAccess(const CDomainID& domain) const {
    return _administrator || contains(domain);
}

bool CTableRights::hasAccess(const CDomainID& domain, const std::string& table) const {
    return _administrator || has(domain, table) || has(domain, "*");
}

CTableRightsEntry& CTableRights::operator[](const CDomainID& domain) {
    const auto it = _domains.find(domain);
    if (it == _domains.end())
        QEL_THROW(CException, "CTableRights::operator[]",
                  CMessage("Unable to find table rights for domain ID %1.") << domain.id(),
                  CMessage("Table rights do not exist."));
    return it->second;
}

const CTableRightsEntry& CTableRights::operator[](const CDomainID& domain) const {
    const auto it = _domains.find(domain);
    if (it == _domains.end())
        QEL_THROW(CException, "CTableRights::operator[]",
                  CMessage("Unable to find table rights for domain ID %1.") << domain.id(),
                  CMessage("Table rights do not exist."));
    return it->second;
}

void CTableRights::set(const CDomainID& domain, const CTableRightsEntry& entry) {
    _domains.insert_or_assign(domain, entry);
}

void CTableRights::add(const CDomainID& domain, const std::string& table,
                       const CAccessRights& rights) {
    _domains[domain].add(table, rights);
}

void CTableRights::add(const CDomainID& domain, const std::string& table, int32_t bits) {
    _domains[domain].add(table, bits);
}

void CTableRights::add(const CDomainID& domain, const CTableRightsEntry& entry) {
    const auto it = _domains.find(domain);
    if (it == _domains.end())
        _domains.emplace(domain, entry);
    else
        it->second.add(entry);
}

bool CTableRights::remove(const CDomainID& domain) {
    return _domains.erase(domain) != 0;
}

void CTableRights::_dropIfEmpty(Domains::iterator it) {
    if (it->second.empty())
        _domains.erase(it);
}

bool CTableRights::remove(const CDomainID& domain, const std::string& table) {
    if (!has(domain, table))
        return false;
    const auto it = _domains.find(domain);
    it->second.remove(table);
    _dropIfEmpty(it);
    return true;
}

bool CTableRights::removeRights(const CDomainID& domain, const std::string& table, int32_t bits) {
    if (!has(domain, table))
        return false;
    const auto it = _domains.find(domain);
    it->second.removeRights(table, bits);
    _dropIfEmpty(it);
    return true;
}

bool CTableRights::removeRights(const CDomainID& domain, const std::string& table,
                                const CAccessRights& rights) {
    if (!has(domain, table))
        return false;
    const auto it = _domains.find(domain);
    it->second.removeRights(table, rights);
    _dropIfEmpty(it);
    return true;
}

std::string CTableRights::toString() const {
    std::string text;
    for (const auto& [domain, entry] : _domains) {
        text += CNumberConversion::longToString(domain.id());
        text += "::";
        text += entry.toString();
        text += "//";
    }
    return text;
}

} // namespace qel
