// class_a/prst_generic/CPrstDeviceAccessControl.cpp
#include "class_a/prst_generic/CPrstDeviceAccessControl.h"
#include "class_a/oodb_persistence/CFirstClassObject.inl"

#include "class_a/extended/CProtocolContext.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstBatch.h"

namespace qel {

namespace {
using Sides = CPrstAccessSides<CPrstDeviceAccount, CPrstDomain>;

// Device accounts are known by name within the class of the context's protocol family.
std::string familyClassOf(const CPrstUserBase& entry) {
    // Both the context and its owner may be null here. The family then becomes 0, which
    // familyClass() maps to plain "device" because it is below 2, so an entry without a context
    // looks accounts up among those of class "device".
    const CPrstContext* context = entry.context();
    const CProtocolFamily family = context != nullptr && context->owner() != nullptr
                                       ? context->owner()->protocolFamily()
                                       : CProtocolFamily(0);
    return CPrstDeviceAccount::familyClass(family);
}
} // namespace

// Defined here and not in the header, because the specialization stands there ahead of the entry
// class whose table name it returns.
const std::string& Sides::entryTable() {
    return CPrstDeviceAccessControl::accessControlTable();
}

// Name and family class together pick the account, so one row is enough. The same name under
// "device4" is not found from a context whose family gives "device6".
std::optional<int32_t> Sides::accessIDByName(const CPrstUserBase& entry, const std::string& name) {
    CPrstBatch<CPrstAccount> found(
        accessSidePrototype<CPrstDeviceAccount>(entry)->selectByNameClass(name,
                                                                          familyClassOf(entry), 1));
    // The database ignores trailing blanks in comparisons; names match exactly here.
    if (found.empty() || found.front()->name() != name)
        return std::nullopt;
    return found.front()->accessID().id();
}

Sides::AccountPtr Sides::accountByID(const CPrstUserBase& entry, int32_t id) {
    CPrstBatch<CPrstAccount> found(
        accessSidePrototype<CPrstDeviceAccount>(entry)->selectByOID(id, kPrstDBMode));
    // Both returns carry the entry's session. Without a match the pointer has no object; otherwise
    // release(0) takes the account out of the batch and hands it to the pointer.
    if (found.empty())
        return AccountPtr(accessSideSession(entry));
    return AccountPtr(accessSideSession(entry), found.release(0));
}

// Goes through up to 50 rows, since names that differ in trailing blanks also match in the
// database, and takes the first that is equal byte for byte. With the rows "Lab " and "Lab", a
// search for "Lab" skips the first row and returns the id of the second.
std::optional<int32_t> Sides::oidByName(const CPrstUserBase& entry, const std::string& name) {
    CPrstBatch<CPrstDomain> found(
        accessSidePrototype<CPrstDomain>(entry)->selectByName(name, kPrstDBMode, 50));
    for (const auto& domain : found)
        if (domain->name() == name)
            return domain->oid();
    return std::nullopt;
}

Sides::DomainPtr Sides::domainByID(const CPrstUserBase& entry, int32_t oid, int32_t& matches) {
    CPrstBatch<CPrstDomain> found(
        accessSidePrototype<CPrstDomain>(entry)->selectByOID(oid, kPrstDBMode));
    // The count is taken while the batch still holds the rows, before release(0) takes the first
    // one out. It is set on the empty path too, so the caller reads 0 there.
    matches = static_cast<int32_t>(found.size());
    if (found.empty())
        return DomainPtr(accessSideSession(entry));
    return DomainPtr(accessSideSession(entry), found.release(0));
}

CPrstDeviceAccessControl::CPrstDeviceAccessControl(CPrstContext* context, const CDomainID& domain,
                                                   bool persistent)
    : Base(context, prstClassName(), accessControlTable(), domain, persistent) {}

CPrstDeviceAccessControl::CPrstDeviceAccessControl(CPrstContext* context, const CPrstID& id,
                                                   const CDomainID& domain, bool persistent)
    : Base(context, id, accessControlTable(), domain, persistent) {}

// Takes no domain, unlike the two forms above: an entry made this way stands for a stored record.
CPrstDeviceAccessControl::CPrstDeviceAccessControl(CPrstController* controller, const CPrstID& id,
                                                   int)
    : Base(controller, id, accessControlTable()) {}

CPrstDeviceAccessControl::~CPrstDeviceAccessControl() = default;

const std::string& CPrstDeviceAccessControl::prstClassName() {
    static const std::string name("CPrstDeviceAccessControl");
    return name;
}

const std::string& CPrstDeviceAccessControl::objectTypeName() {
    static const std::string name("access_control");
    return name;
}

const std::string& CPrstDeviceAccessControl::accessControlTable() {
    static const std::string name("qel_access_control");
    return name;
}

// The new entry gets this entry's domain as well as its instance mode, so entries made through a
// prototype keep working for the domain the prototype was set up with.
CPrstDeviceAccessControl::Base* CPrstDeviceAccessControl::_newInstance(const CPrstID& id,
                                                                       bool persistent) {
    auto* made = new CPrstDeviceAccessControl(context(), id, domainID(), persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstDeviceAccessControl::Base* CPrstDeviceAccessControl::_newInstance(bool persistent) {
    return new CPrstDeviceAccessControl(context(), domainID(), persistent);
}

// The header declares these two instantiations extern, so units that include it emit no code for
// them and link against the definitions made here. Removing a line here without its extern partner
// breaks the link.
template class CIPersistentObject<CPrstAccessControl<CPrstDeviceAccount, CPrstDomain>>;
template class CFirstClassObject<CPrstAccessControl<CPrstDeviceAccount, CPrstDomain>>;

} // namespace qel
