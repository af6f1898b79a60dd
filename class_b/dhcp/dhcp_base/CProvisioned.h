// class_b/dhcp/dhcp_base/CProvisioned.h
#pragma once
#include "class_a/extended/CEventQueue.h"
#include "class_a/security/CDeviceAccessToken.h"
#include "class_a/security/CDomainID.h"

#include <cstdint>
#include <set>
#include <string>

namespace qel {

/// What a client node is provisioned under: its account, its roles, its device access token and
/// the application events raised while it is served. Takes no lock.
class CProvisioned {
public:
    using Roles = std::set<qel::CDomainID>;

    CProvisioned() = default;
    CProvisioned(const CProvisioned& other) = default;
    /// The events are shared with the other state, not copied.
    CProvisioned& operator=(const CProvisioned& other);
    virtual ~CProvisioned();

    int32_t accountOid() const { return _accountOid; }
    void setAccountOid(int32_t oid) { _accountOid = oid; }
    std::string& accountName() { return _accountName; }
    const std::string& accountName() const { return _accountName; }
    Roles& roles() { return _roles; }
    const Roles& roles() const { return _roles; }
    qel::CDeviceAccessToken& token() { return _token; }
    const qel::CDeviceAccessToken& token() const { return _token; }
    void setToken(const qel::CDeviceAccessToken& token) { _token = token; }
    qel::CEventQueue& events() { return _events; }
    const qel::CEventQueue& events() const { return _events; }

    /// Clears the token, the roles, the account and the events.
    void reset();
    /// The "account_name", "account_oid", "roles" and "token" lines; the events are left out.
    std::string string() const;

private:
    int32_t _accountOid = -1;
    std::string _accountName;
    Roles _roles;
    qel::CDeviceAccessToken _token;
    qel::CEventQueue _events;
};

} // namespace qel
