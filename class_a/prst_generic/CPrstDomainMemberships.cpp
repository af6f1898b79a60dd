// class_a/prst_generic/CPrstDomainMemberships.cpp
#include "class_a/prst_generic/CPrstDomainMemberships.h"
#include "class_a/oodb_persistence/CPrstLink2ManyAttr.inl"
#include "class_a/oodb_persistence/CIPersistentObject.inl"

#include "class_a/oodb_persistence/CPrstContext.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstNames.h"
#include "class_a/oodb_persistence/CPrstUserClassFactory.h"
#include "class_a/oodb_persistence/CPrstUserClassPrototype.inl"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDomainNameID.h"
#include "class_a/prst_generic/CPrstProbe.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"

#include <vector>

namespace qel {

namespace {
// Keeps a record's domain list in two places: the in-memory set inherited from CDomainMemberships
// and, once the record has a key, links to CPrstDomainID records. _stored() decides which one
// answers: before there is a key, changes touch only the set; afterwards they go to the links and
// the set follows. The first commit turns the set's entries into links. setOwner supplies the key
// and table that new domain-id records are stamped with, and stamps the already linked ones again
// when the owner changes.
const std::string& table() {
    return CPrstDomainMemberships::membershipsTable();
}
CPrstID linkID() {
    return CPrstID(CPrstNames::link2OrderedMany(), 0,
                   CPrstSimpleID(CPrstDomainMemberships::linksTable(), -1));
}
} // namespace

// The four constructors that build the link attribute share this initializer, so the list name,
// tables and link id cannot differ between them. It expands inside an initializer list because it
// needs this.
#define QEL_DOMAIN_LIST _list(domainListName(), table(), linkID(), this, linksTable(), "")

CPrstDomainMemberships::CPrstDomainMemberships(CPrstContext* context, const CPrstID& id,
                                               bool persistent)
    : CIPersistentObject(context, id, table(), persistent), QEL_DOMAIN_LIST {
    _finish();
}

// Load flag 1 makes _postConstruction copy the links into the in-memory set.
CPrstDomainMemberships::CPrstDomainMemberships(CPrstContext* context, bool persistent)
    : CPrstDomainMemberships(context, 1, persistent) {}

CPrstDomainMemberships::CPrstDomainMemberships(CPrstContext* context, int32_t loadFlag,
                                               bool persistent)
    : CIPersistentObject(context, prstClassName(), false, table(), table(), persistent),
      QEL_DOMAIN_LIST, _loadFlag(loadFlag) {
    _finish();
}

CPrstDomainMemberships::CPrstDomainMemberships(CPrstController* controller, int)
    : CIPersistentObject(controller, prstClassName(), false, table(), table(), true),
      QEL_DOMAIN_LIST {
    _finish();
}

CPrstDomainMemberships::CPrstDomainMemberships(CPrstController* controller, const CPrstID& id, int)
    : CIPersistentObject(controller, id, table(), true), QEL_DOMAIN_LIST {
    _finish();
}

#undef QEL_DOMAIN_LIST

CPrstDomainMemberships::~CPrstDomainMemberships() = default;

// The link rows and domain-id records get their class prototypes on the session when none is
// there yet; the links own their records.
void CPrstDomainMemberships::_finish() {
    setCascade(true);

    CPrstUserClassFactory<Link>(parentSession())
        .registerPrototype<Link>(CPrstNames::link2OrderedMany());
    CPrstUserClassFactory<CPrstDomainID>(parentSession())
        .registerPrototype<CPrstDomainID>(CPrstDomainID::prstClassName());
    _list.setOwnsElements(true);
}

const std::string& CPrstDomainMemberships::prstClassName() {
    static const std::string name("CPrstDomainMemberships");
    return name;
}

const std::string& CPrstDomainMemberships::membershipsTable() {
    static const std::string name("qel_domain_mships");
    return name;
}

const std::string& CPrstDomainMemberships::domainListName() {
    static const std::string name("DOM_LIST");
    return name;
}

const std::string& CPrstDomainMemberships::linksTable() {
    static const std::string name("qel_domain_mships_links");
    return name;
}

const std::string& CPrstDomainMemberships::domainIDStatement() {
    static const std::string name("domain_memberships.domainid");
    return name;
}

// An object made by a class prototype has no context and counts as unset, so string() then looks
// up names.
bool CPrstDomainMemberships::_flag() const {
    return context() != nullptr && context()->flag();
}

// The domain id is set before the source table because setSourceTable composes with the current
// id: domain 7 owned by "qel_x" gets "7_qel_x". In the other order the prefix would carry the
// factory object's id and matchesSource would fail. Owner key and table are those held at this
// moment.
CPrstUserClassPtr<CPrstDomainID> CPrstDomainMemberships::_newRecord(int32_t id, int32_t type) {
    CPrstDomainID* made =
        CPrstUserClassFactory<CPrstDomainID>(dbSession())
            .createNew(CPrstDomainID::prstClassName(), CPrstDomainID::domainIDTable(), 0, nullptr);
    CPrstUserClassPtr<CPrstDomainID> record(dbSession(), made);
    made->setDomainId(id);
    made->setSrcPk(_ownerKey);
    made->setSourceTable(_ownerTable);
    made->setDomainType(type);
    return record;
}

// A persistent record still has a negative key until its first commit, so being persistent alone
// does not mean that links can be used.
bool CPrstDomainMemberships::_stored() const {
    return isPersistent() && id().simpleID().pk() >= 0;
}

// Links are keyed by the id as unsigned, so id -1 is looked up as 4294967295; each access to the
// list needs the same cast. Before the record is stored, the inherited set is searched.
bool CPrstDomainMemberships::_linked(int32_t id) const {
    if (!_stored())
        return find(id) != end();
    return _list.exists(static_cast<uint32_t>(id));
}

// Updates the set and the link list together, so that both name the same domains. It does not
// check for an existing link.
void CPrstDomainMemberships::_link(const CPrstUserClassPtr<CPrstDomainID>& record) {
    CPrstDomainID& r = **record;
    CDomainMemberships::addMembership(CDomainID(r.domainId()), r.domainType());
    _list.insert(static_cast<uint32_t>(r.domainId()), record);
}

// Without a key no domain-id record is made yet; commit makes one later for each entry of the set.
void CPrstDomainMemberships::_add(int32_t id, int32_t type) {
    if (!_stored())
        CDomainMemberships::addMembership(CDomainID(id), type);
    else
        _link(_newRecord(id, type));
}

// A domain already held is left as it is, even when the given type differs from the one it has.
void CPrstDomainMemberships::addMembership(int32_t id, int32_t type) {
    if (!_linked(id))
        _add(id, type);
}

void CPrstDomainMemberships::addMemberships(const CDomainMemberships& other) {
    if (&other == this)
        return;
    for (const CDomainID& domain : other)
        addMembership(domain.id(), domain.type());
}

void CPrstDomainMemberships::addMembership(const CDomainID& domain, int32_t type) {
    addMembership(domain.id(), type);
}

// The type is set first because _link reads it from the record. Source columns are rewritten only
// when they do not match this owner, so a record that already belongs here keeps them untouched.
void CPrstDomainMemberships::addRecord(CPrstDomainID* record, int32_t type) {
    record->setDomainType(type);
    if (!record->matchesSource(_ownerKey, _ownerTable)) {
        record->setSrcPk(_ownerKey);
        record->setSourceTable(_ownerTable);
    }
    _link(CPrstUserClassPtr<CPrstDomainID>(dbSession(), record));
}

// Returns true only when the domain was added; an existing entry keeps its type.
bool CPrstDomainMemberships::addMembershipIfAbsent(const CDomainID& domain, int32_t type) {
    if (_linked(domain.id()))
        return false;
    _add(domain.id(), type);
    return true;
}

// Without force, a request to remove Administrators returns silently. On an unstored record a
// missing id raises an error worded as the link list's, with a cache size of 0. The set is changed
// last, so if either step before it throws, the set still holds its entry.
void CPrstDomainMemberships::removeMembership(int32_t id, bool force) {
    if (id == CDomainID::administrators().id() && !force)
        return;
    if (_stored())
        _list.remove(static_cast<uint32_t>(id), true);
    else if (find(id) == end())
        QEL_THROW(CPrstException<11>, "CPrstLinkByIndexAttr<SRC_CLASS,REF_CLASS>::remove",
                  CMessage("Unable to find element %1 in cache with size %2.")
                      << static_cast<uint32_t>(id) << static_cast<uint32_t>(0),
                  CMessage("Element deleted or index out of bounds."));
    CDomainMemberships::removeMembership(id, force);
}

void CPrstDomainMemberships::removeMembership(const CDomainID& domain, bool force) {
    removeMembership(domain.id(), force);
}

void CPrstDomainMemberships::clearMemberships(bool force) {
    if (!_stored()) {
        CDomainMemberships::clearMemberships(force);
        return;
    }
    // Keys are gathered first, as removing links during the walk would change the list under the
    // iterator. Without force, links 0, 7 and 9 yield only 7 and 9, since 0 is Administrators.
    std::vector<uint32_t> keys;
    for (auto it = _list.begin(); it != _list.end(); ++it)
        if (force || it.key() != static_cast<uint32_t>(CDomainID::administrators().id()))
            keys.push_back(it.key());
    // A stored record's links have rows, also when it was loaded into an object that commits
    // unchanged: the rows and their domain-id records go at the next commit.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        CDomainMemberships::removeMembership(static_cast<int32_t>(*key), force);
        _list.remove(*key, true);
    }
    // Entries the set holds without a link (a set filled before the links were read).
    CDomainMemberships::clearMemberships(force);
}

// For a stored record the link keys alone suffice, so no domain-id record is fetched. The cast
// back restores negative ids: 4294967295 becomes -1.
std::set<int32_t> CPrstDomainMemberships::domainIds() const {
    if (!_stored())
        return CDomainMemberships::domainIds();
    std::set<int32_t> ids;
    for (auto it = _list.begin(); it != _list.end(); ++it)
        ids.insert(static_cast<int32_t>(it.key()));
    return ids;
}

// The link key holds no type, so each linked record has to be fetched to tell user roles from
// other domains.
std::set<CDomainID> CPrstDomainMemberships::userRoleDomains() const {
    if (!_stored())
        return CDomainMemberships::userRoleDomains();
    std::set<CDomainID> roles;
    for (auto it = _list.begin(); it != _list.end(); ++it)
        if (it.element()->domainType() == CDomainID::UserRole)
            roles.insert(CDomainID(static_cast<int32_t>(it.key()), CDomainID::UserRole));
    return roles;
}

void CPrstDomainMemberships::assign(const CDomainMemberships& other) {
    if (&other == this)
        return;
    // Between two records of this class, operator= changes only what differs and so keeps the
    // linked records they share. Any other source is handled by clearing and adding again, which
    // makes new domain-id records when this one is stored.
    if (const auto* stored = dynamic_cast<const CPrstDomainMemberships*>(&other)) {
        *this = *stored;
        return;
    }
    clearMemberships(false);
    for (const CDomainID& domain : other)
        addMembership(domain.id(), domain.type());
}

// Works on the difference. With 0, 5 and 7 here and 7 and 9 in the other, 9 is added and 0 and 5
// are left over; 5 is removed, while 0, Administrators, stays because force is false. An id on
// both sides keeps the type it has here.
CPrstDomainMemberships& CPrstDomainMemberships::operator=(const CPrstDomainMemberships& other) {
    if (&other == this)
        return *this;
    std::set<int32_t> left = domainIds();
    for (const CDomainID& domain : other._entries()) {
        addMembership(domain.id(), domain.type());
        left.erase(domain.id());
    }
    for (const int32_t id : left)
        removeMembership(id, false);
    return *this;
}

// Only the id is compared; the type in the argument plays no part.
bool CPrstDomainMemberships::contains(const CDomainID& domain) const {
    return _linked(domain.id());
}

// Returns a snapshot by value, so a caller can change memberships while walking it. A stored
// record answers from its links, because its set may not have been filled from them.
std::set<CDomainID> CPrstDomainMemberships::_entries() const {
    if (!_stored())
        return std::set<CDomainID>(begin(), end());
    std::set<CDomainID> entries;
    for (auto it = _list.begin(); it != _list.end(); ++it)
        entries.insert(CDomainID(static_cast<int32_t>(it.key()), it.element()->domainType()));
    return entries;
}

void CPrstDomainMemberships::commit(int32_t argument, int32_t mode) {
    // Links need the record's key, so a new record is committed once to get it, its links are
    // added, and the commit below then covers them. Deleted, non-persistent or already stored
    // records go straight to that single commit.
    if (isPersistent() && !isDeleted() && !_stored()) {
        // The record gets its key, then the domains it held link.
        CIPersistentObject::commit(argument, mode);
        // The loop walks a copy of the set, and the check skips domains that already have a link.
        // New records take the owner key and table current at this point, so setOwner belongs
        // before the first commit.
        for (const CDomainID& domain : std::set<CDomainID>(begin(), end()))
            if (!_list.exists(static_cast<uint32_t>(domain.id())))
                _list.insert(static_cast<uint32_t>(domain.id()),
                             _newRecord(domain.id(), domain.type()));
    }
    CIPersistentObject::commit(argument, mode);
}

// An unstored record only remembers the owner; its domain-id records are stamped when they are
// made. On a stored one, each linked record that does not match is stamped again: with key 12 and
// table "qel_x", domain 7 gets SRC_PK 12 and SRC_TABLE "7_qel_x".
void CPrstDomainMemberships::setOwner(int32_t key, const std::string& ownerTable) {
    _ownerKey = key;
    _ownerTable = ownerTable;
    if (!_stored())
        return;
    for (auto it = _list.begin(); it != _list.end(); ++it) {
        CPrstUserClassPtr<CPrstDomainID> record = it.element();
        if (!record->matchesSource(key, ownerTable)) {
            record->setSrcPk(key);
            record->setSourceTable(ownerTable);
        }
    }
}

// Each entry becomes a pair of key and type name. With the context's flag set, the key is the
// decimal id. Otherwise the domain's name is looked up: one match gives the name, none leaves the
// id as key, and several raise an error, since the text could not tell which is meant.
std::string CPrstDomainMemberships::string() const {
    std::vector<std::pair<std::string, std::string>> keyed;
    const bool numbers = _flag();
    for (const CDomainID& domain : _entries()) {
        const int32_t id = domain.id();
        std::string type = CDomainID::toDomainTypeString(domain.type());
        std::string key = CNumberConversion::longToString(id);
        if (!numbers) {
            // Found records load only through a stored requester.
            CPrstDomainNameID probe =
                CPrstProbe<CPrstDomainNameID>::make(*this, CPrstDomainNameID::domainNameIDTable());
            auto names = probe.selectByDomainID(CDomainID(id), kPrstDBMode,
                                                CPrstController::defaultBatchSize);
            const size_t found = names == nullptr ? 0 : names->size();
            if (found == 1)
                key = names->front()->name();
            // The selected objects belong to this method. They are deleted before the check below
            // can throw, and the name has already been copied into key.
            for (CPrstDomainNameID* name : *names)
                delete name;
            if (found > 1)
                QEL_THROW(CPrstException<14>, "CPrstDomainMemberships::string",
                          CMessage("Cannot serialize domain to text."),
                          CMessage("Database inconsistency with %1 matches for domain id %2.")
                              << static_cast<uint32_t>(found) << id);
        }
        keyed.emplace_back(std::move(key), std::move(type));
    }
    return text(keyed);
}

std::string CPrstDomainMemberships::text(
    const std::vector<std::pair<std::string, std::string>>& entries) {
    CStringMap map(false);
    for (const auto& [key, type] : entries)
        map.set(key, type);
    return map.string();
}

// Keys are read as decimal ids and no names are looked up here. The old list is cleared before the
// first line is converted, so if a later line throws, the earlier lines have already been applied.
void CPrstDomainMemberships::string(const std::string& text) {
    const CStringMap pairs(text, "\n");
    clearMemberships(false);
    for (const auto& [key, value] : pairs) {
        const int32_t type = CDomainID::fromDomainTypeString(value);
        const int32_t id = CNumberConversion::toLong(key, 10);
        // Administrators stays through the clearing; a line for it adds nothing.
        if (!_linked(id))
            _add(id, type);
    }
}

// CPrstDomainIDDeleter repeats this select until it brings no record it has not seen, committing
// each removal in between.
CPrstDomainMemberships::ObjectListPtr
CPrstDomainMemberships::selectByDomainID(const CDomainID& domain, int32_t mode, int32_t count) {
    CStringMap arguments(false);
    arguments.setLong("DOMAIN_ID", domain.id());
    return fastSelect(domainIDStatement(), arguments, kPrstInstanceMode, mode, count);
}

// Objects made without a context (by a class prototype) make theirs in the controller's session.
CPrstDomainMemberships* CPrstDomainMemberships::_newInstance(const CPrstID& id, bool persistent) {
    CPrstDomainMemberships* made = context() != nullptr
                                       ? new CPrstDomainMemberships(context(), id, persistent)
                                       : new CPrstDomainMemberships(controller(), id, 0);
    // The constructor taking a controller always makes a persistent object, so the requested
    // setting has to be applied afterwards.
    made->setPersistent(persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstDomainMemberships* CPrstDomainMemberships::_newInstance(bool persistent) {
    CPrstDomainMemberships* made = context() != nullptr
                                       ? new CPrstDomainMemberships(context(), persistent)
                                       : new CPrstDomainMemberships(controller(), 0);
    made->setPersistent(persistent);
    return made;
}

// With load flag 1 the set is filled from the links, so that begin, end and find see the stored
// domains. The base class's addMembership is called by name because the entries are linked
// already. With other flags the set stays as it is, and stored records answer from the links.
void CPrstDomainMemberships::_postConstruction(int32_t flag) {
    CIPersistentObject::_postConstruction(flag);
    if (_loadFlag != 1)
        return;
    for (auto it = _list.begin(); it != _list.end(); ++it)
        CDomainMemberships::addMembership(CDomainID(static_cast<int32_t>(it.key())),
                                          it.element()->domainType());
}

template class CIPersistentObject<CPrstDomainMemberships>;

// The member bodies come from the .inl included at the top, so the link attribute for this pair of
// classes is instantiated here.
template class CPrstLink2ManyAttr<CPrstDomainMemberships, CPrstDomainID>;

} // namespace qel
