// class_a/prst_generic/CPrstDomain.cpp
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/oodb_persistence/CPrstBiLinkByIndexAttr.inl"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstProbe.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstBiLinkRemoveMode.h"
#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/prst_generic/CPrstAccount.h"
#include "class_a/prst_generic/CPrstDeviceAccessControl.h"
#include "class_a/prst_generic/CPrstDomainGroup.h"
#include "class_a/prst_generic/CPrstDomainIDDeleter.h"
#include "class_a/prst_generic/CPrstUnitOfWork.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"

#include <vector>

namespace qel {

namespace {
const std::string& table() {
    return CPrstDomain::domainsTable();
}
// Identities of the link rows and, below, of the name-id records. The key -1 marks them as kinds
// of record and not as stored rows, whose keys start at 0.
CPrstID linkID() {
    return CPrstID(CPrstNames::biLink2OrderedMany(), 0,
                   CPrstSimpleID(CPrstDomainGroup::linksTable(), -1));
}
CPrstID nameIDIdentity() {
    return CPrstID(CPrstDomainNameID::prstClassName(), 0,
                   CPrstSimpleID(CPrstDomainNameID::domainNameIDTable(), -1));
}
using Mode = CPrstBiLinkRemoveMode<CPrstDomain::Groups>;

// Takes the first object of a selection; the others are deleted.
template <class T, class LIST>
std::unique_ptr<T> firstOf(LIST list) {
    std::unique_ptr<T> first;
    // A null list and an empty list both give a null result, so callers have one case to test.
    if (list == nullptr)
        return first;
    if (!list->empty()) {
        first.reset(list->front());
        // The first object leaves the list before the loop, which would otherwise delete the
        // object that is about to be returned.
        list->pop_front();
    }
    for (T* other : *list)
        delete other;
    return first;
}
} // namespace

// The two link attributes are the same in the three constructors, so they are written once. They
// name the attributes in initializer position, which is why this is a macro and not a function.
#define QEL_DOMAIN_LINKS                                                                           \
    _nameID("NAME_ID_REF", table(), nameIDIdentity(), this, true),                                 \
        _groups("GROUPDOM", table(), linkID(), "DOM_MEMBERS", this,                                \
                CPrstDomainGroup::linksTable(), 1, "")

CPrstDomain::CPrstDomain(CPrstContext* context, bool persistent)
    : CPersistentSecuredObject(context, prstClassName(), false, table(), table(), persistent),
      _priority("PRIORITY", CDBFieldType::dbTypeUInt32(), table(), uint32_t(0), this),
      _name("NAME", CDBFieldType::dbTypeString(), table(), this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _mdata("MDATA", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _domainType("DOMAIN_TYPE", CDBFieldType::dbTypeInt32(), table(), int32_t(0), this),
      QEL_DOMAIN_LINKS {
    _finish();
}

// Shared by the two constructors that take an identity. Unlike the constructor for new domains
// above, it gives DESCRIPTION and MDATA no empty default value; a column added to one list has to
// be added to the other as well.
#define QEL_DOMAIN_STORED                                                                          \
    _priority("PRIORITY", CDBFieldType::dbTypeUInt32(), table(), uint32_t(0), this),               \
        _name("NAME", CDBFieldType::dbTypeString(), table(), this),                                \
        _description("DESCRIPTION", CDBFieldType::dbTypeString(), table(), this),                  \
        _mdata("MDATA", CDBFieldType::dbTypeString(), table(), this),                              \
        _domainType("DOMAIN_TYPE", CDBFieldType::dbTypeInt32(), table(), int32_t(0), this),        \
        QEL_DOMAIN_LINKS

CPrstDomain::CPrstDomain(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPersistentSecuredObject(context, id, table(), persistent), QEL_DOMAIN_STORED {
    _finish();
}

CPrstDomain::CPrstDomain(CPrstController* controller, const CPrstID& id, int)
    : CPersistentSecuredObject(controller, id, table(), true), QEL_DOMAIN_STORED {
    _finish();
}

#undef QEL_DOMAIN_STORED
#undef QEL_DOMAIN_LINKS

CPrstDomain::~CPrstDomain() = default;

// Last step of each constructor, after the attributes exist. The prototypes for the link rows and
// the name-id records are registered with the parent session under the same class names that
// linkID() and nameIDIdentity() carry, so the session can make those records when the attributes
// ask for them. The group links do not own the groups they point to.
void CPrstDomain::_finish() {
    setCascade(true);
    CPrstUserClassFactory<Groups::Row>(parentSession())
        .registerPrototype<Groups::Row>(CPrstNames::biLink2OrderedMany());
    CPrstUserClassFactory<CPrstDomainNameID>(parentSession())
        .registerPrototype<CPrstDomainNameID>(CPrstDomainNameID::prstClassName());
    _groups.setOwnsElements(false);
}

const std::string& CPrstDomain::prstClassName() {
    static const std::string name("CPrstDomain");
    return name;
}

const std::string& CPrstDomain::objectTypeName() {
    static const std::string name("domain");
    return name;
}

const std::string& CPrstDomain::domainsTable() {
    static const std::string name("qel_domains");
    return name;
}

const std::string& CPrstDomain::nameStatement() {
    static const std::string name("domain.name");
    return name;
}

// Decides where group links live. While it is false, for a domain before its first commit or one
// that is not persistent, they are kept in _pendingGroups; once it is true they go through
// _groups.
bool CPrstDomain::_stored() const {
    return isPersistent() && id().simpleID().pk() >= 0;
}

// The name-id record loads or is made on first use, not with the domain.
void CPrstDomain::_postConstruction(int32_t flag) {
    // Cascading to the name-id record is off while the base does its work, so that the base does
    // not reach into that record. The old setting comes back on both ways out, normal and by
    // exception.
    const bool cascade = _nameID.cascade();
    _nameID.setCascade(false);
    try {
        CPersistentSecuredObject::_postConstruction(flag);
    } catch (...) {
        _nameID.setCascade(cascade);
        throw;
    }
    _nameID.setCascade(cascade);
    // A persistent domain whose reference holds neither an object nor a key gets a new name-id
    // record here, marked so that it is committed too. A reference that already has a key is left
    // for nameID() to load.
    if (isPersistent() && !_nameID.holdsObject() && _nameID.value() < 0) {
        CPrstDomainNameID* made =
            CPrstUserClassFactory<CPrstDomainNameID>(parentSession())
                .createNew(CPrstDomainNameID::prstClassName(),
                           CPrstDomainNameID::domainNameIDTable(), 0, nullptr);
        _nameID = CPrstUserClassPtr<CPrstDomainNameID>(dbSession(), made);
        _nameID.markForCommit();
        made->setName(name());
        made->setDomainID(CDomainID(oid()));
    }
}

// Loads the name-id record on first use: if the pointer has neither object nor record but the
// column holds a key, the key is passed on and the dereference fetches it. Callers must make sure
// that there is an object or a key of at least 0; setOID() and setName() test for this first.
CPrstDomainNameID& CPrstDomain::nameID() const {
    auto* self = const_cast<CPrstDomain*>(this);
    auto& pointer = self->_nameID.pointer();
    if (pointer.get() == nullptr && !pointer._hasRecord() && _nameID.value() >= 0)
        pointer.setKey(_nameID.value());
    return **self->_nameID.operator->();
}

// Writes the id straight into its column attribute and so goes around the base's setOID(). If the
// attribute is not found as a 32-bit integer column, the base has to do it.
void CPrstDomain::_setKnownOID(int32_t oid) {
    auto* column = dynamic_cast<CPrstAttr<int32_t>*>(attr(_attrKey(table(), oidColumnName())));
    if (column == nullptr)
        CPersistentSecuredObject::setOID(oid);
    else
        column->value(oid);
}

void CPrstDomain::setOID(int64_t oid) {
    // The built-in domains keep their fixed ids, which no generated id reaches.
    if (oid >= 0 && oid <= 2)
        _setKnownOID(static_cast<int32_t>(oid));
    else
        CPersistentSecuredObject::setOID(oid);
    // The name-id record repeats the domain's id, so it follows each change. The id is read back
    // through oid() so that both records carry the value the domain really ended up with. Without
    // a name-id record there is nothing to update.
    if (isPersistent() && (_nameID.holdsObject() || _nameID.value() >= 0))
        nameID().setDomainID(CDomainID(this->oid()));
}

void CPrstDomain::setDomainID(const CDomainID& domain, int32_t type) {
    // A domain can be a member of itself, under its own id. This entry has to move before
    // setOID(), because oid() still returns the old id here. A domain with id 1500 that becomes 1
    // loses membership 1500 and gains membership 1 with the given type. The type is used for this
    // entry alone and does not change the domain's own type.
    CDomainMemberships& own = securedObject().securedMemberships();
    if (own.domainIds().count(oid()) != 0) {
        own.removeMembership(oid(), false);
        own.addMembership(domain.id(), type);
    }
    setOID(domain.id());
}

// The name is checked before either record changes, so a refused name leaves the domain and its
// name-id record in agreement.
void CPrstDomain::setName(const std::string& name) {
    if (!CPrstAccount::validName(name))
        QEL_THROW(CException, "CPrstDomain::setName",
                  CMessage("Cannot set the name of a domain record."),
                  CMessage("A name holds no ',', '=' or control character."));
    _name.value(name);
    if (isPersistent() && (_nameID.holdsObject() || _nameID.value() >= 0))
        nameID().setName(name);
}

// The group id comes first and the domain's own id second, so walking _groups yields group ids in
// key().index. The key needs the final object id, which is why links made before the first commit
// wait in _pendingGroups.
CPrstBiLinkKey CPrstDomain::_key(const CDomainGroupID& group) const {
    return CPrstBiLinkKey(static_cast<uint32_t>(group.id()), static_cast<uint32_t>(oid()));
}

bool CPrstDomain::isInGroup(const CDomainGroupID& group) {
    if (!_stored())
        return _pendingGroups.count(group.id()) != 0;
    return _groups.contains(_key(group));
}

void CPrstDomain::addToGroup(GroupPtr group, bool mode) {
    const int32_t id = group->groupID().id();
    if (!_stored()) {
        // Filed by group id, so adding the same group twice before the first commit leaves one
        // link.
        _pendingGroups[id] = group;
        return;
    }
    const Mode scope(_groups, mode);
    _groups.insert(_key(CDomainGroupID(id)), group);
}

CPrstDomain::GroupPtr CPrstDomain::removeFromGroup(const CDomainGroupID& group, bool mode) {
    if (!_stored()) {
        const auto found = _pendingGroups.find(group.id());
        // A group that is not pending is reported under the name of the link attribute's own
        // remove method, with the same kind of details: the key pair and the number of links held.
        if (found == _pendingGroups.end())
            QEL_THROW(CPrstException<11>,
                      "CPrstBiLinkByIndexAttr<SRC_CLASS,REF_CLASS,REF_LINK,ROLE>::remove",
                      CMessage("Unable to find element indexed by <%1,%2>. There are %3 "
                               "elements in the cache: %4.")
                          << static_cast<uint32_t>(group.id()) << static_cast<uint32_t>(oid())
                          << static_cast<uint32_t>(_pendingGroups.size()) << "",
                      CMessage("Element deleted or index out of bounds."));
        // Copied out before the erase, which destroys the map's own pointer and would leave
        // nothing to return.
        GroupPtr removed = found->second;
        _pendingGroups.erase(found);
        return removed;
    }
    const Mode scope(_groups, mode);
    return _groups.remove(_key(group), true);
}

void CPrstDomain::removeFromAllGroups(bool mode) {
    if (!_stored()) {
        _pendingGroups.clear();
        return;
    }
    // The ids are collected first because removing a link while iterating over _groups would
    // change the collection under the iterator. Removal then runs from the back: links to groups
    // 3, 5 and 9 go in the order 9, 5, 3.
    std::vector<int32_t> ids;
    for (auto it = _groups.begin(); it != _groups.end(); ++it)
        ids.push_back(static_cast<int32_t>(it.key().index));
    for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        removeFromGroup(CDomainGroupID(*id), mode);
}

// Selects by group id through a temporary group object made for this domain. An unknown id gives
// an empty pointer and not an exception, so callers test get() and raise an error of their own.
CPrstDomain::GroupPtr CPrstDomain::findGroup(const CDomainGroupID& group) {
    CPrstDomainGroup probe =
        CPrstProbe<CPrstDomainGroup>::make(*this, CPrstDomainGroup::groupsTable());
    std::unique_ptr<CPrstDomainGroup> found = firstOf<CPrstDomainGroup>(probe.selectByID(group));
    if (found == nullptr)
        return GroupPtr();
    return GroupPtr(dbSession(), found.release());
}

void CPrstDomain::move(const CDomainGroupID& source, const CDomainGroupID& target, bool mode) {
    GroupPtr from = findGroup(source);
    if (from.get() == nullptr)
        QEL_THROW(CException, "CPrstDomain::move",
                  CMessage("Cannot find domain group %1.") << source.id(),
                  CMessage("No such domain group."));
    // Membership is checked before anything is removed, so a domain that is not in the source
    // group gives an error with both names and leaves the source unchanged.
    if (!from->hasDomain(domainID()))
        QEL_THROW(CException, "CPrstDomain::move",
                  CMessage("Cannot find domain %1 in domain group %2.") << name() << from->name(),
                  CMessage("No such domain."));
    // The source group hands back its pointer to this domain, and that pointer is what addDomain()
    // takes. The caller's mode applies to the adding; the removal always uses true.
    CPrstUserClassPtr<CPrstDomain> self = from->removeDomain(domainID(), true);
    GroupPtr to = findGroup(target);
    if (to.get() == nullptr)
        QEL_THROW(CException, "CPrstDomain::move",
                  CMessage("Cannot find domain group %1.") << target.id(),
                  CMessage("No such domain group."));
    to->addDomain(self, mode);
}

// This and the two methods below turn a fresh record into a built-in domain. The id is set through
// setDomainID() and not setOID(), so that a membership of the domain in itself moves along to the
// fixed id.
void CPrstDomain::initAdministrators() {
    setDomainID(CDomainID::administrators(), CDomainID::UserRole);
    setName(CDomainID::administratorsName());
    setDescription("Administrators");
}

void CPrstDomain::initObservers() {
    setDomainID(CDomainID::observers(), CDomainID::UserRole);
    setName(CDomainID::observersName());
    setDescription("Members of this role have read-only access to a resource.");
}

void CPrstDomain::initAllDevices() {
    setDomainID(CDomainID::allDevices(), CDomainID::Device);
    setName(allDevicesName());
    setDescription("All devices on your network");
}

const std::string& CPrstDomain::allDevicesName() {
    static const std::string name = "All devices";
    return name;
}

// The context's flag chooses between number and name. _typeFromText() tests the same flag, so a
// text reads back under the setting it was written with; changing one of the two alone would break
// that.
std::string CPrstDomain::_typeText() const {
    if (context() != nullptr && context()->flag())
        return CNumberConversion::longToString(domainType());
    return CDomainID::toDomainTypeString(domainType());
}

void CPrstDomain::_typeFromText(const std::string& text) {
    if (context() != nullptr && context()->flag())
        setDomainType(CNumberConversion::toLong(text, 10));
    else
        setDomainType(CDomainID::fromDomainTypeString(text));
}

// Lists the groups as ids when the context's flag is set and as names otherwise, for example
// "3,5". Before the first commit the pending groups are listed, in ascending id order because they
// sit in a map; afterwards the stored links are.
std::string CPrstDomain::_groupsText() {
    const bool numbers = context() != nullptr && context()->flag();
    std::string text;
    const auto add = [&](int32_t id, GroupPtr group) {
        if (!text.empty())
            text += ",";
        text += numbers ? CNumberConversion::longToString(id) : group->name();
    };
    if (!_stored()) {
        for (auto& [id, group] : _pendingGroups)
            add(id, group);
        return text;
    }
    for (auto it = _groups.begin(); it != _groups.end(); ++it)
        add(static_cast<int32_t>(it.key().index), it.element());
    return text;
}

// Replaces the memberships: the old ones are dropped first, then each item is looked up and added.
// An empty text therefore leaves the domain in no group, and string() then calls
// _addDefaultGroup().
void CPrstDomain::_groupMemberships(const std::string& text) {
    removeFromAllGroups(true);
    const auto fail = [](const std::string& item) {
        QEL_THROW_STATIC(CPrstException<14>, "CPrstDomainGroup::_groupMemberships",
                         CMessage("Cannot find domain group with id '%1'.") << item,
                         CMessage("No such domain group."));
    };
    CPrstDomainGroup probe =
        CPrstProbe<CPrstDomainGroup>::make(*this, CPrstDomainGroup::groupsTable());
    std::string rest = text;
    std::string item;
    while (qel_text::token(rest, ',', item, '"')) {
        // Each item is tried as a name first and as a number second, whatever the context's flag
        // says. A group named "12" is thus preferred to the group with id 12.
        std::unique_ptr<CPrstDomainGroup> found = firstOf<CPrstDomainGroup>(
            probe.selectByName(item, kPrstDBMode, CPrstController::defaultBatchSize));
        GroupPtr group;
        if (found != nullptr) {
            group = GroupPtr(dbSession(), found.release());
        } else {
            const CNumberConversion number(item, 10);
            // 2147483647 is the largest value an int32_t holds, so the cast below cannot overflow.
            // "2147483648", a negative number and a word that names no group end in the same
            // error.
            if (!number.isValid() || number.isNegative() || number.value() > 2147483647u)
                fail(item);
            group = findGroup(CDomainGroupID(static_cast<int32_t>(number.value())));
            if (group.get() == nullptr)
                fail(item);
        }
        addToGroup(group, true);
        item.clear();
    }
}

// Puts the domain into the group of all domains unless it is already in the operators or the
// device-specific group. It has to run after the "groups" key has been read, as it judges by the
// memberships found at that moment.
void CPrstDomain::_addDefaultGroup() {
    if (isInGroup(CDomainGroupID::operators()) || isInGroup(CDomainGroupID::deviceSpecific()))
        return;
    GroupPtr all = findGroup(CDomainGroupID::all());
    if (all.get() == nullptr)
        QEL_THROW(CPrstException<14>, "CPrstDomain::_addDefaultGroup",
                  CMessage("Cannot find domain group %1.") << CDomainGroupID::all().id(),
                  CMessage("No such domain group."));
    addToGroup(all, true);
}

void CPrstDomain::string(const std::string& text) {
    const CStringMap map(text, "\n");
    // The id comes first because later steps build on it: links of a stored domain are keyed by
    // the object id.
    if (map.exists("oid"))
        setOID(map.getLong("oid"));
    const Mode scope(_groups, true);
    if (!map.exists("name") || map.get("name").empty())
        QEL_THROW(CException, "CPrstDomain::string",
                  CMessage("Failed to set a domain record from text."),
                  CMessage("Missing key 'name'."));
    setName(map.get("name"));
    // A missing or empty priority becomes 1000, not the 0 a new record starts with. Missing
    // "description" and "mdata" keys clear those fields, while a missing "type" or "mod_time"
    // leaves the present value.
    const std::string priority = map.getOr("priority", std::string());
    setPriority(priority.empty() ? 1000u : CNumberConversion::toUInt32(priority, 10));
    setDescription(map.getOr("description", std::string()));
    setMdata(map.getOr("mdata", std::string()));
    if (map.exists("type"))
        _typeFromText(map.get("type"));
    _setDomains(map, true);
    if (map.exists("groups"))
        _groupMemberships(map.get("groups"));
    _addDefaultGroup();
    if (map.exists("mod_time")) {
        CTimeT time(0);
        // A time that cannot be parsed is stored as 0, whatever the failed attempt left in the
        // variable.
        if (!time.parseDateUTC(map.get("mod_time")))
            time = CTimeT(0);
        setModTime(time);
    }
}

std::string CPrstDomain::string() const {
    // Building the group list walks the link collection, which needs a non-const object.
    auto* self = const_cast<CPrstDomain*>(this);
    CStringMap map(false);
    map.setLong("oid", oid());
    map.set("priority", CNumberConversion::uint32ToString(priority()));
    map.set("name", name());
    map.set("description", description());
    map.set("mod_time", modTime().dateUTC());
    map.set("mdata", mdata());
    map.set("type", _typeText());
    map.set("domains", securedObject().string());
    map.set("groups", self->_groupsText());
    return _checkedText(map, "CPrstDomain::string", "domain");
}

// Attributes of the domain itself sit under the alias T and group names under DG, so a query that
// uses "groups" needs the group table joined as DG. Matching is by exact lower-case key. "domains"
// appears in the text form but has no column here, so it is refused like an unknown name.
std::string CPrstDomain::sqlColumn(const std::string& attribute) const {
    if (attribute == "groups")
        return "DG.NAME";
    if (attribute == "type")
        return "T.domain_type";
    static const std::map<std::string, std::string> columns = {
        {"oid", "T.OID"},           {"mod_time", "T.MOD_TIME"},       {"name", "T.NAME"},
        {"priority", "T.PRIORITY"}, {"description", "T.DESCRIPTION"}, {"mdata", "T.MDATA"}};
    const auto found = columns.find(attribute);
    if (found == columns.end())
        QEL_THROW(CException, "CPrstDomain::sqlColumn",
                  CMessage("Cannot translate attribute '%1' of a domain record.") << attribute,
                  CMessage("No such attribute."));
    return found->second;
}

// The name alone is enough to describe a domain, in line with the check for taken names in
// commit().
CGeneralPtr<CQuerySpec> CPrstDomain::querySpec() const {
    CGeneralPtr<CQuerySpec> spec(new CQuerySpec(130));
    spec.get()->add("NAME", name());
    return spec;
}

// Objects made by class prototypes have no context; theirs are made in the same session.
CPrstDomain* CPrstDomain::_newInstance(const CPrstID& id, bool persistent) {
    return CPrstProbe<CPrstDomain>::byIdentity(*this, id, persistent);
}

// With a context a new domain is built directly. Without one, an identity with a fresh key in the
// domain table is used, and the object is made in this domain's session.
CPrstDomain* CPrstDomain::_newInstance(bool persistent) {
    if (context() != nullptr)
        return new CPrstDomain(context(), persistent);
    return CPrstProbe<CPrstDomain>::byIdentity(*this, CPrstProbe<CPrstDomain>::fresh(table()),
                                               persistent);
}

// Takes one of three ways: removal of a stored domain with everything that names it, a plain base
// commit, or the first commit of a new domain, which needs two passes.
void CPrstDomain::commit(int32_t argument, int32_t mode) {
    // Two rows are asked for because one of them may be this domain itself; a second one shows
    // that the name is in use elsewhere.
    if (isModified() && !isDeleted())
        _refuseTaken(_probe().selectByName(name(), kPrstDBMode, 2), "CPrstDomain::commit",
                     "A domain named '" + name() + "'");
    if (isDeleted() && isPersistent() && _stored() && rights().allows(CAccessRights::Write)) {
        // The memberships and device entries that name the domain go with its own records, in one
        // transaction; the write right is checked before anything changes.
        CPrstUnitOfWork work(parentSession(), domainsTable());
        // Both deleters run before the domain's own commit, while its id is still there to search
        // by.
        CPrstDomainIDDeleter<CPrstDomainMemberships, CPrstDomainMemberships>(parentSession())
            .removeDomainID(domainID());
        // Device entries exist only where their class is registered.
        if (parentSession()->abstractFactory()->hasPrototype(
                CPrstDeviceAccessControl::prstClassName()))
            CPrstDomainIDDeleter<CPrstDeviceAccessControl::Base, CPrstDeviceAccessControl>(
                parentSession())
                .removeDomainID(domainID());
        CPersistentSecuredObject::commit(argument, mode);
        work.done();
        return;
    }
    // Also reached by a removal without the write right or of a domain that was not stored; the
    // base commit deals with those. A stored domain needs no extra pass, as its links already go
    // through _groups.
    if (!isPersistent() || isDeleted() || _stored()) {
        CPersistentSecuredObject::commit(argument, mode);
        return;
    }
    // First commit: the record gets its key and id, then the name-id record follows the id
    // and the group links made before are written, all in one transaction.
    CPrstUnitOfWork work(parentSession(), domainsTable());
    // The callback holds its own copy of the pending groups, taken before the swap below empties
    // the map, so it can put them back if it is run.
    CPrstCommitWork::note(static_cast<const CPrstUserBase*>(this),
                          [this, groups = _pendingGroups] { _pendingGroups = groups; });
    CPersistentSecuredObject::commit(argument, mode);
    nameID().setDomainID(CDomainID(oid()));
    nameID().setName(name());
    std::map<int32_t, GroupPtr> pending;
    // By now the first commit has given the record its key, so _stored() is true and further link
    // calls go to _groups. Pending groups 3 and 5 of a domain that received id 1500 become the
    // link keys (3,1500) and (5,1500).
    pending.swap(_pendingGroups);
    {
        const Mode scope(_groups, true);
        for (auto& [id, group] : pending)
            _groups.insert(_key(CDomainGroupID(id)), group);
    }
    // Second pass: writes the links and the name-id changes that had to wait for the id.
    CPersistentSecuredObject::commit(argument, mode);
    work.done();
}

// Returns a list of plain pointers that the receiver must delete, as firstOf() does. The match is
// the database's, so a caller that needs an exact name has to compare again.
CPrstDomain::ObjectListPtr CPrstDomain::selectByName(const std::string& name, int32_t mode,
                                                     int32_t count) {
    CStringMap arguments(false);
    arguments["NAME"] = name;
    return fastSelect(nameStatement(), arguments, 6, mode, count);
}

// The member bodies come from the .inl files included above. Instantiating the templates for
// domains here gives other units something to link against without including those files.
template class CIPersistentObject<CPrstDomain>;
template class CFirstClassObject<CPrstDomain>;
template class CPersistentSecuredObject<CPrstDomain>;

template class CPrstLink2ManyAttr<CPrstDomain, CPrstDomainGroup>;
template class CPrstBiLink2ManyAttr<CPrstDomain, CPrstDomainGroup, CPrstBiLink2OrderedMany, 1>;
template class CPrstBiLinkByIndexAttr<CPrstDomain, CPrstDomainGroup, CPrstBiLink2OrderedMany, 1>;

} // namespace qel
