// class_b/dhcp/dhcp_database/CPrstPkt.cpp
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "class_a/prst_generic/CPersistentSecuredObject.inl"

#include "class_a/oodb/CDBFieldType.h"
#include "class_a/oodb_persistence/COIDTranslator.h"
#include "class_a/oodb_persistence/PrstColumnCopy.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/prst_generic/CPrstDeviceAccount.h"
#include "class_a/security/CSHA1Context.h"
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"
#include "class_b/dhcp/dhcp_database/CDHCPRecordText.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"

namespace qel {

// Keeps DHCP packets as rows and finds them again by client id, relay id or subscriber id. The
// public constructors delegate here for the columns. Text comes in through _set, which checks the
// keys and fills the columns, and string() writes them back with the options of a packet rebuilt
// from the stored bytes. commit() derives the key column from the type and both ids and looks for
// a duplicate before the base writes, so these are to be set before it. The look-ups hand named
// statements and their arguments to the base.
template <class... BASE_ARGS>
CPrstPkt::CPrstPkt(std::in_place_t, CPrstDHCPContext* context, BASE_ARGS&&... base)
    : Base(std::forward<BASE_ARGS>(base)...), _dhcpContext(context),
      _pktType("PKT_TYPE", CDBFieldType::dbTypeString(), tableOf(context), std::string(), this),
      _pkt("PKT", CDBFieldType::dbTypeHexStore(), tableOf(context), CHexStore(0, "-"), this),
      _primaryID("PRIMARY_ID", CDBFieldType::dbTypeHexStore(), tableOf(context), CHexStore(0, "-"),
                 this),
      _secondaryID("SECONDARY_ID", CDBFieldType::dbTypeHexStore(), tableOf(context),
                   CHexStore(0, "-"), this),
      _remoteID("RID", CDBFieldType::dbTypeHexStore(), tableOf(context), CHexStore(0, "-"), this),
      _circuitID("CID", CDBFieldType::dbTypeHexStore(), tableOf(context), CHexStore(0, "-"), this),
      _subscriberID("SID", CDBFieldType::dbTypeString(), tableOf(context), std::string(), this),
      _accountOID("ACCOUNT_OID", CDBFieldType::dbTypeLong(), tableOf(context), 0, this),
      _pktKey("PKT_KEY", CDBFieldType::dbTypeString(), tableOf(context), std::string(), this) {}

// The context is dereferenced while the base arguments are built, so it must not be null. The
// in_place tag selects the private template that sets up the columns.
CPrstPkt::CPrstPkt(CPrstDHCPContext* context, bool persistent)
    : CPrstPkt(std::in_place, context, &context->prstContext(), prstClassName(), false,
               tableOf(context), tableOf(context), persistent) {}

CPrstPkt::CPrstPkt(CPrstDHCPContext* context, const qel::CPrstID& id, bool persistent)
    : CPrstPkt(std::in_place, context, &context->prstContext(), id, tableOf(context), persistent) {}

// The columns that a copy and assign take: all of them.
#define QEL_PKT_COLUMNS(X)                                                                         \
    X(_pktType) X(_pkt) X(_primaryID) X(_secondaryID) X(_remoteID) X(_circuitID)                   \
    X(_subscriberID) X(_accountOID) X(_pktKey)

// No comma stands before the column list: each expanded column brings its own. The context pointer
// is shared with the source, not owned.
CPrstPkt::CPrstPkt(const CPrstPkt& other)
    : CPersistentSecuredObject(other),
      _dhcpContext(other._dhcpContext) QEL_PKT_COLUMNS(QEL_PRST_COPY_COLUMN) {}

CPrstPkt::~CPrstPkt() = default;

const std::string& CPrstPkt::prstClassName() {
    static const std::string name("CPrstPkt");
    return name;
}

const std::string& CPrstPkt::objectTypeName() {
    static const std::string name("historical_packet");
    return name;
}

// The family's text ends the name, so family 6 has "dhcp_pkts6" and the two families keep separate
// tables.
std::string CPrstPkt::tableOf(const CPrstDHCPContext* context) {
    return "dhcp_pkts" + context->protocolFamily().text();
}

// Maps the keys of the text form to columns of the statement's table T. Only keys spelled unlike
// their column need a case: "remote_id" gives "T.RID", while "primary_id" falls through to
// "T.primary_id", which SQL matches to PRIMARY_ID whatever the case.
std::string CPrstPkt::sqlColumn(const std::string& key) const {
    if (key == "remote_id")
        return "T.RID";
    if (key == "circuit_id")
        return "T.CID";
    if (key == "subscriber_id")
        return "T.SID";
    if (key == "source_account")
        return "T.ACCOUNT_OID";
    return "T." + key;
}

CPrstPkt* CPrstPkt::_newInstance(const qel::CPrstID& id, bool persistent) {
    auto* made = new CPrstPkt(_dhcpContext, id, persistent);
    // The new object takes over this one's instance mode; the overload without an identity leaves
    // the mode as constructed.
    made->setInstanceMode(instanceMode());
    return made;
}

CPrstPkt* CPrstPkt::_newInstance(bool persistent) {
    return new CPrstPkt(_dhcpContext, persistent);
}

// The secondary id is not part of the spec, so packets that differ only in it give the same one.
qel::CGeneralPtr<qel::CQuerySpec> CPrstPkt::querySpec() const {
    qel::CGeneralPtr<qel::CQuerySpec> spec(new qel::CQuerySpec(135));
    spec.get()->add("PRIMARY_ID", primaryID().string());
    spec.get()->add("PKT_TYPE", pktType());
    return spec;
}

// The record keeps its own context, and with it its family. PKT_KEY comes along with the other
// columns and is derived afresh when the changed record is committed. A new column has to join
// QEL_PKT_COLUMNS, or it is left out here.
void CPrstPkt::assign(const CPrstPkt& other) {
    qel::CFirstClassObject<CPrstPkt>::operator=(other);
    securedObject().setMemberships(other.securedObject().securedMemberships());
    QEL_PKT_COLUMNS(QEL_PRST_ASSIGN_COLUMN)
}

#undef QEL_PKT_COLUMNS

// The result is 40 hex digits for SHA-1's 20 bytes. Stored rows hold keys made this way, so
// another part order or format would no longer match them.
std::string CPrstPkt::keyOf(const std::string& type, const CHexStore& primary,
                            const CHexStore& secondary) {
    qel::CSHA1Context sha;
    for (const std::string& part : {type, primary.string(), secondary.string()}) {
        // The length keeps the borders between the parts: "ab" and "c" give "2:ab1:c", "a" and
        // "bc" give "1:a2:bc", though both join to "abc". An empty part still adds "0:".
        const std::string field = std::to_string(part.size()) + ":" + part;
        sha.update(reinterpret_cast<const unsigned char*>(field.data()),
                   static_cast<uint32_t>(field.size()));
    }
    const CHexStore digest = sha.digest();
    static const char* const kHex = "0123456789abcdef";
    std::string text;
    for (uint32_t i = 0; i < digest.size(); ++i) {
        // Unsigned, since a negative char would give a negative index below. Byte 0xA7 gives 'a'
        // from its high half and '7' from its low half.
        const auto byte = static_cast<unsigned char>(digest.rawData()[i]);
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

// Only a changed record that is not deleted is stamped and checked; others go straight to the base
// commit. The check reads the database through a second object, so this record's own columns stay
// as they are.
void CPrstPkt::commit(int32_t argument, int32_t mode) {
    if (isModified() && !isDeleted()) {
        // Derived at the last moment from the current values, so the setters may run in any order
        // before a commit.
        _pktKey.value(keyOf(pktType(), primaryID(), secondaryID()));
        bool taken = false;
        // Every batch of the packets with one of the ids, to the end (an empty id may be
        // stored as NULL, which no comparison finds).
        CPrstPkt probe(_dhcpContext, true);
        // With a primary id the select is already narrowed to the type. Without one it goes by the
        // secondary id alone and may bring packets of other types, which is why the loop compares
        // all three values.
        ObjectListPtr same =
            primaryID().isEmpty()
                ? probe.selectBySecondaryID(secondaryID(), qel::kPrstDBMode, 50)
                : probe.selectByPrimaryIDAndType(pktType(), primaryID(), qel::kPrstDBMode, 50);
        while (same != nullptr && !same->empty()) {
            for (CPrstPkt* other : *same) {
                // The record's own stored row has the same oid and does not count, so an existing
                // packet can be committed again. Once set, taken stays set for the rest of the
                // batch.
                taken = taken || (other->oid() != oid() && other->pktType() == pktType() &&
                                  other->primaryID() == primaryID() &&
                                  other->secondaryID() == secondaryID());
                // The list holds plain pointers that this loop owns. Each object is deleted, even
                // after a match, so the break below leaves none behind.
                delete other;
            }
            // Drops the pointers just deleted before the list is replaced or released.
            same->clear();
            if (taken)
                break;
            // Goes on with the select that probe began, so the same object has to be used for each
            // batch.
            same = probe.fastSelectNext(50);
        }
        // Thrown before the base commit, so a refused packet is not written.
        if (taken)
            QEL_THROW(CException, "CPrstPkt::commit",
                      CMessage("Cannot commit record %1 of class %2.") << oid() << prstClassName(),
                      CMessage("A packet of type '%1' with primary id '%2' and secondary id '%3' "
                               "exists already.")
                          << pktType() << primaryID().string() << secondaryID().string());
    }
    Base::commit(argument, mode);
}

CPrstPkt& CPrstPkt::operator=(const CPrstPkt& other) {
    if (&other != this)
        assign(other);
    return *this;
}

CPrstPkt& CPrstPkt::operator=(const CStringMap& map) {
    _set(map);
    return *this;
}

// Family 6 gives a DHCPv6 packet and any other value a DHCPv4 one. The stored bytes are parsed
// anew on each call, so a caller that needs the packet more than once does well to keep it.
CDHCPPacketPtr CPrstPkt::rebuild() const {
    CDHCPPacketPtr packet;
    if (_dhcpContext->protocolFamily().value() == 6)
        packet = CDHCPPacketPtr(new CDHCP6Packet(_dhcpContext, "pkt-resurrection"));
    else
        packet = CDHCPPacketPtr(new CDHCP4Packet(_dhcpContext, "pkt-resurrection"));
    const CHexStore& bytes = pkt();
    packet->unknownSetFromRaw(bytes.rawData(), bytes.size(), qel::CIPAddress(255));
    return packet;
}

// Each line becomes one key, so no value can span lines; string() checks for that when writing.
void CPrstPkt::string(const std::string& text) {
    _set(CStringMap(text, "\n"));
}

namespace {

// Being noreturn, it lets _set go on after a check without an else branch.
[[noreturn]] void missing(const CPrstPkt* record, const char* reason) {
    qel::throwException<CException>(QEL_SITE, qel::typeName<const CPrstPkt*>(), "CPrstPkt::_set",
                                    CMessage("Failed to set a packet record from text."),
                                    CMessage(reason), CException::Error, record);
}

} // namespace

// Values are set as they are read, so a refusal part way leaves the earlier ones changed.
void CPrstPkt::_set(const CStringMap& map) {
    // Without the key the record keeps the oid it has.
    if (map.exists("oid"))
        setOID(map.strictLong("oid"));
    if (!map.exists("pkt"))
        missing(this, "Missing 'pkt' key.");
    setPkt(CHexStore(map.get("pkt"), "-"));
    if (!map.exists("pkt_type"))
        missing(this, "Missing 'pkt_type' key.");
    setPktType(map.get("pkt_type"));
    // One of the two ids is enough. The other becomes empty, and commit() then picks the select
    // that fits.
    if (!map.exists("primary_id") && !map.exists("secondary_id"))
        missing(this, "Missing 'primary_id' or 'secondary_id' key.");
    setPrimaryID(CHexStore(map.getOr("primary_id", std::string()), "-"));
    setSecondaryID(CHexStore(map.getOr("secondary_id", std::string()), "-"));
    setRemoteID(CHexStore(map.getOr("remote_id", std::string()), "-"));
    setCircuitID(CHexStore(map.getOr("circuit_id", std::string()), "-"));
    setSubscriberID(map.getOr("subscriber_id", std::string()));
    // The text names the account and the column holds its oid; string() turns it back into the
    // name.
    _accountOID.value(CLeaseRecordText::accountOID(_dhcpContext, map.getOr("source_account", "0")));
    CDHCPRecordText::readDomains(*this, map);
    // Optional, and read as UTC, the form string() writes. A date that cannot be parsed is refused
    // rather than ignored.
    if (map.exists("mod_time")) {
        qel::CTimeT time(0);
        if (!time.parseDateUTC(map.get("mod_time")))
            QEL_THROW(CException, "CPrstPkt::_set",
                      CMessage("Failed to set a packet record from text."),
                      CMessage("Invalid date '%1' for key 'mod_time'.") << map.get("mod_time"));
        setModTime(time);
    }
}

// PKT_KEY is left out, as commit() derives it from values that are written.
std::string CPrstPkt::string() const {
    CStringMap map(false);
    map.set("pkt_type", pktType());
    map.set("pkt", pkt().string());
    map.set("primary_id", primaryID().string());
    map.set("secondary_id", secondaryID().string());
    map.set("remote_id", remoteID().string());
    map.set("circuit_id", circuitID().string());
    map.set("subscriber_id", subscriberID());
    map.set("mod_time", modTime().dateUTC());
    map.setLong("oid", oid());
    map.set("domains", securedObject().string());
    map.set("source_account", CLeaseRecordText::accountName(_dhcpContext, accountOID()));
    // A line break inside a value would be read back as the start of another key.
    CLeaseRecordText::checkLineBreaks(map, "CPrstPkt::string",
                                      "Cannot write a packet record as text.");
    // The options are not stored on their own; they come from parsing the packet bytes again.
    const CDHCPPacketPtr packet = rebuild();
    const std::string lines = CLeaseRecordText::writeOptions(_dhcpContext, map, packet->options());
    return map.string() + lines;
}

// Serves the look-ups with a single argument. The argument is named after the column, not after
// the key of the text form.
CPrstPkt::ObjectListPtr CPrstPkt::_select(const char* statement, const char* column,
                                          const std::string& value, int32_t mode, int32_t batch) {
    CStringMap args(false);
    args.set(column, value);
    return fastSelect(statement, args, qel::kPrstInstanceMode, mode, batch);
}

CPrstPkt::ObjectListPtr CPrstPkt::selectByPrimaryID(const CHexStore& id, int32_t mode,
                                                    int32_t batch) {
    return _select("packet.primaryid", "PRIMARY_ID", id.string(), mode, batch);
}

// Uses the statement and argument of selectByPrimaryID, so both have to change together for the
// rows to match its objects.
void CPrstPkt::selectRowsByPrimaryID(const CHexStore& id, int32_t mode, int32_t batch,
                                     qel::CDBRecordBatch& rows) {
    CStringMap args(false);
    args.set("PRIMARY_ID", id.string());
    fastSelectRecords("packet.primaryid", args, mode, batch, rows);
}

void CPrstPkt::selectRowsBySecondaryID(const CHexStore& id, int32_t mode, int32_t batch,
                                       qel::CDBRecordBatch& rows) {
    CStringMap args(false);
    args.set("SECONDARY_ID", id.string());
    fastSelectRecords("packet.secondaryid", args, mode, batch, rows);
}

// Takes two arguments, so it cannot go through _select. commit() uses it to look for duplicates.
CPrstPkt::ObjectListPtr CPrstPkt::selectByPrimaryIDAndType(const std::string& type,
                                                           const CHexStore& id, int32_t mode,
                                                           int32_t batch) {
    CStringMap args(false);
    args.set("PKT_TYPE", type);
    args.set("PRIMARY_ID", id.string());
    return fastSelect("packet.primaryid_type", args, qel::kPrstInstanceMode, mode, batch);
}

// The type is not compared here; a caller that needs one type has to filter, as commit() does.
CPrstPkt::ObjectListPtr CPrstPkt::selectBySecondaryID(const CHexStore& id, int32_t mode,
                                                      int32_t batch) {
    return _select("packet.secondaryid", "SECONDARY_ID", id.string(), mode, batch);
}

CPrstPkt::ObjectListPtr CPrstPkt::selectByRemoteID(const CHexStore& id, int32_t mode,
                                                   int32_t batch) {
    return _select("packet.rid", "RID", id.string(), mode, batch);
}

CPrstPkt::ObjectListPtr CPrstPkt::selectByCircuitID(const CHexStore& id, int32_t mode,
                                                    int32_t batch) {
    return _select("packet.cid", "CID", id.string(), mode, batch);
}

// The subscriber id is plain text and is passed as it stands, while the other ids are passed in
// their hex store's text form.
CPrstPkt::ObjectListPtr CPrstPkt::selectBySubscriberID(const std::string& id, int32_t mode,
                                                       int32_t batch) {
    return _select("packet.sid", "SID", id, mode, batch);
}

// The header declares these extern, so the templates' code is generated here, where the .inl with
// the bodies is included, and other units link to it.
template class CIPersistentObject<CPrstPkt>;
template class CFirstClassObject<CPrstPkt>;
template class CPersistentSecuredObject<CPrstPkt>;

} // namespace qel
