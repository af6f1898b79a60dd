// class_a/security/CASecuredObjectImpl.h
#pragma once
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainID.h"
#include "class_a/security/CDomainMemberships.h"
#include "class_a/security/CDomainMembershipsProxy.h"
#include "class_a/security/CUserAccessToken.h"
#include "class_a/standard/CObject.h"

#include <cstdint>
#include <string>

namespace qel {

/// The security record of a secured object: its computed rights, the session's token, the
/// table name under which rights are evaluated and whether they follow the token (user
/// sessions) or are assigned (device sessions). Subclasses supply the memberships.
///
/// Until a token is set the object has all rights: code inside the server (the plug-ins) acts
/// as the server itself. The rights are an access model for sessions, evaluated per object;
/// they are no protection against remote callers, which must be authenticated and given a
/// token before they reach any secured object.
class CASecuredObjectImpl : public CObject {
public:
    /// All rights, accessor "*", an empty token, administrator, user accessor.
    CASecuredObjectImpl();
    /// Copies all five fields.
    CASecuredObjectImpl(const CASecuredObjectImpl& other);
    /// copyFrom(other), unless assigned to itself.
    CASecuredObjectImpl& operator=(const CASecuredObjectImpl& other);
    ~CASecuredObjectImpl() override;

    /// The record's memberships proxy; the modifying form makes the record recompute its rights
    /// when the proxy is released.
    virtual CDomainMembershipsProxy membershipsProxy() const = 0;
    virtual CDomainMembershipsProxy membershipsProxy() = 0;
    virtual void setMemberships(const CDomainMemberships& memberships) = 0;
    /// Whether the domain represents a role, as a domain type: 1 for Observers and
    /// Administrators; any other domain throws here (subclasses look it up).
    virtual int32_t evalDomainType(const CDomainID& domain) const;
    /// Rights, accessor name, token, administrator and user-accessor flags.
    virtual void copyFrom(const CASecuredObjectImpl& other);
    virtual const CDomainMemberships& memberships() const = 0;
    virtual CDomainMemberships& memberships() = 0;

    CAccessRights& rights() { return _rights; }
    const CAccessRights& rights() const { return _rights; }
    void setRights(const CAccessRights& rights) { _rights = rights; }
    void clearRights() { _rights.clear(); }

    /// Read-only, so that the administrator flag cannot fall out of step with the token: a
    /// changed token is set again with setToken.
    const CUserAccessToken& token() const { return _token; }
    /// Takes a copy of the token; the object is administrator when the token has table rights
    /// for the Administrators domain.
    void setToken(const CUserAccessToken& token);
    bool isAdministrator() const;
    bool administrator() const { return _administrator; }

    /// Device session: the assigned rights stand.
    void setDeviceAccessor(const std::string& name);
    /// User session: rights are recomputed from the token for the named table ("*": every
    /// table).
    void setUserAccessor(const std::string& name);
    const std::string& accessorName() const { return _accessorName; }
    bool userAccessor() const { return _userAccessor; }

    /// All rights for an administrator; otherwise the OR of the token's rights on the table in
    /// the domains the object is a member of (a token entry for Administrators gives all).
    CAccessRights effectiveRights(const std::string& table) const;
    /// effectiveRights(accessor name) for a user accessor, else the stored rights.
    CAccessRights computeRights() const;

private:
    CAccessRights _rights;
    std::string _accessorName;
    CUserAccessToken _token;
    bool _administrator = true;
    bool _userAccessor = true;
};

} // namespace qel
