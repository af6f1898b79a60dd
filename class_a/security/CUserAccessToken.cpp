// class_a/security/CUserAccessToken.cpp
#include "class_a/security/CUserAccessToken.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CNumberConversion.h"

namespace qel {

CUserAccessToken::CUserAccessToken(const CDomainID& domain, const CTableRightsEntry& entry) {
    addTableRights(domain, entry);
}

CUserAccessToken::CUserAccessToken(const CDomainID& domain, const std::string& table,
                                   const CAccessRights& rights) {
    addTableRights(domain, table, rights);
}

CUserAccessToken::CUserAccessToken(const CUserAccessToken& other)
    : CAccessToken(other), _tableRights(other._tableRights), _domainList(other._domainList) {
    CUserAccessToken::refresh();
}

CUserAccessToken& CUserAccessToken::operator=(const CUserAccessToken& other) {
    if (&other == this)
        return *this;
    CAccessToken::operator=(other);
    _tableRights = other._tableRights;
    _domainList = other._domainList;
    refresh();
    return *this;
}

CUserAccessToken::~CUserAccessToken() = default;

void CUserAccessToken::string(const std::string&) {
    QEL_THROW(CException, "CUserAccessToken::string",
              CMessage("Cannot de-serialize a security access token from text."),
              CMessage("Unsupported operation."));
}

std::string CUserAccessToken::string() const {
    std::string text;
    for (const auto& [domain, entry] : _tableRights) {
        if (!text.empty())
            text += "//";
        text += CNumberConversion::longToString(domain.id());
        text += "::";
        for (auto it = entry.begin(); it != entry.end();) {
            text += it->first;
            text += ':';
            text += it->second.toString();
            ++it;
            text += it != entry.end() ? '/' : ',';
        }
    }
    return text;
}

void CUserAccessToken::clear() {
    _tableRights.clear();
    _domains.clear();
    _syncAdministrator();
}

void CUserAccessToken::refresh() {
    _domains.clear();
    for (const auto& entry : _tableRights)
        _domains.insert(entry.first);
    _syncAdministrator();
}

void CUserAccessToken::setTableRights(const CTableRights& rights) {
    _tableRights = rights;
    refresh();
}

void CUserAccessToken::addTableRights(const CDomainID& domain, const CTableRightsEntry& entry) {
    _tableRights.set(domain, entry);
    _added(domain);
}

void CUserAccessToken::addTableRights(const CDomainID& domain, const std::string& table,
                                      const CAccessRights& rights) {
    _tableRights.add(domain, table, rights);
    _added(domain);
}

void CUserAccessToken::addTableRights(const CDomainID& domain, const std::string& table,
                                      int32_t bits) {
    _tableRights.add(domain, table, bits);
    _added(domain);
}

bool CUserAccessToken::removeTableRights(const CDomainID& domain, const std::string& table,
                                         int32_t bits) {
    if (!_tableRights.hasAccess(domain, table))
        return false;
    _tableRights.removeRights(domain, table, bits);
    return syncDomain(domain);
}

bool CUserAccessToken::removeTableRights(const CDomainID& domain, const std::string& table,
                                         const CAccessRights& rights) {
    if (!_tableRights.hasAccess(domain, table))
        return false;
    _tableRights.removeRights(domain, table, rights);
    return syncDomain(domain);
}

bool CUserAccessToken::removeTable(const CDomainID& domain, const std::string& table) {
    if (!_tableRights.hasAccess(domain, table))
        return false;
    _tableRights.remove(domain, table);
    return syncDomain(domain);
}

bool CUserAccessToken::removeDomain(const CDomainID& domain) {
    _tableRights.remove(domain);
    return syncDomain(domain);
}

bool CUserAccessToken::syncDomain(const CDomainID& domain) {
    _syncAdministrator();
    if (_tableRights.contains(domain))
        return true;
    return _domains.erase(domain) != 0;
}

int32_t CUserAccessToken::createRights(const std::string& table) const {
    for (const auto& [domain, entry] : _tableRights) {
        if (entry.allows(table, CAccessRights::Create))
            return CAccessRights::Create;
    }
    return CAccessRights::None;
}

void CUserAccessToken::_added(const CDomainID& domain) {
    _domains.insert(domain);
    _syncAdministrator();
}

void CUserAccessToken::_syncAdministrator() {
    if (_tableRights.contains(CDomainID::administrators()))
        _tableRights.setAdministrator();
    else
        _tableRights.clearAdministrator();
}

} // namespace qel
