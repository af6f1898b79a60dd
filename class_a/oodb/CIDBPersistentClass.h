// class_a/oodb/CIDBPersistentClass.h
#pragma once
#include "class_a/security/CISecuredObject.h"

#include <string>

namespace qel {

/// Every persistent object as the database layer sees it: a secured object that is unsecured
/// by default (no memberships of its own, all rights, nothing stored of what it is told), and
/// three operations that commit, refresh or roll back one class level's record, named by its
/// prototype (table).
class CIDBPersistentClass : public CISecuredObject {
public:
    CIDBPersistentClass() = default;
    CIDBPersistentClass(const CIDBPersistentClass&) = default;
    CIDBPersistentClass& operator=(const CIDBPersistentClass&) = default;
    ~CIDBPersistentClass() override;

    /// A copy of one empty memberships handle shared by every unsecured object.
    CDomainMembershipsProxy memberships() const override;
    void setMemberships(const CDomainMemberships& memberships) override;
    /// A copy of a second shared handle, for changes.
    CDomainMembershipsProxy memberships() override;
    CAccessRights rights() const override;
    void setRights(const CAccessRights& rights) override;
    void clearRights() override;
    bool isSecured() const override;
    void addTokenDomains(const CUserAccessToken& token) override;
    CAccessRights effectiveRights(const std::string& table) const override;
    void setToken(const CUserAccessToken& token) override;
    void setDeviceAccessor(const std::string& name) override;
    void setUserAccessor(const std::string& name) override;

    virtual void commitClone(const std::string& prototype) = 0;
    virtual void refreshClone(const std::string& prototype) = 0;
    virtual void rollbackClone(const std::string& prototype) = 0;
};

} // namespace qel
