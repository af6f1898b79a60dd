// class_b/dhcp/dhcp_database/CPrstBinding.cpp
#include "class_b/dhcp/dhcp_database/CPrstBinding.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CDBStatementFileReader.h"
#include "class_a/oodb_persistence/COIDTranslator.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/PrstColumnCopy.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/security/CAccessToken.h"
#include "class_a/standard/CIPAddressRange.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPStatements.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <iterator>
#include <set>
#include <string_view>
#include <vector>

namespace qel {

namespace {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// The protocol of a binding that names none: its family's.
std::string defaultProtocol(CPrstDHCPContext* context) {
    static const std::string v6("dhcpv6");
    return context->family() == 6 ? v6 : qel::CPrstBootProto::defaultText();
}

// The catalogue's statement, shared without an owner: the controller's reader is filled once
// and outlives the records made on it.
std::shared_ptr<const qel::CDBStatementSpec> derivedSpec(CPrstDHCPContext* context,
                                                         const std::string& name) {
    qel::CPrstController* controller = context->prstContext().controller();
    if (controller != nullptr) {
        const auto& statements = controller->statementReader().statements();
        const auto it = statements.find(name);
        if (it != statements.end())
            return std::shared_ptr<const qel::CDBStatementSpec>(
                std::shared_ptr<const qel::CDBStatementSpec>(), &it->second);
    }
    auto spec = std::make_shared<qel::CDBStatementSpec>();
    spec->setName(name);
    spec->setFunctionName("COUNT");
    return spec;
}

} // namespace

template <class KEY>
CPrstBinding::CPrstBinding(std::in_place_t, CPrstDHCPContext* context, const KEY& key,
                           const std::string& table, bool persistent)
    : Core(context, key, table, persistent),
      _options("OPTIONS", CDBFieldType::dbTypeCObject(), table,
               context->newOptionStore("binding-options"), this),
      _ipAddress("IPADDR", CDBFieldType::dbTypeIPAddress(), table, context->defaultAddress(), this),
      _relay("RELAY", CDBFieldType::dbTypeIPAddress(), table, context->defaultAddress(), this),
      _bootProto("BOOT_PROTO", CDBFieldType::dbTypeBootProto(), table,
                 qel::CPrstBootProto(defaultProtocol(context)), this),
      _leaseCommit("LEASE_COMMIT", CDBFieldType::dbTypeTimeStamp(), table, CTimeT(0), this),
      _leaseExpire("LEASE_EXPIRE", CDBFieldType::dbTypeTimeStamp(), table, CTimeT(0), this),
      _leaseDuration("LEASE_DURATION", CDBFieldType::dbTypeUInt32(), table, 0u, this),
      _fixed("FIXED", CDBFieldType::dbTypeBool(), table, false, this),
      _tidType("TID_TYPE", CDBFieldType::dbTypeUInt32(), table, 0u, this),
      _tid("TID", CDBFieldType::dbTypeString(), table, std::string(), this),
      _poolOID("POOL_OID", CDBFieldType::dbTypeLong(), table, 0, this),
      _accountOID("ACCOUNT_OID", CDBFieldType::dbTypeLong(), table, 0, this),
      _bindingsCount("BINDINGS_COUNT", CDBFieldType::dbTypeULong(), table,
                     derivedSpec(context, CPrstDHCPStatements::genericCount()), this),
      _tidCount("TID_COUNT", CDBFieldType::dbTypeULong(), table,
                derivedSpec(context, CPrstDHCPStatements::bindingCountTypeTid()), this),
      _policies("POLICIES", CDBFieldType::dbTypeString(), table, std::string(), this) {}

CPrstBinding::CPrstBinding(CPrstDHCPContext* context, const std::string& className,
                           const std::string& table, bool persistent)
    : CPrstBinding(std::in_place, context, className, table, persistent) {}

CPrstBinding::CPrstBinding(CPrstDHCPContext* context, const qel::CPrstID& id,
                           const std::string& table, bool persistent)
    : CPrstBinding(std::in_place, context, id, table, persistent) {}

// The columns that a copy and copyFrom take alike; a copy also takes the options, the counts
// and the policies, copyFrom a clone of the options.
#define QEL_BINDING_COLUMNS(X)                                                                     \
    X(_ipAddress) X(_relay) X(_bootProto) X(_leaseCommit) X(_leaseExpire) X(_leaseDuration)        \
    X(_fixed) X(_tidType) X(_tid) X(_poolOID) X(_accountOID)

CPrstBinding::CPrstBinding(const CPrstBinding& other)
    : Core(other), _options(other._options, this) QEL_BINDING_COLUMNS(QEL_PRST_COPY_COLUMN),
      _bindingsCount(other._bindingsCount, this), _tidCount(other._tidCount, this),
      _policies(other._policies, this) {}

CPrstBinding::~CPrstBinding() = default;

void CPrstBinding::_postConstruction(int32_t flag) {
    CIPrstBinding::_postConstruction(flag);
    if (flag != 0 && !isPrototypeInstance())
        securedObject().securedMemberships().addMembershipIfAbsent(qel::CDomainID::allDevices(),
                                                                   qel::CDomainID::Device);
}

qel::CGeneralPtr<qel::CQuerySpec> CPrstBinding::querySpec() const {
    qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(131));
    spec.get()->add("IPADDR", ipAddress().string());
    return spec;
}

std::string CPrstBinding::sqlColumn(const std::string& key) const {
    if (key == "source_pool")
        return "T.POOL_OID";
    if (key == "source_account")
        return "T.ACCOUNT_OID";
    if (key == "giaddr")
        return "T.RELAY";
    return "T." + key;
}

void CPrstBinding::setOptions(const COptionPtr& options) {
    _options = options;
}

COptionPtr CPrstBinding::options() {
    return _options.modify();
}

COptionPtr CPrstBinding::options() const {
    return _options.value();
}

void CPrstBinding::setIdentifier(const CBindingIdentifier& id) {
    id.writeToBinding(*this);
    _ownIdentifier() = id;
}

const CBindingIdentifier& CPrstBinding::identifier() {
    CBindingIdentifier& own = _ownIdentifier();
    own.readFromBinding(*this);
    return own;
}

void CPrstBinding::_updateExpire() {
    // The duration widens as an unsigned number: an infinite lease ends 2^32 - 1 seconds on.
    _leaseExpire.value(
        CTimeT(_leaseCommit.value().value() + static_cast<int64_t>(_leaseDuration.value())));
}

void CPrstBinding::setLeaseCommit(const CTimeT& time) {
    _leaseCommit.value(time);
    _updateExpire();
}

void CPrstBinding::setLeaseDuration(uint32_t seconds) {
    _leaseDuration.value(seconds);
    _updateExpire();
}

void CPrstBinding::setBootProto(const std::string& protocol) {
    _bootProto.value(qel::CPrstBootProto(protocol));
}

void CPrstBinding::setTidType(const CDHCPTIDType& type) {
    _tidType.value(static_cast<uint32_t>(type.value()));
}

CDHCPTIDType CPrstBinding::tidType() const {
    return CDHCPTIDType(static_cast<int32_t>(_tidType.value()));
}

uint32_t CPrstBinding::remainingLeaseTime() const {
    if (_leaseDuration.value() == kInfinite)
        return kInfinite;
    const int64_t left = _leaseCommit.value().value() +
                         static_cast<int64_t>(_leaseDuration.value()) - CTimeT::now().value();
    // An expired lease has nothing left; a finite one never reads as infinite.
    if (left <= 0)
        return 0;
    return left >= kInfinite ? kInfinite - 1 : static_cast<uint32_t>(left);
}

CTimeT CPrstBinding::reclaimTime(int32_t days, const CTimeT& lag, uint32_t percent,
                                 bool shortage) const {
    int64_t hold = lag.value();
    if (!shortage) {
        const int64_t share =
            static_cast<int64_t>(static_cast<uint64_t>(_leaseDuration.value()) * percent / 100);
        if (share >= hold)
            hold = share;
    }
    int64_t reclaim = _leaseExpire.value().value() + hold;
    if (days > 0) {
        const int64_t least = _leaseCommit.value().value() + static_cast<int64_t>(days) * 86400;
        if (reclaim < least)
            reclaim = least;
    }
    return CTimeT(reclaim);
}

void CPrstBinding::setArgs(const CBinding6Identifier&, CStringMap&) {
    QEL_THROW(qel::CPrstException<10>, "CPrstBinding::setArgs",
              CMessage("Cannot set arguments for an ipv6 binding identifier."),
              CMessage("Identifier type '%1' is not compatible with type '%2'.")
                  << std::string("CBinding6Identifier") << userClassName());
}

void CPrstBinding::setArgs(const CBinding4Identifier&, CStringMap&) {
    QEL_THROW(qel::CPrstException<10>, "CPrstBinding::setArgs",
              CMessage("Identifier type: CBinding4Identifier"
                       "', is incompatible with class '" + userClassName() + "'."),
              CMessage("Incompatible types."));
}

void CPrstBinding::copyFrom(const CPrstBinding& other) {
    qel::CFirstClassObject<CIPrstBinding>::operator=(other);
    securedObject().setMemberships(other.securedObject().securedMemberships());
    const COptionPtr& store = other._options.value();
    if (store.isValid())
        _options.value(store.get()->clone(store.get()->context(), nullptr));
    else
        _options.value(store);
    QEL_BINDING_COLUMNS(QEL_PRST_ASSIGN_COLUMN)
}

#undef QEL_BINDING_COLUMNS

CPrstBinding& CPrstBinding::operator=(const CPrstBinding& other) {
    if (&other != this)
        copyFrom(other);
    return *this;
}

CPrstBinding& CPrstBinding::operator=(const CStringMap& map) {
    _set(map);
    return *this;
}

void CPrstBinding::string(const std::string& text) {
    _set(CStringMap(text, "\n"));
}

void CPrstBinding::_readAddress(const CStringMap&, const std::string& value,
                                qel::CPrstAttr<CIPAddress>& column, const char* reason) {
    column.value(CIPAddress(value));
    // The published error catalogue gives this method text.
    if (column.value().family() != dhcpContext()->defaultAddress().family())
        QEL_THROW(CException, "CPrstBinding::_set",
                  CMessage("Cannot set binding record from text."), CMessage(reason));
}

namespace {

[[noreturn]] void missing(const CPrstBinding* record, const char* key) {
    qel::throwException<CException>(
        QEL_SITE, qel::typeName<const CPrstBinding*>(), "CPrstBinding::_set",
        CMessage("Failed to set a binding record from text."), CMessage("Missing '%1' key.") << key,
        CException::Error, record);
}

CTimeT dateOf(const CPrstBinding* record, const CStringMap& map, const char* key) {
    CTimeT time(0);
    if (!time.parseDateUTC(map.get(key)))
        qel::throwException<CException>(
            QEL_SITE, qel::typeName<const CPrstBinding*>(), "CPrstBinding::_set",
            CMessage("Failed to set a binding record from text."),
            CMessage("Invalid date '%1' for key '%2'.") << map.get(key) << key, CException::Error,
            record);
    return time;
}

} // namespace

uint32_t CPrstBinding::_durationOf(const CStringMap& map, const char* key) const {
    if (context()->flag())
        return map.strictULong(key);
    std::string value = map.getOr(key, "infinite");
    if (value.empty() || value == "infinite")
        return kInfinite;
    // Fields of up to nine digits between ':'; the parser alone reads junk as 0.
    bool digits = value.find_first_not_of("0123456789:") == std::string::npos;
    for (size_t start = 0; digits && start <= value.size();) {
        const size_t end = std::min(value.find(':', start), value.size());
        digits = end - start <= 9;
        start = end + 1;
    }
    CTimeT duration(0);
    // The published error catalogue gives this method text.
    if ((!digits && value != "infinity") || !duration.parseDuration(value))
        QEL_THROW(CException, "CPrstBinding::_set",
                  CMessage("Failed to set a binding record from text."),
                  CMessage("Invalid duration '%1' for key '%2'.") << value << key);
    return static_cast<uint32_t>(static_cast<uint64_t>(duration.value()));
}

std::string CPrstBinding::_durationText(uint32_t seconds) const {
    if (context()->flag())
        return std::to_string(seconds);
    if (seconds == kInfinite)
        return "infinite";
    return CTimeT(seconds).durationString();
}

void CPrstBinding::_set(const CStringMap& map) {
    _refuseUnwritable(map, "CPrstBinding::_set", "Failed to set a binding record from text.");
    if (map.exists("oid"))
        setOID(map.strictLong("oid"));
    _preDeserialize(map);
    if (map.exists("mod_time"))
        setModTime(dateOf(this, map, "mod_time"));
    if (!map.exists("ipaddr"))
        missing(this, "ipaddr");
    _readAddress(map, map.get("ipaddr"), _ipAddress, "Incorrect ip address type for key 'ipaddr'.");
    const char* relayKey = map.exists("relay") ? "relay" : "giaddr";
    if (!map.exists(relayKey))
        missing(this, "relay");
    _readAddress(map, map.get(relayKey), _relay,
                 "Incorrect ip address type for key 'relay' (giaddr).");
    _fixed.value(map.getBoolOr("fixed", true));
    _tidType.value(map.strictULongOr("tid_type", 0));
    _tid.value(map.getOr("tid", std::string()));
    setBootProto(map.getOr("protocol", defaultProtocol(dhcpContext())));
    _poolOID.value(poolOIDByName(map.getOr("source_pool", "0")));
    _accountOID.value(
        CLeaseRecordText::accountOID(dhcpContext(), map.getOr("source_account", "0")));
    _policies.value(map.getOr("policies", std::string()));
    CDHCPRecordText::readDomains(*this, map, true);
    setLeaseCommit(map.exists("lease_commit") ? dateOf(this, map, "lease_commit") : CTimeT(0));
    if (!map.exists("lease_duration"))
        missing(this, "lease_duration");
    setLeaseDuration(_durationOf(map, "lease_duration"));
    CLeaseRecordText::readOptions(dhcpContext(), map, options());
}

std::string CPrstBinding::string() const {
    // The pairs as a string map of them would write them (in key order, a kind's key that the
    // binding sets too keeping the binding's value), merged without a map or a sort: the kind's
    // keys and the JSON options come in a small map, the binding's own pairs in key order.
    CStringMap keys(false);
    writeKeys(keys);
    enum Own {
        kDomains, kFixed, kIpaddr, kLeaseCommit, kLeaseDuration, kLeaseExpire, kModTime, kOid,
        kPolicies, kProtocol, kRelay, kSourceAccount, kSourcePool, kTid, kTidType, kOwnCount
    };
    static constexpr std::string_view kOwnKeys[kOwnCount] = {
        "domains", "fixed", "ipaddr", "lease_commit", "lease_duration", "lease_expire",
        "mod_time", "oid", "policies", "protocol", "relay", "source_account", "source_pool",
        "tid", "tid_type"};
    static_assert(std::is_sorted(std::begin(kOwnKeys), std::end(kOwnKeys)));
    // Made in the order that decides which failure is reported first.
    std::string own[kOwnCount];
    own[kFixed] = fixed() ? "true" : "false";
    own[kTidType] = std::to_string(_tidType.value());
    own[kTid] = tid();
    own[kProtocol] = bootProto();
    own[kLeaseCommit] = leaseCommit().dateUTC();
    own[kLeaseExpire] = leaseExpire().dateUTC();
    auto* self = const_cast<CPrstBinding*>(this);
    if (context()->flag()) {
        own[kSourcePool] = std::to_string(poolOID());
        own[kSourceAccount] = std::to_string(accountOID());
    } else {
        own[kSourcePool] = poolOID() == 0 ? "0" : self->poolName(poolOID());
        if (own[kSourcePool].empty())
            own[kSourcePool] = "0";
        own[kSourceAccount] = CLeaseRecordText::accountName(dhcpContext(), accountOID());
    }
    own[kIpaddr] = ipAddress().string();
    own[kRelay] = relay().string();
    own[kModTime] = modTime().dateUTC();
    own[kPolicies] = policies();
    own[kDomains] = securedObject().string();
    own[kOid] = std::to_string(oid());
    own[kLeaseDuration] = _durationText(leaseDuration());
    // The JSON options join the kind's keys; the option lines follow every pair.
    const std::string lines = CLeaseRecordText::writeOptions(dhcpContext(), keys, options());
    size_t length = lines.size();
    for (const auto& [key, value] : keys)
        length += key.size() + value.size() + 2;
    for (size_t i = 0; i < kOwnCount; ++i)
        length += kOwnKeys[i].size() + own[i].size() + 2;
    std::string text;
    text.reserve(length);
    auto write = [&](std::string_view key, const std::string& value) {
        // Two scans for a byte each, not a look-up of each byte in a set.
        if (value.find('\n') != std::string::npos || value.find('\r') != std::string::npos)
            CLeaseRecordText::checkLineBreaks({{std::string(key), value}}, "CPrstBinding::string",
                                              "Cannot write a binding record as text.");
        text += key;
        text += '=';
        text += value;
        text += '\n';
    };
    // A kind's key set again by the binding takes its value in its first place.
    size_t next = 0;
    for (const auto& [key, value] : keys) {
        for (; next < kOwnCount && kOwnKeys[next] < key; ++next)
            write(kOwnKeys[next], own[next]);
        if (next < kOwnCount && kOwnKeys[next] == key)
            write(key, own[next++]);
        else
            write(key, value);
    }
    for (; next < kOwnCount; ++next)
        write(kOwnKeys[next], own[next]);
    text += lines;
    return text;
}

void CPrstBinding::_refuseComplex(const char* method) const {
    if (id().isMultiLevel())
        QEL_THROW(qel::CPrstException<2>, method,
                  CMessage("Cannot select persistent binding objects."),
                  CMessage("Incompatible types."));
}

void CPrstBinding::_domainFilter(const qel::CAccessToken& token, CStringMap& args) const {
    CLeaseRecordText::domainFilter(token, id().simpleID().prototype(), args);
}

CPrstBinding::ObjectListPtr
CPrstBinding::_selectByIdentity(const char* method, const std::string& statement,
                                const char* addressKey, const CIPAddress* address,
                                const CBindingIdentifier& identity, const qel::CAccessToken* token,
                                int32_t mode, int32_t batch) {
    CStringMap args(false);
    _identityArgs(method, addressKey, address, identity, token, args);
    return fastSelect(statement, args, qel::kPrstInstanceMode, mode, batch);
}

void CPrstBinding::_identityArgs(const char* method, const char* addressKey,
                                 const CIPAddress* address, const CBindingIdentifier& identity,
                                 const qel::CAccessToken* token, CStringMap& args) {
    _refuseComplex(method);
    if (address != nullptr)
        args.set(addressKey, address->fat_string());
    identity.writeBindingArgs(*this, args);
    if (token != nullptr)
        _domainFilter(*token, args);
}

void CPrstBinding::fastSelectRecRows(const CBindingIdentifier& identity,
                                     const qel::CAccessToken& token, int32_t mode, int32_t batch,
                                     qel::CDBRecordBatch& rows) {
    CStringMap args(false);
    _identityArgs("CPrstBinding::fastSelectRecRows", nullptr, nullptr, identity, &token, args);
    fastSelectRecords(pcsnDomBid(dhcpContext()), args, mode, batch, rows);
}

void CPrstBinding::fastSelectRecRows(const CIPAddress& address, int32_t mode, int32_t batch,
                                     qel::CDBRecordBatch& rows) {
    _refuseComplex("CPrstBinding::fastSelectRecRows");
    CStringMap args(false);
    args.set("IPADDR", address.fat_string());
    fastSelectRecords(CPrstDHCPStatements::bindingAddr(), args, mode, batch, rows);
}

CPrstBinding::ObjectListPtr CPrstBinding::fastSelectRec(const CBindingIdentifier& identity,
                                                        const qel::CAccessToken& token,
                                                        int32_t mode, int32_t batch) {
    return _selectByIdentity("CPrstBinding::fastSelectRec", pcsnDomBid(dhcpContext()), nullptr,
                             nullptr, identity, &token, mode, batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::fastSelectRec(const std::string& tid,
                                                        const CDHCPTIDType& type, int32_t mode,
                                                        int32_t batch) {
    _refuseComplex("CPrstBinding::fastSelectRec");
    CStringMap args(false);
    args.set("TID", tid);
    args.setULong("TID_TYPE", static_cast<uint32_t>(type.value()));
    return fastSelect(CPrstDHCPStatements::bindingTid(), args, qel::kPrstInstanceMode, mode, batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::fastSelectRec(const CIPAddress& address, int32_t mode,
                                                        int32_t batch) {
    _refuseComplex("CPrstBinding::fastSelectRec");
    CStringMap args(false);
    args.set("IPADDR", address.fat_string());
    return fastSelect(CPrstDHCPStatements::bindingAddr(), args, qel::kPrstInstanceMode, mode,
                      batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::fastSelectRec(const CIPAddress& address,
                                                        const qel::CAccessToken& token,
                                                        int32_t mode, int32_t batch) {
    _refuseComplex("CPrstBinding::fastSelectRec");
    CStringMap args(false);
    args.set("IPADDR", address.fat_string());
    _domainFilter(token, args);
    return fastSelect(CPrstDHCPStatements::bindingDomAddr(), args, qel::kPrstInstanceMode, mode,
                      batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::fastSelectRec(const CBindingIdentifier& identity,
                                                        const CIPAddress& relay,
                                                        const qel::CAccessToken& token,
                                                        int32_t mode, int32_t batch) {
    return _selectByIdentity("CPrstBinding::fastSelectRec", pcsnDomBidRelay(dhcpContext()), "RELAY",
                             &relay, identity, &token, mode, batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::fastSelectIDByAddr(const CBindingIdentifier& identity,
                                                             const CIPAddress& address,
                                                             const qel::CAccessToken& token,
                                                             int32_t mode, int32_t batch) {
    return _selectByIdentity("CPrstBinding::fastSelectIDByAddr", pcsnDomBidAddr(dhcpContext()),
                             "IPADDR", &address, identity, &token, mode, batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::selectByPoolPaged(int32_t poolOID, int32_t oid,
                                                            int32_t batch) {
    CStringMap args(false);
    args.setLong("POOL_OID", poolOID);
    args.setLong("OID", oid);
    return fastSelect(CPrstDHCPStatements::bindingPoolOidPaged(), args, qel::kPrstInstanceMode,
                      qel::kPrstDBMode, batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::selectByPool(int32_t poolOID, int32_t batch) {
    CStringMap args(false);
    args.setLong("POOL_OID", poolOID);
    return fastSelect(CPrstDHCPStatements::bindingPoolOid(), args, qel::kPrstInstanceMode,
                      qel::kPrstDBMode, batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::selectAll(int32_t batch) {
    return fastSelect(allTag(), CStringMap(false), qel::kPrstInstanceMode, qel::kPrstDBMode, batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::selectByRange(const qel::CIPAddressRange& range,
                                                        int32_t batch) {
    CStringMap args(false);
    args.set("IP_ADDR_LOW", range.first().fat_string());
    args.set("IP_ADDR_UP", range.last().fat_string());
    return fastSelect(CPrstDHCPStatements::bindingRange(), args, qel::kPrstInstanceMode,
                      qel::kPrstDBMode, batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::selectExpired(const CTimeT& first, const CTimeT& second,
                                                        int32_t batch) {
    CStringMap args(false);
    args.setInt64("T1", first.value());
    args.setInt64("T2", second.value());
    return fastSelect(CPrstDHCPStatements::bindingExpired(), args, qel::kPrstInstanceMode,
                      qel::kPrstDBMode, batch);
}

CPrstBinding::ObjectListPtr CPrstBinding::selectExpiredInPool(const CTimeT& first,
                                                              const CTimeT& second, int32_t poolOID,
                                                              int32_t batch) {
    CStringMap args(false);
    args.setInt64("T1", first.value());
    args.setInt64("T2", second.value());
    args.setLong("POOL_OID", poolOID);
    return fastSelect(CPrstDHCPStatements::bindingPoolExpired(), args, qel::kPrstInstanceMode,
                      qel::kPrstDBMode, batch);
}

uint32_t CPrstBinding::bindingsCount() {
    return _bindingsCount.value();
}

uint32_t CPrstBinding::tidCount(const CDHCPTIDType& type, const std::string& tid) {
    CStringMap args(false);
    args.setULong("TID_TYPE", static_cast<uint32_t>(type.value()));
    args.set("TID", tid);
    return _tidCount.value(args);
}

#define QEL_BINDING_RESOLVER(name, suffix, message)                                                \
    const std::string& CPrstBinding::name(const CPrstDHCPContext* context) {                       \
        static const std::string four("binding4." suffix), six("binding6." suffix);                \
        return CLeaseRecordText::familyStatement(context, "CPrstBinding::" #name, message, four,   \
                                                 six);                                             \
    }
QEL_BINDING_RESOLVER(pcsnBid, "bid", "Cannot resolve SQL statement name.")
QEL_BINDING_RESOLVER(pcsnBidRelay, "bid_relay", "Cannot resolve sql statement name.")
QEL_BINDING_RESOLVER(pcsnDomBid, "dom_bid", "Cannot resolve sql statement name.")
QEL_BINDING_RESOLVER(pcsnDomBidAddr, "dom_bid_addr", "Cannot resolve sql statement name.")
QEL_BINDING_RESOLVER(pcsnDomBidRelay, "dom_bid_relay", "Cannot resolve sql statement name.")
#undef QEL_BINDING_RESOLVER

} // namespace qel
