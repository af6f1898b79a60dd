// class_b/dhcp/dhcp_base/CDHCP6Packet.cpp
#include "class_b/dhcp/dhcp_base/CDHCP6Packet.h"

#include "class_b/dhcp/dhcp_base/CAbstractIO.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COptionAttributes.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "class_b/dhcp/dhcp_base/CStorageOptions.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <typeinfo>
#include <vector>

namespace qel {

namespace {

constexpr uint64_t kRelayHeader = 34, kMessageHeader = 4, kRelayMsgHeader = 4;

// Slots of the options kept from read to read: the message's two header fields, then per relay
// layer its store and four header fields.
constexpr size_t kTransactionIdSlot = 0, kMsgTypeSlot = 1, kRelaySlots = 2, kRelaySlotCount = 5;
/// The header fields of a relay layer, and of the message (where its option area starts).
constexpr size_t kRelayFields = kRelaySlotCount - 1, kMessageFields = kRelaySlots;

CTagPath top(int64_t tag) { return CTagPath(static_cast<uint32_t>(tag)); }

/// The first top-level option of the tag, as find(top(tag)) gives it, or null; no tag path is
/// built.
const COptionPtr* memberPtr(const std::vector<COptionPtr>& members, int64_t tag) {
    const uint32_t wanted = static_cast<uint32_t>(tag);
    for (const COptionPtr& option : members)
        if (option.get()->tag() == wanted)
            return &option;
    return nullptr;
}

/// The same option itself, or null.
inline COption* firstOf(const std::vector<COptionPtr>& members, int64_t tag) {
    const COptionPtr* found = memberPtr(members, tag);
    return found != nullptr ? found->get() : nullptr;
}

/// Whether one of the members is of the tag. Looked for from the end: a server's answer
/// appends what it adds, its own id among them, after what the client sent.
inline bool hasMember(const std::vector<COptionPtr>& members, int64_t tag) {
    const uint32_t wanted = static_cast<uint32_t>(tag);
    for (size_t i = members.size(); i-- > 0;)
        if (members[i].get()->tag() == wanted)
            return true;
    return false;
}

/// The same, failing as find does when there is none.
COption& required(const COption& store, int64_t tag) {
    COption* found = firstOf(store.storage<COptionPtr>(), tag);
    return found != nullptr ? *found : *store.find(top(tag)).get();
}

/// The type codes whose value lists hold a header field's value, as the inserter takes them.
constexpr bool holds(int32_t type, uint8_t) { return type == COptionType::UINT8; }
constexpr bool holds(int32_t type, uint32_t) {
    return type == COptionType::UINT24 || type == COptionType::UINT32;
}
constexpr bool holds(int32_t type, const qel::CIPAddress&) {
    return type == COptionType::IPADDRESS;
}

/// Gives a header field its value as the inserter does; a field that is not there or cannot
/// hold the value fails as the inserter reports it.
template <class T> void fillField(COptionPtr& field, const T& value) {
    COption* option = field.get();
    if (option != nullptr && holds(option->definition().typeCode(), value))
        option->storage<T>().push_back(value);
    else
        CValueTypeInserter::push_back(value, field);
}

/// Gives a header field that stayed in its store (see _keepFirstOf) its one new value in place
/// of the one it holds from the last read, where it is of the type given; any other field is
/// emptied and filled as fillField fills it.
template <class T> void setField(COptionPtr& field, int32_t type, const T& value) {
    COption& option = *field.get();
    if (option.definition().typeCode() == type) {
        std::vector<T>& values = option.storage<T>();
        if (values.size() == 1) {
            values.front() = value;
            return;
        }
    }
    option.clearValues();
    fillField(field, value);
}

/// Gives the header field its value, then appends it to the store as append does (a top-level
/// member has no parent), without an empty path.
template <class T> void addField(COption& store, COptionPtr&& field, const T& value) {
    fillField(field, value);
    COption* option = field.get();
    if (option == nullptr) return;
    option->setParent(nullptr);
    store.storage<COptionPtr>().push_back(std::move(field));
}

/// The option records of a relay layer: the runs of records between its relay messages, and
/// the value of its first relay message (null when there is none).
struct RelayRecords {
    struct Span {
        const unsigned char* begin;
        const unsigned char* end;
    };
    /// Runs of whole records; there are at most as many as relay messages, plus one.
    std::vector<Span> more;
    Span few[4];
    uint32_t spanCount = 0;
    const unsigned char* message = nullptr;
    uint32_t messageLength = 0;

    void add(const unsigned char* begin, const unsigned char* end) {
        if (begin == end) return;
        if (spanCount < std::size(few)) {
            few[spanCount++] = {begin, end};
            return;
        }
        more.push_back({begin, end});
        ++spanCount;
    }
    const Span& operator[](uint32_t i) const {
        return i < std::size(few) ? few[i] : more[i - std::size(few)];
    }
};

/// Splits a relay layer's options as the container reader walks them (the family's tag and
/// length widths, its end option); false for a record the reader refuses.
bool scanRelayRecords(const CDHCPContext& context, const unsigned char* data, uint32_t length,
                      RelayRecords& records) {
    const CIDHCPProtocolFamily* family = context.familyProvider()->familyObject();
    const uint32_t tagWidth = family->tagWidth(), lengthWidth = family->lengthWidth();
    if (tagWidth == 0 || tagWidth > 4 || lengthWidth == 0 || lengthWidth > 4) return false;
    const bool pads = family->family() == 4;
    const uint32_t endTag = family->endTag();
    const unsigned char* p = data;
    const unsigned char* run = data;
    uint32_t left = length;
    while (left > 0) {
        if (left < tagWidth) return false;
        const uint32_t tag = CAbstractIO::get32bitFromPtr(p, tagWidth);
        if (pads && tag == 0) {
            p += tagWidth;
            left -= tagWidth;
            continue;
        }
        if (tag == endTag) break;
        if (left - tagWidth < lengthWidth) return false;
        const uint32_t size = CAbstractIO::get32bitFromPtr(p + tagWidth, lengthWidth);
        const uint32_t after = left - tagWidth - lengthWidth;
        if (size > after) return false;
        const unsigned char* value = p + tagWidth + lengthWidth;
        if (tag == D6O_RELAY_MSG) {
            records.add(run, p);
            if (records.message == nullptr) {
                records.message = value;
                records.messageLength = size;
            }
            run = value + size;
        }
        p = value + size;
        left = after - size;
    }
    records.add(run, p);
    return true;
}

/// Writes a header field into its fixed width as its valueOutput does: in place for the usual
/// forms (one number of the field's width, one IPv6 address without a length prefix), through
/// the converter for anything else and for a field the output context leaves out.
void writeField(COption& field, unsigned char* at, uint64_t width, COptionOutputContext& output) {
    const COptionAttributes& definition = field.definition();
    if (output.writes(field.context(), definition.tag())) {
        switch (definition.typeCode()) {
        case COptionType::UINT8:
            if (width == 1) {
                const std::vector<uint8_t>& values = field.storage<uint8_t>();
                if (values.size() == 1) {
                    at[0] = values.front();
                    return;
                }
            }
            break;
        case COptionType::UINT24:
            if (width == 3) {
                const std::vector<unsigned int>& values = field.storage<unsigned int>();
                if (values.size() == 1) {
                    const unsigned int value = values.front();
                    at[0] = static_cast<unsigned char>(value >> 16);
                    at[1] = static_cast<unsigned char>(value >> 8);
                    at[2] = static_cast<unsigned char>(value);
                    return;
                }
            }
            break;
        case COptionType::IPADDRESS:
            if (width == 16 && definition.lenPrefixWidth(field.sharesDefinition()) == 0 &&
                output.familyOf(field.context()) == 6) {
                const std::vector<qel::CIPAddress>& values = field.storage<qel::CIPAddress>();
                if (values.size() == 1 && values.front().addr_len() == 16) {
                    std::memcpy(at, values.front().raw_addr(), 16);
                    return;
                }
            }
            break;
        default:
            break;
        }
    }
    field.valueOutput(at, static_cast<uint32_t>(width), output);
}

void put16(unsigned char* at, uint64_t value) {
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value);
}

} // namespace

struct CDHCP6Packet::Spare {
    CDHCPContext* context = nullptr;
    Leftovers left;
    /// The message store, empty.
    COptionPtr message;
};

CDHCP6Packet::CDHCP6Packet(CDHCPContext* context, const std::string& name)
    : CDHCP6Packet(context, name, Spares::take(context, name)) {}

CDHCP6Packet::CDHCP6Packet(CDHCPContext* context, const std::string& name, Spare&& spare)
    : CDHCPPacket(name, context, kInitialSize, std::move(spare.left)),
      _message(spare.message.isValid()
                   ? std::move(spare.message)
                   : context->familyProvider()->optionFactory()->createStore(
                         name + "-host-options", "host-option ")) {
    _output.setIncludeServerControl(false);
}

CDHCP6Packet::~CDHCP6Packet() {
    _relays.clear();
    // The message store goes to the next packet only as a new one would be: held here alone,
    // without parent, of this context and with the shared store definition. The kept relay
    // stores go with it, emptied.
    COption* message = _message.get();
    if (message != nullptr && _message.count() == 1 && message->sharesDefinition() &&
        message->parent() == nullptr && message->context() == context() && Spares::hasRoom()) {
        message->clearValues();
        Spare spare;
        spare.context = context();
        _leave(spare.left, kInitialSize);
        spare.message = std::move(_message);
        Spares::put(std::move(spare));
        return;
    }
    _message = COptionPtr();
}

void CDHCP6Packet::string(const std::string&) {}

std::string CDHCP6Packet::string() const {
    std::string text = _message->string();
    for (const COptionPtr& relay : _relays) text += relay->string();
    return text;
}

void CDHCP6Packet::clear() {
    _message.get()->clearValues();
    _relays.clear();
}

// Stores and accessors

COptionPtr CDHCP6Packet::innerRelayOptions() {
    return static_cast<const CDHCP6Packet*>(this)->innerRelayOptions();
}

COptionPtr CDHCP6Packet::innerRelayOptions() const {
    if (_relays.empty())
        QEL_THROW(qel::CException, "CDHCP6Packet::innerRelayOptions",
                  qel::CMessage("Attempt to access invalid inner relay options."),
                  qel::CMessage("No relay options exist."));
    return _relays.back();
}

COptionPtr CDHCP6Packet::outerRelayOptions() {
    return static_cast<const CDHCP6Packet*>(this)->outerRelayOptions();
}

COptionPtr CDHCP6Packet::outerRelayOptions() const {
    if (_relays.empty())
        QEL_THROW(qel::CException, "CDHCP6Packet::outerRelayOptions",
                  qel::CMessage("Attempt to access invalid outer relay options."),
                  qel::CMessage("No relay options exist."));
    return _relays.front();
}

qel::CHexStore CDHCP6Packet::clientIdentifier() const {
    COptionPtr found;
    if (_message->findInstance(top(D6O_CLIENTID), found) >= 0 && found.isValid())
        return CValueTypeConverter::asHexStore(found, 0);
    return qel::CHexStore(16, "-");
}

qel::CHexStore CDHCP6Packet::remoteId() const { return qel::CHexStore(16, "-"); }

qel::CHexStore CDHCP6Packet::circuitId() const {
    COptionPtr found;
    if (!_relays.empty() && _relays.back()->findInstance(top(D6O_INTERFACE_ID), found) >= 0 &&
        found.isValid())
        return CValueTypeConverter::asHexStore(found, 0);
    return qel::CHexStore(16, "-");
}

std::string CDHCP6Packet::subscriberId() const { return std::string(); }

qel::CIPAddress CDHCP6Packet::clientAddress(const qel::CIPAddress& address) const {
    if (_relays.empty()) return address;
    return CValueTypeConverter::asIPAddress(_relays.back()->find(top(DHCP6_PEER_ADDRESS)), 0);
}

// Parsing

void CDHCP6Packet::unknownSetFromRaw(const unsigned char* bytes, uint64_t length,
                                     qel::CIPAddress destination) {
    if (length == 0)
        QEL_THROW(qel::CException, "CDHCP6Packet::unknownSetFromRaw",
                  qel::CMessage("Error parsing dhcp packet."),
                  qel::CMessage("The buffer is too short to contain a dhcp6 header."));
    switch (CDHCP6MsgType::checked(bytes[0])) {
    case 0:
        QEL_THROW(qel::CException, "CDHCP6Packet::unknownSetFromRaw",
                  qel::CMessage("Error guessing dhcp6 packet type."),
                  qel::CMessage("Invalid or unknown message type."));
    case DHCPV6_RELAY_REPL:
        // What a server sent through its relays, kept and read again.
        _setFromRaw(bytes, length, destination, false, true);
        return;
    case DHCPV6_ADVERTISE:
    case DHCPV6_REPLY:
    case DHCPV6_RECONFIGURE:
    case DHCPV6_LEASEQUERY_REPLY:
        clientSetFromRaw(bytes, length, destination);
        return;
    default:
        serverSetFromRaw(bytes, length, destination);
    }
}

void CDHCP6Packet::serverSetFromRaw(const unsigned char* bytes, uint64_t length,
                                    qel::CIPAddress destination) {
    _setFromRaw(bytes, length, destination, true);
}

void CDHCP6Packet::clientSetFromRaw(const unsigned char* bytes, uint64_t length,
                                    qel::CIPAddress destination) {
    _setFromRaw(bytes, length, destination, false);
}

COptionPtr CDHCP6Packet::_headerOption(COptionFactory& factory, size_t slot, int32_t tag) {
    COptionPtr option = _keptOption(slot, _readGeneration);
    if (option.isValid())
        return option;
    // A missing definition fails as createByTag reports it; none of a type gives no option.
    // A field is made outside the pools, so that the packet alone holds it once it is left.
    const int32_t type = factory.typeCodeFor(tag, CVendorID(0), nullptr, true);
    if (type == COptionType::UNKNOWN)
        return COptionPtr();
    option = COptionPtr(factory.create(type, tag, CVendorID(0), nullptr));
    _keepOption(slot, option, _readGeneration);
    return option;
}

void CDHCP6Packet::_setFromRaw(const unsigned char* bytes, uint64_t length,
                               const qel::CIPAddress& destination, bool server, bool relays) {
    _startRead();
    // The read works on the raw copy: the caller's bytes may be held by an option that the
    // emptying below lets go.
    const unsigned char* const data = length != 0 ? setPkt(bytes, length) : bytes;
    COptionFactoryPtr factory = context()->familyProvider()->optionFactory();
    COptionFactory::CatalogueScope catalogue(*factory.get());
    _readGeneration = catalogue.lookup()->generation();
    // The last read's message options (a container's members let go) may take this read's
    // values in place.
    const SpareScope spares(*this);
    _takeSpares(_message.get()->storage<COptionPtr>(), kMessageFields, _readGeneration);
    // Each read gives what a fresh packet gives: nothing of the last datagram stays. The kept
    // header fields and relay stores are reused from here as after clear().
    CDHCP6Packet::clear();
    _setRelayRaw(*factory.get(), 0, destination, data, length, server, relays || server);
}

void CDHCP6Packet::_setRelayRaw(COptionFactory& factory, uint64_t depth,
                                const qel::CIPAddress& destination, const unsigned char* bytes,
                                uint64_t length, bool server, bool relays) {
    if (length == 0)
        QEL_THROW(qel::CException, "CDHCP6Packet::_setRelayRaw",
                  qel::CMessage("Error parsing dhcp packet."),
                  qel::CMessage("The buffer is too short to contain a dhcp6 header."));
    const uint8_t type = CDHCP6MsgType::checked(bytes[0]);
    if (type != DHCPV6_RELAY_FORW && type != DHCPV6_RELAY_REPL) {
        // Relays send to the server's unicast address; the rule is for direct clients.
        _setStdRaw(factory, depth == 0 ? destination : qel::CIPAddress(qel::CIPAddress::UNKNOWN),
                   bytes, length, server);
        return;
    }
    if (!relays)
        QEL_THROW(qel::CException, "CDHCP6Packet::_setRelayRaw",
                  qel::CMessage("Invalid dhcp6 packet."),
                  qel::CMessage("The client received a relay agent message."));
    if (length < kRelayHeader + 1)
        QEL_THROW(qel::CException, "CDHCP6Packet::_setRelayRaw",
                  qel::CMessage("Error parsing dhcp packet."),
                  qel::CMessage("The buffer is too short to contain a dhcp6 relay message header."));
    _refuseDeepNesting(depth + 1, "CDHCP6Packet::_setRelayRaw", "Error parsing dhcp packet.");

    const size_t slot = kRelaySlots + depth * kRelaySlotCount;
    // The header fields of the layer's last read stay at the front of its store when nobody
    // else holds the store or them.
    COptionPtr store = _keptAsItIs(slot, 0);
    bool inPlace = false;
    if (store.isValid()) {
        inPlace = _keepFirstOf(*store.get(), slot + 1, kRelayFields, _readGeneration);
        store.get()->setParent(nullptr);
    } else {
        const std::string layer = std::to_string(depth);
        store = factory.createStore(name() + "-relay-" + layer + "-options",
                                    "relay-" + layer + "-option ");
        _keepOption(slot, store, 0);
    }
    _relays.push_back(std::move(store));

    COption& layer = *_relays.back().get();
    if (inPlace) {
        // A field that cannot take its value leaves the store with the fields before it, as
        // a new one would not have been added.
        auto& members = layer.storage<COptionPtr>();
        size_t at = 0;
        try {
            setField(members[at], COptionType::UINT8, bytes[0]);
            setField(members[++at], COptionType::UINT8, bytes[1]);
            setField(members[++at], COptionType::IPADDRESS, qel::CIPAddress(bytes + 2, 16));
            setField(members[++at], COptionType::IPADDRESS, qel::CIPAddress(bytes + 18, 16));
        } catch (...) {
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(at), members.end());
            throw;
        }
    } else {
        addField(layer, _headerOption(factory, slot + 1, DHCP6_MSG_TYPE), bytes[0]);
        addField(layer, _headerOption(factory, slot + 2, DHCP6_HOP_COUNT), bytes[1]);
        addField(layer, _headerOption(factory, slot + 3, DHCP6_LINK_ADDRESS),
                 qel::CIPAddress(bytes + 2, 16));
        addField(layer, _headerOption(factory, slot + 4, DHCP6_PEER_ADDRESS),
                 qel::CIPAddress(bytes + 18, 16));
    }

    // The layer's options are read around its relay messages, which make no option: the first
    // is read in place as the next layer, the others are dropped.
    const unsigned char* const payload = bytes + kRelayHeader;
    const uint32_t payloadLength = static_cast<uint32_t>(length - kRelayHeader);
    RelayRecords records;
    COptionInputContext input(bytes, &layer);
    const unsigned char* inner = nullptr;
    uint32_t innerLength = 0;
    if (scanRelayRecords(*context(), payload, payloadLength, records)) {
        for (uint32_t i = 0; i < records.spanCount; ++i) {
            const RelayRecords::Span& span = records[i];
            layer.valueInput(span.begin, static_cast<uint32_t>(span.end - span.begin), input);
        }
        inner = records.message;
        innerLength = records.messageLength;
    } else {
        // Only for the refusal's texts: the scan fails just where the layer's reader refuses a
        // record header, and on an empty payload of widths it cannot read, where the reader
        // reads nothing and the lookup below refuses the layer.
        layer.valueInput(payload, payloadLength, input);
    }
    _reportSkipped(input);
    if (inner == nullptr)
        layer.find(top(D6O_RELAY_MSG)); // fails: the layer has no relay message
    _setRelayRaw(factory, depth + 1, destination, inner, innerLength, server, relays);
}

void CDHCP6Packet::_setStdRaw(COptionFactory& factory, const qel::CIPAddress& destination,
                              const unsigned char* bytes, uint64_t length, bool server) {
    if (length < kMessageHeader)
        QEL_THROW(qel::CException, "CDHCP6Packet::_setStdRaw",
                  qel::CMessage("Error parsing dhcp packet."),
                  qel::CMessage("The buffer is too short to contain a dhcp6 message header."));
    const uint32_t transaction = (static_cast<uint32_t>(bytes[1]) << 16) |
                                 (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
    const uint8_t type = CDHCP6MsgType::checked(bytes[0]);

    addField(*_message.get(), _headerOption(factory, kTransactionIdSlot, DHCP6_TRANSACTION_ID),
             transaction);
    addField(*_message.get(), _headerOption(factory, kMsgTypeSlot, DHCP6_MSG_TYPE), type);

    COptionInputContext input(bytes, _message.get());
    const std::vector<COptionPtr>& members = _message.get()->storage<COptionPtr>();
    const bool areaAtItsPlace = _offerSpares(input, members, kMessageFields);
    _message.get()->valueInput(bytes + kMessageHeader,
                               static_cast<uint32_t>(length - kMessageHeader), input);
    if (areaAtItsPlace)
        _noteArea(members, kMessageFields, _readGeneration);
    _reportSkipped(input);

    if (server)
        _inboundServerCheck(destination);
    else
        _inboundClientCheck();
}

// Serialising

void CDHCP6Packet::_refuseDeepNesting(uint64_t layers, const char* method,
                                      const char* message) const {
    if (layers > kMaxRelayDepth)
        QEL_THROW(qel::CException, method, qel::CMessage(message),
                  qel::CMessage("The message is nested in more than %1 relay layers.")
                      << static_cast<unsigned>(kMaxRelayDepth));
}

namespace {

/// The one value of a header field in the usual form of its type (a number, an address without
/// a length prefix), where the field has the tag and the output context writes it; else null.
/// With `written` the filter is known to write the field.
template <class T>
[[gnu::always_inline]] inline const T* usualValue(const COption& field, int32_t tag, int32_t type,
                                                  const COptionOutputContext& output,
                                                  bool written) {
    if (field.tag() != static_cast<uint32_t>(tag) || field.definition().typeCode() != type ||
        (!written && !output.writes(field.context(), field.tag())))
        return nullptr;
    const std::vector<T>& values = field.storage<T>();
    return values.size() == 1 ? &values.front() : nullptr;
}

[[gnu::always_inline]] inline const uint8_t* usualByte(const COption& field, int32_t tag,
                                                       const COptionOutputContext& output,
                                                       bool written) {
    return usualValue<uint8_t>(field, tag, COptionType::UINT8, output, written);
}

/// Whether the filter writes every tag from `low` to `high` for the first `count` members, known
/// at once when they are of one DHCP context (else each field asks on its own).
[[gnu::always_inline]] inline bool writesFields(const std::vector<COptionPtr>& members,
                                                size_t count, int32_t low, int32_t high,
                                                const COptionOutputContext& output) {
    const CDHCPContext* const context = members[0].get()->context();
    for (size_t i = 1; i < count; ++i)
        if (members[i].get()->context() != context) return false;
    return output.writesAll(context, static_cast<uint32_t>(low), static_cast<uint32_t>(high));
}

/// An IPv6 address of 16 bytes, as writeField writes it in place.
[[gnu::always_inline]] inline const unsigned char* usualAddress(
    const COption& field, int32_t tag, const COptionOutputContext& output, bool written) {
    const qel::CIPAddress* address =
        usualValue<qel::CIPAddress>(field, tag, COptionType::IPADDRESS, output, written);
    if (address == nullptr || address->addr_len() != 16 ||
        field.definition().lenPrefixWidth(field.sharesDefinition()) != 0 ||
        output.familyOf(field.context()) != 6)
        return nullptr;
    return address->raw_addr();
}

/// The message header where a read left it (-255 before -256), each field in its usual form:
/// written as writeField writes it. False, with nothing written, for anything else. Flat, so
/// that the value lists and the filter are reached in line.
[[gnu::always_inline, gnu::flatten]] inline bool writeMessageAsRead(
    const std::vector<COptionPtr>& members, unsigned char* at, const COptionOutputContext& output) {
    if (members.size() < 2) return false;
    static_assert(DHCP6_MSG_TYPE < DHCP6_TRANSACTION_ID);
    const bool written =
        writesFields(members, 2, DHCP6_MSG_TYPE, DHCP6_TRANSACTION_ID, output);
    const uint8_t* type = usualByte(*members[1].get(), DHCP6_MSG_TYPE, output, written);
    if (type == nullptr) return false;
    const unsigned int* id = usualValue<unsigned int>(*members[0].get(), DHCP6_TRANSACTION_ID,
                                                      COptionType::UINT24, output, written);
    if (id == nullptr) return false;
    at[0] = *type;
    at[1] = static_cast<unsigned char>(*id >> 16);
    at[2] = static_cast<unsigned char>(*id >> 8);
    at[3] = static_cast<unsigned char>(*id);
    return true;
}

/// The same for a relay layer's header (its fields first, in wire order).
[[gnu::always_inline, gnu::flatten]] inline bool writeRelayAsRead(
    const std::vector<COptionPtr>& members, unsigned char* at, const COptionOutputContext& output) {
    if (members.size() < kRelayFields) return false;
    static_assert(DHCP6_MSG_TYPE < DHCP6_HOP_COUNT && DHCP6_HOP_COUNT < DHCP6_LINK_ADDRESS &&
                  DHCP6_LINK_ADDRESS < DHCP6_PEER_ADDRESS);
    const bool written =
        writesFields(members, kRelayFields, DHCP6_MSG_TYPE, DHCP6_PEER_ADDRESS, output);
    const uint8_t* type = usualByte(*members[0].get(), DHCP6_MSG_TYPE, output, written);
    if (type == nullptr) return false;
    const uint8_t* hops = usualByte(*members[1].get(), DHCP6_HOP_COUNT, output, written);
    if (hops == nullptr) return false;
    const unsigned char* link =
        usualAddress(*members[2].get(), DHCP6_LINK_ADDRESS, output, written);
    if (link == nullptr) return false;
    const unsigned char* peer =
        usualAddress(*members[3].get(), DHCP6_PEER_ADDRESS, output, written);
    if (peer == nullptr) return false;
    at[0] = *type;
    at[1] = *hops;
    std::memcpy(at + 2, link, 16);
    std::memcpy(at + 18, peer, 16);
    return true;
}

} // namespace

/// A store's header fields: tags and widths in wire order, and the member each is where a
/// read puts it (a permutation of the first members).
struct CDHCP6Packet::HeaderLayout {
    int32_t tags[4];
    uint64_t widths[4];
    size_t readAt[4];
    size_t count;
    /// The write of the fields where a read left them, each in its usual form (see
    /// writeMessageAsRead); false, with nothing written, for any other case.
    bool (*writeAsRead)(const std::vector<COptionPtr>& members, unsigned char* at,
                        const COptionOutputContext& output);

    /// The bytes of all fields, and their tags as bits from the first one's (all lie within
    /// 64 of it); see headerLayout.
    uint64_t width;
    uint64_t tagBits;
};

namespace {

bool isHeaderTag(const CDHCP6Packet::HeaderLayout& layout, int32_t tag) {
    for (size_t k = 0; k < layout.count; ++k)
        if (tag == layout.tags[k]) return true;
    return false;
}

/// The layout with its width and tag bits.
constexpr CDHCP6Packet::HeaderLayout headerLayout(CDHCP6Packet::HeaderLayout layout) {
    layout.width = 0;
    layout.tagBits = 0;
    for (size_t k = 0; k < layout.count; ++k) {
        layout.width += layout.widths[k];
        layout.tagBits |= uint64_t{1} << (static_cast<uint32_t>(layout.tags[k]) -
                                          static_cast<uint32_t>(layout.tags[0]));
    }
    return layout;
}

// A read adds the transaction id first.
constexpr CDHCP6Packet::HeaderLayout kMessageLayout = headerLayout(
    {{DHCP6_MSG_TYPE, DHCP6_TRANSACTION_ID}, {1, 3}, {1, 0}, 2, writeMessageAsRead, 0, 0});
constexpr CDHCP6Packet::HeaderLayout kRelayLayout =
    headerLayout({{DHCP6_MSG_TYPE, DHCP6_HOP_COUNT, DHCP6_LINK_ADDRESS, DHCP6_PEER_ADDRESS},
                  {1, 1, 16, 16},
                  {0, 1, 2, 3},
                  kRelayFields,
                  writeRelayAsRead,
                  0,
                  0});
static_assert(DHCP6_MSG_TYPE < 0 && DHCP6_TRANSACTION_ID < 0 && DHCP6_HOP_COUNT < 0 &&
              DHCP6_LINK_ADDRESS < 0 && DHCP6_PEER_ADDRESS < 0);
static_assert(kMessageLayout.width == kMessageHeader && kRelayLayout.width == kRelayHeader);
static_assert(kMessageLayout.tagBits == 0b11 && kRelayLayout.tagBits == 0b11101);
// Where writeMessageAsRead and writeRelayAsRead take the fields.
static_assert(kMessageLayout.readAt[0] == 1 && kMessageLayout.readAt[1] == 0 &&
              kRelayLayout.readAt[0] == 0 && kRelayLayout.readAt[3] == 3);

} // namespace

bool CDHCP6Packet::_writeFields(COption& store, const HeaderLayout& layout, unsigned char*& at,
                                uint64_t& space, int64_t depth, COptionOutputContext& output) {
    const std::vector<COptionPtr>& members = store.storage<COptionPtr>();
    const int32_t* const tags = layout.tags;
    const uint64_t* const widths = layout.widths;
    const size_t fieldCount = layout.count;
    COption* fields[4];
    // Where a read left them, each field is the first member of its tag: the members before it
    // are the other fields.
    bool asRead = members.size() >= fieldCount;
    for (size_t i = 0; asRead && i < fieldCount; ++i) {
        fields[i] = members[layout.readAt[i]].get();
        asRead = fields[i]->tag() == static_cast<uint32_t>(tags[i]);
    }
    if (!asRead) {
        // The first member of each header tag, in one pass.
        for (size_t i = 0; i < fieldCount; ++i) fields[i] = nullptr;
        size_t missing = fieldCount;
        for (const COptionPtr& option : members) {
            const uint32_t tag = option.get()->tag();
            for (size_t i = 0; i < fieldCount; ++i)
                if (fields[i] == nullptr && tag == static_cast<uint32_t>(tags[i])) {
                    fields[i] = option.get();
                    --missing;
                }
            if (missing == 0) break;
        }
    }
    for (size_t i = 0; i < fieldCount; ++i) {
        if (space < widths[i]) {
            if (depth < 0)
                QEL_THROW(qel::CException, "CDHCP6Packet::_writeFields",
                          qel::CMessage("Cannot serialize dhcpv6 packet."),
                          qel::CMessage("No room is left for the message header."));
            QEL_THROW(qel::CException, "CDHCP6Packet::_writeFields",
                      qel::CMessage("Cannot serialize dhcpv6 packet."),
                      qel::CMessage("No room is left for the header of relay layer %1.")
                          << static_cast<unsigned>(depth));
        }
        // The field keeps its width whatever the value writes; bytes not written stay zero.
        COption& field = fields[i] != nullptr ? *fields[i] : required(store, tags[i]);
        writeField(field, at, widths[i], output);
        output.exclude(tags[i]);
        at += widths[i];
        space -= widths[i];
    }
    return asRead;
}

// In line in _writeStore, its one caller.
[[gnu::always_inline]] inline unsigned char*
CDHCP6Packet::_writeMembers(COption& store, const HeaderLayout& layout, bool asRead,
                            unsigned char* at, uint64_t space, COptionOutputContext& output) {
    // The store's own write (its container converter) visits every member, the header fields
    // left out included. Its plain form, a store of no length prefix that the context writes,
    // is the members' full writes one after the other: that is done here, without the header
    // fields. Every other form, and every failure (for its texts and for what it clears), goes
    // through the store's write.
    const COptionAttributes& definition = store.definition();
    if (definition.lenPrefixWidth(store.sharesDefinition()) != 0 ||
        !output.writes(store.context(), definition.tag()))
        return store.valueOutput(at, static_cast<uint32_t>(space), output);
    const std::vector<COptionPtr>& members = store.storage<COptionPtr>();
    const size_t fieldCount = layout.count;
    // Each member has the room from where the one before it ended.
    unsigned char* const limit = at + static_cast<uint32_t>(space);
    unsigned char* p = at;
    try {
        // Where a read left them the header fields are the first members; any other member
        // of a header tag is left out as the excluded tag leaves it out.
        for (size_t i = asRead ? fieldCount : 0; i < members.size(); ++i) {
            COption& option = *members[i].get();
            // Header tags are negative; option tags are not.
            const int32_t tag = static_cast<int32_t>(option.tag());
            if (tag < 0 && isHeaderTag(layout, tag)) continue;
            p = option.fullOutput(p, static_cast<uint32_t>(limit - p), output);
        }
    } catch (qel::CException&) {
        return store.valueOutput(at, static_cast<uint32_t>(space), output);
    }
    return p;
}

unsigned char* CDHCP6Packet::_writeStore(COption& store, const HeaderLayout& layout,
                                         unsigned char* at, uint64_t& space, int64_t depth,
                                         COptionOutputContext& output) {
    output.restart(&store);
    // The usual case at once: the fields where a read left them, each in place.
    const uint64_t headerWidth = layout.width;
    bool asRead = true;
    // The two layouts' writes in line, without a call through the layout.
    const std::vector<COptionPtr>& members = store.storage<COptionPtr>();
    bool inPlace = false;
    if (space >= headerWidth) {
        if (&layout == &kRelayLayout)
            inPlace = writeRelayAsRead(members, at, output);
        else if (&layout == &kMessageLayout)
            inPlace = writeMessageAsRead(members, at, output);
        else
            inPlace = layout.writeAsRead(members, at, output);
    }
    if (inPlace) {
        output.excludeBits(layout.tags[0], layout.tagBits);
        at += headerWidth;
        space -= headerWidth;
    } else {
        asRead = _writeFields(store, layout, at, space, depth, output);
    }
    unsigned char* end = _writeMembers(store, layout, asRead, at, space, output);
    space -= static_cast<uint64_t>(end - at);
    return end;
}

unsigned char* CDHCP6Packet::_writeMessage(unsigned char* at, uint64_t& space,
                                           COptionOutputContext& output) {
    return _writeStore(*_message.get(), kMessageLayout, at, space, -1, output);
}

// Write plans

namespace {

/// What a step of a write plan writes: a store (its header fields and members follow), a header
/// field (a byte, a 3-byte number, a 16-byte address), or a member (one byte string, 16-bit
/// numbers, a record of 4-byte words whose fields follow, a record's empty sub-option field).
enum class PlanKind : uint8_t { Store, Byte, Triple, Address, Bytes, Shorts, Words, Word, Empty };

} // namespace

/// The stores of one write, outermost relay layer first, as steps: each part's class,
/// definition, tag and DHCP context, which fix how it is written. A definition that is shared
/// never changes, and the plan holds each one, so that none is replaced by another at its
/// address; the values are read anew by every write.
struct CDHCP6Packet::WritePlan {
    struct Step {
        PlanKind kind;
        uint32_t tag;
        const std::type_info* type;
        const COptionAttributes* definition;
        const CDHCPContext* context;
        /// A store's members, a record's fields.
        size_t count = 0;
        /// A record's field tags from the first to the last (what its write asks of the filter).
        uint32_t low = 0, high = 0;
    };
    std::vector<Step> steps;
    std::vector<std::shared_ptr<const COptionAttributes>> held;
    size_t layers = 0;
    /// Whether the steps are a plan made and checked; the lists keep their room from one making
    /// to the next, so that a shape that cannot be planned costs no allocation.
    bool made = false;
    /// Whether a write of the plan from judgments equal to `judgments` knows each filter answer
    /// it would ask (those the making's second write got from them), and skips the questions
    /// (see _makePlan).
    bool judged = false;
    COptionOutputContext::Judgments judgments{};
    /// While a plan is made: the option of each step, whose definition it holds once checked.
    std::vector<const COption*> parts;
    /// Where _makePlan writes the plan to check it.
    std::vector<unsigned char> check;

    /// A step of the option as it is now; false for an option that may change how it is written
    /// (a definition of its own).
    bool add(PlanKind kind, const COption& option, size_t count = 0) {
        if (!option.sharesDefinition())
            return false;
        steps.push_back({kind, option.tag(), &typeid(option), &option.definition(),
                         option.context(), count});
        parts.push_back(&option);
        return true;
    }
};

namespace {

using PlanStep = CDHCP6Packet::WritePlan::Step;

/// Whether the option is of the step's class, definition, tag and context.
[[gnu::always_inline]] inline bool fits(const COption& option, const PlanStep& step) {
    return &typeid(option) == step.type && option.sharesDefinition() &&
           &option.definition() == step.definition && option.tag() == step.tag &&
           option.context() == step.context;
}

/// Whether the converter writes the option's header as DHCPv6's: 2-byte tag and length, no
/// type field.
template <class Option> bool writesV6Header(const COption& option) {
    const CAbstractIO::Widths widths =
        const_cast<Option&>(static_cast<const Option&>(option)).converter().headerWidths(option);
    return widths.tag == 2 && widths.length == 2 && widths.type == 0;
}

/// A member's header: its tag and `length` in two bytes each.
[[gnu::always_inline]] inline void putV6Header(unsigned char* at, uint32_t tag, uint64_t length) {
    uint32_t word = (tag & 0xFFFFu) << 16 | static_cast<uint32_t>(length);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap32(word);
    std::memcpy(at, &word, 4);
}

/// Whether the member's parent, whose kind its header follows, is not a sub-option container:
/// the store's definition is the plan's, any other parent's is asked.
[[gnu::always_inline]] inline bool underUsualParent(const COption& member, const COption& store) {
    const COption* const parent = member.parent();
    return parent == &store || parent == nullptr ||
           parent->definition().typeCode() != COptionType::SUBENCODED;
}

/// The plan's steps of a record written as its words then its empty sub-options (IA_NA, IA_PD):
/// false for any other record, or one its write would refuse.
bool planWords(CDHCP6Packet::WritePlan& plan, const COption& record,
               const COptionOutputContext& output) {
    const std::vector<COptionPtr>& fields = static_cast<const COptionFixedOffset&>(record);
    const size_t count = fields.size();
    if (count == 0 || count > 8 || !record.sharesDefinition() ||
        !writesV6Header<COptionFixedOffset>(record))
        return false;
    const CFixedOffsetStorage::Flat& entries = record.definition().fixedOffsets().flat();
    if (!entries.wordsThenOpen || count > entries.size())
        return false;
    const size_t words = std::min(entries.size() - 1, count);
    if (words == 0 || !plan.add(PlanKind::Words, record, count))
        return false;
    plan.steps.back().low = entries[0].tag;
    plan.steps.back().high = entries[count - 1].tag;
    const CDHCPContext* const fieldContext = fields[0].get()->context();
    for (size_t k = 0; k < count; ++k) {
        const COption& field = *fields[k].get();
        if (field.tag() != entries[k].tag || field.context() != fieldContext)
            return false;
        const std::type_info* const type = &typeid(field);
        if (k < words) {
            if ((type != &typeid(COption32bit) && type != &typeid(COptionTime)) ||
                !plan.add(PlanKind::Word, field))
                return false;
        } else if (!field.boundTo<COptionPtr>() || !field.storage<COptionPtr>().empty() ||
                   !output.hasJudged(field.context()) || !field.sharesDefinition() ||
                   field.definition().lenPrefixWidth(true) != 0 ||
                   !plan.add(PlanKind::Empty, field)) {
            return false;
        }
    }
    return true;
}

/// The plan's step of a store member but its header fields; false for a member of another kind.
bool planMember(CDHCP6Packet::WritePlan& plan, const COption& store, const COption& member,
                const CDHCP6Packet::HeaderLayout& layout, const COptionOutputContext& output) {
    const int32_t tag = static_cast<int32_t>(member.tag());
    if ((tag < 0 && isHeaderTag(layout, tag)) || !underUsualParent(member, store) ||
        !member.sharesDefinition())
        return false;
    const std::type_info* const type = &typeid(member);
    const COptionAttributes& definition = member.definition();
    if (type == &typeid(COptionByteSequence))
        return definition.plainLayout(true) && !definition.writesTypeField(true) &&
               writesV6Header<COptionByteSequence>(member) && plan.add(PlanKind::Bytes, member);
    if (type == &typeid(COption16bit))
        return !definition.writesTypeField(true) && writesV6Header<COption16bit>(member) &&
               plan.add(PlanKind::Shorts, member);
    if (type == &typeid(COptionFixedOffset))
        return planWords(plan, member, output);
    return false;
}

/// The one value of a header field of its usual class, else null.
template <class Option>
[[gnu::always_inline]] inline const typename Option::Values::value_type* onlyValue(
    const COption& field) {
    const std::vector<typename Option::Values::value_type>& values =
        static_cast<const Option&>(field);
    return values.size() == 1 ? &values.front() : nullptr;
}

} // namespace

bool CDHCP6Packet::_makePlan(WritePlan& made, const unsigned char* written, uint64_t length,
                             COptionOutputContext& output) {
    WritePlan* const plan = &made;
    plan->made = false;
    plan->judged = false;
    plan->steps.clear();
    plan->held.clear();
    plan->parts.clear();
    plan->layers = _relays.size();
    for (size_t depth = 0; depth <= plan->layers; ++depth) {
        const bool relay = depth < plan->layers;
        const COption& store = relay ? *_relays[depth].get() : *_message.get();
        const HeaderLayout& layout = relay ? kRelayLayout : kMessageLayout;
        const std::vector<COptionPtr>& members = store.storage<COptionPtr>();
        if (members.size() < layout.count || !store.boundTo<COptionPtr>() ||
            !plan->add(PlanKind::Store, store, members.size()) ||
            store.definition().lenPrefixWidth(true) != 0 ||
            store.definition().typeCode() == COptionType::SUBENCODED)
            return false;
        // The header fields where a read leaves them, each of its usual class.
        for (size_t k = 0; k < layout.count; ++k) {
            const COption& field = *members[layout.readAt[k]].get();
            const std::type_info* const type = &typeid(field);
            PlanKind kind = PlanKind::Byte;
            if (type == &typeid(COption24bit))
                kind = PlanKind::Triple;
            else if (type == &typeid(COptionIPAddress))
                kind = PlanKind::Address;
            else if (type != &typeid(COption8bit))
                return false;
            const bool usual = kind == PlanKind::Byte     ? layout.widths[k] == 1
                               : kind == PlanKind::Triple ? layout.widths[k] == 3
                                                          : layout.widths[k] == 16;
            const int32_t code = kind == PlanKind::Byte     ? COptionType::UINT8
                                 : kind == PlanKind::Triple ? COptionType::UINT24
                                                            : COptionType::IPADDRESS;
            if (!usual || field.definition().typeCode() != code ||
                field.tag() != static_cast<uint32_t>(layout.tags[k]) ||
                field.context() != members[0].get()->context() || !plan->add(kind, field))
                return false;
            if (kind == PlanKind::Address && field.definition().lenPrefixWidth(true) != 0)
                return false;
        }
        for (size_t i = layout.count; i < members.size(); ++i)
            if (!planMember(*plan, store, *members[i].get(), layout, output))
                return false;
    }
    plan->check.assign(kMaxWireSize, 0);
    const auto writesAgain = [&] {
        const unsigned char* end = _replay(*plan, plan->check.data(), output);
        return end != nullptr && static_cast<uint64_t>(end - plan->check.data()) == length &&
               std::memcmp(plan->check.data(), written, length) == 0;
    };
    if (!writesAgain())
        return false;
    // The filter's answers are those of what it has judged: a second write from the judgments
    // the first left, which leaves them as they were, got the answers of every write from them.
    plan->judgments = output.judgments();
    plan->judged = writesAgain() && output.judgments() == plan->judgments;
    for (const COption* part : plan->parts)
        plan->held.push_back(part->heldDefinition());
    plan->parts.clear();
    plan->made = true;
    return true;
}

bool CDHCP6Packet::keepsWritePlan() const { return _plan != nullptr && _plan->made; }

// Flat, so that the value lists, the filter and the output context's steps are reached in line.
[[gnu::flatten]] unsigned char* CDHCP6Packet::_replay(const WritePlan& plan, unsigned char* buffer,
                                                      COptionOutputContext& output) {
    const size_t layers = _relays.size();
    if (layers != plan.layers)
        return nullptr;
    // The filter's questions are skipped where their answers are known.
    const bool judged = plan.judged && output.judgments() == plan.judgments;
    const WritePlan::Step* step = plan.steps.data();
    unsigned char* at = buffer;
    unsigned char* const limit = buffer + kMaxWireSize;
    unsigned char* lengthFields[kMaxRelayDepth];
    for (size_t depth = 0; depth <= layers; ++depth) {
        const bool relay = depth < layers;
        COption& store = relay ? *_relays[depth].get() : *_message.get();
        const HeaderLayout& layout = relay ? kRelayLayout : kMessageLayout;
        if (!fits(store, *step))
            return nullptr;
        const std::vector<COptionPtr>& members = store.storage<COptionPtr>();
        if (members.size() != step->count)
            return nullptr;
        ++step;
        // The header fields as writeRelayAsRead and writeMessageAsRead write them.
        const CDHCPContext* const fieldContext = step->context;
        if (!judged) {
            output.restart(&store);
            if (!output.writesAll(fieldContext, static_cast<uint32_t>(kRelayLayout.tags[0]),
                                  static_cast<uint32_t>(relay ? DHCP6_PEER_ADDRESS
                                                              : DHCP6_TRANSACTION_ID)))
                return nullptr;
        }
        unsigned char* field = at;
        for (size_t k = 0; k < layout.count; ++k, ++step) {
            const COption& option = *members[layout.readAt[k]].get();
            if (!fits(option, *step))
                return nullptr;
            switch (step->kind) {
            case PlanKind::Byte: {
                const unsigned char* value = onlyValue<COption8bit>(option);
                if (value == nullptr)
                    return nullptr;
                field[0] = *value;
                break;
            }
            case PlanKind::Triple: {
                const unsigned int* value = onlyValue<COption24bit>(option);
                if (value == nullptr)
                    return nullptr;
                field[0] = static_cast<unsigned char>(*value >> 16);
                field[1] = static_cast<unsigned char>(*value >> 8);
                field[2] = static_cast<unsigned char>(*value);
                break;
            }
            default: {
                const qel::CIPAddress* value = onlyValue<COptionIPAddress>(option);
                if (value == nullptr || value->addr_len() != 16 ||
                    output.familyOf(fieldContext) != 6)
                    return nullptr;
                std::memcpy(field, value->raw_addr(), 16);
                break;
            }
            }
            field += layout.widths[k];
        }
        at += layout.width;
        // The members, each as its own usual write gives it.
        if (!judged) {
            output.excludeBits(layout.tags[0], layout.tagBits);
            if (!output.writes(store.context(), store.definition().tag()))
                return nullptr;
        }
        for (size_t i = layout.count; i < members.size(); ++i) {
            COption& member = *members[i].get();
            if (!fits(member, *step) || !underUsualParent(member, store) ||
                (!judged && !output.writesAtOnce(step->context, step->tag)))
                return nullptr;
            switch (step->kind) {
            case PlanKind::Bytes: {
                const std::vector<qel::CHexStore>& values =
                    static_cast<const COptionByteSequence&>(member);
                if (values.size() != 1)
                    return nullptr;
                const qel::CHexStore& value = values.front();
                const uint64_t size = value.size();
                if (size - 1 >= 0xFFFE || size + 4 > static_cast<uint64_t>(limit - at))
                    return nullptr;
                putV6Header(at, step->tag, size);
                CHexStoreIO<qel::CHexStore>::copyBytes(at + 4, value.rawData(), size);
                at += 4 + size;
                ++step;
                break;
            }
            case PlanKind::Shorts: {
                const std::vector<unsigned short>& values =
                    static_cast<const COption16bit&>(member);
                const uint64_t size = 2 * uint64_t{values.size()};
                if (size - 1 >= 0xFFFE || size + 4 > static_cast<uint64_t>(limit - at))
                    return nullptr;
                putV6Header(at, step->tag, size);
                unsigned char* p = at + 4;
                for (const unsigned short value : values) {
                    p[0] = static_cast<unsigned char>(value >> 8);
                    p[1] = static_cast<unsigned char>(value);
                    p += 2;
                }
                at = p;
                ++step;
                break;
            }
            default: { // a record of words
                const std::vector<COptionPtr>& fields =
                    static_cast<const COptionFixedOffset&>(member);
                const size_t count = step->count;
                if (fields.size() != count ||
                    (!judged && !output.writesAll(step[1].context, step->low, step->high)))
                    return nullptr;
                const WritePlan::Step* const first = step + 1;
                unsigned char* p = at + 4;
                for (size_t k = 0; k < count; ++k) {
                    const COption& field = *fields[k].get();
                    const WritePlan::Step& fieldStep = first[k];
                    if (!fits(field, fieldStep))
                        return nullptr;
                    if (fieldStep.kind == PlanKind::Empty) {
                        if (!field.storage<COptionPtr>().empty() ||
                            (!judged && !output.hasJudged(fieldStep.context)))
                            return nullptr;
                        continue;
                    }
                    int64_t value;
                    if (fieldStep.type == &typeid(COptionTime)) {
                        const qel::CTimeT* time = onlyValue<COptionTime>(field);
                        if (time == nullptr)
                            return nullptr;
                        value = time->value();
                        if (value < -1 || value > 0xFFFFFFFFll)
                            return nullptr;
                    } else {
                        const unsigned int* word = onlyValue<COption32bit>(field);
                        if (word == nullptr)
                            return nullptr;
                        value = *word;
                    }
                    if (p + 4 > limit)
                        return nullptr;
                    CAbstractIO::put32bitToPtr(p, static_cast<uint32_t>(value), 4);
                    p += 4;
                }
                putV6Header(at, step->tag, static_cast<uint64_t>(p - at - 4));
                at = p;
                step = first + count;
                break;
            }
            }
        }
        if (relay) {
            if (static_cast<uint64_t>(limit - at) < kRelayMsgHeader)
                return nullptr;
            put16(at, D6O_RELAY_MSG);
            lengthFields[depth] = at + 2;
            at += kRelayMsgHeader;
        }
    }
    for (size_t depth = 0; depth < layers; ++depth)
        put16(lengthFields[depth], static_cast<uint64_t>(at - lengthFields[depth] - 2));
    return at;
}

namespace {

/// What a server sends most, a reply or an advertise that names its server (and client),
/// passes the client rules on the lookups of those alone: true for such a message; every
/// other type, and every refusal, takes the whole rule set. In line in the server's write.
[[gnu::always_inline]] inline bool passesClientRulesAtOnce(const std::vector<COptionPtr>& members) {
    const COption* kind = firstOf(members, DHCP6_MSG_TYPE);
    if (kind == nullptr || kind->definition().typeCode() != COptionType::UINT8)
        return false;
    const std::vector<uint8_t>& values = kind->storage<uint8_t>();
    const uint8_t value = values.empty() ? 0 : values.front();
    if (value == DHCPV6_REPLY)
        return hasMember(members, D6O_SERVERID);
    return value == DHCPV6_ADVERTISE && hasMember(members, D6O_SERVERID) &&
           hasMember(members, D6O_CLIENTID);
}

} // namespace

/// The output context of one write: the packet's kept one, as the last write left it but for
/// the empty-value mark, or, for a write within a write, one of its own.
struct CDHCP6Packet::OutputScope {
    [[gnu::always_inline]] explicit OutputScope(CDHCP6Packet& packet)
        : _packet(packet), _kept(!packet._writing) {
        if (_kept) {
            packet._writing = true;
            COptionOutputContext& output = packet._output;
            output.setEmptyValue(false);
            // What it knows of contexts other than the packet's is asked again.
            if (!output.askedOnly(packet.context())) {
                output = COptionOutputContext();
                output.setIncludeServerControl(false);
            }
        } else {
            _own.emplace().setIncludeServerControl(false);
        }
    }
    ~OutputScope() {
        if (_kept)
            _packet._writing = false;
    }
    OutputScope(const OutputScope&) = delete;
    OutputScope& operator=(const OutputScope&) = delete;
    COptionOutputContext& output() { return _kept ? _packet._output : *_own; }

private:
    CDHCP6Packet& _packet;
    const bool _kept;
    std::optional<COptionOutputContext> _own;
};

unsigned char* CDHCP6Packet::serializeAsServer(uint64_t& length) {
    if (!passesClientRulesAtOnce(_message.get()->storage<COptionPtr>()))
        _clientRules();
    // No peer reads more layers, this packet's own read of a stored reply included.
    if (_relays.size() > kMaxRelayDepth)
        _refuseDeepNesting(_relays.size(), "CDHCP6Packet::serializeAsServer",
                           "Cannot serialize dhcpv6 packet.");
    // One output context for every store (see _output).
    OutputScope scope(*this);
    COptionOutputContext& output = scope.output();
    const bool missed = _plan != nullptr && _plan->made;
    if (missed) {
        // The plan writes every byte up to its end.
        unsigned char* buffer = refilledPkt(kMaxWireSize);
        unsigned char* end = nullptr;
        try {
            end = _replay(*_plan, buffer, output);
        } catch (const qel::CException&) {
            // What a filter asked refused: the general way meets it again, or writes.
        }
        if (end != nullptr) {
            length = static_cast<uint64_t>(end - buffer);
            filledPkt(length, kMaxWireSize);
            return buffer;
        }
        _plan->made = false;
        _plan->held.clear();
    }
    unsigned char* buffer = zeroedPkt(kMaxWireSize);
    unsigned char* at = buffer;
    uint64_t space = kMaxWireSize;
    // Each layer ends with its relay message, which runs to the end of the write: the length
    // fields are filled in once the message is written.
    unsigned char* lengthFields[kMaxRelayDepth];
    const size_t layers = _relays.size();
    for (size_t depth = 0; depth < layers; ++depth) {
        at = _writeStore(*_relays[depth].get(), kRelayLayout, at, space,
                         static_cast<int64_t>(depth), output);
        if (space < kRelayMsgHeader)
            QEL_THROW(qel::CException, "CDHCP6Packet::serializeAsServer",
                      qel::CMessage("Cannot serialize dhcpv6 packet."),
                      qel::CMessage("No room is left for the relay message of relay layer %1.")
                          << static_cast<unsigned>(depth));
        put16(at, D6O_RELAY_MSG);
        lengthFields[depth] = at + 2;
        at += kRelayMsgHeader;
        space -= kRelayMsgHeader;
    }
    at = _writeMessage(at, space, output);
    length = static_cast<uint64_t>(at - buffer);
    for (size_t depth = 0; depth < layers; ++depth)
        put16(lengthFields[depth], static_cast<uint64_t>(at - lengthFields[depth] - 2));
    // A shape that changed since the last plan waits for a second write before it is planned.
    if (!missed && !_planMissed) {
        // A plan is a shortcut: one that cannot be made leaves the write as it is.
        try {
            if (_plan == nullptr)
                _plan = std::make_unique<WritePlan>();
            _makePlan(*_plan, buffer, length, output);
        } catch (const qel::CException&) {
            _plan->made = false;
        } catch (const std::bad_alloc&) {
            if (_plan != nullptr)
                _plan->made = false;
        }
    }
    _planMissed = missed;
    return buffer;
}

unsigned char* CDHCP6Packet::serializeAsClient(uint64_t& length) {
    _inboundServerCheck(qel::CIPAddress(qel::CIPAddress::UNKNOWN));
    unsigned char* buffer = zeroedPkt(kMaxWireSize);
    uint64_t space = kMaxWireSize;
    OutputScope scope(*this);
    length = static_cast<uint64_t>(_writeMessage(buffer, space, scope.output()) - buffer);
    return buffer;
}

// Message rules

/// The first top-level option of each tag the message rules ask about (null for none), found
/// in one pass over the message.
struct CDHCP6Packet::RuleMembers {
    COption* found[8] = {};

    /// The index of a tag the rules ask about, else -1: a table for the option tags, as every
    /// member of the message is looked up.
    static int slot(uint32_t tag) {
        static constexpr int8_t kSlots[32] = {
            -1, 1, 2, 3, 4, -1, -1, -1, -1, -1, -1, 7, -1, -1, -1, -1,
            -1, -1, -1, 6, -1, -1, -1, -1, -1, 5, -1, -1, -1, -1, -1, -1};
        static_assert(kSlots[D6O_CLIENTID] == 1 && kSlots[D6O_SERVERID] == 2 &&
                      kSlots[D6O_IA_NA] == 3 && kSlots[D6O_IA_TA] == 4 && kSlots[D6O_IA_PD] == 5 &&
                      kSlots[D6O_RECONF_MSG] == 6 && kSlots[D6O_AUTH] == 7);
        if (tag < std::size(kSlots)) return kSlots[tag];
        return tag == static_cast<uint32_t>(DHCP6_MSG_TYPE) ? 0 : -1;
    }
    explicit RuleMembers(const COption& message) {
        for (const COptionPtr& option : message.storage<COptionPtr>()) {
            const int i = slot(option.get()->tag());
            if (i >= 0 && found[i] == nullptr) found[i] = option.get();
        }
    }
    COption* of(uint32_t tag) const {
        const int i = slot(tag);
        return i >= 0 ? found[i] : nullptr;
    }
    bool has(uint32_t tag) const { return of(tag) != nullptr; }
    bool hasIA() const { return has(D6O_IA_NA) || has(D6O_IA_TA) || has(D6O_IA_PD); }
};

namespace {

/// The first value of the option found for the tag as asUChar(find(top(tag)), 0) gives it,
/// read in place when the option holds bytes; find's failure when there is none.
uint8_t firstByte(const COption& store, const COption* found, int64_t tag) {
    if (found == nullptr)
        return CValueTypeConverter::asUChar(store.find(top(tag)), 0);
    if (found->definition().typeCode() == COptionType::UINT8) {
        const std::vector<uint8_t>& values = found->storage<uint8_t>();
        if (!values.empty())
            return values.front();
    }
    return CValueTypeConverter::asUChar(*memberPtr(store.storage<COptionPtr>(), tag), 0);
}

} // namespace

std::string CDHCP6Packet::_optionName(uint32_t tag) const {
    return context()->familyProvider()->optionLookup()->locate(top(tag), CVendorID(0), true)->name();
}

CDHCP6MsgType CDHCP6Packet::_commonAllCheck() const {
    return _commonAllCheck(RuleMembers(*_message.get()));
}

CDHCP6MsgType CDHCP6Packet::_commonAllCheck(const RuleMembers& members) const {
    const CDHCP6MsgType type(
        firstByte(*_message.get(), members.of(DHCP6_MSG_TYPE), DHCP6_MSG_TYPE));
    if (type.value() == DHCPV6_INFORMATION_REQUEST && members.hasIA())
        QEL_THROW(qel::CException, "CDHCP6Packet::_commonAllCheck",
                  qel::CMessage("Invalid dhcp6 packet."),
                  qel::CMessage("Message type is '%1' and one or more IA options are defined.")
                      << type.text());
    return type;
}

void CDHCP6Packet::_inboundClientCheck() const {
    if (!passesClientRulesAtOnce(_message.get()->storage<COptionPtr>()))
        _clientRules();
}

void CDHCP6Packet::_clientRules() const {
    const COption& message = *_message.get();
    const RuleMembers members(message);
    const CDHCP6MsgType type = _commonAllCheck(members);
    const uint8_t value = type.value();
    switch (value) {
    case DHCPV6_SOLICIT:
    case DHCPV6_REQUEST:
    case DHCPV6_CONFIRM:
    case DHCPV6_RENEW:
    case DHCPV6_REBIND:
    case DHCPV6_RELEASE:
    case DHCPV6_DECLINE:
    case DHCPV6_INFORMATION_REQUEST:
    case DHCPV6_RELAY_FORW:
    case DHCPV6_RELAY_REPL:
        QEL_THROW(qel::CException, "CDHCP6Packet::_clientRules",
                  qel::CMessage("Invalid dhcpv6 message type '%1'.") << type.text(),
                  qel::CMessage("Message type is not valid for a dhcp6 client."));
    default:
        break;
    }
    auto require = [&](uint32_t tag, const char* reason) {
        if (!members.has(tag))
            QEL_THROW(qel::CException, "CDHCP6Packet::_clientRules",
                      qel::CMessage("Invalid dhcp6 packet."),
                      qel::CMessage(reason) << type.text() << _optionName(tag));
    };
    if (value == DHCPV6_ADVERTISE || value == DHCPV6_REPLY || value == DHCPV6_RECONFIGURE) {
        require(D6O_SERVERID, "Message type is '%1', but missing option '%2'.");
        if (value != DHCPV6_REPLY)
            require(D6O_CLIENTID, "Message type is '%1', but missing option '%2'.");
    }
    if (value != DHCPV6_RECONFIGURE)
        return;
    require(D6O_RECONF_MSG, "Message type is '%1', but missing option '%2'.");
    const CDHCP6MsgType named(
        firstByte(*_message.get(), members.of(D6O_RECONF_MSG), D6O_RECONF_MSG));
    if (named.value() != DHCPV6_RENEW && named.value() != DHCPV6_INFORMATION_REQUEST)
        QEL_THROW(qel::CException, "CDHCP6Packet::_clientRules",
                  qel::CMessage("Invalid dhcp6 packet."),
                  qel::CMessage("Option %1 has invalid value '%2'.")
                      << _optionName(D6O_RECONF_MSG) << named.text());
    if (named.value() == DHCPV6_INFORMATION_REQUEST && members.hasIA())
        QEL_THROW(
            qel::CException, "CDHCP6Packet::_clientRules",
            qel::CMessage("Invalid dhcp6 packet."),
            qel::CMessage("Option %1 has value '%2', but also includes one or more IA options.")
                << _optionName(D6O_RECONF_MSG) << named.text());
    require(D6O_AUTH, "Message type is '%1', but missing option %2.");
}

void CDHCP6Packet::_inboundServerCheck(const qel::CIPAddress& destination) const {
    const RuleMembers members(*_message.get());
    const CDHCP6MsgType type = _commonAllCheck(members);
    const uint8_t value = type.value();
    const bool toAll = value == DHCPV6_SOLICIT || value == DHCPV6_CONFIRM || value == DHCPV6_REBIND;
    if (destination.addressClass() == qel::CIPAddress::UNICAST &&
        (toAll || value == DHCPV6_INFORMATION_REQUEST))
        QEL_THROW(qel::CException, "CDHCP6Packet::_inboundServerCheck",
                  qel::CMessage("Invalid dhcp6 packet."),
                  qel::CMessage("Received message type '%1', but destination address '%2' was a "
                                "unicast address.")
                      << type.text() << destination.string());
    if (value == DHCPV6_ADVERTISE || value == DHCPV6_REPLY || value == DHCPV6_RECONFIGURE ||
        value == DHCPV6_RELAY_REPL)
        QEL_THROW(qel::CException, "CDHCP6Packet::_inboundServerCheck",
                  qel::CMessage("Invalid dhcp6 packet."),
                  qel::CMessage("Message type '%1' is not valid from a dhcp6 client.")
                      << type.text());
    const bool named = toAll || value == DHCPV6_REQUEST || value == DHCPV6_RENEW ||
                       value == DHCPV6_RELEASE || value == DHCPV6_DECLINE;
    if (!named) return;
    if (!members.has(D6O_CLIENTID))
        QEL_THROW(qel::CException, "CDHCP6Packet::_inboundServerCheck",
                  qel::CMessage("Invalid dhcp6 packet."),
                  qel::CMessage("Message type is '%1', but missing option %2.")
                      << type.text() << _optionName(D6O_CLIENTID));
    if (toAll && members.has(D6O_SERVERID))
        QEL_THROW(qel::CException, "CDHCP6Packet::_inboundServerCheck",
                  qel::CMessage("Invalid dhcp6 packet."),
                  qel::CMessage("Message type is '%1', but the packet includes option %2.")
                      << type.text() << _optionName(D6O_SERVERID));
    if (!toAll && !members.has(D6O_SERVERID))
        QEL_THROW(qel::CException, "CDHCP6Packet::_inboundServerCheck",
                  qel::CMessage("Invalid dhcp6 packet."),
                  qel::CMessage("Message type is '%1', but missing option %2.")
                      << type.text() << _optionName(D6O_SERVERID));
}

} // namespace qel
