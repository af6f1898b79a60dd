// class_a/prst_generic/CPrstAccount.cpp
#include "class_a/prst_generic/CPrstAccount.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include <set>

namespace qel {

CPrstAccount::CPrstAccount(CPrstContext* context, const std::string& className,
                           const std::string& table, bool persistent)
    : CPersistentSecuredObject(context, className, false, table, table, persistent),
      _name("NAME", CDBFieldType::dbTypeString(), table, this),
      _enabled("ENABLED", CDBFieldType::dbTypeBool(), table, true, this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table, std::string(), this) {}

CPrstAccount::CPrstAccount(CPrstContext* context, const CPrstID& id, const std::string& table,
                           bool persistent)
    : CPersistentSecuredObject(context, id, table, persistent),
      _name("NAME", CDBFieldType::dbTypeString(), table, this),
      _enabled("ENABLED", CDBFieldType::dbTypeBool(), table, this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table, std::string(), this) {}

CPrstAccount::CPrstAccount(CPrstController* controller, const CPrstID& id,
                           const std::string& table, bool persistent)
    : CPersistentSecuredObject(controller, id, table, persistent),
      _name("NAME", CDBFieldType::dbTypeString(), table, this),
      _enabled("ENABLED", CDBFieldType::dbTypeBool(), table, this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table, std::string(), this) {}

CPrstAccount::~CPrstAccount() = default;

bool CPrstAccount::validName(const std::string& name) {
    for (const unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == ',' || c == '=')
            return false;
    return true;
}

void CPrstAccount::setName(const std::string& name) {
    if (!validName(name))
        QEL_THROW(CException, "CPrstAccount::setName",
                  CMessage("Cannot set the name of an account record."),
                  CMessage("A name holds no ',', '=' or control character."));
    _name.value(name);
}

CAccessID CPrstAccount::accessID() const {
    return CAccessID(oid());
}

void CPrstAccount::applyToken(const std::string&, const CUserAccessToken& token) {
    CDomainMemberships& memberships = securedObject().securedMemberships();
    for (const auto& [domain, entry] : token.tableRights())
        memberships.addMembershipIfAbsent(CDomainID(domain.id(), CDomainID::UserRole),
                                          CDomainID::UserRole);
}

void CPrstAccount::setACL(const std::string& text) {
    _stageACL("acl", text);
    commit(kPrstArgument, kPrstDBMode);
}

void CPrstAccount::addACL(const std::string& text) {
    _stageACL("acl+", text);
    commit(kPrstArgument, kPrstDBMode);
}

void CPrstAccount::removeACL(const std::string& text) {
    _stageACL("acl-", text);
    commit(kPrstArgument, kPrstDBMode);
}

void CPrstAccount::_stageACL(const std::string& key, const std::string&) {
    // The published error catalogue gives this method text.
    QEL_THROW(CException, "CPrstAccount::_set",
              CMessage("Failed to set an account record from text."),
              CMessage("Key '%1' needs the domain records, which are not kept yet.") << key);
}

void CPrstAccount::_checkValue(const std::string& key, const std::string& value) {
    // The published error catalogue gives this method text.
    if (value.find_first_of("\r\n") != std::string::npos)
        QEL_THROW_STATIC(CException, "CPrstAccount::_text",
                         CMessage("Cannot write an account record as text."),
                         CMessage("The value of '%1' holds a line break.") << key);
}

void CPrstAccount::_set(const CStringMap& map) {
    if (map.exists("oid"))
        setOID(map.getLong("oid"));
    if (!map.exists("name"))
        QEL_THROW(CException, "CPrstAccount::_set",
                  CMessage("Failed to set an account record from text."),
                  CMessage("Missing key 'name'."));
    for (const char* key : {"acl", "acl+", "acl-"})
        if (map.exists(key))
            QEL_THROW(CException, "CPrstAccount::_set",
                      CMessage("Failed to set an account record from text."),
                      CMessage("Key '%1' needs the domain records, which are not kept yet.") << key);
    setName(map.get("name"));
    setEnabled(map.getBoolOr("enabled", true));
    setDescription(map.getOr("description", std::string()));
    if (map.exists("mod_time")) {
        CTimeT time;
        time.parseDateUTC(map.get("mod_time"));
        setModTime(time);
    }
}

CStringMap CPrstAccount::_text() const {
    CStringMap map(false);
    map.set("name", name());
    map.setLong("oid", oid());
    map.setBool("enabled", enabled());
    map.set("description", description());
    map.set("domains", securedObject().string());
    map.set("mod_time", modTime().dateUTC());
    return map;
}

template class CIPersistentObject<CPrstAccount>;
template class CFirstClassObject<CPrstAccount>;
template class CPersistentSecuredObject<CPrstAccount>;

} // namespace qel
