// class_a/prst_generic/CPrstUserAccount.cpp
#include "class_a/prst_generic/CPrstUserAccount.h"

#include "class_a/extended/CMasterController.h"
#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstController.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPasswordHash.h"
#include "class_a/prst_generic/CACLUtil.h"
#include "class_a/prst_generic/CPrstBatch.h"
#include "class_a/prst_generic/CPrstUnitOfWork.h"
#include "class_a/prst_generic/CPrstUserAccessControl.h"
#include "class_a/security/CAccessToken.h"
#include "class_a/standard/CNumberConversion.h"
#include "class_a/standard/qel_text.h"

#include <map>
#include <set>

namespace qel {

namespace {
const std::string& table() {
    return CPrstUserAccount::userAccountsTable();
}
using ACL = CACLUtil<CPrstAccessControl, CPrstUserAccessControl, CPrstUserAccount, CPrstRole>;
using Sides = CPrstAccessSides<CPrstUserAccount, CPrstRole>;
} // namespace

template <class... BASE_ARGS>
CPrstUserAccount::CPrstUserAccount(std::in_place_t, BASE_ARGS&&... base)
    : CPrstAccount(std::forward<BASE_ARGS>(base)...),
      _pass("PASS", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _locale("LOCALE", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _minCreateRights("MIN_CREATE_RIGHTS", CDBFieldType::dbTypeString(), table(), std::string(),
                       this) {}

CPrstUserAccount::CPrstUserAccount(CPrstContext* context, bool persistent)
    : CPrstUserAccount(std::in_place, context, prstClassName(), table(), persistent) {}

CPrstUserAccount::CPrstUserAccount(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPrstUserAccount(std::in_place, context, id, table(), persistent) {}

CPrstUserAccount::CPrstUserAccount(CPrstController* controller, const CPrstID& id, int)
    : CPrstUserAccount(std::in_place, controller, id, table(), true) {}

CPrstUserAccount::~CPrstUserAccount() = default;

const std::string& CPrstUserAccount::prstClassName() {
    static const std::string name("CPrstUserAccount");
    return name;
}

const std::string& CPrstUserAccount::objectTypeName() {
    static const std::string name("user_account");
    return name;
}

const std::string& CPrstUserAccount::userAccountsTable() {
    static const std::string name("qel_user_accounts");
    return name;
}

const std::string& CPrstUserAccount::nameTag() {
    static const std::string name("user_account.name");
    return name;
}

void CPrstUserAccount::setPassword(const std::string& password) {
    if (password == CAccessToken::passwordMask())
        return;
    _pass.value(CPasswordHash::hash(password));
}

std::string CPrstUserAccount::_masked(std::string text) const {
    const std::string& stored = password();
    if (stored.empty())
        return text;
    for (size_t at = text.find(stored); at != std::string::npos; at = text.find(stored, at))
        text.replace(at, stored.size(), CAccessToken::passwordMask());
    return text;
}

std::string CPrstUserAccount::describe() const {
    return _masked(CPrstAccount::describe());
}

std::string CPrstUserAccount::describeAttributes() const {
    return _masked(CPrstAccount::describeAttributes());
}

std::string CPrstUserAccount::describeAll() const {
    return _masked(CPrstAccount::describeAll());
}

bool CPrstUserAccount::checkPassword(const std::string& given) const {
    return CPasswordHash::verify(given, password());
}

CPrstUserAccount::DomainList CPrstUserAccount::roleDomainIDs() const {
    DomainList ids;
    if (_staged.has_value()) {
        for (const int32_t oid : _staged->oids) {
            int32_t matches = 0;
            const Sides::DomainPtr role = Sides::domainByID(*this, oid, matches);
            if (role.get() != nullptr)
                ids.push_back(CDomainID(role.get()->domainID().id(), CDomainID::Device));
        }
        return ids;
    }
    if (id().simpleID().pk() < 0)
        return ids;
    ACL util(const_cast<CPrstUserAccount&>(*this));
    for (const auto& entry : util.entries())
        ids.push_back(CDomainID(util._targetOf(*entry).get()->domainID().id(), CDomainID::Device));
    return ids;
}

std::string CPrstUserAccount::acl() const {
    if (_staged.has_value())
        return _staged->text;
    if (id().simpleID().pk() < 0)
        return std::string();
    return ACL(const_cast<CPrstUserAccount&>(*this)).aclText();
}

void CPrstUserAccount::aclDomainIDs(DomainList& ids) const {
    if (id().simpleID().pk() < 0)
        return;
    std::list<CDomainID> found;
    ACL(const_cast<CPrstUserAccount&>(*this)).aclDomainIDs(found);
    ids.insert(ids.end(), found.begin(), found.end());
}

void CPrstUserAccount::tableRights(CTableRights& rights) const {
    if (id().simpleID().pk() < 0)
        return;
    const ACL util(const_cast<CPrstUserAccount&>(*this));
    for (const auto& entry : util.entries()) {
        CTableRightsEntry own;
        util._targetOf(*entry).get()->tableRights(own);
        rights.add(entry->domainID(), own);
    }
}

void CPrstUserAccount::_stageACL(const std::string& key, const std::string& value) {
    ACL::Staged staged = ACL(*this).stage(key, value, acl());
    _staged = StagedACL{std::move(staged.oids), std::move(staged.text)};
}

CPrstUserAccount::DomainList CPrstUserAccount::minCreateRights() const {
    DomainList domains;
    std::string rest = _minCreateRights.value();
    std::string item;
    while (qel_text::token(rest, ',', item)) {
        const CNumberConversion number(item, 10);
        domains.emplace_back(number.isValid() && !item.empty() ? CNumberConversion::toLong(item, 10)
                                                               : 0,
                             CDomainID::Device);
    }
    return domains;
}

void CPrstUserAccount::setMinCreateRights(const DomainList& domains) {
    std::string text;
    for (const CDomainID& id : domains)
        text += (text.empty() ? "" : ",") + std::to_string(id.id());
    _minCreateRights.value(text);
}

void CPrstUserAccount::applyToken(const std::string& table, const CUserAccessToken& token) {
    CPrstAccount::applyToken(table, token);
    CPrstDomainMemberships& memberships = securedObject().membershipsRecord();
    if (!memberships.contains(CDomainID::observers()))
        return;
    memberships.removeMembership(CDomainID::observers(), false);
    setRights(securedObject().effectiveRights(table));
}

void CPrstUserAccount::makeAdministrator() {
    setName("Admin");
    setDescription("Administrator");
    // Object id 0 lies below the first id the persistence core accepts; the account keeps the
    // id it has.
}

void CPrstUserAccount::string(const std::string& text) {
    _set(CStringMap(text));
}

CPrstUserAccount& CPrstUserAccount::setFromText(const CStringMap& map) {
    _set(map);
    return *this;
}

void CPrstUserAccount::_set(const CStringMap& map) {
    if (map.exists("pass"))
        setPassword(map.get("pass"));
    if (map.exists("locale")) {
        const std::string& wanted = map.get("locale");
        if (!wanted.empty()) {
            const CMasterController* master =
                controller() != nullptr ? controller()->masterController() : nullptr;
            std::string known;
            bool found = false;
            if (master != nullptr)
                for (const std::string& l :
                     const_cast<CMasterController*>(master)->messageStore()->locales()) {
                    known += (known.empty() ? "" : ",") + l;
                    found = found || l == wanted;
                }
            if (!found)
                QEL_THROW(CException, "CPrstUserAccount::_set",
                          CMessage("Failed to set user account locale '%1'.") << wanted,
                          CMessage("The available locales are: %1.") << known);
        }
        setLocale(wanted);
    }
    // The access list and the domains are this class's: the common keys go to the base.
    CStringMap common(map);
    for (const char* key : {"acl", "acl+", "acl-", "domains", "domains+", "domains-"})
        common.erase(key);
    CPrstAccount::_set(common);
    for (const char* key : {"acl", "acl+", "acl-"})
        if (map.exists(key))
            _stageACL(key, map.get(key));
    const CRoleHelper helper(context());
    if (map.exists("min_create_rights") && !map.get("min_create_rights").empty()) {
        DomainList requested;
        helper.parseDomains(map.get("min_create_rights"), requested);
        _subsetOf(requested, roleDomainIDs(), helper);
        setMinCreateRights(requested);
    }
    if (minCreateRights().empty())
        setMinCreateRights(roleDomainIDs());
    _setDomains(map, false);
}

void CPrstUserAccount::_subsetOf(const DomainList& requested, const DomainList& existing,
                                 const CRoleHelper& helper) const {
    for (const CDomainID& id : requested) {
        bool held = false;
        for (const CDomainID& have : existing)
            held = held || have.id() == id.id();
        if (!held)
            QEL_THROW(CException, "CPrstUserAccount::_subsetOf",
                      CMessage("Domain '%1' cannot be part of attribute 'min_create_rights'.")
                          << helper.domainName(id),
                      CMessage("Domain must be a subset of the existing roles: '%1'.")
                          << acl());
    }
}

std::string CPrstUserAccount::string() const {
    CStringMap map = _text();
    map.set("acl", acl());
    map.set("domains", securedObject().string());
    map.set("pass", CAccessToken::passwordMask());
    map.set("locale", locale());
    map.set("min_create_rights", CRoleHelper(context()).domainNames(minCreateRights()));
    for (const auto& [key, value] : map)
        _checkValue(key, value);
    return map.string();
}

const std::string& CPrstUserAccount::replicatedPasswordKey() {
    static const std::string key("pass_hash");
    return key;
}

std::string CPrstUserAccount::replicationString() const {
    CStringMap map(string());
    map.set(replicatedPasswordKey(), password());
    return map.string();
}

void CPrstUserAccount::replicationString(const std::string& text) {
    CStringMap map(text);
    const std::optional<std::string> form = map.exists(replicatedPasswordKey())
                                                ? std::optional(map.get(replicatedPasswordKey()))
                                                : std::nullopt;
    map.erase(replicatedPasswordKey());
    if (form && !form->empty() &&
        (form->rfind(CPasswordHash::scheme(), 0) != 0 ||
         form->find_first_of("\r\n") != std::string::npos))
        QEL_THROW(CException, "CPrstUserAccount::replicationString",
                  CMessage("Failed to set the password of user account '%1'.")
                      << map.getOr("name", name()),
                  CMessage("The replicated form is not a stored password form."));
    _set(map);
    if (form)
        _pass.value(*form);
}

std::string CPrstUserAccount::sqlColumn(const std::string& attribute) const {
    static const std::map<std::string, std::string> columns = {
        {"oid", "T.OID"},           {"mod_time", "T.MOD_TIME"},
        {"name", "T.NAME"},         {"enabled", "T.ENABLED"},
        {"description", "T.DESCRIPTION"}, {"locale", "T.LOCALE"},
        {"min_create_rights", "T.MIN_CREATE_RIGHTS"}};
    const auto found = columns.find(attribute);
    if (found == columns.end())
        QEL_THROW(CException, "CPrstUserAccount::sqlColumn",
                  CMessage("Cannot translate attribute '%1' of a user account record.")
                      << attribute,
                  CMessage("No such attribute."));
    return found->second;
}

CGeneralPtr<CQuerySpec> CPrstUserAccount::querySpec() const {
    CGeneralPtr<CQuerySpec> spec(new CQuerySpec(130));
    spec.get()->add("NAME", name());
    return spec;
}

CPrstAccount* CPrstUserAccount::_newInstance(const CPrstID& id, bool persistent) {
    auto* made = new CPrstUserAccount(context(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstAccount* CPrstUserAccount::_newInstance(bool persistent) {
    return new CPrstUserAccount(context(), persistent);
}

void CPrstUserAccount::commit(int32_t argument, int32_t mode) {
    if (!rights().allows(CAccessRights::Write) && (isModified() || isDeleted() || _staged))
        CPrstAccount::commit(argument, mode); // refuses
    if (isModified() && !isDeleted()) {
        // Found records load only through a stored requester.
        CPrstUserAccount probe(context(), true);
        CPrstBatch<CPrstAccount> same(probe.selectByName(name(), 2));
        for (const auto& other : same)
            if (other->oid() != oid())
                QEL_THROW(CException, "CPrstUserAccount::commit",
                          CMessage("Cannot commit record %1 of class %2.")
                              << oid() << prstClassName(),
                          CMessage("A user account named '%1' exists already.") << name());
    }
    if (!_staged.has_value() && !isDeleted()) {
        CPrstAccount::commit(argument, mode);
        return;
    }
    CPrstUnitOfWork work(parentSession(), userAccountsTable());
    if (isDeleted()) {
        if (id().simpleID().pk() >= 0)
            ACL(*this).removeAll();
    } else {
        // The entries name the account by its object id, which its first commit gives it.
        CPrstAccount::commit(argument, mode);
        ACL(*this).replaceByIDs(_staged->oids);
    }
    if (isDeleted())
        CPrstAccount::commit(argument, mode);
    work.done();
    _staged.reset();
}

CPrstUserAccount::ObjectListPtr CPrstUserAccount::selectByName(const std::string& name,
                                                               int32_t count) {
    CStringMap arguments(false);
    arguments["NAME"] = name;
    return fastSelect(nameTag(), arguments, kPrstInstanceMode, kPrstDBMode, count);
}

CPrstUserAccount::ObjectListPtr CPrstUserAccount::selectByAccessID(const CAccessID& id) {
    return selectByOID(id.id(), kPrstDBMode);
}

} // namespace qel
