// class_a/security/tests/support/SecuredRecord.h
#pragma once
#include "class_a/security/CASecuredObjectImpl.h"
#include "class_a/security/CDomainMemberships.h"
#include "class_a/security/CDomainMembershipsProxy.h"
#include "class_a/security/CUserAccessToken.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <tuple>

namespace qel::test {

/// A secured-object record that keeps its memberships in memory, as the persistent record
/// does in the database: the constant proxy does not recompute, the other one does.
class SecuredRecord : public CASecuredObjectImpl {
public:
    SecuredRecord() = default;
    /// A member of the given domains (as devices) besides Administrators.
    explicit SecuredRecord(std::initializer_list<int32_t> domains) {
        for (int32_t id : domains)
            _members.addMembership(id, CDomainID::Device);
    }

    void string(const std::string&) override {}
    std::string string() const override { return _members.string(); }

    CDomainMembershipsProxy membershipsProxy() const override {
        return CDomainMembershipsProxy(const_cast<SecuredRecord*>(this));
    }
    CDomainMembershipsProxy membershipsProxy() override {
        CDomainMembershipsProxy proxy(this);
        proxy.setRecomputeOnRelease(true);
        return proxy;
    }
    void setMemberships(const CDomainMemberships& memberships) override { _members = memberships; }
    const CDomainMemberships& memberships() const override { return _members; }
    CDomainMemberships& memberships() override { return _members; }

    // The count a persistent record keeps of the pointers that hold it.
    void addReference() { ++_references; }
    int32_t removeReference() { return --_references; }
    int32_t references() const { return _references; }

private:
    CDomainMemberships _members;
    int32_t _references = 0;
};

/// A token granting (domain, table, bits) triples.
inline CUserAccessToken
tokenOf(std::initializer_list<std::tuple<int32_t, const char*, int32_t>> grants) {
    CUserAccessToken token;
    for (const auto& [domain, table, bits] : grants)
        token.addTableRights(CDomainID(domain), table, bits);
    return token;
}

} // namespace qel::test
