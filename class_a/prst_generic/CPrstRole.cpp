// class_a/prst_generic/CPrstRole.cpp
#include "class_a/prst_generic/CPrstRole.h"
#include "class_a/oodb_persistence/CPrstLink2ManyAttr.inl"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomainIDDeleter.h"
#include "class_a/prst_generic/CPrstUnitOfWork.h"
#include "class_a/prst_generic/CPrstUserAccessControl.h"
#include "class_a/security/CDomainGroupID.h"

#include <map>
#include <vector>

namespace qel {

namespace {
// Stores a role as a row of its own, tied to a domain record and to capability records linked by
// target, and keeps these in step. The domain supplies the name and most of the text form, the
// links supply the rights. Text comes in through string(), which fills the domain and then calls
// setCapabilities; a role without a stored record parks the capabilities text until commit has
// written its row. Likewise remove() only collects the capabilities, and commit deletes them with
// the access entries and the group link in one unit of work.
const std::string& table() {
    return CPrstRole::rolesTable();
}
const std::string kDomainClass = "CPrstDomain";
const std::string kDomainTable = "qel_domains";
} // namespace

CPrstID CPrstRole::_linkID() {
    return CPrstID(CPrstNames::linkByName(), 0, CPrstSimpleID(linksTable(), -1));
}

CPrstID CPrstRole::_domainIdentity() {
    return CPrstID(kDomainClass, 0, CPrstSimpleID(kDomainTable, -1));
}

// A new role makes its domain record at once, so domain() has an object to fill before anything is
// stored. The constructors that take an identity give the reference only the domain's class and
// table.
CPrstRole::CPrstRole(CPrstContext* context, bool persistent)
    : CPersistentSecuredObject(context, prstClassName(), false, table(), table(), persistent),
      _capabilities("CAPABILITIES", table(), _linkID(), this, linksTable(), ""),
      _domainRef("DOMAIN_REF", table(),
                 CPrstUserClassFactory<CPrstDomain>(dbSession())
                     .createNew(kDomainClass, kDomainTable, 0, nullptr),
                 this, true) {
    _domainRef.markForCommit();
    _finish();
}

CPrstRole::CPrstRole(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPersistentSecuredObject(context, id, table(), persistent),
      _capabilities("CAPABILITIES", table(), _linkID(), this, linksTable(), ""),
      _domainRef("DOMAIN_REF", table(), _domainIdentity(), this, true) {
    _finish();
}

CPrstRole::CPrstRole(CPrstController* controller, const CPrstID& id, int)
    : CPersistentSecuredObject(controller, id, table(), true),
      _capabilities("CAPABILITIES", table(), _linkID(), this, linksTable(), ""),
      _domainRef("DOMAIN_REF", table(), _domainIdentity(), this, true) {
    _finish();
}

CPrstRole::~CPrstRole() = default;

// Shared by the constructors. The link prototype is registered under the same name that _linkID()
// puts in the links' identity, so the two must change together. Owning the elements ties a
// capability record to its link: dropping the link drops the record.
void CPrstRole::_finish() {
    setCascade(true);
    CPrstUserClassFactory<Capabilities::Link>(parentSession())
        .registerPrototype<Capabilities::Link>(CPrstNames::linkByName());
    _capabilities.setOwnsElements(true);
}

const std::string& CPrstRole::prstClassName() {
    static const std::string name("CPrstRole");
    return name;
}

const std::string& CPrstRole::objectTypeName() {
    static const std::string name("user_role");
    return name;
}

const std::string& CPrstRole::rolesTable() {
    static const std::string name("qel_roles");
    return name;
}

const std::string& CPrstRole::linksTable() {
    static const std::string name("qel_role_links");
    return name;
}

const std::string& CPrstRole::idTag() {
    static const std::string name("role.id");
    return name;
}

const std::string& CPrstRole::domainNameTag() {
    static const std::string name("role.domain_name");
    return name;
}

// The cast is there because const readers such as name() go through the reference's non-const
// access. The result is the role's own domain object, not a copy, so changes made through it are
// changes to the role.
CPrstDomain& CPrstRole::domain() const {
    return *(*const_cast<DomainRef&>(_domainRef).operator->());
}

CDomainID CPrstRole::domainID() const {
    return domain().domainID();
}

std::string CPrstRole::name() const {
    return domain().name();
}

// Uses the role's own object id, not its domain's. The id is read at the time of the call, so a
// helper made before the role is stored does not carry its final id.
CRoleHelper CPrstRole::_helper() const {
    return CRoleHelper(CDomainID(oid(), CDomainID::Device), context());
}

void CPrstRole::tableRights(CTableRightsEntry& entry) const {
    auto& links = const_cast<Capabilities&>(_capabilities);
    for (auto it = links.begin(); it != links.end(); ++it) {
        auto capability = *it;
        entry.add((*capability)->targetClass(), (*capability)->grantedRights());
    }
}

std::string CPrstRole::capabilities() const {
    CTableRightsEntry entry;
    tableRights(entry);
    return _helper().tableRightsText(entry);
}

// With links for A and B and a text that grants rights on B and C, B takes the new rights and
// leaves the entry, A is dropped, and C, all that remains in the entry, is created and linked.
void CPrstRole::setCapabilities(const std::string& text) {
    const CRoleHelper helper = _helper();
    CTableRightsEntry entry;
    // Parsed before anything is parked or changed, so a text that makes the parser throw leaves
    // the capabilities as they were.
    helper._tableRights(text, entry);
    if (id().simpleID().pk() < 0 || oid() < 0) {
        // Links and the capabilities' role id need the role's stored record.
        _pendingCapabilities = text;
        return;
    }
    std::vector<std::string> dropped;
    for (auto it = _capabilities.begin(); it != _capabilities.end(); ++it) {
        const std::string target = it.key();
        if (entry.contains(target)) {
            auto capability = *it;
            (*capability)->setGrantedRights(entry[target]);
            // Taking out the handled target leaves in the entry only those that need a new
            // capability.
            entry.remove(target);
        } else {
            // Only noted here: removing it now would change the links while the loop walks them.
            dropped.push_back(target);
        }
    }
    // The link row goes at the role's commit, the capability record with it.
    CRoleHelper::CapabilityList gone;
    for (const std::string& target : dropped)
        gone.push_back(_capabilities.remove(target, true));
    _helper().removeCapabilities(gone);
    CRoleHelper::CapabilityMap made;
    _helper().createCapabilities(entry, made);
    // Filed under the target, the key by which the loop above finds it at the next call.
    for (auto& [target, capability] : made)
        _capabilities.insert(target, capability);
}

void CPrstRole::string(const std::string& text) {
    CStringMap map(text);
    if (map.exists("oid")) {
        setOID(map.getLong("oid"));
        // The rest of the map is handed to the domain record, which has another object id than the
        // role, so the role's must not travel with it.
        map.erase("oid");
    }
    _setDomains(map, false);
    if (map.exists("mod_time")) {
        CTimeT time(0);
        time.parseDateUTC(map.get("mod_time"));
        setModTime(time);
    }
    if (!map.hasValue("name"))
        QEL_THROW(CException, "CPrstRole::string",
                  CMessage("Failed to set a role record from text."),
                  CMessage("Missing key 'name'."));
    // A caller's values for these are discarded; the domain type and the group are set below.
    for (const char* key : {"type", "mdata", "priority", "groups"})
        map.erase(key);
    CPrstDomain& own = domain();
    // The group is named only for a domain that is not in group 1 yet. That is the membership
    // commit takes away when the role is removed.
    if (!own.isInGroup(CDomainGroupID(1)))
        map.set("groups", "Operators");
    const std::string capabilitiesText = map.getOr("capabilities", std::string());
    const bool withCapabilities = map.exists("capabilities");
    map.erase("capabilities");
    own.string(map.string());
    own.securedObject().membershipsRecord().addMembershipIfAbsent(CDomainID(1), 1);
    own.setDomainType(CDomainID::UserRole);
    // Tests for the key, not for a value: a text without "capabilities" leaves the rights alone,
    // while an empty value still reaches setCapabilities.
    if (withCapabilities)
        setCapabilities(capabilitiesText);
}

std::string CPrstRole::string() const {
    CStringMap map(domain().string());
    for (const char* key : {"type", "mdata", "priority", "groups"})
        map.erase(key);
    // Set after the domain's text is read, so these replace what it holds under the same keys. A
    // role 12 whose domain is 40 writes "oid" 12 and "domain_oid" 40.
    map.setLong("oid", oid());
    map.set("mod_time", modTime().dateUTC());
    map.setLong("domain_oid", domainID().id());
    map.set("capabilities", capabilities());
    return map.string();
}

void CPrstRole::remove() {
    // Cleared first so that a second call does not list a capability twice, and filled before the
    // base class marks the role removed.
    _doomed.clear();
    for (auto it = _capabilities.begin(); it != _capabilities.end(); ++it)
        _doomed.push_back(*it);
    CPersistentSecuredObject::remove();
}

void CPrstRole::commit(int32_t argument, int32_t mode) {
    // Stands before the deletions below, so a role that may not be written is refused while its
    // access entries are still in place. An unchanged role needs no write right.
    if (!rights().allows(CAccessRights::Write) && (isModified() || isDeleted()))
        CPersistentSecuredObject::commit(argument, mode); // refuses
    // Spans all the writes up to done(): an exception on the way leaves none of them stored.
    CPrstUnitOfWork work(parentSession(), rolesTable());
    if (isDeleted()) {
        // The entries name the role by its own id; the group link is keyed by the domain's.
        CPrstDomainIDDeleter<CPrstUserAccessControl::Base, CPrstUserAccessControl>(parentSession())
            .removeDomainID(CDomainID(oid(), CDomainID::Device));
        CPrstDomain& own = domain();
        if (own.isInGroup(CDomainGroupID(1)))
            own.removeFromGroup(CDomainGroupID(1), false);
        // The owned capability records go with the role.
        _helper().removeCapabilities(_doomed);
        // Emptied so that a later commit of this object does not delete the same records again.
        _doomed.clear();
    }
    // For a new role this write gives it the record that setCapabilities looks for; before it, the
    // text would only be parked again.
    CPersistentSecuredObject::commit(argument, mode);
    if (_pendingCapabilities.has_value() && !isDeleted()) {
        // Copied and reset before the call, because setCapabilities may itself assign the pending
        // text, and a reset afterwards would lose it.
        const std::string text = *_pendingCapabilities;
        _pendingCapabilities.reset();
        setCapabilities(text);
        // The second write stores the links and capabilities just made, still within the same unit
        // of work.
        CPersistentSecuredObject::commit(argument, mode);
    }
    work.done();
}

// T stands for the role's own columns and D for the domain's, where the name and description are
// kept. Attributes not listed, such as "capabilities", throw.
std::string CPrstRole::sqlColumn(const std::string& attribute) const {
    static const std::map<std::string, std::string> columns = {
        {"name", "D.NAME"}, {"description", "D.DESCRIPTION"}, {"oid", "T.OID"},
        {"mod_time", "T.MOD_TIME"}};
    const auto found = columns.find(attribute);
    if (found == columns.end())
        QEL_THROW(CException, "CPrstRole::sqlColumn",
                  CMessage("Cannot translate attribute '%1' of a role record.") << attribute,
                  CMessage("No such attribute."));
    return found->second;
}

CGeneralPtr<CQuerySpec> CPrstRole::querySpec() const {
    CGeneralPtr<CQuerySpec> spec(new CQuerySpec(130));
    spec.get()->add("NAME", name());
    return spec;
}

CPrstRole* CPrstRole::_newInstance(const CPrstID& id, bool persistent) {
    auto* made = new CPrstRole(context(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstRole* CPrstRole::_newInstance(bool persistent) {
    return new CPrstRole(context(), persistent);
}

CPrstRole::ObjectListPtr CPrstRole::selectByID(int32_t oid, int32_t count) {
    CStringMap arguments(false);
    arguments.setLong("OID", oid);
    return fastSelect(idTag(), arguments, kPrstInstanceMode, kPrstDBMode, count);
}

CPrstRole::ObjectListPtr CPrstRole::selectByDomainName(const std::string& name, int32_t count) {
    return selectByName(name, kPrstDBMode, count);
}

// The statement searches by the domain record's name, since the role itself only passes that name
// on.
CPrstRole::ObjectListPtr CPrstRole::selectByName(const std::string& name, int32_t mode,
                                                 int32_t count) {
    CStringMap arguments(false);
    arguments["NAME"] = name;
    return fastSelect(domainNameTag(), arguments, kPrstInstanceMode, mode, count);
}

// The header declares these templates extern, so code that includes it relies on the members
// compiled here; dropping a line leaves those users with unresolved symbols at link time.
template class CIPersistentObject<CPrstRole>;
template class CFirstClassObject<CPrstRole>;
template class CPersistentSecuredObject<CPrstRole>;

template class CPrstLink2ManyAttr<CPrstRole, CPrstCapability>;

} // namespace qel
