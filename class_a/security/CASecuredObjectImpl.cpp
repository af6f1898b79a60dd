// class_a/security/CASecuredObjectImpl.cpp
#include "class_a/security/CASecuredObjectImpl.h"

#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"

namespace qel {

// Both flags keep their in-class initialisers, so a new object counts as administrator and user
// accessor, and computeRights yields All through effectiveRights without consulting the token.
CASecuredObjectImpl::CASecuredObjectImpl() : _rights(CAccessRights::All), _accessorName("*") {}

CASecuredObjectImpl::CASecuredObjectImpl(const CASecuredObjectImpl& other)
    : CObject(other), _rights(other._rights), _accessorName(other._accessorName),
      _token(other._token), _administrator(other._administrator),
      _userAccessor(other._userAccessor) {}

CASecuredObjectImpl& CASecuredObjectImpl::operator=(const CASecuredObjectImpl& other) {
    if (&other != this)
        copyFrom(other);
    return *this;
}

CASecuredObjectImpl::~CASecuredObjectImpl() = default;

int32_t CASecuredObjectImpl::evalDomainType(const CDomainID& domain) const {
    if (domain.id() == CDomainID::observers().id() ||
        domain.id() == CDomainID::administrators().id())
        return CDomainID::UserRole;
    QEL_THROW(CException, "CASecuredObjectImpl::evalDomainType",
              CMessage("Unable to determine whether or not domain ID %1 represents a role.")
                  << domain.id(),
              CMessage("Operation not implemented."));
}

void CASecuredObjectImpl::copyFrom(const CASecuredObjectImpl& other) {
    if (&other == this)
        return;
    // The administrator flag is copied, not derived again from the token, so a source that never
    // had setToken called passes on its initial administrator state.
    _rights = other._rights;
    _accessorName = other._accessorName;
    _token = other._token;
    _administrator = other._administrator;
    _userAccessor = other._userAccessor;
}

void CASecuredObjectImpl::setToken(const CUserAccessToken& token) {
    // The token must be stored first, because isAdministrator reads _token. The stored _rights are
    // left as they were; a caller wanting them to follow the token has to store the result of
    // computeRights.
    _token = token;
    _administrator = isAdministrator();
}

bool CASecuredObjectImpl::isAdministrator() const {
    return _token.tableRights().contains(CDomainID::administrators());
}

void CASecuredObjectImpl::setDeviceAccessor(const std::string& name) {
    _accessorName = name;
    _userAccessor = false;
}

void CASecuredObjectImpl::setUserAccessor(const std::string& name) {
    _accessorName = name;
    _userAccessor = true;
}

CAccessRights CASecuredObjectImpl::effectiveRights(const std::string& table) const {
    if (_administrator)
        return CAccessRights(CAccessRights::All);
    CAccessRights result(CAccessRights::None);
    const CDomainMemberships& members = memberships();
    // Grants only add up: if two shared domains give the bits 1 and 2, the result is 3, and no
    // entry can take a right away. With no shared domain the result stays None.
    for (const auto& [domain, entry] : _token.tableRights()) {
        // Tested before the membership lookup, so the object itself need not belong to
        // Administrators.
        if (domain == CDomainID::administrators())
            return CAccessRights(CAccessRights::All);
        if (members.find(domain) == members.end())
            continue;
        // A domain grants what its entry says for the table, else for "*".
        if (entry.has(table))
            result |= entry[table];
    }
    return result;
}

CAccessRights CASecuredObjectImpl::computeRights() const {
    // The result is returned without being stored. A device accessor gets _rights even while the
    // administrator flag is set, since that flag counts only inside effectiveRights.
    return _userAccessor ? effectiveRights(_accessorName) : _rights;
}

} // namespace qel
