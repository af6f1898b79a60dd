// class_b/dhcp/dhcp_database/CPrstFailoverPeer.cpp
#include "class_b/dhcp/dhcp_database/CPrstFailoverPeer.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_base/CFFailoverRole.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPController.h"

#include <map>

namespace qel {

namespace {

const char* const kSet = "CPrstFailoverPeer::string";
const std::string kFailed = "Unable to set failover peer object.";

qel::CPrstContext* prst(CPrstDHCPContext* context) {
    return context == nullptr ? nullptr : &context->prstContext();
}

// A decimal number of the key in [0, max]; the default when the key is absent or empty.
uint32_t number(const CStringMap& map, const char* key, uint32_t fallback, uint32_t max) {
    const std::string text = map.getOr(key, "");
    if (text.empty())
        return fallback;
    uint32_t value = 0;
    if (!CDHCPRecordText::parseULong(text, value) || value > max)
        CDHCPRecordText::fail(kSet, kFailed, std::string("Invalid value of key '") + key + "'.");
    return value;
}

// A new record's target starts empty and dirty, so the first commit writes it.
qel::CPrstAttr<std::string> newTarget(const std::string& table, qel::CPrstUserBase* owner) {
    return qel::CPrstAttr<std::string>("TARGET", CDBFieldType::dbTypeString(), table, std::string(),
                                       owner);
}

// A stored record's target starts clean, to be read.
qel::CPrstAttr<std::string> storedTarget(const std::string& table, qel::CPrstUserBase* owner) {
    return qel::CPrstAttr<std::string>("TARGET", CDBFieldType::dbTypeString(), table, owner);
}

} // namespace

template <class MAKE_TARGET, class... BASE_ARGS>
CPrstFailoverPeer::CPrstFailoverPeer(std::in_place_t, CPrstDHCPContext* context,
                                     MAKE_TARGET makeTarget, BASE_ARGS&&... base)
    : CPersistentSecuredObject(std::forward<BASE_ARGS>(base)...), _dhcpContext(context),
      _description("DESCRIPTION", CDBFieldType::dbTypeString(), peersTable(context), std::string(),
                   this),
      _sessionID("SESSION_ID", CDBFieldType::dbTypeInt32(), peersTable(context), -1, this),
      _role("FAILOVER_ROLE", CDBFieldType::dbTypeShort(), peersTable(context), int16_t(2), this),
      _target(makeTarget(peersTable(context), this)),
      _enabled("ENABLED", CDBFieldType::dbTypeBool(), peersTable(context), true, this),
      _mclt("MCLT", CDBFieldType::dbTypeTimeStamp(), peersTable(context), CTimeT(60), this),
      _disconnectTimeout("DISCONNECT_TIMEOUT", CDBFieldType::dbTypeTimeStamp(), peersTable(context),
                         CTimeT(0), this),
      _connectAttempts("CONNECT_ATTEMPTS", CDBFieldType::dbTypeUShort(), peersTable(context),
                       uint16_t(0), this),
      _backupPercentage("BACKUP_PERCENTAGE", CDBFieldType::dbTypeUShort(), peersTable(context),
                        uint16_t(0), this) {}

CPrstFailoverPeer::CPrstFailoverPeer(CPrstDHCPContext* context, bool persistent)
    : CPrstFailoverPeer(std::in_place, context, newTarget, prst(context), prstClassName(), false,
                        peersTable(context), peersTable(context), persistent) {}

CPrstFailoverPeer::CPrstFailoverPeer(CPrstDHCPContext* context, const qel::CPrstID& id,
                                     bool persistent)
    : CPrstFailoverPeer(std::in_place, context, storedTarget, prst(context), id,
                        peersTable(context), persistent) {}

CPrstFailoverPeer::CPrstFailoverPeer(qel::CPrstController* controller, const qel::CPrstID& id, int)
    : CPrstFailoverPeer(std::in_place, CPrstDHCPController::dhcpContextOf(controller), storedTarget,
                        controller, id, peersTable(CPrstDHCPController::dhcpContextOf(controller)),
                        true) {}

CPrstFailoverPeer::~CPrstFailoverPeer() = default;

const std::string& CPrstFailoverPeer::prstClassName() {
    static const std::string name("CPrstFailoverPeer");
    return name;
}

const std::string& CPrstFailoverPeer::objectTypeName() {
    static const std::string name("failover_peer");
    return name;
}

const std::string& CPrstFailoverPeer::peersTableBase() {
    static const std::string name("qel_fail_peer");
    return name;
}

std::string CPrstFailoverPeer::peersTable(const CPrstDHCPContext* context) {
    return peersTableBase() + (context == nullptr ? "" : context->protocolFamily().text());
}

qel::CEndpoint CPrstFailoverPeer::target() const {
    qel::CEndpoint endpoint;
    if (!_target.value().empty())
        endpoint.string(_target.value());
    return endpoint;
}

uint16_t CPrstFailoverPeer::defaultPort() const {
    return _dhcpContext != nullptr && _dhcpContext->protocolFamily().value() == 4 ? 647 : 648;
}

std::unique_ptr<CPrstFailoverPeer> CPrstFailoverPeer::findBySessionID(const CFSessionID& id) {
    CStringMap arguments(false);
    arguments.setLong("SESSION_ID", id.number());
    ObjectListPtr list = fastSelect("fail_config.session_id", arguments, qel::kPrstInstanceMode,
                                    qel::kPrstDBMode, 50);
    std::vector<std::unique_ptr<CPrstFailoverPeer>> found;
    for (CPrstFailoverPeer* peer : *list)
        found.emplace_back(peer);
    if (found.size() != 1)
        return nullptr;
    return std::move(found.front());
}

void CPrstFailoverPeer::string(const std::string& text) {
    _set(CStringMap(text));
}

void CPrstFailoverPeer::_set(const CStringMap& map) {
    CDHCPRecordText::readOID(*this, map, kSet, kFailed);
    if (map.exists("description"))
        setDescription(map.get("description"));
    if (!map.exists("session_id"))
        CDHCPRecordText::fail(kSet, kFailed, "Missing session ID number");
    int32_t session = 0;
    if (!CDHCPRecordText::parseLong(map.get("session_id"), session))
        CDHCPRecordText::fail(kSet, kFailed, "Invalid value of key 'session_id'.");
    setSessionID(CFSessionID(session));
    if (!map.exists("role"))
        CDHCPRecordText::fail(kSet, kFailed, "Missing failover role");
    setRole(static_cast<int16_t>(CFFailoverRole().fromInt(map.get("role"))));
    if (!map.exists("target"))
        CDHCPRecordText::fail(kSet, kFailed, "Missing target value.");
    qel::CEndpoint endpoint;
    endpoint.string(map.get("target"));
    if (endpoint.port() == 0)
        endpoint.port(defaultPort());
    setTarget(endpoint);
    CDHCPRecordText::readModTime(*this, map, kSet, kFailed);
    CDHCPRecordText::readDomains(*this, map);
    if (map.exists("enabled"))
        setEnabled(map.getBool("enabled"));
    setMclt(CTimeT(number(map, "mclt", 60, 0xFFFFFFFFu)));
    setDisconnectTimeout(CTimeT(number(map, "partner_down_disconnect_timeout", 0, 0xFFFFFFFFu)));
    setConnectAttempts(
        static_cast<uint16_t>(number(map, "partner_down_initial_connect_attempts", 0, 0xFFFF)));
    setBackupPercentage(static_cast<uint16_t>(number(map, "backup_percentage", 40, 100)));
}

std::string CPrstFailoverPeer::string() const {
    CStringMap map(false);
    CDHCPRecordText::writeCommon(*this, map);
    map.set("description", description());
    map.setLong("session_id", sessionID().number());
    map.set("role", CFFailoverRole().toString(role()));
    map.set("target", _target.value().empty() ? std::string() : target().string());
    map.setBool("enabled", enabled());
    map.set("mclt", std::to_string(mclt().value()));
    map.set("partner_down_disconnect_timeout", std::to_string(disconnectTimeout().value()));
    map.set("partner_down_initial_connect_attempts", std::to_string(connectAttempts()));
    map.set("backup_percentage", std::to_string(backupPercentage()));
    return CDHCPRecordText::join(map, "CPrstFailoverPeer::string",
                                 "Cannot write a failover peer record as text.");
}

std::string CPrstFailoverPeer::sqlColumn(const std::string& attribute) const {
    static const std::map<std::string, std::string> columns = {
        {"partner_down_disconnect_timeout", "T.DISCONNECT_TIMEOUT"},
        {"partner_down_initial_connect_attempts", "T.CONNECT_ATTEMPTS"},
        {"role", "T.FAILOVER_ROLE"},
        {"description", "T.DESCRIPTION"},
        {"session_id", "T.SESSION_ID"},
        {"target", "T.TARGET"},
        {"enabled", "T.ENABLED"},
        {"mclt", "T.MCLT"},
        {"backup_percentage", "T.BACKUP_PERCENTAGE"},
        {"oid", "T.OID"},
        {"mod_time", "T.MOD_TIME"},
    };
    const auto found = columns.find(attribute);
    if (found == columns.end())
        QEL_THROW(qel::CException, "CPrstFailoverPeer::sqlColumn",
                  CMessage("Cannot translate attribute '%1' of a failover peer record.")
                      << attribute,
                  CMessage("No such attribute."));
    return found->second;
}

CPrstFailoverPeer* CPrstFailoverPeer::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstFailoverPeer(_dhcpContext, id, persistent);
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstFailoverPeer* CPrstFailoverPeer::_newInstance(bool persistent) {
    return new CPrstFailoverPeer(_dhcpContext, persistent);
}

template class CIPersistentObject<CPrstFailoverPeer>;
template class CFirstClassObject<CPrstFailoverPeer>;
template class CPersistentSecuredObject<CPrstFailoverPeer>;

} // namespace qel
