// class_b/dhcp/dhcp_base/CProvisioned.cpp
#include "class_b/dhcp/dhcp_base/CProvisioned.h"

#include "class_a/standard/CStringMap.h"

namespace qel {

CProvisioned& CProvisioned::operator=(const CProvisioned& other) {
    _accountOid = other._accountOid;
    _accountName = other._accountName;
    // Only the roles are passed over on self-assignment; the other members go through their own
    // assignment operators.
    if (&other != this)
        _roles = other._roles;
    _token = other._token;
    _events = other._events;
    return *this;
}

CProvisioned::~CProvisioned() = default;

void CProvisioned::reset() {
    _token.clear();
    _roles.clear();
    // The same value a newly constructed object has, so a reset state shows no account.
    _accountOid = -1;
    _accountName.clear();
    _events.clear();
}

std::string CProvisioned::string() const {
    std::string roles;
    for (const qel::CDomainID& role : _roles) {
        // The comma goes in front of a role once the text holds something, so there is none at
        // either end. The set keeps the roles sorted, which makes the text independent of the
        // order they were added in.
        if (!roles.empty())
            roles += ',';
        roles += role.writeRecord();
    }
    qel::CStringMap map;
    map.set("token", _token.string());
    map.setLong("account_oid", _accountOid);
    map.set("account_name", _accountName);
    map.set("roles", roles);
    return map.string();
}

} // namespace qel
