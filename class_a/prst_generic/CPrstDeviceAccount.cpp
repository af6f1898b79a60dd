// class_a/prst_generic/CPrstDeviceAccount.cpp
#include "class_a/prst_generic/CPrstDeviceAccount.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CACLUtil.h"
#include "class_a/prst_generic/CPrstDeviceAccessControl.h"
#include "class_a/prst_generic/CPrstUnitOfWork.h"

namespace qel {

namespace {
using ACL =
    CACLUtil<CPrstAccessControl, CPrstDeviceAccessControl, CPrstDeviceAccount, CPrstDomain>;

const std::string& table() {
    return CPrstDeviceAccount::accountsTable();
}
} // namespace

// The std::in_place_t tag keeps this template out of overload resolution for the public
// constructors, which would otherwise compete with it for the same arguments. Each of them
// delegates here with a different base form, so a new column has to be added in this one list. An
// account whose class has not been set reads as "<unknown>", and both times start at 0.
template <class... BASE_ARGS>
CPrstDeviceAccount::CPrstDeviceAccount(std::in_place_t, BASE_ARGS&&... base)
    : CPrstAccount(std::forward<BASE_ARGS>(base)...),
      _class("ACLASS", CDBFieldType::dbTypeString(), table(), std::string("<unknown>"), this),
      _reconfigTime("RECONFIG_TIME", CDBFieldType::dbTypeTimeStamp(), table(), CTimeT(0), this),
      _reprovTime("REPROV_TIME", CDBFieldType::dbTypeTimeStamp(), table(), CTimeT(0), this),
      _subscriberID("SUBSCRIBER_ID", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _subscriptionID("SUBSCRIPTION_ID", CDBFieldType::dbTypeString(), table(), std::string(),
                      this) {}

CPrstDeviceAccount::CPrstDeviceAccount(CPrstContext* context, bool persistent)
    : CPrstDeviceAccount(std::in_place, context, prstClassName(), table(), persistent) {}

CPrstDeviceAccount::CPrstDeviceAccount(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPrstDeviceAccount(std::in_place, context, id, table(), persistent) {}

// Passes true for persistence, as this form stands for records that are already stored. The
// unnamed int just tells the overload apart.
CPrstDeviceAccount::CPrstDeviceAccount(CPrstController* controller, const CPrstID& id, int)
    : CPrstDeviceAccount(std::in_place, controller, id, table(), true) {}

CPrstDeviceAccount::~CPrstDeviceAccount() = default;

const std::string& CPrstDeviceAccount::prstClassName() {
    static const std::string name("CPrstDeviceAccount");
    return name;
}

const std::string& CPrstDeviceAccount::objectTypeName() {
    static const std::string name("account");
    return name;
}

const std::string& CPrstDeviceAccount::accountsTable() {
    static const std::string name("qel_accounts");
    return name;
}

// Values below 2 mean no particular family and give the bare "device". Family 4 gives "device4"
// and family 6 gives "device6"; any other value, such as 5, throws. The result is used as a lookup
// key against ACLASS, so changing the spelling would stop stored accounts from being found.
std::string CPrstDeviceAccount::familyClass(const CProtocolFamily& family) {
    static const std::string base("device");
    if (family.value() < 2)
        return base;
    if (family == 4 || family == 6)
        return base + family.text();
    // The published error catalogue gives this method text.
    QEL_THROW_STATIC(CException, "CFamilyName::name",
                     CMessage("Failed to translate a protocol family name."),
                     CMessage("Unknown protocol family."));
}

// The check comes before the assignment, so a refused class leaves the old one in place.
void CPrstDeviceAccount::setAccountClass(const std::string& accountClass) {
    if (!validName(accountClass))
        QEL_THROW(CException, "CPrstDeviceAccount::setAccountClass",
                  CMessage("Cannot set the class of an account record."),
                  CMessage("A name holds no ',', '=' or control character."));
    _class.value(accountClass);
}

void CPrstDeviceAccount::string(const std::string& text) {
    _set(CStringMap(text));
}

// Reads the keys this class adds, hands the common ones to the base, and stages the access list
// last. Nothing is written to the database here; that is left to commit().
void CPrstDeviceAccount::_set(const CStringMap& map) {
    if (!map.exists("class"))
        QEL_THROW(CException, "CPrstDeviceAccount::_set",
                  CMessage("Failed to set an account record from text."),
                  CMessage("Missing 'class' key."));
    setAccountClass(map.get("class"));
    // A missing subscriber or subscription key clears the stored value, whereas a missing time key
    // below leaves the time as it was. A partial text therefore resets the first two fields but
    // not the times.
    setSubscriberID(map.getOr("subscriber_id", std::string()));
    setSubscriptionID(map.getOr("subscription_id", std::string()));
    for (const auto& [key, set] :
         {std::pair<const char*, CPrstAttr<CTimeT>*>{"reconfig_time", &_reconfigTime},
          {"reprov_time", &_reprovTime}})
        if (map.exists(key)) {
            CTimeT time(0);
            time.parseDateUTC(map.getOr(key, "0"));
            set->value(time);
        }
    _setDomains(map, true);
    // The access list is this class's: the common keys go to the base.
    CStringMap common(map);
    // The base works on a copy without the three access-list keys, so it does not act on them. The
    // original map keeps them for the loop below.
    for (const char* key : {"acl", "acl+", "acl-"})
        common.erase(key);
    CPrstAccount::_set(common);
    // The order of the keys matters, because _stageACL() starts from what acl() returns, and that
    // is the staged text once there is one. With both "acl" and "acl+" in the text, the first sets
    // the list and the second is resolved against that new list, not against the stored one.
    for (const char* key : {"acl", "acl+", "acl-"})
        if (map.exists(key)) {
            if (!_keepsACL())
                QEL_THROW(CException, "CPrstDeviceAccount::_set",
                          CMessage("Failed to set an account record from text."),
                          CMessage("Key '%1' needs the access-control records, which are not "
                                   "registered.")
                              << key);
            _stageACL(key, map.get(key));
        }
}

// The parent session is asked first and the object's own session is used when there is no parent.
// A missing session or factory counts as "not registered", so callers need no null checks of their
// own.
bool CPrstDeviceAccount::_keepsACL() const {
    const CPrstDBSession* session = parentSession() != nullptr ? parentSession() : dbSession();
    return session != nullptr && session->abstractFactory() != nullptr &&
           session->abstractFactory()->hasPrototype(CPrstDeviceAccessControl::prstClassName());
}

std::string CPrstDeviceAccount::string() const {
    CStringMap map = _text();
    map.set("subscriber_id", subscriberID());
    map.set("subscription_id", subscriptionID());
    map.set("class", accountClass());
    map.set("reconfig_time", reconfigTime().dateUTC());
    map.set("reprov_time", reprovTime().dateUTC());
    if (_keepsACL())
        map.set("acl", acl());
    // Runs after all keys are set, so the access list and the class go through the same value
    // check as the base's keys before the lines are joined. A line break inside a value would
    // otherwise read back as a further key.
    for (const auto& [key, value] : map)
        _checkValue(key, value);
    return map.join("\n", false, "");
}

// The text key "class" is stored in the column ACLASS. Other keys have the same name as their
// column, so "subscriber_id" becomes "T.subscriber_id".
std::string CPrstDeviceAccount::sqlColumn(const std::string& column) const {
    return column == "class" ? "T.ACLASS" : "T." + column;
}

// Carries the same name and class pair that commit() keeps unique, so the query points at one
// account.
CGeneralPtr<CQuerySpec> CPrstDeviceAccount::querySpec() const {
    CGeneralPtr<CQuerySpec> spec(new CQuerySpec(129));
    spec.get()->add("NAME", name());
    spec.get()->add("ACLASS", accountClass());
    return spec;
}

CPrstAccount* CPrstDeviceAccount::_newInstance(const CPrstID& id, bool persistent) {
    auto* made = new CPrstDeviceAccount(context(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstAccount* CPrstDeviceAccount::_newInstance(bool persistent) {
    return new CPrstDeviceAccount(context(), persistent);
}

// Shorthand for the four-argument selectByName() in kPrstDBMode. The list holds plain pointers,
// and whoever receives it has to delete the accounts, as commit() does.
CPrstDeviceAccount::ObjectListPtr
CPrstDeviceAccount::selectByNameClass(const std::string& name, const std::string& accountClass,
                                      int32_t count) {
    return selectByName(name, accountClass, kPrstDBMode, count);
}

CPrstDeviceAccount::ObjectListPtr
CPrstDeviceAccount::selectByName(const std::string& name, const std::string& accountClass,
                                 int32_t mode, int32_t count) {
    CStringMap arguments(false);
    arguments["NAME"] = name;
    arguments["ACLASS"] = accountClass;
    return fastSelect("device_account.name_class", arguments, kPrstInstanceMode, mode, count);
}

// A staged list wins over the stored one, so a caller sees its own change before the commit.
// Without one, an account that has no key yet (pk below 0) has no entries to read and gives an
// empty text.
std::string CPrstDeviceAccount::acl() const {
    if (_staged.has_value())
        return _staged->text;
    if (id().simpleID().pk() < 0 || !_keepsACL())
        return std::string();
    // The helper takes a non-const account, hence the cast in this const getter.
    return ACL(const_cast<CPrstDeviceAccount&>(*this)).aclText();
}

// Unlike acl(), this does not look at a staged list: a list set from text shows up here after
// commit() has written it. For an account without a key nothing is appended, and what the list
// already holds stays.
void CPrstDeviceAccount::aclDomainIDs(std::list<CDomainID>& ids) const {
    if (id().simpleID().pk() < 0 || !_keepsACL())
        return;
    ACL(const_cast<CPrstDeviceAccount&>(*this)).aclDomainIDs(ids);
}

void CPrstDeviceAccount::_stageACL(const std::string& key, const std::string& value) {
    // The new list is resolved completely before _staged is assigned, so an exception from an
    // unusable value leaves the earlier staged list as it was.
    ACL::Staged staged = ACL(*this).stage(key, value, acl());
    _staged = StagedACL{std::move(staged.oids), std::move(staged.text)};
}

// Checks that name and class are free, then takes one of two ways. Without a staged list and
// without a removal, the base commit is enough. Otherwise the account and its access entries
// change inside one unit of work.
void CPrstDeviceAccount::commit(int32_t argument, int32_t mode) {
    // Two rows are enough to decide: one may be this account itself, so any other holder of the
    // pair shows up as the second. If account 7 is committed and the rows are 7 and 9, the 9 sets
    // taken. The loop still runs to its end, because it also deletes the selected objects.
    if (isModified() && !isDeleted()) {
        // Accounts are found by name and class, so no two share them.
        ObjectListPtr same = selectByName(name(), accountClass(), kPrstDBMode, 2);
        bool taken = false;
        for (CPrstAccount* other : *same) {
            taken = taken || other->oid() != oid();
            delete other;
        }
        if (taken)
            QEL_THROW(CException, "CPrstDeviceAccount::commit",
                      CMessage("Cannot commit record %1 of class %2.") << oid() << prstClassName(),
                      CMessage("A device account named '%1' of class '%2' exists already.")
                          << name() << accountClass());
    }
    if (!_staged.has_value() && !isDeleted()) {
        CPrstAccount::commit(argument, mode);
        return;
    }
    if (!rights().allows(CAccessRights::Write))
        CPrstAccount::commit(argument, mode); // refuses
    CPrstUnitOfWork work(parentSession(), accountsTable());
    if (isDeleted()) {
        // The entries are removed before the account, since they refer to it by its id. An account
        // that was not stored has none.
        if (id().simpleID().pk() >= 0 && _keepsACL())
            ACL(*this).removeAll();
    } else {
        // The entries name the account by its object id, which its first commit gives it.
        CPrstAccount::commit(argument, mode);
        // Must follow the base commit: on a new account there is no object id before it, and the
        // entries would have nothing to refer to.
        ACL(*this).replaceByIDs(_staged->oids);
    }
    // The removal of the account itself, after its entries are gone and within the same unit of
    // work.
    if (isDeleted())
        CPrstAccount::commit(argument, mode);
    work.done();
    // Dropped after done(), so an exception in any step above keeps the staged list and a later
    // commit() can write it again. From here on acl() reads the stored entries.
    _staged.reset();
}

} // namespace qel
