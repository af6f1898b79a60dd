// class_a/security/CDomainMemberships.cpp
#include "class_a/security/CDomainMemberships.h"

#include "class_a/security/checkedId.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"

#include <iostream>

namespace qel {

// Keeps the domains of a secured record in one set and turns them into text and back. Apart from
// the default constructor's entry, inserts go through addMembership(const CDomainID&, int32_t), so
// its rule that a stored id keeps its type holds for text input, merging and assignment alike.
// Operations that replace the contents first call clearMemberships(false), which spares
// Administrators, and then skip that domain in their input, so the target's own entry decides
// whether it is present.
CDomainMemberships::CDomainMemberships() {
    _domains.insert(CDomainID(CDomainID::administrators().id(), CDomainID::UserRole));
}

CDomainMemberships::CDomainMemberships(const CDomainMemberships& other)
    : CDomainMemberships(Empty{}) {
    // The set is still empty here, so the copy lacks Administrators even when the other object
    // holds it.
    CDomainMemberships::assign(other);
}

CDomainMemberships& CDomainMemberships::operator=(const CDomainMemberships& other) {
    if (&other != this)
        assign(other);
    return *this;
}

CDomainMemberships::~CDomainMemberships() = default;

void CDomainMemberships::string(const std::string& text) {
    // Parsing comes before clearing, so the old memberships survive if the parsing throws.
    const CStringMap pairs(text, "\n");
    clearMemberships(false);
    for (const auto& [key, value] : pairs) {
        const int32_t id = checkedId(key, "CDomainMemberships::string");
        if (id == CDomainID::administrators().id())
            continue;
        addMembership(CDomainID(id), CDomainID::fromDomainTypeString(value));
    }
}

std::string CDomainMemberships::string() const {
    CStringMap pairs;
    for (const CDomainID& domain : _domains)
        pairs.insert(CNumberConversion::longToString(domain.id()),
                     CDomainID::toDomainTypeString(domain.type()));
    return pairs.string();
}

void CDomainMemberships::addMembership(int32_t id, int32_t type) {
    addMembership(CDomainID(id), type);
}

void CDomainMemberships::addMemberships(const CDomainMemberships& other) {
    if (&other == this)
        return;
    for (const CDomainID& domain : other._domains)
        addMembership(domain, domain.type());
}

void CDomainMemberships::addMembership(const CDomainID& domain, int32_t type) {
    CDomainID member(domain);
    member.setType(type);
    // When the id is stored already, insert keeps the old entry: id 5 held as a device stays a
    // device when it is added as a user role.
    _domains.insert(member);
}

bool CDomainMemberships::addMembershipIfAbsent(const CDomainID& domain, int32_t type) {
    if (_domains.find(domain) != _domains.end())
        return false;
    addMembership(domain, type);
    return true;
}

void CDomainMemberships::removeMembership(int32_t id, bool force) {
    if (!force && id == CDomainID::administrators().id())
        return;
    _domains.erase(CDomainID(id));
}

void CDomainMemberships::removeMembership(const CDomainID& domain, bool force) {
    if (!force && domain == CDomainID::administrators())
        return;
    _domains.erase(domain);
}

void CDomainMemberships::clearMemberships(bool force) {
    // erase returns the next valid iterator, so only the kept entry needs the increment.
    for (auto it = _domains.begin(); it != _domains.end();) {
        if (!force && *it == CDomainID::administrators())
            ++it;
        else
            it = _domains.erase(it);
    }
}

std::set<int32_t> CDomainMemberships::domainIds() const {
    std::set<int32_t> ids;
    for (const CDomainID& domain : _domains)
        ids.insert(domain.id());
    return ids;
}

std::set<CDomainID> CDomainMemberships::userRoleDomains() const {
    std::set<CDomainID> roles;
    for (const CDomainID& domain : _domains) {
        if (domain.type() == CDomainID::UserRole)
            roles.insert(domain);
    }
    return roles;
}

void CDomainMemberships::assign(const CDomainMemberships& other) {
    // Without this return, clearing would empty the source before it is read.
    if (&other == this)
        return;
    clearMemberships(false);
    for (const CDomainID& domain : other._domains) {
        // A target holding 0 and 3 that is assigned 0 and 5 ends with 0 and 5; one holding only 3
        // ends with 5.
        if (domain != CDomainID::administrators())
            addMembership(domain, domain.type());
    }
}

void CDomainMemberships::dump() const {
    std::cerr << "Non-persistent domain memberships:" << '\n';
    for (const CDomainID& domain : _domains)
        std::cerr << "Domain ID = " << domain.writeRecord() << '\n';
}

} // namespace qel
