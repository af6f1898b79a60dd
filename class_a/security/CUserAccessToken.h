// class_a/security/CUserAccessToken.h
#pragma once
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CAccessToken.h"
#include "class_a/security/CDomainID.h"
#include "class_a/security/CTableRights.h"
#include "class_a/security/CTableRightsEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

/// The token of a user or device session: table rights per domain. Every operation keeps the
/// domain set equal to the domains that have table rights, and the administrator flag of the
/// table rights equal to whether the Administrators domain (id 0) has an entry, so that a token
/// stops being all-powerful as soon as its Administrators rights are removed.
class CUserAccessToken : public CAccessToken {
public:
    using DomainList = std::vector<CDomainID>;

    CUserAccessToken() = default;
    CUserAccessToken(const CDomainID& domain, const CTableRightsEntry& entry);
    CUserAccessToken(const CDomainID& domain, const std::string& table,
                     const CAccessRights& rights);
    /// Copies, then refreshes the domain set.
    CUserAccessToken(const CUserAccessToken& other);
    CUserAccessToken& operator=(const CUserAccessToken& other);
    ~CUserAccessToken() override;

    /// A token is never rebuilt from text: throws.
    void string(const std::string& text) override;
    /// "<id>::<table>:<rights>/...," per domain, joined by "//"; empty without domains.
    std::string string() const override;

    /// Removes every domain entry.
    void clear() override;
    /// The domain set from the table rights.
    void refresh() override;

    const CTableRights& tableRights() const { return _tableRights; }
    /// Replaces the table rights, then refreshes.
    void setTableRights(const CTableRights& rights);

    /// Sets (replaces) the domain's entry.
    void addTableRights(const CDomainID& domain, const CTableRightsEntry& entry);
    /// Adds rights on one table.
    void addTableRights(const CDomainID& domain, const std::string& table,
                        const CAccessRights& rights);
    void addTableRights(const CDomainID& domain, const std::string& table, int32_t bits);
    /// False without access to the domain and table; else removes the rights and returns
    /// syncDomain(domain).
    bool removeTableRights(const CDomainID& domain, const std::string& table, int32_t bits);
    bool removeTableRights(const CDomainID& domain, const std::string& table,
                           const CAccessRights& rights);
    /// As removeTableRights, for the table's whole entry.
    bool removeTable(const CDomainID& domain, const std::string& table);
    bool removeDomain(const CDomainID& domain);
    /// True when the domain still has table rights; otherwise drops it from the domain set and
    /// returns whether it was there.
    bool syncDomain(const CDomainID& domain);

    /// The create bit (8) when some domain's entry allows create on the table, else 0.
    int32_t createRights(const std::string& table) const;

    void setDomainList(const DomainList& list) { _domainList = list; }
    DomainList& domainList() { return _domainList; }
    const DomainList& domainList() const { return _domainList; }

private:
    void _added(const CDomainID& domain);
    void _syncAdministrator();

    CTableRights _tableRights;
    DomainList _domainList;
};

} // namespace qel
