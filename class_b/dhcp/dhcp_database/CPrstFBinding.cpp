// class_b/dhcp/dhcp_database/CPrstFBinding.cpp
#include "class_b/dhcp/dhcp_database/CPrstFBinding.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/CPrstUserClassPtrList.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/standard/CIPAddressRange.h"
#include "class_b/dhcp/dhcp_base/CFCallbackType.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

#include <utility>

namespace qel {

namespace {

/// The key lines of a record text: every line but the option lines.
std::string keyLines(const std::string& text) {
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(start, 7, "option ") != 0)
            kept.append(text, start, end - start);
        start = end;
    }
    return kept;
}

} // namespace

template <class KEY>
CPrstFBinding::CPrstFBinding(std::in_place_t, CPrstDHCPContext* context, const KEY& key,
                             const std::string& table, bool persistent, const CIPAddress& address,
                             const CIPAddress& relayAddress)
    : Core(context, key, table, persistent),
      _options("OPTIONS", CDBFieldType::dbTypeCObject(), table,
               context->newOptionStore("binding-options"), this),
      _ackTime("ACK_POTENTIAL_EXP_TIME", CDBFieldType::dbTypeTimeStamp(), table, CTimeT(0), this),
      _leaseExpire("LEASE_EXPIRE_TIME", CDBFieldType::dbTypeTimeStamp(), table, CTimeT(0), this),
      _updateStatus("UPDATE_STATUS", CDBFieldType::dbTypeString(), table, std::string("ACKED"),
                    this),
      _sessionId("SESSION_ID", CDBFieldType::dbTypeInt32(), table, -1, this),
      _clientTime("CLIENT_LAST_TRANS_TIME", CDBFieldType::dbTypeTimeStamp(), table, CTimeT(0),
                  this),
      _rcvTime("RCV_POTENTIAL_EXP_TIME", CDBFieldType::dbTypeTimeStamp(), table, CTimeT(0), this),
      _sndTime("SND_POTENTIAL_EXP_TIME", CDBFieldType::dbTypeTimeStamp(), table, CTimeT(0), this),
      _desiredTime("DESIRED_LEASE_EXP_TIME", CDBFieldType::dbTypeTimeStamp(), table, CTimeT(0),
                   this),
      _stateStart("STATE_START_TIME", CDBFieldType::dbTypeTimeStamp(), table, CTimeT(0), this),
      _state("STATE", CDBFieldType::dbTypeString(), table, std::string("FREE"), this),
      _ipAddress("IPADDR", CDBFieldType::dbTypeIPAddress(), table, address, this),
      _relay("RELAY", CDBFieldType::dbTypeIPAddress(), table, relayAddress, this),
      _poolOID("POOL_OID", CDBFieldType::dbTypeLong(), table, 0, this),
      _accountOID("ACCOUNT_OID", CDBFieldType::dbTypeLong(), table, 0, this),
      _orphaned("ORPHANED", CDBFieldType::dbTypeBool(), table, false, this),
      _request("REQUEST", CDBFieldType::dbTypeString(), table, std::string("UNDEFINED"), this),
      _fixed("FIXED", CDBFieldType::dbTypeBool(), table, false, this),
      _tidType("TID_TYPE", CDBFieldType::dbTypeUInt32(), table, 0u, this),
      _tid("TID", CDBFieldType::dbTypeString(), table, std::string(), this),
      _bootProto("BOOT_PROTO", CDBFieldType::dbTypeBootProto(), table,
                 qel::CPrstBootProto(qel::CPrstBootProto::defaultText()), this),
      _underlyingOID("UNDERLYING_OID", CDBFieldType::dbTypeLong(), table, -1, this) {}

CPrstFBinding::CPrstFBinding(CPrstDHCPContext* context, const std::string& className,
                             const std::string& table, bool persistent)
    : CPrstFBinding(std::in_place, context, className, table, persistent, context->defaultAddress(),
                    context->defaultAddress()) {
    setCascade(true);
    _stateStart.value(CTimeT::now());
}

CPrstFBinding::CPrstFBinding(CPrstDHCPContext* context, const qel::CPrstID& id,
                             const std::string& table, bool persistent)
    : CPrstFBinding(std::in_place, context, id, table, persistent, context->defaultAddress(),
                    context->defaultAddress()) {
    setCascade(true);
}

CPrstFBinding::CPrstFBinding(CPrstDHCPContext* context, const CFSessionID& session,
                             const CIPAddress& address, const std::string& className,
                             const std::string& table, bool persistent)
    : CPrstFBinding(std::in_place, context, className, table, persistent, address,
                    CIPAddress(address.family())) {
    _sessionId.value(session.number());
    setCascade(true);
    _stateStart.value(CTimeT::now());
}

CPrstFBinding::~CPrstFBinding() = default;

std::string CPrstFBinding::sqlColumn(const std::string& key) const {
    static const std::pair<const char*, const char*> columns[] = {
        {"acked_potential_exp_time", "T.ACK_POTENTIAL_EXP_TIME"},
        {"recv_potential_exp_time", "T.RCV_POTENTIAL_EXP_TIME"},
        {"sent_potential_exp_time", "T.SND_POTENTIAL_EXP_TIME"},
        {"start_time_of_state", "T.STATE_START_TIME"},
        {"lease_exp_time", "T.LEASE_EXPIRE_TIME"},
        {"desired_lease_exp_time", "T.DESIRED_LEASE_EXP_TIME"},
        {"giaddr", "T.RELAY"},
    };
    for (const auto& [name, column] : columns)
        if (key == name)
            return column;
    return "T." + key;
}

qel::CGeneralPtr<qel::CQuerySpec> CPrstFBinding::querySpec() const {
    qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(131));
    spec.get()->add("IPADDR", ipAddress().string());
    return spec;
}

void CPrstFBinding::setUpdateStatus(int32_t acked) {
    _updateStatus.value(CFAckedType(acked).toString(acked));
}

int32_t CPrstFBinding::updateStatus() const {
    return CFAckedType(0).fromString(_updateStatus.value());
}

void CPrstFBinding::setTidType(const CDHCPTIDType& type) {
    _tidType.value(static_cast<uint32_t>(type.value()));
}

CDHCPTIDType CPrstFBinding::tidType() const {
    return CDHCPTIDType(static_cast<int32_t>(_tidType.value()));
}

void CPrstFBinding::setBootProto(const std::string& protocol) {
    _bootProto.value(qel::CPrstBootProto(protocol));
}

void CPrstFBinding::setRequest(int32_t callback) {
    _request.value(CFCallbackType().toString(callback));
}

int32_t CPrstFBinding::request() const {
    return CFCallbackType().fromString(_request.value());
}

int32_t CPrstFBinding::state() const {
    return CFBindingStateType(0).fromString(_state.value());
}

void CPrstFBinding::setState(int32_t code) {
    if (code == state())
        return;
    _stateStart.value(CTimeT::now());
    _state.value(CFBindingStateType(code).toString(code));
}

const CBindingIdentifier& CPrstFBinding::identifier() {
    CBindingIdentifier& own = _ownIdentifier();
    own.readFromFBinding(*this);
    return own;
}

void CPrstFBinding::setIdentifier(const CBindingIdentifier& id) {
    id.writeToFBinding(*this);
    _ownIdentifier() = id;
}

CPrstFBinding::BindingPtr CPrstFBinding::_lookupUnderlying(const CIPAddress& address) {
    if (_underlying.get() != nullptr)
        return _underlying;
    CIPrstBinding* proto = nullptr;
    try {
        proto = dynamic_cast<CIPrstBinding*>(
            dbSession()->abstractFactory()->prototypeObject(_underlyingClass()));
    } catch (CException&) {
        // No binding class registered: no binding underlies the record.
    }
    if (proto == nullptr)
        return _underlying;
    qel::CPrstUserClassPtrList<CIPrstBinding, CIPrstBinding> list(
        dbSession(),
        proto->fastSelectRec(address, qel::kPrstDBMode, qel::CPrstController::defaultBatchSize));
    if (!list.empty())
        _underlying = list.front();
    return _underlying;
}

bool CPrstFBinding::_adoptUnderlying(const CIPAddress& address) {
    BindingPtr binding = _lookupUnderlying(address);
    if (binding.get() == nullptr)
        return false;
    const CIPrstBinding& lease = *(*binding);
    setBootProto(lease.bootProto());
    setFixed(lease.fixed());
    setTid(lease.tid());
    setTidType(lease.tidType());
    _options.value(lease.options());
    _underlyingOID.value(lease.oid());
    return true;
}

// Another address has another underlying binding: the cached one goes.
bool CPrstFBinding::setIPAddress(const CIPAddress& address) {
    if (address != _ipAddress.value())
        clearUnderlying();
    _ipAddress.value(address);
    return _adoptUnderlying(address);
}

bool CPrstFBinding::hasUnderlying() {
    return _lookupUnderlying(_ipAddress.value()).get() != nullptr;
}

bool CPrstFBinding::refreshFromUnderlying() {
    BindingPtr binding = _lookupUnderlying(_ipAddress.value());
    if (binding.get() == nullptr)
        return false;
    const CIPrstBinding& lease = *(*binding);
    if (modTime() < lease.modTime()) {
        setTid(lease.tid());
        setTidType(lease.tidType());
        _options.value(lease.options());
    }
    _underlyingOID.value(lease.oid());
    return true;
}

void CPrstFBinding::pushToUnderlying() {
    BindingPtr binding = _lookupUnderlying(_ipAddress.value());
    CIPrstBinding& lease = *(*binding);
    lease.setFixed(fixed());
    lease.setTid(tid());
    lease.setTidType(tidType());
    lease.setOptions(options());
    lease.setBootProto(bootProto());
}

void CPrstFBinding::setArgs(const CBinding6Identifier&, CStringMap&) {
    QEL_THROW(qel::CPrstException<10>, "CPrstFBinding::setArgs",
              CMessage("Identifier type '%1' is not compatible with type '%2'.")
                  << std::string("CBinding6Identifier") << userClassName(),
              CMessage("Incompatible types."));
}

void CPrstFBinding::setArgs(const CBinding4Identifier&, CStringMap&) {
    QEL_THROW(qel::CPrstException<10>, "CPrstFBinding::setArgs",
              CMessage("Identifier type '%1' is not compatible with type '%2'.")
                  << std::string("CBinding4Identifier") << userClassName(),
              CMessage("Incompatible types."));
}

void CPrstFBinding::copyFrom(const CPrstFBinding& other) {
    qel::CFirstClassObject<CIPrstFBinding>::operator=(other);
    const COptionPtr& store = other._options.value();
    if (store.isValid())
        _options.value(store.get()->clone(store.get()->context(), nullptr));
    _ackTime = other._ackTime;
    _leaseExpire = other._leaseExpire;
    _updateStatus = other._updateStatus;
    _sessionId = other._sessionId;
    _clientTime = other._clientTime;
    _rcvTime = other._rcvTime;
    _sndTime = other._sndTime;
    _desiredTime = other._desiredTime;
    _stateStart = other._stateStart;
    _state = other._state;
    _ipAddress = other._ipAddress;
    _relay = other._relay;
    _poolOID = other._poolOID;
    _accountOID = other._accountOID;
    _orphaned = other._orphaned;
    _request = other._request;
    _fixed = other._fixed;
    _tidType = other._tidType;
    _tid = other._tid;
    _bootProto = other._bootProto;
    _underlyingOID = other._underlyingOID;
    _underlying = other._underlying;
}

CPrstFBinding& CPrstFBinding::operator=(const CPrstFBinding& other) {
    if (&other != this)
        copyFrom(other);
    return *this;
}

void CPrstFBinding::string(const std::string& text) {
    _set(CStringMap(text, "\n"));
}

namespace {

[[noreturn]] void refuse(const CPrstFBinding* record, const char* message, const CMessage& reason) {
    qel::throwException<CException>(QEL_SITE, qel::typeName<const CPrstFBinding*>(),
                                    "CPrstFBinding::_set", CMessage(message), reason,
                                    CException::Error, record);
}

const char* const kFailed = "Failed to set a binding record from text.";

} // namespace

void CPrstFBinding::_set(const CStringMap& map) {
    if (map.exists("oid"))
        setOID(map.getLong("oid"));
    _preDeserialize(map);
    const auto date = [&](const char* key) {
        CTimeT time(0);
        if (!time.parseDateUTC(map.get(key)))
            refuse(this, kFailed,
                   CMessage("Invalid date '%1' for key '%2'.") << map.get(key) << key);
        return time;
    };
    if (map.exists("mod_time"))
        setModTime(date("mod_time"));
    const int32_t family = dhcpContext()->defaultAddress().family();
    if (!map.exists("ipaddr"))
        refuse(this, kFailed, CMessage("Missing 'ipaddr' key."));
    const CIPAddress address(map.get("ipaddr"));
    if (address != _ipAddress.value())
        clearUnderlying();
    _ipAddress.value(address);
    if (address.family() != family)
        refuse(this, "Cannot set binding record from text.",
               CMessage("Incorrect ip address type for key 'ipaddr'."));
    const char* relayKey = map.exists("relay") ? "relay" : "giaddr";
    if (!map.exists(relayKey))
        refuse(this, kFailed, CMessage("Missing 'relay' key."));
    _relay.value(CIPAddress(map.get(relayKey)));
    if (_relay.value().family() != family)
        refuse(this, "Cannot set binding record from text.",
               CMessage("Incorrect ip address type for key 'relay' (giaddr)."));
    if (!map.exists("source_pool"))
        refuse(this, kFailed, CMessage("Missing 'source_pool' key."));
    _poolOID.value(map.getLong("source_pool"));
    if (map.exists("update_status"))
        _updateStatus.value(map.get("update_status"));
    if (map.exists("fixed"))
        _fixed.value(map.getBoolOr("fixed", false));
    _tidType.value(map.getULongOr("tid_type", 0));
    _tid.value(map.getOr("tid", std::string()));
    setBootProto(map.getOr("protocol", qel::CPrstBootProto::defaultText()));
    if (!map.exists("session_id"))
        refuse(this, kFailed, CMessage("Missing 'session_id' key."));
    _sessionId.value(map.getLong("session_id"));
    const std::pair<const char*, qel::CPrstAttr<CTimeT>*> times[] = {
        {"acked_potential_exp_time", &_ackTime}, {"recv_potential_exp_time", &_rcvTime},
        {"sent_potential_exp_time", &_sndTime},  {"start_time_of_state", &_stateStart},
        {"lease_exp_time", &_leaseExpire},       {"desired_lease_exp_time", &_desiredTime},
        {"client_last_trans_time", &_clientTime}};
    for (const auto& [key, column] : times)
        if (map.exists(key))
            column->value(date(key));
    CLeaseRecordText::readOptions(dhcpContext(), map, options());
    if (map.exists("state"))
        _state.value(map.get("state"));
    if (map.exists("request"))
        _request.value(map.get("request"));
}

std::string CPrstFBinding::string() const {
    auto* self = const_cast<CPrstFBinding*>(this);
    CStringMap map(false);
    writeKeys(map);
    map.setLong("oid", oid());
    map.setLong("source_pool", poolOID());
    map.set("ipaddr", ipAddress().string());
    map.set("relay", relay().string());
    map.set("mod_time", modTime().dateUTC());
    map.setLong("session_id", _sessionId.value());
    map.set("state", _state.value());
    map.set("request", _request.value());
    map.set("update_status", _updateStatus.value());
    map.set("fixed", fixed() ? "true" : "false");
    map.set("protocol", bootProto());
    map.setLong("underlying_oid", underlyingOID());
    map.setULong("tid_type", _tidType.value());
    map.set("tid", tid());
    map.set("acked_potential_exp_time", _ackTime.value().dateUTC());
    map.set("sent_potential_exp_time", _sndTime.value().dateUTC());
    map.set("desired_lease_exp_time", _desiredTime.value().dateUTC());
    map.set("lease_exp_time", _leaseExpire.value().dateUTC());
    map.set("recv_potential_exp_time", _rcvTime.value().dateUTC());
    map.set("client_last_trans_time", _clientTime.value().dateUTC());
    map.set("start_time_of_state", _stateStart.value().dateUTC());
    CStringMap lease(false);
    if (self->hasUnderlying()) {
        const std::string text = (*(*_underlying)).string();
        CStringMap keys(keyLines(text), "\n");
        for (const auto& [key, value] : keys)
            lease.set("ul_" + key, value);
    }
    const std::string lines = CLeaseRecordText::writeOptions(dhcpContext(), map, options());
    for (const CStringMap* part : {&map, &lease})
        CLeaseRecordText::checkLineBreaks(*part, "CPrstFBinding::string",
                                          "Cannot write a binding record as text.");
    return map.string() + lines + lease.string();
}

CPrstFBinding::ObjectListPtr CPrstFBinding::_run(const char* statement, const CStringMap& args,
                                                 int32_t batch) {
    return fastSelect(statement, args, qel::kPrstInstanceMode, qel::kPrstDBMode, batch);
}

bool CPrstFBinding::_ackedFilter(const CFAckedType& acked, CStringMap& args) const {
    const std::string name = acked.toString(acked.value());
    if (name == "ALL")
        return false;
    args.set("UPDATE_STATUS", name);
    return true;
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectByUnderlying(const CFSessionID& session,
                                                                   int32_t oid, int32_t batch) {
    CStringMap args(false);
    args.setLong("UNDERLYING_OID", oid);
    args.setLong("SESSION_ID", session.number());
    return _run("afbinding.underlying", args, batch);
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectByPool(int32_t poolOID, int32_t batch) {
    CStringMap args(false);
    args.setLong("POOL_OID", poolOID);
    return _run("afbinding.pool_oid", args, batch);
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectByPoolOrphaned(int32_t poolOID, bool orphaned,
                                                                     int32_t batch) {
    CStringMap args(false);
    args.setLong("POOL_OID", poolOID);
    args.set("ORPHANED", orphaned ? "true" : "false");
    return _run("afbinding.pool_oid_orphaned", args, batch);
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectByRangeStateAcked(
    const CFSessionID& session, const qel::CIPAddressRange& range, const CFBindingStateType& state,
    int32_t acked, int32_t batch) {
    CStringMap args(false);
    args.setLong("SESSION_ID", session.number());
    args.set("IP_ADDR_LOW", range.first().fat_string());
    args.set("IP_ADDR_UP", range.last().fat_string());
    args.set("STATE", state.toString(state.value()));
    args.set("UPDATE_STATUS", CFAckedType(acked).toString(acked));
    return _run("afbinding.range_unacked_state", args, batch);
}

CPrstFBinding::ObjectListPtr
CPrstFBinding::fastSelectByRangeState(const CFSessionID& session, const qel::CIPAddressRange& range,
                                      const CFBindingStateType& state, int32_t batch) {
    CStringMap args(false);
    args.setLong("SESSION_ID", session.number());
    args.set("IP_ADDR_LOW", range.first().fat_string());
    args.set("IP_ADDR_UP", range.last().fat_string());
    args.set("STATE", state.toString(state.value()));
    return _run("afbinding.rangestate", args, batch);
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectByPoolState(const CFSessionID& session,
                                                                  int32_t poolOID,
                                                                  const CFAckedType& acked,
                                                                  const CFBindingStateType& state,
                                                                  int32_t batch) {
    CStringMap args(false);
    args.setLong("SESSION_ID", session.number());
    args.setLong("POOL_OID", poolOID);
    const bool filtered = _ackedFilter(acked, args);
    args.set("STATE", state.toString(state.value()));
    return _run(filtered ? "afbinding.pool_state_unacked" : "afbinding.pool_state", args, batch);
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectByState(const CFSessionID& session,
                                                              const CFBindingStateType& state,
                                                              int32_t batch) {
    CStringMap args(false);
    args.setLong("SESSION_ID", session.number());
    args.set("STATE", state.toString(state.value()));
    return _run("afbinding.state", args, batch);
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectPage(const CFSessionID& session,
                                                           const CFAckedType& acked,
                                                           const CIPAddress& position,
                                                           int32_t batch) {
    CStringMap args(false);
    const bool filtered = _ackedFilter(acked, args);
    args.setLong("SESSION_ID", session.number());
    args.set("IPADDR", position.fat_string());
    return _run(filtered ? "afbinding.unacked.paging" : "afbinding.all.paging", args, batch);
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectByStateAcked(const CFSessionID& session,
                                                                   const CFAckedType& acked,
                                                                   int32_t state, int32_t batch) {
    CStringMap args(false);
    const bool filtered = _ackedFilter(acked, args);
    args.setLong("SESSION_ID", session.number());
    args.set("STATE", CFBindingStateType(state).toString(state));
    return _run(filtered ? "afbinding.state_unacked" : "afbinding.state", args, batch);
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectBySession(const CFSessionID& session,
                                                                const CFAckedType& acked,
                                                                int32_t batch) {
    CStringMap args(false);
    const bool filtered = _ackedFilter(acked, args);
    args.setLong("SESSION_ID", session.number());
    return _run(filtered ? "afbinding.unacked" : "afbinding.all", args, batch);
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectRec(const CIPAddress& address,
                                                          int32_t batch) {
    if (id().isMultiLevel())
        QEL_THROW(qel::CPrstException<2>, "CPrstFBinding::fastSelectRec",
                  CMessage("Cannot select persistent objects."), CMessage("Incompatible types."));
    CStringMap args(false);
    args.set("IPADDR", address.fat_string());
    return _run("afbinding.addr_only", args, batch);
}

CPrstFBinding::ObjectListPtr CPrstFBinding::fastSelectByAddr(const CFSessionID& session,
                                                             const CIPAddress& address,
                                                             int32_t batch) {
    CStringMap args(false);
    args.set("IPADDR", address.fat_string());
    args.setLong("SESSION_ID", session.number());
    return _run("afbinding.addr", args, batch);
}

} // namespace qel
