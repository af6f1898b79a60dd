// class_b/dhcp/dhcp_database/CPrstPending.cpp
#include "class_b/dhcp/dhcp_database/CPrstPending.h"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/CPrstException.h"
#include "class_a/oodb_persistence/PrstColumnCopy.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_b/dhcp/dhcp_database/CBinding4Identifier.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

namespace qel {

template <class KEY>
CPrstPending::CPrstPending(std::in_place_t, CPrstDHCPContext* context, const KEY& key,
                           const std::string& table, bool persistent)
    : Core(context, key, table, persistent),
      _ipAddress("IPADDR", CDBFieldType::dbTypeIPAddress(), table, context->defaultAddress(), this),
      _relay("RELAY", CDBFieldType::dbTypeIPAddress(), table, context->defaultAddress(), this),
      _poolOID("POOL_OID", CDBFieldType::dbTypeLong(), table, -1, this),
      _offerTime("OFFER_TIME", CDBFieldType::dbTypeTimeStamp(), table, CTimeT(0), this) {}

CPrstPending::CPrstPending(CPrstDHCPContext* context, const std::string& className,
                           const std::string& table, bool persistent)
    : CPrstPending(std::in_place, context, className, table, persistent) {}

CPrstPending::CPrstPending(CPrstDHCPContext* context, const qel::CPrstID& id,
                           const std::string& table, bool persistent)
    : CPrstPending(std::in_place, context, id, table, persistent) {}

// The columns that a copy and copyFrom take: all of them.
#define QEL_PENDING_COLUMNS(X) X(_ipAddress) X(_relay) X(_poolOID) X(_offerTime)

CPrstPending::CPrstPending(const CPrstPending& other)
    : Core(other) QEL_PENDING_COLUMNS(QEL_PRST_COPY_COLUMN) {}

CPrstPending::~CPrstPending() = default;

std::string CPrstPending::sqlColumn(const std::string& key) const {
    return key == "source_pool" ? "T.POOL_OID" : "T." + key;
}

const CBindingIdentifier& CPrstPending::setIdentifier(const CBindingIdentifier& id) {
    id.writeToPending(*this);
    return _ownIdentifier() = id;
}

const CBindingIdentifier& CPrstPending::identifier() {
    CBindingIdentifier& own = _ownIdentifier();
    own.readFromPending(*this);
    return own;
}

int32_t CPrstPending::age() const {
    return static_cast<int32_t>(CTimeT::now().value() - _offerTime.value().value());
}

void CPrstPending::_refuseComplex() const {
    if (id().isMultiLevel())
        QEL_THROW(qel::CPrstException<2>, "CPrstPending::fastSelectRec",
                  CMessage("Cannot select persistent objects."), CMessage("Incompatible types."));
}

CPrstPending::ObjectListPtr CPrstPending::fastSelectRec(uint32_t minimumAge, int32_t mode,
                                                        int32_t batch) {
    _refuseComplex();
    CStringMap args(false);
    args.setInt64("OFFER_TIME", CTimeT::now().value() - static_cast<int64_t>(minimumAge));
    return fastSelect("pending.min_age", args, qel::kPrstInstanceMode, mode, batch);
}

CPrstPending::ObjectListPtr CPrstPending::fastSelectRec(int32_t poolOID, int32_t mode,
                                                        int32_t batch) {
    _refuseComplex();
    CStringMap args(false);
    args.setLong("POOL_OID", poolOID);
    return fastSelect("pending.pool_oid", args, qel::kPrstInstanceMode, mode, batch);
}

CPrstPending::ObjectListPtr CPrstPending::fastSelectRec(const CBindingIdentifier& identity,
                                                        const CIPAddress& relay, int32_t mode,
                                                        int32_t batch) {
    _refuseComplex();
    CStringMap args(false);
    args.set("RELAY", relay.fat_string());
    identity.writePendingArgs(*this, args);
    return fastSelect(pcsnBidRelay(dhcpContext()), args, qel::kPrstInstanceMode, mode, batch);
}

CPrstPending::ObjectListPtr CPrstPending::fastSelectAll(int32_t batch) {
    return fastSelect(allTag(), CStringMap(false), qel::kPrstInstanceMode, qel::kPrstDBMode, batch);
}

void CPrstPending::setArgs(const CBinding6Identifier&, CStringMap&) {
    QEL_THROW(qel::CPrstException<10>, "CPrstPending::setArgs",
              CMessage("Cannot set arguments for an ipv6 binding identifier."),
              CMessage("Identifier type '%1' is not compatible with type '%2'.")
                  << std::string("CBinding6Identifier") << userClassName());
}

void CPrstPending::setArgs(const CBinding4Identifier&, CStringMap&) {
    QEL_THROW(qel::CPrstException<10>, "CPrstPending::setArgs",
              CMessage("Cannot set arguments for an ipv4 binding identifier."),
              CMessage("Identifier type '%1' is not compatible with type '%2'.")
                  << std::string("CBinding4Identifier") << userClassName());
}

void CPrstPending::copyFrom(const CPrstPending& other) {
    qel::CFirstClassObject<CIPrstPending>::operator=(other);
    QEL_PENDING_COLUMNS(QEL_PRST_ASSIGN_COLUMN)
}

#undef QEL_PENDING_COLUMNS

CPrstPending& CPrstPending::operator=(const CPrstPending& other) {
    if (&other != this)
        copyFrom(other);
    return *this;
}

const std::string& CPrstPending::pcsnBidRelay(const CPrstDHCPContext* context) {
    static const std::string four("pending4.bid_relay"), six("pending6.bid_relay");
    return CLeaseRecordText::familyStatement(context, "CPrstPending::pcsnBidRelay",
                                             "Cannot resolve sql statement name.", four, six);
}

void CPrstPending::string(const std::string& text) {
    _set(CStringMap(text, "\n"));
}

namespace {

[[noreturn]] void refuse(const CPrstPending* record, const CMessage& reason) {
    qel::throwException<CException>(
        QEL_SITE, qel::typeName<const CPrstPending*>(), "CPrstPending::_set",
        CMessage("Cannot set a pending record from text."), reason, CException::Error, record);
}

} // namespace

// A replicated offer reads back the form written below; the address and relay must be of the
// record's family and the times real dates.
void CPrstPending::_set(const CStringMap& map) {
    for (const char* key : {"ipaddr", "relay", "offer_time"})
        if (!map.exists(key))
            refuse(this, CMessage("Missing '%1' key.") << key);
    if (map.exists("oid"))
        setOID(map.getLong("oid"));
    _preDeserialize(map);
    const int32_t family = dhcpContext()->defaultAddress().family();
    for (const auto& [key, column] :
         {std::pair<const char*, qel::CPrstAttr<CIPAddress>*>{"ipaddr", &_ipAddress},
          {"relay", &_relay}}) {
        column->value(CIPAddress(map.get(key)));
        if (column->value().family() != family)
            refuse(this, CMessage("Incorrect ip address type for key '%1'.") << key);
    }
    _poolOID.value(map.getLongOr("source_pool", -1));
    for (const char* key : {"offer_time", "mod_time"}) {
        if (!map.exists(key))
            continue;
        CTimeT time(0);
        if (!time.parseDateUTC(map.get(key)))
            refuse(this, CMessage("Invalid date '%1' for key '%2'.") << map.get(key) << key);
        if (std::string(key) == "offer_time")
            setOfferTime(time);
        else
            setModTime(time);
    }
}

std::string CPrstPending::string() const {
    CStringMap map(false);
    writeKeys(map);
    map.set("offer_time", offerTime().dateUTC());
    map.setLong("source_pool", poolOid());
    map.set("ipaddr", ipAddress().string());
    map.set("relay", relay().string());
    map.set("mod_time", modTime().dateUTC());
    map.setLong("oid", oid());
    return map.string();
}

} // namespace qel
