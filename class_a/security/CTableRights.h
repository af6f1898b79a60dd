// class_a/security/CTableRights.h
#pragma once
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainID.h"
#include "class_a/security/CTableRightsEntry.h"

#include <cstdint>
#include <map>
#include <string>

namespace qel {

/// Table rights per domain (ordered by domain id), with an administrator flag under which every
/// domain and table is accessible. The owning token keeps the flag in step with its entry for
/// the Administrators domain.
class CTableRights {
public:
    using Domains = std::map<CDomainID, CTableRightsEntry>;
    using const_iterator = Domains::const_iterator;

    CTableRights() = default;
    CTableRights(const CTableRights& other) = default;
    /// Copy and swap; the flag is copied too.
    CTableRights& operator=(const CTableRights& other);
    virtual ~CTableRights() = default;

    bool contains(const CDomainID& domain) const;
    /// The domain has an entry, and that entry has the table or "*".
    bool has(const CDomainID& domain, const std::string& table) const;
    /// The administrator flag is set or the domain has an entry.
    bool hasAccess(const CDomainID& domain) const;
    /// The administrator flag is set or has(domain, table) or has(domain, "*").
    bool hasAccess(const CDomainID& domain, const std::string& table) const;

    /// The domain's entry; throws when there is none.
    CTableRightsEntry& operator[](const CDomainID& domain);
    const CTableRightsEntry& operator[](const CDomainID& domain) const;

    /// Creates or replaces the domain's entry with a copy.
    void set(const CDomainID& domain, const CTableRightsEntry& entry);
    /// Creates an empty entry for the domain when needed, then adds to it.
    void add(const CDomainID& domain, const std::string& table, const CAccessRights& rights);
    void add(const CDomainID& domain, const std::string& table, int32_t bits);
    /// Inserts a copy, or merges into the domain's entry.
    void add(const CDomainID& domain, const CTableRightsEntry& entry);
    /// Removes the domain's entry; false when there was none.
    bool remove(const CDomainID& domain);
    /// When has(domain, table): removes the table's own entry and a domain entry left empty.
    /// Returns the has() result.
    bool remove(const CDomainID& domain, const std::string& table);
    /// When has(domain, table): the entry's removeRights and removal of a domain entry left
    /// empty. Returns the has() result, also when the entry's removeRights changed nothing.
    bool removeRights(const CDomainID& domain, const std::string& table, int32_t bits);
    bool removeRights(const CDomainID& domain, const std::string& table,
                      const CAccessRights& rights);
    /// Removes every domain entry; the flag stays.
    void clear() { _domains.clear(); }

    void setAdministrator() { _administrator = true; }
    void clearAdministrator() { _administrator = false; }
    bool administrator() const { return _administrator; }

    const_iterator begin() const { return _domains.begin(); }
    const_iterator end() const { return _domains.end(); }
    bool empty() const { return _domains.empty(); }

    void swap(CTableRights& other);

    /// "<id>::<entry text>//" per domain in id order, e.g. "0::*:read//5::qel_domains:read//".
    std::string toString() const;

private:
    void _dropIfEmpty(Domains::iterator it);

    Domains _domains;
    bool _administrator = false;
};

} // namespace qel
