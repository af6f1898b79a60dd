// class_a/security/CISecuredObject.h
#pragma once
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainMemberships.h"
#include "class_a/security/CDomainMembershipsProxy.h"
#include "class_a/security/CUserAccessToken.h"
#include "class_a/standard/CObject.h"

#include <string>

namespace qel {

/// What every persistent record answers about its security: its domains, the rights the
/// current session has on it, and the session's token. Unsecured classes answer with all
/// rights; secured ones forward to their CASecuredObjectImpl record.
class CISecuredObject : public CObject {
public:
    ~CISecuredObject() override;

    /// A handle on the memberships that recomputes the record's rights when released.
    virtual CDomainMembershipsProxy memberships() = 0;
    virtual void setMemberships(const CDomainMemberships& memberships) = 0;
    virtual CDomainMembershipsProxy memberships() const = 0;
    virtual CAccessRights rights() const = 0;
    virtual void setRights(const CAccessRights& rights) = 0;
    virtual void clearRights() = 0;
    virtual bool isSecured() const = 0;
    /// Makes the record a member (as a user role) of every domain the token has rights in.
    virtual void addTokenDomains(const CUserAccessToken& token) = 0;
    virtual CAccessRights effectiveRights(const std::string& table) const = 0;
    virtual void setToken(const CUserAccessToken& token) = 0;
    virtual void setDeviceAccessor(const std::string& name) = 0;
    virtual void setUserAccessor(const std::string& name) = 0;
};

} // namespace qel
