// class_a/prst_generic/CPrstUserAccessControl.cpp
#include "class_a/prst_generic/CPrstUserAccessControl.h"
#include "class_a/oodb_persistence/CFirstClassObject.inl"

#include "class_a/prst_generic/CPrstBatch.h"

namespace qel {

namespace {
using Sides = CPrstAccessSides<CPrstUserAccount, CPrstRole>;

} // namespace

// Looks up the accounts and roles behind user access entries, and defines the entry class itself.
// Each look-up selects through a prototype obtained from the entry and holds what it finds in a
// batch. The look-ups by name give back a bare number, while those by id release the first object
// into a pointer made with the entry's session.
const std::string& Sides::entryTable() {
    return CPrstUserAccessControl::userAccessControlTable();
}

// Only the first account found is compared: asked for "ops", a found "ops " gives nullopt, just as
// no account does.
std::optional<int32_t> Sides::accessIDByName(const CPrstUserBase& entry, const std::string& name) {
    CPrstBatch<CPrstAccount> found(
        accessSidePrototype<CPrstUserAccount>(entry)->selectByName(name, 1));
    // The database ignores trailing blanks in comparisons; names match exactly here.
    if (found.empty() || found.front()->name() != name)
        return std::nullopt;
    return found.front()->accessID().id();
}

Sides::AccountPtr Sides::accountByID(const CPrstUserBase& entry, int32_t id) {
    CPrstBatch<CPrstAccount> found(
        accessSidePrototype<CPrstUserAccount>(entry)->selectByAccessID(CAccessID(id)));
    // Even the empty pointer is made with the entry's session.
    if (found.empty())
        return AccountPtr(accessSideSession(entry));
    return AccountPtr(accessSideSession(entry), found.release(0));
}

std::optional<int32_t> Sides::oidByName(const CPrstUserBase& entry, const std::string& name) {
    CPrstBatch<CPrstRole> found(
        accessSidePrototype<CPrstRole>(entry)->selectByDomainName(name, 50));
    // Every role found is compared, so one with a differing name is passed over and does not end
    // the search; the first exact match wins.
    for (const auto& role : found)
        if (role->name() == name)
            return role->oid();
    return std::nullopt;
}

Sides::DomainPtr Sides::domainByID(const CPrstUserBase& entry, int32_t oid, int32_t& matches) {
    CPrstBatch<CPrstRole> found(accessSidePrototype<CPrstRole>(entry)->selectByID(oid, 50));
    // Counted before release(0), so the role handed out is included: 0 goes with an empty pointer,
    // and 2 means that the returned role is the first of two.
    matches = static_cast<int32_t>(found.size());
    if (found.empty())
        return DomainPtr(accessSideSession(entry));
    return DomainPtr(accessSideSession(entry), found.release(0));
}

CPrstUserAccessControl::CPrstUserAccessControl(CPrstContext* context, const CDomainID& domain,
                                               bool persistent)
    : Base(context, prstClassName(), userAccessControlTable(), domain, persistent) {}

CPrstUserAccessControl::CPrstUserAccessControl(CPrstContext* context, const CPrstID& id,
                                               const CDomainID& domain, bool persistent)
    : Base(context, id, userAccessControlTable(), domain, persistent) {}

// The int is unnamed and its value has no effect; no domain is passed on here.
CPrstUserAccessControl::CPrstUserAccessControl(CPrstController* controller, const CPrstID& id, int)
    : Base(controller, id, userAccessControlTable()) {}

CPrstUserAccessControl::~CPrstUserAccessControl() = default;

// The string is made on the first call and lives until the program ends, so callers may keep the
// reference.
const std::string& CPrstUserAccessControl::prstClassName() {
    static const std::string name("CPrstUserAccessControl");
    return name;
}

const std::string& CPrstUserAccessControl::objectTypeName() {
    static const std::string name("user_access_control");
    return name;
}

const std::string& CPrstUserAccessControl::userAccessControlTable() {
    static const std::string name("qel_user_access_control");
    return name;
}

CPrstUserAccessControl::Base* CPrstUserAccessControl::_newInstance(const CPrstID& id,
                                                                   bool persistent) {
    auto* made = new CPrstUserAccessControl(context(), id, domainID(), persistent);
    // The constructor is not given the mode, so it is carried over here; the form without an id
    // leaves the new entry's mode as constructed.
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstUserAccessControl::Base* CPrstUserAccessControl::_newInstance(bool persistent) {
    return new CPrstUserAccessControl(context(), domainID(), persistent);
}

// The header declares these instantiations extern, so other units that include it rely on the code
// made here; CFirstClassObject.inl is included above for that.
template class CIPersistentObject<CPrstAccessControl<CPrstUserAccount, CPrstRole>>;
template class CFirstClassObject<CPrstAccessControl<CPrstUserAccount, CPrstRole>>;

} // namespace qel
