// class_a/security/CDomainMemberships.h
#pragma once
#include "class_a/security/CDomainID.h"
#include "class_a/standard/CObject.h"

#include <cstdint>
#include <set>
#include <string>

namespace qel {

/// The domains a secured record belongs to, each with its domain type, unique by id. The
/// Administrators domain (id 0) is protected: a default-constructed object holds it, and the
/// ordinary operations neither remove nor overwrite it, nor copy it from another object.
class CDomainMemberships : public CObject {
public:
    using Domains = std::set<CDomainID>;
    using const_iterator = Domains::const_iterator;

    /// Holds Administrators as a user role.
    CDomainMemberships();
    /// Every domain of the other except Administrators (the copy starts empty).
    CDomainMemberships(const CDomainMemberships& other);
    /// assign(other), unless assigned to itself.
    CDomainMemberships& operator=(const CDomainMemberships& other);
    ~CDomainMemberships() override;

    /// Replaces the memberships by the "<id>=<type text>" lines of the text. Administrators is
    /// kept as it is and a line for id 0 is ignored. A bad id or an unknown type throws; the
    /// domains read before it stay.
    void string(const std::string& text) override;
    /// One "<id>=<type text>" line per domain, in the text order of the ids.
    std::string string() const override;

    virtual void addMembership(int32_t id, int32_t type);
    virtual void addMemberships(const CDomainMemberships& other);
    /// Inserts a copy of the domain with the given type; nothing when the id is present.
    virtual void addMembership(const CDomainID& domain, int32_t type);
    /// Inserts as addMembership does when the id is absent; false when it is present.
    virtual bool addMembershipIfAbsent(const CDomainID& domain, int32_t type);
    /// Without force, Administrators stays.
    virtual void removeMembership(int32_t id, bool force);
    virtual void removeMembership(const CDomainID& domain, bool force);
    virtual void clearMemberships(bool force);
    virtual std::set<int32_t> domainIds() const;
    /// The member domains of type user role.
    virtual std::set<CDomainID> userRoleDomains() const;
    /// clearMemberships(false), then every domain of the other but Administrators.
    virtual void assign(const CDomainMemberships& other);
    /// Writes the memberships to the standard error stream.
    virtual void dump() const;

    const_iterator begin() const { return _domains.begin(); }
    const_iterator end() const { return _domains.end(); }
    const_iterator find(const CDomainID& domain) const { return _domains.find(domain); }
    const_iterator find(int32_t id) const { return _domains.find(CDomainID(id)); }

    /// Gives the target (through its assign) Administrators and every domain of the source that
    /// is a key of the map and not a user role.
    template <class DomainKeyedMap>
    static void restrictTo(const CDomainMemberships& source, const DomainKeyedMap& keys,
                           CDomainMemberships& target) {
        CDomainMemberships restricted;
        for (const CDomainID& domain : source) {
            if (domain.type() != CDomainID::UserRole && keys.contains(domain))
                restricted.addMembership(domain, domain.type());
        }
        target.assign(restricted);
    }

private:
    /// Starts with no domain at all.
    struct Empty {};
    explicit CDomainMemberships(Empty) {}

    Domains _domains;
};

} // namespace qel
