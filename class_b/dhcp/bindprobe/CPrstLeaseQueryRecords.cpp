// class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.cpp
#include "class_b/dhcp/bindprobe/CPrstLeaseQueryRecords.h"

#include "class_a/oodb/CDBRecordBatch.h"
#include "class_a/oodb/CDBResultClone.h"
#include "class_a/oodb/CDBResultPrototype.h"
#include "class_a/oodb_persistence/CPrstAbstractFactory.h"
#include "class_a/oodb_persistence/CPrstAttr.h"
#include "class_a/oodb_persistence/CPrstAttrFunctor.h"
#include "class_a/oodb_persistence/CPrstDBProxy.h"
#include "class_a/oodb_persistence/CPrstDBSession.h"
#include "class_a/oodb_persistence/CPrstPrototypeFinder.h"
#include "class_a/oodb_persistence/PrstModes.h"
#include "class_a/security/CAccessRights.h"
#include "class_a/security/CDomainID.h"
#include "class_a/security/CUserAccessToken.h"
#include "class_a/standard/CException.h"
#include "class_a/standard/CMessage.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/bindprobe/CLeaseQueryColumnText.h"
#include "class_b/dhcp/bindprobe/CPoolRangeIndex.h"
#include "class_b/dhcp/dhcp_base/CIAType.h"
#include "class_b/dhcp/dhcp_database/CBinding6Identifier.h"
#include "class_b/dhcp/dhcp_database/CLeaseRecordText.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstAddressPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstDHCPContext.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkBinding6.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool4.h"
#include "class_b/dhcp/dhcp_database/CPrstNetworkPool6.h"
#include "class_b/dhcp/dhcp_database/CPrstPkt.h"
#include "class_b/dhcp/dhcp_database/CPrstPoolChanges.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <typeinfo>

namespace qel {

namespace {

// Read mode of the selections, and how many bindings one client may hold on all links.
constexpr int32_t kMode = kPrstDBMode;
constexpr int32_t kBatch = 1000;
constexpr uint32_t kInfinite = 0xFFFFFFFFu;
// A client's DHCPv6 bindings by DUID alone, over every IA type and IAID: all columns (the
// delegated prefixes' length among them), and those an answer reports of an address.
const std::string kByDuid = "binding6.dom_duid";
const std::string kByDuidOnLink = "binding6.dom_duid_relay";
const std::string kAddressesByDuid = "binding6.lq_dom_duid";
const std::string kAddressesByDuidOnLink = "binding6.lq_dom_duid_relay";
// The same with POOL_PREF_LT, the preferred lifetime the address pool grants.
const std::string kAddressesByDuidPlt = "binding6.lq_dom_duid_plt";
const std::string kAddressesByDuidOnLinkPlt = "binding6.lq_dom_duid_relay_plt";
// The address bindings of an address (PART 0), then those of its DUIDs (PART 1); only the
// latter with POOL_PREF_LT, as the answer reports the DUID's bindings.
const std::string kAddressWithClients = "binding6.lq_addr_dom_duid_plt";
// The same of the statements above, and the delegated prefixes of the DUIDs (PART 2) with
// NET_PREFIX_LEN, in the network bindings of PFX_DOMAIN_ID and PFX_SRC_TABLE.
const std::string kAddressWithClientsPfx = "binding6.lq_addr_dom_duid_plt_pfx";
const std::string kByDuidPfx = "binding6.lq_dom_duid_plt_pfx";
const std::string kByDuidOnLinkPfx = "binding6.lq_dom_duid_relay_plt_pfx";
// The same in no set order, which the reader sets: the engine's sort costs more.
const std::string kByDuidPfxAnyOrder = "binding6.lq_dom_duid_plt_pfx_any";
const std::string kByDuidOnLinkPfxAnyOrder = "binding6.lq_dom_duid_relay_plt_pfx_any";
// The address bindings of an address and the DHCPv4 bindings of a client id, with the
// columns an answer reports and no others (no options blob).
const std::string kByAddress = "binding.lq_addr";
const std::string kByClientId = "binding4.lq_dom_bid";
// The same of DHCPv4 with PKTS_HELD: 1 for packets stored under the client id as primary id
// (the last: as primary or as secondary id), else 0.
const std::string kByAddressHeld = "binding4.lq_addr_pid";
const std::string kByClientIdHeld = "binding4.lq_dom_bid_pid";
const std::string kByClientIdHeldEither = "binding4.lq_dom_bid_pid_sid";
// Each of the five in no set order: its index is read where it holds the value, not walked in
// key order.
const std::string kByAddressAnyOrder = "binding.lq_addr_any";
const std::string kByClientIdAnyOrder = "binding4.lq_dom_bid_any";
const std::string kByAddressHeldAnyOrder = "binding4.lq_addr_pid_any";
const std::string kByClientIdHeldAnyOrder = "binding4.lq_dom_bid_pid_any";
const std::string kByClientIdHeldEitherAnyOrder = "binding4.lq_dom_bid_pid_sid_any";
// The key of a relay address that an address pool lists.
const std::string kPoolRelay4 = "apool4.lq_dom_relay";
const std::string kPoolRelay6 = "apool6.lq_dom_relay";
// The ends of every range of the address pools, and how long the index of them serves before
// they are read again without a pool commit of this process: a second, or a hundred times
// what the last read took where that is longer (many ranges), up to ten seconds, so that
// reading them costs answers at most about a hundredth of the time.
const std::string kPoolRanges4 = "apool4.lq_dom_ranges";
const std::string kPoolRanges6 = "apool6.lq_dom_ranges";
constexpr std::chrono::milliseconds kRangesServe{1000};
constexpr std::chrono::milliseconds kRangesServeLongest{10000};
constexpr int kRangesReadShare = 100;
// The delegated prefixes that start nearest at or below an address.
const std::string kPrefixesBelow = "binding6.below";
// The stored packets whose secondary or primary id is the argument, in key order.
const std::string kPacketsByEitherId = "packet.secondaryid_primaryid";

// Members of domain 0 that may read every table.
const CUserAccessToken& readAll() {
    static const CUserAccessToken token(CDomainID::administrators(), "*",
                                        CAccessRights(CAccessRights::Read));
    return token;
}

// The columns of a binding row that a reply reports.
const std::string kAddress = "IPADDR";
const std::string kRelay = "RELAY";
const std::string kCommit = "LEASE_COMMIT";
const std::string kDuration = "LEASE_DURATION";
const std::string kClientId = "CLIENT_ID";
const std::string kIaid = "IAID";
const std::string kIaType = "IATYPE";
const std::string kPrefixLen = "PREFIX_LEN";
const std::string kPoolOid = "POOL_OID";
const std::string kPacketsHeld = "PKTS_HELD";
const std::string kPoolPreferred = "POOL_PREF_LT";
const std::string kPart = "PART";
const std::string kPk = "PK";
const std::string kNetPrefixLen = "NET_PREFIX_LEN";

// What a look-up's PKTS_HELD tells: packets stored under the client id as primary id, or as
// either id (where there are some, not which).
constexpr int32_t kTellsPrimary = 1;
constexpr int32_t kTellsEither = 2;
// Where packets are stored, answers look for them anyway: after a look-up that found some,
// this many do not ask.
constexpr int32_t kUntoldAfterSome = 15;

// The columns of a stored packet row that a reply reads.
const std::string kPacketType = "PKT_TYPE";
const std::string kPacket = "PKT";
const std::string kPrimaryId = "PRIMARY_ID";
const std::string kSecondaryId = "SECONDARY_ID";

// The row's text of the column, null when the row lacks it.
const std::string* columnText(const CDBResultClone& row, const std::string& column) {
    const auto it = row.lower_bound(column);
    return it != row.end() && !row.key_comp()(column, it->first) ? &it->second : nullptr;
}

// The columns a lease-query reader takes from a binding row, by their place in kColumns.
enum Column : int32_t {
    cAddress, cRelay, cCommit, cDuration, cClientId, cIaid, cIaType, cPrefixLen,
    cPoolOid, cPacketsHeld, cPoolPreferred, cPart, cPk, cNetPrefixLen, cColumnCount
};
const std::string* const kColumns[cColumnCount] = {
    &kAddress, &kRelay,      &kCommit,        &kDuration, &kClientId, &kIaid, &kIaType,
    &kPrefixLen, &kPoolOid, &kPacketsHeld, &kPoolPreferred, &kPart, &kPk, &kNetPrefixLen};

/// The texts of a row's reader columns, as columnText finds them, null where the row lacks
/// one.
using RowTexts = std::array<const std::string*, cColumnCount>;

/// Where a row's reader columns sit among its pairs, found once for the rows of one set of
/// column names: a statement's rows all have the same. The last few sets are kept; a row of
/// another set has its columns found anew. One per thread.
class ColumnPlaces {
public:
    void texts(const CDBResultClone& row, RowTexts& out) {
        const bool caseSensitive = row.key_comp().caseSensitive();
        for (const Layout& layout : _layouts)
            if (layout.texts(row, caseSensitive, out))
                return;
        _layouts[_next].find(row, caseSensitive, out);
        _next = (_next + 1) % _layouts.size();
    }

private:
    struct Layout {
        std::vector<std::string> names;
        std::vector<int32_t> places; // the reader column of each pair, -1 for none
        bool caseSensitive = false;

        bool texts(const CDBResultClone& row, bool sensitive, RowTexts& out) const {
            if (row.size() != names.size() || sensitive != caseSensitive || names.empty())
                return false;
            out.fill(nullptr);
            size_t i = 0;
            for (const auto& pair : row) {
                if (pair.first != names[i])
                    return false;
                if (places[i] >= 0)
                    out[static_cast<size_t>(places[i])] = &pair.second;
                ++i;
            }
            return true;
        }
        // Each pair's column is the reader column its name is equivalent to by the row's
        // order; of several pairs of one column the first, which lookups return.
        void find(const CDBResultClone& row, bool sensitive, RowTexts& out) {
            const auto& less = row.key_comp();
            out.fill(nullptr);
            names.clear();
            places.clear();
            caseSensitive = sensitive;
            for (const auto& pair : row) {
                int32_t place = -1;
                for (int32_t c = 0; c < cColumnCount; ++c) {
                    const std::string& name = *kColumns[c];
                    const bool same = sensitive ? pair.first == name
                                                : !less(pair.first, name) && !less(name, pair.first);
                    if (!same)
                        continue;
                    if (out[static_cast<size_t>(c)] == nullptr) {
                        out[static_cast<size_t>(c)] = &pair.second;
                        place = c;
                    }
                    break;
                }
                names.push_back(pair.first);
                places.push_back(place);
            }
        }
    };

    std::array<Layout, 4> _layouts;
    size_t _next = 0;
};

/// The rows of one look-up, in a batch of the thread's whose room (a thousand records) stays
/// for the next look-up: rows and status go when this ends, however it ends, so that no row is
/// held past it. A look-up inside another takes the next batch; the deepest ones a batch of
/// their own.
class LookUpRows {
public:
    LookUpRows() : _rows(_depth < kKept ? &_kept()[_depth] : &_own) { ++_depth; }
    ~LookUpRows() {
        _rows->clear();
        _rows->setStatus(false);
        --_depth;
    }
    LookUpRows(const LookUpRows&) = delete;
    LookUpRows& operator=(const LookUpRows&) = delete;

    CDBRecordBatch& operator*() { return *_rows; }

private:
    static constexpr size_t kKept = 4;
    static std::array<CDBRecordBatch, kKept>& _kept() {
        thread_local std::array<CDBRecordBatch, kKept> kept;
        return kept;
    }
    static inline thread_local size_t _depth = 0;

    CDBRecordBatch _own;
    CDBRecordBatch* _rows;
};

// The rows of a look-up in key order, as the statement `inKeyOrder` gives them, read by its
// sibling `anyOrder` in no set order and put in key order here: a look-up of a value that few
// rows hold costs the engine less so. A batch that `anyOrder` fills may lack any row of the
// first ones in key order: `inKeyOrder` reads it again.
void lookUpInKeyOrder(CIPrstBinding& prototype, const std::string& anyOrder,
                      const std::string& inKeyOrder, const CStringMap& args, CDBRecordBatch& rows) {
    prototype.fastSelectRecords(anyOrder, args, kMode, kBatch, rows);
    if (rows.size() >= static_cast<size_t>(kBatch)) {
        rows.clear();
        prototype.fastSelectRecords(inKeyOrder, args, kMode, kBatch, rows);
        return;
    }
    const auto byKey = [](const CDBClonePtr& a, const CDBClonePtr& b) {
        return a->primaryKey() < b->primaryKey();
    };
    if (!std::is_sorted(rows.begin(), rows.end(), byKey))
        std::sort(rows.begin(), rows.end(), byKey);
}

// The reader columns' texts of the row.
void rowTexts(const CDBResultClone& row, RowTexts& texts) {
    thread_local ColumnPlaces places;
    places.texts(row, texts);
}

// The values of the hex digits by character, -1 for any other character.
constexpr std::array<int8_t, 256> kHexDigits = [] {
    std::array<int8_t, 256> digits{};
    for (int32_t c = 0; c < 256; ++c)
        digits[static_cast<size_t>(c)] = static_cast<int8_t>(
            c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1);
    return digits;
}();

// The address of a text in the fixed-width form that look-ups bind and bindings are stored
// in (four digits to a group, three to a part); false for any other text, which the general
// parser reads.
bool fixedWidthAddress(const std::string& text, CIPAddress& address) {
    uint8_t bytes[16];
    if (text.size() == 39) {
        for (size_t group = 0; group < 8; ++group) {
            const char* at = text.data() + 5 * group;
            if (group < 7 && at[4] != ':')
                return false;
            int32_t value = 0;
            for (size_t i = 0; i < 4; ++i) {
                const int32_t digit = kHexDigits[static_cast<uint8_t>(at[i])];
                if (digit < 0)
                    return false;
                value = value * 16 + digit;
            }
            bytes[2 * group] = static_cast<uint8_t>(value >> 8);
            bytes[2 * group + 1] = static_cast<uint8_t>(value);
        }
        address.set(bytes, 16);
        return true;
    }
    if (text.size() == 15) {
        for (size_t part = 0; part < 4; ++part) {
            const char* at = text.data() + 4 * part;
            if (part < 3 && at[3] != '.')
                return false;
            int32_t value = 0;
            for (size_t i = 0; i < 3; ++i) {
                if (at[i] < '0' || at[i] > '9')
                    return false;
                value = value * 10 + (at[i] - '0');
            }
            if (value > 255)
                return false;
            bytes[part] = static_cast<uint8_t>(value);
        }
        address.set(bytes, 4);
        return true;
    }
    return false;
}

// The bytes of a text in the form byte strings are stored in, pairs of hex digits joined by
// "-", into a store whose separator is "-"; false for any other text (or a longer one than
// client ids and DUIDs are), which the general parser reads.
bool dashedPairs(const std::string& text, CHexStore& bytes) {
    constexpr size_t kMaxBytes = 130;
    const size_t count = (text.size() + 1) / 3;
    if (count == 0 || count > kMaxBytes || text.size() != count * 3 - 1)
        return false;
    uint8_t out[kMaxBytes];
    const char* at = text.data();
    for (size_t i = 0; i < count; ++i, at += 3) {
        const int32_t high = kHexDigits[static_cast<uint8_t>(at[0])];
        const int32_t low = kHexDigits[static_cast<uint8_t>(at[1])];
        if (high < 0 || low < 0 || (i + 1 < count && at[2] != '-'))
            return false;
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    bytes.set(out, count);
    return true;
}

/// A reader column's entry and the converter of its value type found there.
struct Place {
    bool found = false;
    const CPrstAttrFunctor::Binding* binding = nullptr;
    const void* typedFor = nullptr; // the converter type `typed` was found for, null before
    const CIPrstConverter* typed = nullptr;
    bool fixedWidth = false; // the stored form may be read here, as the type's converter would
};
using Places = std::array<Place, cColumnCount>;

/// The places readers found through the last few functors, each under the functor's stamp:
/// a stamp names one state of one functor's entries, never reused, so places kept under it
/// hold while it is current. One per thread.
class KeptPlaces {
public:
    /// The places kept under the stamp, else none found.
    void take(uint64_t stamp, Places& places) const {
        for (const Kept& kept : _kept)
            if (kept.stamp == stamp) {
                places = kept.places;
                return;
            }
        places = Places{};
    }
    void keep(uint64_t stamp, const Places& places) {
        for (Kept& kept : _kept)
            if (kept.stamp == stamp) {
                kept.places = places;
                return;
            }
        _kept[_next] = Kept{stamp, places};
        _next = (_next + 1) % _kept.size();
    }

private:
    struct Kept {
        uint64_t stamp = 0; // no functor has stamp 0
        Places places{};
    };
    std::array<Kept, 4> _kept{};
    size_t _next = 0;
};

KeptPlaces& keptPlaces() {
    thread_local KeptPlaces kept;
    return kept;
}

// A tag per converter type, told apart by address.
template <class T> const void* converterTag() {
    static const char tag = 0;
    return &tag;
}

/// A row's columns read as the prototype's attributes read them: by the table's converters,
/// and a column the row lacks at the attribute type's default. The converters' entries are
/// found once per state of the table's functor, and kept for the thread's next readers.
class RowReader {
public:
    template <class PROTOTYPE>
    explicit RowReader(const PROTOTYPE& prototype)
        : _table(prototype.id().simpleID().prototype()),
          _from((*prototype.parentSession())[_table]->fromFunctor()), _stamp(_from.stamp()) {
        keptPlaces().take(_stamp, _places);
    }
    ~RowReader() { keptPlaces().keep(_stamp, _places); }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    /// Whether the record is a row of the prototype's own table.
    bool ownRow(const CDBResultClone& row) const {
        return (row.prototype() != nullptr ? row.prototype()->name() : row.tableName()) == _table;
    }
    template <class V>
    void read(const CDBResultClone& row, const std::string& column, V& value) const {
        if (const std::string* text = columnText(row, column)) {
            _from.convertFrom(column, *text, value);
            return;
        }
        _absent(row, column, _from.binding(column), value);
    }
    /// The same of a reader column whose text the row's texts hold; V is the column's type at
    /// every call of one reader.
    template <class V>
    void read(const CDBResultClone& row, const RowTexts& texts, Column column, V& value) const {
        Place& place = _place(column);
        const std::string& name = *kColumns[column];
        const std::string* text = texts[static_cast<size_t>(column)];
        if (text == nullptr) {
            _absent(row, name, place.binding, value);
            return;
        }
        if (place.binding == nullptr) {
            _from.convertFrom(name, *text, value); // fails as a column without entry does
            return;
        }
        using C = typename CPrstConvertedType<V>::type;
        using Typed = CPrstFromConverter<std::string, C>;
        if (place.typedFor != converterTag<Typed>()) {
            // The usual converter is of the type itself: its type tells without a cast search.
            const CIPrstConverter* converter = place.binding->converter;
            const bool exact = converter != nullptr && typeid(*converter) == typeid(Typed);
            place.typed =
                exact ? static_cast<const Typed*>(converter) : dynamic_cast<const Typed*>(converter);
            constexpr bool ownForm =
                std::is_same_v<V, CHexStore> || CLeaseQueryColumnText::kPlainNumber<V>;
            place.fixedWidth = (std::is_same_v<V, CIPAddress> && (place.typed == nullptr || exact)) ||
                               (ownForm && exact);
            place.typedFor = converterTag<Typed>();
        }
        if constexpr (std::is_same_v<V, CIPAddress>) {
            // The address type's own converter reads the fixed-width form as this does.
            if (place.fixedWidth && fixedWidthAddress(*text, value))
                return;
        }
        if constexpr (CLeaseQueryColumnText::kPlainNumber<V>) {
            // The type's own converter reads plain digits as this does.
            if (place.fixedWidth && CLeaseQueryColumnText::plainDigits(*text, value))
                return;
        }
        if constexpr (std::is_same_v<V, CHexStore>) {
            // The byte string type's own converter parses the stored form as this does; the
            // stores read into have the default separator.
            if (place.fixedWidth && dashedPairs(*text, value))
                return;
        }
        if (place.typed != nullptr)
            static_cast<const Typed*>(place.typed)->convert(*text, static_cast<C&>(value));
        else
            _from.convertFrom(*place.binding, *text, value);
    }

private:
    template <class V>
    void _absent(const CDBResultClone& row, const std::string& column,
                 const CPrstAttrFunctor::Binding* binding, V& value) const {
        if (binding != nullptr) {
            CPrstAttrDefault<V>::reset(value);
            return;
        }
        _from.convertFrom(column, row.get(column), value);
    }
    Place& _place(Column column) const {
        Place& place = _places[static_cast<size_t>(column)];
        if (!place.found) {
            place.binding = _from.binding(*kColumns[column]);
            place.found = true;
        }
        return place;
    }

    const std::string& _table;
    const CPrstAttrFunctor& _from;
    const uint64_t _stamp;
    mutable Places _places;
};

// Whether the text is what the bytes' string() gives with the default separator (upper-case
// pairs joined by "-"), without making that text.
bool isTextOf(const std::string& text, const CHexStore& bytes) {
    static constexpr char kUpper[] = "0123456789ABCDEF";
    const size_t count = bytes.size();
    if (text.size() != (count == 0 ? 0 : count * 3 - 1))
        return false;
    const unsigned char* b = bytes.rawData();
    for (size_t i = 0; i < count; ++i) {
        const char* at = text.data() + i * 3;
        if (at[0] != kUpper[b[i] >> 4] || at[1] != kUpper[b[i] & 0x0F] ||
            (i + 1 < count && at[2] != '-'))
            return false;
    }
    return true;
}

CILeaseQueryRecords::Binding::Stored stored(bool some) {
    return some ? CILeaseQueryRecords::Binding::Stored::Some
                : CILeaseQueryRecords::Binding::Stored::None;
}

// The flags of the row's PKTS_HELD that the look-up tells; whether it tells of some. The packet
// look-ups bind the client id's text, so the flags hold only where that text is the stored one.
bool readPacketsHeld(const RowTexts& texts, int32_t tells, CILeaseQueryRecords::Binding& binding) {
    const std::string* held = texts[cPacketsHeld];
    const std::string* id = texts[cClientId];
    if (held == nullptr || id == nullptr || (*held != "0" && *held != "1") ||
        !isTextOf(*id, binding.clientId))
        return false;
    const bool some = *held == "1";
    if (tells == kTellsPrimary)
        binding.asPrimary = stored(some);
    else if (!some)
        binding.asPrimary = binding.asSecondary = CILeaseQueryRecords::Binding::Stored::None;
    return some;
}

// Whether the prototype is a network binding (delegated prefixes). A cast that fails walks the
// whole hierarchy, so each thread keeps the answer for the few prototype types it meets; a
// type's identity is its type_info object, compared by address only.
bool isNetworkBinding(const CIPrstBinding& prototype) {
    struct Known {
        const std::type_info* type = nullptr;
        bool network = false;
    };
    thread_local std::array<Known, 4> known;
    thread_local size_t next = 0;
    const std::type_info* type = &typeid(prototype);
    for (const Known& each : known)
        if (each.type == type)
            return each.network;
    Known& slot = known[next];
    next = (next + 1) % known.size();
    slot = Known{type, dynamic_cast<const CPrstNetworkBinding*>(&prototype) != nullptr};
    return slot.network;
}

/// The bindings of the rows a binding look-up selected, as its objects would report them,
/// with the stored-packet flags of PKTS_HELD that the look-up tells; whether they tell of some.
/// A row's NET_PREFIX_LEN of 0 or more makes it a delegated prefix. With `others`, the rows
/// whose PART is not 0 go there. With `found`, the rows' texts found before, one per row.
bool convertRows(const CIPrstBinding& prototype, const CDBRecordBatch& rows,
                 std::vector<CILeaseQueryRecords::Binding>& out, int32_t tells = 0,
                 std::vector<CILeaseQueryRecords::Binding>* others = nullptr,
                 const std::vector<RowTexts>* found = nullptr) {
    bool some = false;
    if (rows.empty())
        return some;
    const RowReader reader(prototype);
    const bool dhcpv6 = prototype.dhcpContext()->protocolFamily().value() == 6;
    const bool prefixes = isNetworkBinding(prototype);
    RowTexts texts;
    if (others == nullptr)
        out.reserve(out.size() + rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const CDBResultClone& row = *rows[i];
        if (!row.isLoaded() || !reader.ownRow(row))
            continue;
        if (found != nullptr)
            texts = (*found)[i];
        else
            rowTexts(row, texts);
        CILeaseQueryRecords::Binding b;
        // Each read sets its field, from the row or at the default.
        reader.read(row, texts, cAddress, b.address);
        reader.read(row, texts, cRelay, b.relay);
        CTimeT commit(0);
        reader.read(row, texts, cCommit, commit);
        b.commitTime = commit.value();
        uint32_t duration = 0;
        reader.read(row, texts, cDuration, duration);
        b.duration = duration == kInfinite ? -1 : static_cast<int64_t>(duration);
        reader.read(row, texts, cClientId, b.clientId);
        reader.read(row, texts, cPoolOid, b.poolOid);
        if (dhcpv6) {
            uint32_t iaType = 255;
            reader.read(row, texts, cIaType, iaType);
            const CIAType type(static_cast<int32_t>(iaType));
            type._checkValidity();
            b.iaType = type.value();
            reader.read(row, texts, cIaid, b.iaid);
        }
        if (prefixes) {
            uint32_t length = 0;
            reader.read(row, texts, cPrefixLen, length);
            b.prefixLen = length > 128 ? 128 : static_cast<int32_t>(length);
        }
        if (tells != 0 && readPacketsHeld(texts, tells, b))
            some = true;
        if (const std::string* preferred = texts[cPoolPreferred])
            b.poolPreferred = std::strtoll(preferred->c_str(), nullptr, 10);
        if (const std::string* length = texts[cNetPrefixLen]) {
            const long long value = std::strtoll(length->c_str(), nullptr, 10);
            if (value >= 0)
                b.prefixLen = value > 128 ? 128 : static_cast<int32_t>(value);
        }
        const std::string* part = others != nullptr ? texts[cPart] : nullptr;
        (part != nullptr && *part != "0" ? *others : out).push_back(std::move(b));
    }
    return some;
}

// The rows of a look-up in several parts in part order, each part in key order, each row
// once: the look-up reads a row again for each binding of the address that shares its DUID.
// Sorting the few rows here costs less than the statement's sorts. A PART 3 row is a binding
// of the address that its DUID's part holds too: it is read as a PART 0 and a PART 1 row. A
// PART 0 row's POOL_PREF_LT is not read. The texts of the rows kept go to `texts`, one per
// row in their new order.
void inPartAndKeyOrderOnce(CDBRecordBatch& rows, std::vector<RowTexts>& texts) {
    static const std::string kAddressPart = "0";
    static const std::string kClientPart = "1";
    static const std::string kUnreadText = std::to_string(CILeaseQueryRecords::Binding::kUnread);
    constexpr long long kBothParts = 3;
    const auto number = [](const std::string* text) {
        return text != nullptr ? std::strtoll(text->c_str(), nullptr, 10) : -1ll;
    };
    struct Row {
        std::pair<long long, long long> key;
        size_t place;
        CDBClonePtr row;
        RowTexts texts;
    };
    // Kept per thread for its storage; emptied however this ends, so that it holds no row.
    thread_local std::vector<Row> keyed;
    struct Empty {
        std::vector<Row>& list;
        ~Empty() { list.clear(); }
    } empty{keyed};
    keyed.reserve(rows.size());
    for (const CDBClonePtr& row : rows) {
        Row& each = keyed.emplace_back();
        rowTexts(*row, each.texts);
        each.key = {number(each.texts[cPart]), number(each.texts[cPk])};
        each.place = keyed.size();
        each.row = row;
        if (each.key.first == kBothParts) {
            each.key.first = 1;
            each.texts[cPart] = &kClientPart;
            Row address = each;
            address.key.first = 0;
            address.texts[cPart] = &kAddressPart;
            address.place = keyed.size();
            keyed.push_back(std::move(address));
        }
        if (keyed.back().key.first == 0 && keyed.back().texts[cPoolPreferred] != nullptr)
            keyed.back().texts[cPoolPreferred] = &kUnreadText;
    }
    // Rows of one key keep the order read, as a stable sort keeps it, without its buffer.
    std::sort(keyed.begin(), keyed.end(), [](const Row& a, const Row& b) {
        return std::tie(a.key, a.place) < std::tie(b.key, b.place);
    });
    const auto end = std::unique(keyed.begin(), keyed.end(), [](const Row& a, const Row& b) {
        return a.key == b.key && a.key.second >= 0;
    });
    const size_t kept = static_cast<size_t>(end - keyed.begin());
    texts.resize(kept);
    const size_t read = static_cast<size_t>(rows.size());
    for (size_t i = 0; i < kept; ++i) {
        if (i < read)
            rows[i] = keyed[i].row;
        else
            rows.push_back(keyed[i].row);
        texts[i] = keyed[i].texts;
    }
    if (kept < read)
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(kept), rows.end());
}

// The bindings of a look-up's rows in part and key order, each once, as convertRows makes
// them, the rows whose PART is not 0 to `others` when given.
void convertInPartAndKeyOrder(const CIPrstBinding& prototype, CDBRecordBatch& rows,
                              std::vector<CILeaseQueryRecords::Binding>& out,
                              std::vector<CILeaseQueryRecords::Binding>* others = nullptr) {
    // The rows' texts, found once for their order and read again there; emptied however this
    // ends, so that none points into a row past it.
    thread_local std::vector<RowTexts> texts;
    struct Empty {
        ~Empty() { texts.clear(); }
    } empty;
    inPartAndKeyOrderOnce(rows, texts);
    convertRows(prototype, rows, out, 0, others, &texts);
}

// Whether the look-ups' filter is one domain, which the statements that read pools or network
// bindings beside the address bindings take as <NAME>_DOMAIN_ID and <NAME>_SRC_TABLE.
bool oneDomain() {
    return readAll().domains().size() == 1;
}
// The filter of the records' table as those two arguments.
template <class RECORDS>
void oneDomainArgs(const RECORDS& records, const std::string& name, CStringMap& args) {
    CStringMap own(false);
    CLeaseRecordText::domainFilter(readAll(), records.id().simpleID().prototype(), own);
    args.set(name + "_DOMAIN_ID", own.get("DOMAIN_ID_1"));
    args.set(name + "_SRC_TABLE", own.get("SRC_TABLE_1"));
}

// The arguments of a statement's look-up in the bindings' table: the filter's, with those of
// the pools' and the prefixes' tables where given. The filter's depend on the tables alone
// (the filter is readAll()'s), so each thread makes them once per statement and set of tables;
// each look-up then sets every value of its own that the statement takes, over the last one's.
CStringMap& lookUpArgs(const std::string& statement, const CIPrstBinding& bindings,
                       const CIPrstPool* pools = nullptr, const CIPrstBinding* prefixes = nullptr) {
    static const std::string kNone;
    const std::string& table = bindings.id().simpleID().prototype();
    const std::string& poolTable = pools != nullptr ? pools->id().simpleID().prototype() : kNone;
    const std::string& prefixTable =
        prefixes != nullptr ? prefixes->id().simpleID().prototype() : kNone;
    using Key = std::tuple<std::string, std::string, std::string, std::string>;
    thread_local std::map<Key, CStringMap, std::less<>> made;
    // The usual look-up repeats the last one's key, which is compared first. Entries stay as
    // long as the thread does.
    thread_local std::map<Key, CStringMap, std::less<>>::iterator last = made.end();
    const auto key = std::tie(statement, table, poolTable, prefixTable);
    if (last != made.end() && key == last->first)
        return last->second;
    auto found = made.find(key);
    if (found == made.end()) {
        CStringMap args(false);
        CLeaseRecordText::domainFilter(readAll(), table, args);
        if (pools != nullptr)
            oneDomainArgs(*pools, "POOL", args);
        if (prefixes != nullptr)
            oneDomainArgs(*prefixes, "PFX", args);
        found = made.emplace(Key(key), args).first;
    }
    last = found;
    return found->second;
}

// The arguments of a look-up by the address alone, kept per thread: each look-up sets the one
// value over the last one's.
const CStringMap& addressArgs(const CIPAddress& address) {
    thread_local CStringMap args(false);
    CLeaseQueryColumnText::setStoredAddress(address, args[kAddress]);
    return args;
}

// The rows of one DHCPv6 binding class by DUID, on one link or on all, by the statements of
// all links and of one.
void lookUpByDuid(CIPrstBinding* prototype, const CHexStore& duid, const CIPAddress& link,
                  const std::string& byDuid, const std::string& onLink, CDBRecordBatch& rows,
                  const CIPrstPool* pools, const CIPrstBinding* prefixes) {
    const bool anyLink = link.isZero();
    const std::string& statement = anyLink ? byDuid : onLink;
    CStringMap& args = lookUpArgs(statement, *prototype, pools, prefixes);
    if (!anyLink)
        CLeaseQueryColumnText::setStoredAddress(link, args[kRelay]);
    args.set("CLIENT_ID", duid.string());
    prototype->fastSelectRecords(statement, args, kMode, kBatch, rows);
}

// The bindings of one DHCPv6 binding class by DUID, as lookUpByDuid selects them.
void selectByDuid(CIPrstBinding* prototype, const CHexStore& duid, const CIPAddress& link,
                  const std::string& byDuid, const std::string& onLink,
                  std::vector<CILeaseQueryRecords::Binding>& out, const CIPrstPool* pools = nullptr,
                  const CIPrstBinding* prefixes = nullptr) {
    LookUpRows lookUp;
    CDBRecordBatch& rows = *lookUp;
    lookUpByDuid(prototype, duid, link, byDuid, onLink, rows, pools, prefixes);
    convertRows(*prototype, rows, out);
}

// The address and prefix bindings of a DUID, on one link or on all, each part in key order, by
// the look-up that reads them in no set order. A full batch may hold any of the rows: the
// ordered look-up then reads the first ones.
void selectByDuidInParts(CIPrstBinding* prototype, const CHexStore& duid, const CIPAddress& link,
                         std::vector<CILeaseQueryRecords::Binding>& out, const CIPrstPool* pools,
                         const CIPrstBinding* prefixes) {
    LookUpRows lookUp;
    CDBRecordBatch& rows = *lookUp;
    lookUpByDuid(prototype, duid, link, kByDuidPfxAnyOrder, kByDuidOnLinkPfxAnyOrder, rows, pools,
                 prefixes);
    if (rows.size() >= static_cast<size_t>(kBatch)) {
        // Its records go back before the ordered look-up reads as many again.
        rows.clear();
        selectByDuid(prototype, duid, link, kByDuidPfx, kByDuidOnLinkPfx, out, pools, prefixes);
        return;
    }
    convertInPartAndKeyOrder(*prototype, rows, out);
}

// Whether the prefix of the length holds the address.
bool holds(const CIPAddress& prefix, int32_t length, const CIPAddress& address) {
    if (prefix.family() != address.family() || length < 0)
        return false;
    const uint8_t* a = prefix.raw_addr();
    const uint8_t* b = address.raw_addr();
    const int32_t bits = std::min<int32_t>(length, static_cast<int32_t>(address.addr_len()) * 8);
    for (int32_t i = 0; i < bits / 8; ++i)
        if (a[i] != b[i])
            return false;
    const int32_t rest = bits % 8;
    if (rest == 0)
        return true;
    const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - rest));
    return (a[bits / 8] & mask) == (b[bits / 8] & mask);
}

CILeaseQueryRecords::Packet readPacket(const RowReader& reader, const CDBResultClone& row) {
    CILeaseQueryRecords::Packet packet{std::string(), CHexStore(0, "-"), CHexStore(0, "-")};
    reader.read(row, kPacketType, packet.type);
    reader.read(row, kPacket, packet.raw);
    reader.read(row, kPrimaryId, packet.primaryId);
    return packet;
}

/// The stored packets of the rows a packet look-up selected, as its objects would give them.
std::vector<CILeaseQueryRecords::Packet> convertPacketRows(const CPrstPkt& prototype,
                                                           const CDBRecordBatch& rows) {
    std::vector<CILeaseQueryRecords::Packet> out;
    if (rows.empty())
        return out;
    const RowReader reader(prototype);
    out.reserve(rows.size());
    for (const CDBClonePtr& held : rows) {
        const CDBResultClone& row = *held;
        if (!row.isLoaded() || !reader.ownRow(row))
            continue;
        out.push_back(readPacket(reader, row));
    }
    return out;
}

} // namespace

CPrstLeaseQueryRecords::CPrstLeaseQueryRecords(CDHCPContext* context)
    : _dhcp(dynamic_cast<CPrstDHCPContext*>(context)), _family(context->protocolFamily().value()) {}

CIPrstBinding* CPrstLeaseQueryRecords::_prototype(CPrstAbstractFactory** factory) {
    if (_dhcp == nullptr)
        return nullptr;
    CPrstDBSession* session = _dhcp->session();
    if (session == nullptr || session->abstractFactory() == nullptr)
        QEL_THROW(CException, "CPrstLeaseQueryRecords::_prototype",
                  CMessage("Cannot select lease bindings."),
                  CMessage("The thread has no database session."));
    CIPrstBinding* found =
        _family == 6 ? static_cast<CIPrstBinding*>(
                           CPrstPrototypeFinder<CPrstAddressBinding6, CPrstAbstractFactory>(
                               session->abstractFactory())
                               .prototype())
                     : static_cast<CIPrstBinding*>(
                           CPrstPrototypeFinder<CPrstAddressBinding4, CPrstAbstractFactory>(
                               session->abstractFactory())
                               .prototype());
    if (found == nullptr)
        QEL_THROW(CException, "CPrstLeaseQueryRecords::_prototype",
                  CMessage("Cannot select lease bindings."),
                  CMessage("The session does not hold the address bindings."));
    if (factory != nullptr)
        *factory = session->abstractFactory();
    return found;
}

CIPrstPool* CPrstLeaseQueryRecords::_pools(bool network, CPrstAbstractFactory* factory) {
    if (factory == nullptr && _prototype(&factory) == nullptr)
        return nullptr;
    if (network)
        return _family == 6
                   ? static_cast<CIPrstPool*>(
                         CPrstPrototypeFinder<CPrstNetworkPool6, CPrstAbstractFactory>(factory)
                             .prototype())
                   : static_cast<CIPrstPool*>(
                         CPrstPrototypeFinder<CPrstNetworkPool4, CPrstAbstractFactory>(factory)
                             .prototype());
    return _family == 6 ? static_cast<CIPrstPool*>(
                              CPrstPrototypeFinder<CPrstAddressPool6, CPrstAbstractFactory>(factory)
                                  .prototype())
                        : static_cast<CIPrstPool*>(
                              CPrstPrototypeFinder<CPrstAddressPool4, CPrstAbstractFactory>(factory)
                                  .prototype());
}

CIPrstBinding* CPrstLeaseQueryRecords::_prefixes(CPrstAbstractFactory* factory) {
    if (_family != 6 || (factory == nullptr && _prototype(&factory) == nullptr))
        return nullptr;
    return CPrstPrototypeFinder<CPrstNetworkBinding6, CPrstAbstractFactory>(factory).prototype();
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::bindingsByAddress(const CIPAddress& address) {
    CPrstAbstractFactory* factory = nullptr;
    CIPrstBinding* prototype = _prototype(&factory);
    if (prototype == nullptr)
        return {};
    std::vector<Binding> out;
    LookUpRows lookUp;
    CDBRecordBatch& rows = *lookUp;
    const CStringMap& byAddress = addressArgs(address);
    // DHCPv4 answers look for the binding's stored packets: the look-up tells whether any are.
    const bool held = _family == 4 && _packets(factory) != nullptr;
    const bool ask = held && _asksOfPackets();
    lookUpInKeyOrder(*prototype, ask ? kByAddressHeldAnyOrder : kByAddressAnyOrder,
                     ask ? kByAddressHeld : kByAddress, byAddress, rows);
    _told(convertRows(*prototype, rows, out, ask ? kTellsPrimary : 0));
    if (_family == 4 && !held)
        _noPackets(out);
    if (out.empty())
        return _prefixesHolding(address, factory);
    return out;
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::_prefixesHolding(const CIPAddress& address,
                                         CPrstAbstractFactory* factory) {
    std::vector<Binding> out;
    if (CIPrstBinding* prefixes = _prefixes(factory)) {
        // RFC 5007 section 4.1.2.1: the client delegated a prefix that holds the address.
        LookUpRows lookUp;
        CDBRecordBatch& rows = *lookUp;
        prefixes->fastSelectRecords(kPrefixesBelow, addressArgs(address), kMode, kBatch, rows);
        std::vector<Binding> below;
        convertRows(*prefixes, rows, below);
        for (const Binding& b : below)
            if (holds(b.address, b.prefixLen, address))
                out.push_back(b);
    }
    return out;
}

bool CPrstLeaseQueryRecords::bindings6ByAddressWithClients(const CIPAddress& address,
                                                           std::vector<Binding>& atAddress,
                                                           std::vector<Binding>& ofClients) {
    ofClients.clear();
    CPrstAbstractFactory* factory = nullptr;
    CIPrstBinding* prototype = _family == 6 ? _prototype(&factory) : nullptr;
    CIPrstPool* pools = prototype != nullptr && oneDomain() ? _pools(false, factory) : nullptr;
    if (pools == nullptr) {
        atAddress = bindingsByAddress(address);
        return false;
    }
    atAddress.clear();
    // The DUIDs' delegated prefixes come in the same look-up where their filter allows.
    CIPrstBinding* prefixes = _prefixes(factory);
    const bool withPrefixes = prefixes != nullptr;
    const std::string& statement = withPrefixes ? kAddressWithClientsPfx : kAddressWithClients;
    CStringMap& args = lookUpArgs(statement, *prototype, pools, prefixes);
    CLeaseQueryColumnText::setStoredAddress(address, args[kAddress]);
    LookUpRows lookUp;
    CDBRecordBatch& rows = *lookUp;
    prototype->fastSelectRecords(statement, args, kMode, kBatch, rows);
    // A full batch may have cut any part, its rows being in no set order: the address's own
    // look-up reads its bindings, and the DUIDs' look-ups theirs.
    if (rows.size() >= static_cast<size_t>(kBatch)) {
        atAddress = bindingsByAddress(address);
        return false;
    }
    convertInPartAndKeyOrder(*prototype, rows, atAddress, &ofClients);
    if (atAddress.empty()) {
        ofClients.clear();
        atAddress = _prefixesHolding(address, factory);
        return false;
    }
    if (prefixes != nullptr) {
        // The usual answer, of one DUID: its addresses, then its prefixes, as read, in place.
        const CHexStore& first = atAddress.front().clientId;
        const auto ofFirst = [&first](const Binding& b) { return b.clientId == first; };
        const auto isAddress = [](const Binding& b) { return b.prefixLen < 0; };
        if (withPrefixes && std::all_of(atAddress.begin(), atAddress.end(), ofFirst) &&
            std::all_of(ofClients.begin(), ofClients.end(), ofFirst)) {
            if (!std::is_partitioned(ofClients.begin(), ofClients.end(), isAddress))
                std::stable_partition(ofClients.begin(), ofClients.end(), isAddress);
            return true;
        }
        std::vector<CHexStore> duids;
        for (const Binding& b : atAddress)
            if (std::find(duids.begin(), duids.end(), b.clientId) == duids.end())
                duids.push_back(b.clientId);
        // Each DUID's bindings as bindings6ByDuid gives them: its addresses, then its prefixes.
        std::vector<Binding> read;
        read.swap(ofClients);
        for (const CHexStore& duid : duids) {
            for (const Binding& b : read)
                if (b.clientId == duid && b.prefixLen < 0)
                    ofClients.push_back(b);
            if (!withPrefixes) {
                selectByDuid(prefixes, duid, CIPAddress("::"), kByDuid, kByDuidOnLink, ofClients);
                continue;
            }
            for (const Binding& b : read)
                if (b.clientId == duid && b.prefixLen >= 0)
                    ofClients.push_back(b);
        }
    }
    return true;
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::bindings4ByClientId(const CHexStore& clientId) {
    return _bindings4ByClientId(clientId, kTellsPrimary);
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::bindings4ByClientIdOfEitherId(const CHexStore& clientId) {
    return _bindings4ByClientId(clientId, kTellsEither);
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::_bindings4ByClientId(const CHexStore& clientId, int32_t tells) {
    CPrstAbstractFactory* factory = nullptr;
    CIPrstBinding* prototype = _prototype(&factory);
    if (prototype == nullptr)
        return {};
    std::vector<Binding> out;
    LookUpRows lookUp;
    CDBRecordBatch& rows = *lookUp;
    const bool held = _packets(factory) != nullptr;
    const bool ask = held && _asksOfPackets();
    const std::string& statement =
        !ask ? kByClientId : tells == kTellsEither ? kByClientIdHeldEither : kByClientIdHeld;
    const std::string& anyOrder = !ask                 ? kByClientIdAnyOrder
                                  : tells == kTellsEither ? kByClientIdHeldEitherAnyOrder
                                                          : kByClientIdHeldAnyOrder;
    CStringMap& args = lookUpArgs(anyOrder, *prototype);
    args.set("CLIENT_ID", clientId.string());
    lookUpInKeyOrder(*prototype, anyOrder, statement, args, rows);
    _told(convertRows(*prototype, rows, out, ask ? tells : 0));
    if (!held)
        _noPackets(out);
    return out;
}

std::vector<CILeaseQueryRecords::Binding>
CPrstLeaseQueryRecords::bindings6ByDuid(const CHexStore& duid, const CIPAddress& link) {
    CPrstAbstractFactory* factory = nullptr;
    CIPrstBinding* prototype = _prototype(&factory);
    if (prototype == nullptr)
        return {};
    std::vector<Binding> out;
    // With address pools, the look-up reads what each binding's pool grants, and the delegated
    // prefixes too where their filter allows.
    CIPrstBinding* prefixes = _prefixes(factory);
    CIPrstPool* pools = oneDomain() ? _pools(false, factory) : nullptr;
    if (pools != nullptr && prefixes != nullptr) {
        selectByDuidInParts(prototype, duid, link, out, pools, prefixes);
        return out;
    }
    if (pools != nullptr)
        selectByDuid(prototype, duid, link, kAddressesByDuidPlt, kAddressesByDuidOnLinkPlt, out,
                     pools);
    else
        selectByDuid(prototype, duid, link, kAddressesByDuid, kAddressesByDuidOnLink, out);
    if (prefixes != nullptr)
        selectByDuid(prefixes, duid, link, kByDuid, kByDuidOnLink, out);
    return out;
}

bool CPrstLeaseQueryRecords::inPool(const CIPAddress& address) {
    return _anyPool(address, false);
}

bool CPrstLeaseQueryRecords::servesLink(const CIPAddress& link) {
    return _anyPool(link, true);
}

int64_t CPrstLeaseQueryRecords::preferredLifetime(int32_t poolOid, bool network) {
    if (_dhcp == nullptr || poolOid == 0)
        return -1;
    CIPrstPool* pools = _pools(network);
    if (pools == nullptr)
        return -1;
    auto list = pools->selectByOid(readAll(), poolOid, kMode, 1);
    int64_t found = -1;
    if (list)
        for (CIPrstPool* raw : *list) {
            std::unique_ptr<CIPrstPool> pool(raw);
            found = pool->preferredLifetime();
        }
    return found;
}

bool CPrstLeaseQueryRecords::_anyPool(const CIPAddress& address, bool asRelay) {
    if (_dhcp == nullptr)
        return true;
    CIPrstPool* pools = _pools();
    // A session without pool records cannot tell: the address counts as this server's.
    if (pools == nullptr)
        return true;
    const std::string stored = address.fat_string();
    if (_ranges(*pools)->holds(stored))
        return true;
    if (!asRelay)
        return false;
    CStringMap args(false);
    CLeaseRecordText::domainFilter(readAll(), pools->id().simpleID().prototype(), args);
    args.set("ADDR", stored);
    LookUpRows lookUp;
    CDBRecordBatch& rows = *lookUp;
    pools->fastSelectRecords(_family == 6 ? kPoolRelay6 : kPoolRelay4, args, kMode, 1, rows);
    return std::any_of(rows.begin(), rows.end(),
                       [](const CDBClonePtr& row) { return row->isLoaded(); });
}

std::shared_ptr<const CPoolRangeIndex> CPrstLeaseQueryRecords::_ranges(CIPrstPool& pools) {
    std::lock_guard<std::mutex> lock(_rangesLock);
    const uint64_t changes = CPrstPoolChanges::count();
    const auto now = std::chrono::steady_clock::now();
    if (_rangeIndex != nullptr && changes == _rangesChanges && now - _rangesRead < _rangesServe)
        return _rangeIndex;
    auto index = std::make_shared<CPoolRangeIndex>();
    CStringMap args(false);
    CLeaseRecordText::domainFilter(readAll(), pools.id().simpleID().prototype(), args);
    const std::string& statement = _family == 6 ? kPoolRanges6 : kPoolRanges4;
    LookUpRows lookUp;
    CDBRecordBatch& rows = *lookUp;
    for (pools.fastSelectRecords(statement, args, kMode, kBatch, rows);;
         rows.clear(), pools.fastSelectNextRecords(kBatch, rows)) {
        for (const CDBClonePtr& row : rows) {
            if (!row->isLoaded())
                continue;
            const std::string first = row->getOr("START_IP", "");
            const std::string last = row->getOr("STOP_IP", "");
            // A range without either end holds nothing, as the engine compares a null.
            if (!first.empty() && !last.empty())
                index->add(first, last);
        }
        if (rows.size() < static_cast<size_t>(kBatch))
            break;
    }
    index->seal();
    _rangeIndex = std::move(index);
    _rangesChanges = changes;
    _rangesRead = now;
    const auto took = std::chrono::steady_clock::now() - now;
    _rangesServe = std::clamp<std::chrono::steady_clock::duration>(took * kRangesReadShare,
                                                                  kRangesServe, kRangesServeLongest);
    return _rangeIndex;
}

std::vector<CILeaseQueryRecords::Packet>
CPrstLeaseQueryRecords::packetsByPrimaryId(const CHexStore& id) {
    CPrstPkt* prototype = _packets();
    if (prototype == nullptr)
        return {};
    LookUpRows lookUp;
    CDBRecordBatch& rows = *lookUp;
    prototype->selectRowsByPrimaryID(id, kMode, kBatch, rows);
    return convertPacketRows(*prototype, rows);
}

std::vector<CILeaseQueryRecords::Packet>
CPrstLeaseQueryRecords::packetsBySecondaryId(const CHexStore& id) {
    CPrstPkt* prototype = _packets();
    if (prototype == nullptr)
        return {};
    LookUpRows lookUp;
    CDBRecordBatch& rows = *lookUp;
    prototype->selectRowsBySecondaryID(id, kMode, kBatch, rows);
    return convertPacketRows(*prototype, rows);
}

void CPrstLeaseQueryRecords::packetsBySecondaryAndPrimaryId(const CHexStore& id,
                                                            std::vector<Packet>& bySecondary,
                                                            std::vector<Packet>& byPrimary) {
    bySecondary.clear();
    byPrimary.clear();
    CPrstPkt* prototype = _packets();
    if (prototype == nullptr)
        return;
    const std::string text = id.string();
    CStringMap args(false);
    args.set("SECONDARY_ID", text);
    args.set("PRIMARY_ID", text);
    // Each look-up alone returns its first batch; the joint one reads on until both are full,
    // or until the secondary id's is: the rows left would then be read only for the primary
    // id's, which its own look-up finds without the other id's rows (a server keeps a packet
    // for each client id seen behind one hardware address, as many as its clients send).
    const size_t limit = static_cast<size_t>(kBatch);
    bool primaryCut = false;
    const RowReader reader(*prototype);
    LookUpRows lookUp;
    CDBRecordBatch& rows = *lookUp;
    for (_packetBatch(*prototype, &args, rows); !rows.empty();
         rows.clear(), _packetBatch(*prototype, nullptr, rows)) {
        bool full = false;
        for (const CDBClonePtr& held : rows) {
            const CDBResultClone& row = *held;
            if (full || !row.isLoaded() || !reader.ownRow(row))
                continue;
            CHexStore secondary(0, "-");
            reader.read(row, kSecondaryId, secondary);
            Packet packet = readPacket(reader, row);
            const bool ofPrimary = packet.primaryId.string() == text;
            if (bySecondary.size() < limit && secondary.string() == text)
                bySecondary.push_back(packet);
            if (byPrimary.size() < limit && ofPrimary)
                byPrimary.push_back(std::move(packet));
            full = bySecondary.size() >= limit && byPrimary.size() >= limit;
        }
        if (full || rows.size() < limit)
            break;
        if (bySecondary.size() >= limit) {
            primaryCut = true;
            break;
        }
    }
    if (primaryCut)
        byPrimary = packetsByPrimaryId(id);
}

void CPrstLeaseQueryRecords::_packetBatch(CPrstPkt& prototype, const CStringMap* first,
                                          CDBRecordBatch& rows) {
    if (first != nullptr)
        prototype.fastSelectRecords(kPacketsByEitherId, *first, kMode, kBatch, rows);
    else
        prototype.fastSelectNextRecords(kBatch, rows);
}

bool CPrstLeaseQueryRecords::_asksOfPackets() {
    int32_t left = _untold.load(std::memory_order_relaxed);
    while (left > 0)
        if (_untold.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return false;
    return true;
}

void CPrstLeaseQueryRecords::_told(bool some) {
    if (some)
        _untold.store(kUntoldAfterSome, std::memory_order_relaxed);
}

void CPrstLeaseQueryRecords::_noPackets(std::vector<Binding>& bindings) {
    for (Binding& b : bindings)
        b.asPrimary = b.asSecondary = Binding::Stored::None;
}

CPrstPkt* CPrstLeaseQueryRecords::_packets(CPrstAbstractFactory* factory) {
    if (factory == nullptr && _prototype(&factory) == nullptr)
        return nullptr;
    return CPrstPrototypeFinder<CPrstPkt, CPrstAbstractFactory>(factory).prototype();
}

} // namespace qel
