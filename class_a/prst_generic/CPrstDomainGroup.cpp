// class_a/prst_generic/CPrstDomainGroup.cpp
#include "class_a/prst_generic/CPrstDomainGroup.h"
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
#include "class_a/prst_generic/CPrstDomain.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/qel_text.h"

#include <sstream>
#include <vector>

namespace qel {

namespace {
const std::string& table() {
    return CPrstDomainGroup::groupsTable();
}
CPrstID linkID() {
    return CPrstID(CPrstNames::biLink2OrderedMany(), 0,
                   CPrstSimpleID(CPrstDomainGroup::linksTable(), -1));
}
using Mode = CPrstBiLinkRemoveMode<CPrstDomainGroup::Members>;
} // namespace

// The group side reads its own rows too, so that a loaded group knows its members.
#define QEL_GROUP_MEMBERS                                                                          \
    _domains("DOM_MEMBERS", table(), linkID(), "GROUPDOM", this, linksTable(), 1, "")

CPrstDomainGroup::CPrstDomainGroup(CPrstContext* context, bool persistent)
    : CPersistentSecuredObject(context, prstClassName(), false, table(), table(), persistent),
      _name("NAME", CDBFieldType::dbTypeString(), table(), this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table(), std::string(), this),
      QEL_GROUP_MEMBERS {
    _finish();
}

CPrstDomainGroup::CPrstDomainGroup(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPersistentSecuredObject(context, id, table(), persistent),
      _name("NAME", CDBFieldType::dbTypeString(), table(), this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table(), this), QEL_GROUP_MEMBERS {
    _finish();
}

CPrstDomainGroup::CPrstDomainGroup(CPrstController* controller, const CPrstID& id, int)
    : CPersistentSecuredObject(controller, id, table(), true),
      _name("NAME", CDBFieldType::dbTypeString(), table(), this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table(), this), QEL_GROUP_MEMBERS {
    _finish();
}

#undef QEL_GROUP_MEMBERS

CPrstDomainGroup::~CPrstDomainGroup() = default;

void CPrstDomainGroup::_finish() {
    setCascade(true);
    CPrstUserClassFactory<Members::Row>(parentSession())
        .registerPrototype<Members::Row>(CPrstNames::biLink2OrderedMany());
    _domains.setOwnsElements(false);
}

const std::string& CPrstDomainGroup::prstClassName() {
    static const std::string name("CPrstDomainGroup");
    return name;
}

const std::string& CPrstDomainGroup::objectTypeName() {
    static const std::string name("domain_group");
    return name;
}

const std::string& CPrstDomainGroup::groupsTable() {
    static const std::string name("qel_domain_groups");
    return name;
}

const std::string& CPrstDomainGroup::linksTable() {
    static const std::string name("qel_bi_domgrp_links");
    return name;
}

const std::string& CPrstDomainGroup::nameStatement() {
    static const std::string name("domain.group.name");
    return name;
}

void CPrstDomainGroup::setOID(int64_t oid) {
    if (oid >= 0 && oid <= 2) {
        auto* column = dynamic_cast<CPrstAttr<int32_t>*>(attr(_attrKey(table(), oidColumnName())));
        if (column != nullptr) {
            column->value(static_cast<int32_t>(oid));
            return;
        }
    }
    CPersistentSecuredObject::setOID(oid);
}

void CPrstDomainGroup::setName(const std::string& name) {
    if (!CPrstAccount::validName(name))
        QEL_THROW(CException, "CPrstDomainGroup::setName",
                  CMessage("Cannot set the name of a domain group record."),
                  CMessage("A name holds no ',', '=' or control character."));
    _name.value(name);
}

void CPrstDomainGroup::setGroupID(const CDomainGroupID& group) {
    setOID(group.id());
}

CPrstBiLinkKey CPrstDomainGroup::_linkKey(const CDomainID& domain) const {
    return CPrstBiLinkKey(static_cast<uint32_t>(oid()), static_cast<uint32_t>(domain.id()));
}

bool CPrstDomainGroup::hasDomain(const CDomainID& domain) {
    return _domains.contains(_linkKey(domain));
}

void CPrstDomainGroup::addDomain(DomainPtr domain, bool mode) {
    const Mode scope(_domains, mode);
    const CPrstBiLinkKey key = _linkKey((*domain)->domainID());
    _domains.insert(key, domain);
}

CPrstDomainGroup::DomainPtr CPrstDomainGroup::removeDomain(const CDomainID& domain, bool mode) {
    const Mode scope(_domains, mode);
    return _domains.remove(_linkKey(domain), true);
}

size_t CPrstDomainGroup::size() {
    return _domains.size();
}

CPrstDomainGroup::Members::Iterator CPrstDomainGroup::begin() {
    return _domains.begin();
}

CPrstDomainGroup::Members::Iterator CPrstDomainGroup::end() {
    return _domains.end();
}

void CPrstDomainGroup::_clearDomains(bool mode) {
    const Mode scope(_domains, mode);
    std::vector<CDomainID> ids;
    for (auto it = _domains.begin(); it != _domains.end(); ++it)
        ids.emplace_back(static_cast<int32_t>(it.key().sequence));
    for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        removeDomain(*id, true);
}

std::string CPrstDomainGroup::_membersText() {
    const bool numbers = context() != nullptr && context()->flag();
    std::ostringstream text;
    bool first = true;
    for (auto it = _domains.begin(); it != _domains.end(); ++it) {
        if (!first)
            text << ",";
        first = false;
        if (numbers)
            text << static_cast<int32_t>(it.key().sequence);
        else
            text << it.element()->name();
    }
    return text.str();
}

void CPrstDomainGroup::_members(const std::string& text, bool mode) {
    _clearDomains(mode);
    const auto fail = [](const std::string& item) {
        QEL_THROW_STATIC(CPrstException<14>, "CPrstDomainGroup::_members",
                         CMessage("Cannot find domain with id '%1'.") << item,
                         CMessage("No such domain."));
    };
    std::string rest = text;
    std::string item;
    CPrstDomain probe = CPrstProbe<CPrstDomain>::make(*this, CPrstDomain::domainsTable());
    // Every comma closes an item, so "a," has an empty last item.
    while (!rest.empty() || !item.empty()) {
        const bool more = rest.find(',') != std::string::npos;
        item.clear();
        qel_text::token(rest, ',', item);
        auto named = probe.selectByName(item, kPrstDBMode, CPrstController::defaultBatchSize);
        std::unique_ptr<CPrstDomain> found;
        if (named != nullptr && !named->empty()) {
            found.reset(named->front());
            named->pop_front();
        }
        for (CPrstDomain* other : *named)
            delete other;
        if (found == nullptr) {
            const size_t digits = item.find_first_not_of(' ');
            if (digits == std::string::npos || item[digits] == '+' || item[digits] == '-')
                fail(item);
            const CNumberConversion number(item, 10);
            if (!number.isValid() || number.value() > 2147483647u)
                fail(item);
            auto byId = probe.selectByOID(static_cast<int32_t>(number.value()), kPrstDBMode);
            if (byId != nullptr && !byId->empty()) {
                found.reset(byId->front());
                byId->pop_front();
            }
            for (CPrstDomain* other : *byId)
                delete other;
            if (found == nullptr)
                fail(item);
        }
        addDomain(DomainPtr(dbSession(), found.release()), mode);
        if (!more)
            break;
    }
}

void CPrstDomainGroup::moveTo(const CDomainID& domain, GroupPtr target, bool mode) {
    if (!hasDomain(domain))
        QEL_THROW(CException, "CPrstDomainGroup::moveTo",
                  CMessage("Cannot find domain %1 in group '%2'.") << domain.id() << name(),
                  CMessage("No such domain."));
    DomainPtr moved = removeDomain(domain, true);
    target->addDomain(moved, mode);
}

void CPrstDomainGroup::_init(const CDomainGroupID& group, const std::string& name,
                             const std::string& text) {
    setOID(group.id());
    setName(name);
    setDescription(text);
}

void CPrstDomainGroup::initAll() {
    _init(CDomainGroupID::all(), CDomainGroupID::allName(),
          "All domains implicitly belong to this group.");
}

void CPrstDomainGroup::initOperators() {
    _init(CDomainGroupID::operators(), CDomainGroupID::operatorsName(),
          "Operator domains belong to this group.");
}

void CPrstDomainGroup::initDeviceSpecific() {
    _init(CDomainGroupID::deviceSpecific(), CDomainGroupID::deviceSpecificName(),
          "Each domain in this group is for use by a specific device only.");
}

void CPrstDomainGroup::string(const std::string& text) {
    const CStringMap map(text, "\n");
    if (map.exists("oid"))
        setOID(map.getLong("oid"));
    if (!map.exists("name") || map.get("name").empty())
        QEL_THROW(CException, "CPrstDomainGroup::string",
                  CMessage("Failed to set a domain record from text."),
                  CMessage("Missing key 'name'."));
    setName(map.get("name"));
    setDescription(map.getOr("description", std::string()));
    _setDomains(map, true);
    if (map.exists("mod_time")) {
        CTimeT time(0);
        if (!time.parseDateUTC(map.get("mod_time")))
            time = CTimeT(0);
        setModTime(time);
    }
}

std::string CPrstDomainGroup::string() const {
    CStringMap map(false);
    map.set("name", name());
    map.set("description", description());
    map.set("mod_time", modTime().dateUTC());
    map.setLong("oid", oid());
    map.set("domains", securedObject().string());
    return _checkedText(map, "CPrstDomainGroup::string", "domain group");
}

CGeneralPtr<CQuerySpec> CPrstDomainGroup::querySpec() const {
    CGeneralPtr<CQuerySpec> spec(new CQuerySpec(130));
    spec.get()->add("NAME", name());
    return spec;
}

// Objects made by class prototypes have no context; theirs are made in the same session.
CPrstDomainGroup* CPrstDomainGroup::_newInstance(const CPrstID& id, bool persistent) {
    return CPrstProbe<CPrstDomainGroup>::byIdentity(*this, id, persistent);
}

CPrstDomainGroup* CPrstDomainGroup::_newInstance(bool persistent) {
    if (context() != nullptr)
        return new CPrstDomainGroup(context(), persistent);
    return CPrstProbe<CPrstDomainGroup>::byIdentity(
        *this, CPrstProbe<CPrstDomainGroup>::fresh(table()), persistent);
}

void CPrstDomainGroup::commit(int32_t argument, int32_t mode) {
    if (isModified() && !isDeleted())
        _refuseTaken(_probe().selectByName(name(), kPrstDBMode, 2), "CPrstDomainGroup::commit",
                     "A domain group named '" + name() + "'");
    CPersistentSecuredObject::commit(argument, mode);
}

CPrstDomainGroup::ObjectListPtr CPrstDomainGroup::selectByName(const std::string& name,
                                                               int32_t mode, int32_t count) {
    CStringMap arguments(false);
    arguments["NAME"] = name;
    return fastSelect(nameStatement(), arguments, 6, mode, count);
}

CPrstDomainGroup::ObjectListPtr CPrstDomainGroup::selectByID(const CDomainGroupID& group) {
    return selectByOID(group.id(), kPrstDBMode);
}

template class CIPersistentObject<CPrstDomainGroup>;
template class CFirstClassObject<CPrstDomainGroup>;
template class CPersistentSecuredObject<CPrstDomainGroup>;

template class CPrstLink2ManyAttr<CPrstDomainGroup, CPrstDomain>;
template class CPrstBiLink2ManyAttr<CPrstDomainGroup, CPrstDomain, CPrstBiLink2OrderedMany, 0>;
template class CPrstBiLinkByIndexAttr<CPrstDomainGroup, CPrstDomain, CPrstBiLink2OrderedMany, 0>;

} // namespace qel
