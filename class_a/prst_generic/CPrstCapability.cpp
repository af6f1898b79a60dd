// class_a/prst_generic/CPrstCapability.cpp
#include "class_a/prst_generic/CPrstCapability.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/PrstModes.h"

#include <algorithm>
#include <map>

namespace qel {

namespace {
const std::string& table() {
    return CPrstCapability::capabilityTable();
}
} // namespace

// A stored record's columns load from its row.
template <class... BASE_ARGS>
CPrstCapability::CPrstCapability(std::in_place_t, BASE_ARGS&&... base)
    : CPersistentSecuredObject(std::forward<BASE_ARGS>(base)...),
      _targetClass("TARGET_CLASS", CDBFieldType::dbTypeString(), table(), this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table(), this),
      _rights("RIGHTS", CDBFieldType::dbTypeAccessRights(), table(), this),
      _roleID("ROLE_ID", CDBFieldType::dbTypeDomainId(), table(), this) {}

CPrstCapability::CPrstCapability(CPrstContext* context, bool persistent)
    : CPersistentSecuredObject(context, prstClassName(), false, table(), table(), persistent),
      _targetClass("TARGET_CLASS", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), table(), std::string(), this),
      _rights("RIGHTS", CDBFieldType::dbTypeAccessRights(), table(),
              CAccessRights(CAccessRights::None), this),
      _roleID("ROLE_ID", CDBFieldType::dbTypeDomainId(), table(), CDomainID(-1), this) {}

CPrstCapability::CPrstCapability(CPrstContext* context, const CPrstID& id, bool persistent)
    : CPrstCapability(std::in_place, context, id, table(), persistent) {}

CPrstCapability::CPrstCapability(CPrstController* controller, const CPrstID& id, int)
    : CPrstCapability(std::in_place, controller, id, table(), true) {}

CPrstCapability::~CPrstCapability() = default;

const std::string& CPrstCapability::prstClassName() {
    static const std::string name("CPrstCapability");
    return name;
}

const std::string& CPrstCapability::objectTypeName() {
    static const std::string name("capability");
    return name;
}

const std::string& CPrstCapability::capabilityTable() {
    static const std::string name("qel_capability");
    return name;
}

const std::string& CPrstCapability::roleTag() {
    static const std::string name("capability.role");
    return name;
}

const std::string& CPrstCapability::roleClassTag() {
    static const std::string name("capability.role_class");
    return name;
}

bool CPrstCapability::availableTarget(const CPrstDBSession* session, const std::string& target) {
    if (target == "*")
        return true;
    if (session == nullptr || target.empty())
        return false;
    const auto& names = session->classNames();
    return std::find(names.begin(), names.end(), target) != names.end();
}

std::string CPrstCapability::availableTargets(const CPrstDBSession* session) {
    std::deque<std::string> names;
    if (session != nullptr)
        names = session->classNames();
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& n : names)
        list += (list.empty() ? "" : ", ") + n;
    return list;
}

bool CPrstCapability::_validTargetClass(const std::string& target) const {
    return availableTarget(parentSession() != nullptr ? parentSession() : dbSession(), target);
}

void CPrstCapability::string(const std::string& text) {
    const CStringMap map(text);
    if (map.exists("oid"))
        setOID(map.getLong("oid"));
    if (map.exists("description"))
        setDescription(map.get("description"));
    if (!map.exists("target_class"))
        QEL_THROW(CException, "CPrstCapability::string",
                  CMessage("Failed to set a rights record from text."),
                  CMessage("Missing 'target_class' key."));
    const std::string target = map.get("target_class");
    if (!target.empty() && !_validTargetClass(target))
        QEL_THROW(CPrstException<15>, "CPrstCapability::string",
                  CMessage("Failed to set a rights record from text."),
                  CMessage("Target classes must be a set of '%1', '*' or ''.")
                      << availableTargets(parentSession() != nullptr ? parentSession()
                                                                     : dbSession()));
    setTargetClass(target);
    if (!map.exists("rights"))
        QEL_THROW(CException, "CPrstCapability::string",
                  CMessage("Failed to set rights record from text."),
                  CMessage("Missing 'rights' key."));
    CAccessRights rights(CAccessRights::None);
    if (!map.get("rights").empty())
        rights.fromString(map.get("rights"));
    setGrantedRights(rights);
    _setDomains(map, false);
    if (!map.exists("role_id"))
        QEL_THROW(CException, "CPrstCapability::string",
                  CMessage("Failed to set role_id record from text."),
                  CMessage("Missing 'role_id' key."));
    setRoleID(CDomainID(map.getLong("role_id"), CDomainID::Device));
    if (map.exists("mod_time")) {
        CTimeT time(0);
        if (!time.parseDateUTC(map.get("mod_time")))
            time = CTimeT(0);
        setModTime(time);
    }
}

std::string CPrstCapability::string() const {
    CStringMap map(false);
    map.setLong("oid", oid());
    map.set("description", description());
    map.set("target_class", targetClass());
    map.set("rights", grantedRights().toString());
    map.set("mod_time", modTime().dateUTC());
    map.setLong("role_id", roleID().id());
    map.set("domains", securedObject().string());
    for (const auto& [key, value] : map)
        if (value.find_first_of("\r\n") != std::string::npos)
            QEL_THROW(CException, "CPrstCapability::string",
                      CMessage("Cannot write a rights record as text."),
                      CMessage("The value of '%1' holds a line break.") << key);
    return map.string();
}

std::string CPrstCapability::sqlColumn(const std::string& attribute) const {
    static const std::map<std::string, std::string> columns = {
        {"oid", "T.OID"},           {"mod_time", "T.MOD_TIME"},
        {"description", "T.DESCRIPTION"}, {"target_class", "T.TARGET_CLASS"},
        {"rights", "T.RIGHTS"},     {"role_id", "T.ROLE_ID"}};
    const auto found = columns.find(attribute);
    if (found == columns.end())
        QEL_THROW(CException, "CPrstCapability::sqlColumn",
                  CMessage("Cannot translate attribute '%1' of a rights record.") << attribute,
                  CMessage("No such attribute."));
    return found->second;
}

CPrstCapability* CPrstCapability::_newInstance(const CPrstID& id, bool persistent) {
    auto* made = new CPrstCapability(context(), id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstCapability* CPrstCapability::_newInstance(bool persistent) {
    return new CPrstCapability(context(), persistent);
}

CPrstCapability::ObjectListPtr CPrstCapability::selectByRole(CPrstCapability& through,
                                                             const CDomainID& role, int32_t mode,
                                                             int32_t count) {
    CStringMap arguments(false);
    arguments.setLong("ROLE_ID", role.id());
    return through.fastSelect(roleTag(), arguments, kPrstInstanceMode, mode, count);
}

CPrstCapability::ObjectListPtr
CPrstCapability::selectByRoleAndClass(CPrstCapability& through, const std::string& target,
                                      const CDomainID& role, int32_t mode, int32_t count) {
    CStringMap arguments(false);
    arguments["TARGET_CLASS"] = target;
    arguments.setLong("ROLE_ID", role.id());
    return through.fastSelect(roleClassTag(), arguments, kPrstInstanceMode, mode, count);
}

template class CIPersistentObject<CPrstCapability>;
template class CFirstClassObject<CPrstCapability>;
template class CPersistentSecuredObject<CPrstCapability>;

} // namespace qel
