// class_a/oodb/CIDBPersistentClass.cpp
#include "class_a/oodb/CIDBPersistentClass.h"

namespace qel {

namespace {

// Made once on first use (safely when threads race to it) and kept until the library unloads.
const CDomainMembershipsProxy& sharedMemberships() {
    static const CDomainMembershipsProxy proxy;
    return proxy;
}

const CDomainMembershipsProxy& sharedMembershipsForUpdate() {
    static const CDomainMembershipsProxy proxy;
    return proxy;
}

} // namespace

CIDBPersistentClass::~CIDBPersistentClass() = default;

CDomainMembershipsProxy CIDBPersistentClass::memberships() const {
    return sharedMemberships();
}

void CIDBPersistentClass::setMemberships(const CDomainMemberships&) {}

CDomainMembershipsProxy CIDBPersistentClass::memberships() {
    return sharedMembershipsForUpdate();
}

CAccessRights CIDBPersistentClass::rights() const {
    return CAccessRights(CAccessRights::All);
}

void CIDBPersistentClass::setRights(const CAccessRights&) {}

void CIDBPersistentClass::clearRights() {}

bool CIDBPersistentClass::isSecured() const {
    return false;
}

void CIDBPersistentClass::addTokenDomains(const CUserAccessToken&) {}

CAccessRights CIDBPersistentClass::effectiveRights(const std::string&) const {
    return CAccessRights(CAccessRights::All);
}

void CIDBPersistentClass::setToken(const CUserAccessToken&) {}

void CIDBPersistentClass::setDeviceAccessor(const std::string&) {}

void CIDBPersistentClass::setUserAccessor(const std::string&) {}

} // namespace qel
