// class_b/dhcp/dhcp_base/CDHCP4Packet.cpp
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CMasterController.h"
#include "class_a/extended/CILogger.h"
#include "class_a/standard/CTimeT.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionInputContext.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"
#include "class_b/dhcp/dhcp_base/CStorageOptions.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/CValueTypeInserter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <typeinfo>

namespace {

constexpr int32_t kU8 = 0, kU16 = 1, kU32 = 3, kString = 6, kAddress = 7, kTime = 9, kHex = 10,
                  kSubEncoded = 11, kControl = 15, kAny = 19;

struct HeaderField {
    int32_t tag;
    uint32_t offset;
    uint32_t width;
    int32_t type;
};

// In the order the parser creates them.
constexpr HeaderField kHeader[] = {
    {-18, 12, 4, kAddress}, {-19, 16, 4, kAddress}, {-20, 20, 4, kAddress},
    {-21, 24, 4, kAddress}, {-31, 236, 4, kAddress}, {-22, 44, 64, kString},
    {-32, 108, 128, kString}, {-25, 0, 1, kU8},      {-26, 1, 1, kU8},
    {-27, 2, 1, kU8},       {-28, 3, 1, kU8},        {-23, 10, 2, kU16},
    {-30, 28, 16, kHex},    {-24, 8, 2, kU16},       {-29, 4, 4, kU32},
};

/// The index in kHeader of each tag from -32 to -18 (the range of its tags), by tag + 32.
constexpr std::array<uint8_t, 15> kHeaderByTag = [] {
    std::array<uint8_t, 15> index{};
    for (size_t i = 0; i < std::size(kHeader); ++i)
        index[static_cast<size_t>(kHeader[i].tag + 32)] = static_cast<uint8_t>(i);
    return index;
}();

/// The header field of a tag, or nullptr outside -32..-18.
const HeaderField* headerField(uint32_t tag) {
    const uint32_t at = tag + 32u;
    return at < kHeaderByTag.size() ? &kHeader[kHeaderByTag[at]] : nullptr;
}

/// The slot of each tag that a write looks up: 1 to 82 by tag, 1000 to 1014 by tag - 1000
/// (-1 for none).
struct ScanSlots {
    int8_t low[83];
    int8_t control[15];
};
constexpr ScanSlots kScanSlots = [] {
    ScanSlots slots{};
    for (int8_t& slot : slots.low) slot = -1;
    for (int8_t& slot : slots.control) slot = -1;
    const uint32_t low[] = {1, 51, 53, 55, 57, 58, 59, 61, 81, 82};
    const uint32_t control[] = {1000, 1005, 1006, 1008, 1009, 1010, 1011, 1013, 1014};
    int8_t next = 0;
    for (uint32_t tag : low) slots.low[tag] = next++;
    for (uint32_t tag : control) slots.control[tag - 1000] = next++;
    return slots;
}();

/// The slot of a tag that a write looks up, or -1.
int scanSlot(uint32_t tag) {
    if (tag < std::size(kScanSlots.low)) return kScanSlots.low[tag];
    const uint32_t control = tag - 1000u;
    return control < std::size(kScanSlots.control) ? kScanSlots.control[control] : -1;
}

/// Whether the write's scan shows that the store holds no top-level option of the tag, as
/// CDHCP4Packet::_find would find it; false when the scan cannot tell (not valid, or a tag it
/// does not look for). Lets a write skip the lookups of options it does not have.
template <class Scan> bool scannedAbsent(const Scan& scan, uint32_t tag) {
    if (!scan.valid) return false;
    const int slot = scanSlot(tag);
    return slot >= 0 && scan.first[slot] == nullptr;
}

// A header field's option of exactly the storage class of the field's type, whose definition
// has no length prefixes, is read and written here as its converter would: the converter's
// call chain (filter, size, fitted write) costs more than the bytes. Anything else (another
// class, prefixes, a value that does not fit) goes through the converter, which also reports.

/// Appends the field's value read from `at`; false leaves the read to the converter.
/// `addressSize` is the family's address size for options of the packet's context.
bool readHeaderDirect(COption& option, int32_t type, const uint8_t* at, uint32_t width,
                      uint32_t addressSize, const CDHCPContext* context) {
    const std::type_info& kind = typeid(option);
    switch (type) {
    case kU8:
        if (kind != typeid(COption8bit)) return false;
        static_cast<COption8bit&>(option).push_back(at[0]);
        return true;
    case kU16:
        if (kind != typeid(COption16bit)) return false;
        static_cast<COption16bit&>(option).push_back(static_cast<uint16_t>(at[0] << 8 | at[1]));
        return true;
    case kU32:
        if (kind != typeid(COption32bit)) return false;
        static_cast<COption32bit&>(option).push_back(uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 |
                                                     uint32_t{at[2]} << 8 | at[3]);
        return true;
    default:
        break;
    }
    if (option.definition().elementAttributes().lenPrefixWidth() != 0) return false;
    switch (type) {
    case kAddress:
        if (kind != typeid(COptionIPAddress) || option.context() != context ||
            width != addressSize)
            return false;
        static_cast<COptionIPAddress&>(option).emplace_back(at, width);
        return true;
    case kString: {
        if (kind != typeid(COptionString)) return false;
        const void* zero = width == 0 ? nullptr : std::memchr(at, 0, width);
        const uint8_t* stop = zero != nullptr ? static_cast<const uint8_t*>(zero) : at + width;
        static_cast<COptionString&>(option).emplace_back(reinterpret_cast<const char*>(at),
                                                         static_cast<size_t>(stop - at));
        return true;
    }
    case kHex:
        if (kind != typeid(COptionByteSequence)) return false;
        static_cast<COptionByteSequence&>(option).push_back(qel::CHexStore(at, width, "-", 16));
        return true;
    default:
        return false;
    }
}

/// An integer field of one value or none, big-endian into its place.
template <class Option, uint32_t bytes> bool writeNumberDirect(const COption& option, uint8_t* at) {
    if (typeid(option) != typeid(Option)) return false;
    const auto& values = static_cast<const Option&>(option);
    if (values.size() > 1) return false;
    if (values.empty()) return true;
    const uint64_t v = values.front();
    for (uint32_t b = 0; b < bytes; ++b)
        at[b] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - b)));
    return true;
}

/// Byte strings back to back, when they fit the field.
template <class Option> bool writeBytesDirect(const COption& option, uint8_t* at, uint32_t width) {
    if (typeid(option) != typeid(Option)) return false;
    const auto& values = static_cast<const Option&>(option);
    uint64_t total = 0;
    for (const auto& value : values) total += value.size();
    if (total > width) return false;
    for (const auto& value : values) {
        if (value.size() != 0) std::memcpy(at, value.data(), value.size());
        at += value.size();
    }
    return true;
}

/// Writes the field's value into its zeroed place; false leaves the write to the converter.
/// `addressSize` is the family's address size for options of the packet's context.
bool writeHeaderDirect(const COption& option, const HeaderField& field, uint8_t* at,
                       uint32_t addressSize, const CDHCPContext* context) {
    switch (field.type) {
    case kU8: return writeNumberDirect<COption8bit, 1>(option, at);
    case kU16: return writeNumberDirect<COption16bit, 2>(option, at);
    case kU32: return writeNumberDirect<COption32bit, 4>(option, at);
    default: break;
    }
    const CElementAttributes& elements = option.definition().elementAttributes();
    if (elements.lenPrefixWidth() != 0) return false;
    switch (field.type) {
    case kAddress: {
        if (typeid(option) != typeid(COptionIPAddress)) return false;
        const auto& values = static_cast<const COptionIPAddress&>(option);
        if (values.empty()) return true;
        if (values.size() != 1 || option.context() != context || addressSize != field.width ||
            values.front().addr_len() != addressSize)
            return false;
        // A fixed size copies in line.
        if (addressSize == 4)
            std::memcpy(at, values.front().raw_addr(), 4);
        else
            std::memcpy(at, values.front().raw_addr(), addressSize);
        return true;
    }
    case kString:
        return !elements.nullTerminated() &&
               writeBytesDirect<COptionString>(option, at, field.width);
    case kHex:
        return writeBytesDirect<COptionByteSequence>(option, at, field.width);
    default:
        return false;
    }
}

/// The slot of the kept end option, after those of the header fields.
constexpr size_t kEndSlot = std::size(kHeader);

const unsigned char kCookie[] = {99, 130, 83, 99};
constexpr uint64_t kMinBuffer = 548, kMaxBuffer = 32768, kReported = 300;

CTagPath path(uint32_t a, uint32_t b) {
    const uint32_t elements[] = {a, b};
    return CTagPath(elements, 2);
}

/// The option's value in wire form.
qel::CHexStore valueBytes(COption& option) {
    const uint32_t size = option.valueLength();
    std::vector<uint8_t> buffer(size + 1);
    COptionOutputContext output(&option);
    uint8_t* end = option.valueOutput(buffer.data(), size, output);
    return qel::CHexStore(buffer.data(), static_cast<uint64_t>(end - buffer.data()), "-");
}

bool isSetAddress(const qel::CIPAddress& address) {
    return address.isSet() && address != qel::CIPAddress(0u, address.family());
}

} // namespace

CDHCP4Packet::CDHCP4Packet(CDHCPContext* context, const std::string& name)
    : CDHCPPacket(name, context, 548), _clientIdCache(16, "-") {
    _stores.push_back(
        context->familyProvider()->optionFactory()->createStore(name + "-options", "option "));
}

CDHCP4Packet::~CDHCP4Packet() = default;

std::string CDHCP4Packet::string() const { return options()->string(); }

void CDHCP4Packet::clear() {
    options()->clearValues();
    _forcedBroadcast = false;
    _clientIdCache.set(nullptr, 0);
}

void CDHCP4Packet::_scanStore() {
    Scan& scan = _scan;
    for (const COptionPtr*& first : scan.first) first = nullptr;
    const std::vector<COptionPtr>& members = _stores.front().get()->storage<COptionPtr>();
    // Sized once and written through a pointer: push_back would check the capacity and move
    // the end for each member.
    scan.tags.resize(members.size());
    uint32_t* tags = scan.tags.data();
    for (const COptionPtr& member : members) {
        const uint32_t tag = member.get()->definition().tag();
        *tags++ = tag;
        const int slot = scanSlot(tag);
        if (slot >= 0 && scan.first[slot] == nullptr) scan.first[slot] = &member;
    }
    scan.valid = true;
}

COptionPtr CDHCP4Packet::_find(int32_t tag, int32_t type) const {
    const uint32_t wanted = static_cast<uint32_t>(tag);
    if (_scan.valid) {
        const int slot = scanSlot(wanted);
        if (slot >= 0) {
            const COptionPtr* first = _scan.first[slot];
            if (first == nullptr) return COptionPtr();
            if (type == kAny || first->get()->definition().typeCode() == type) return *first;
        }
    }
    // The first top-level instance, as findInstance gives it, without building a tag path.
    for (const COptionPtr& member : _stores.front().get()->storage<COptionPtr>()) {
        const COptionAttributes& definition = member.get()->definition();
        if (definition.tag() == wanted && (type == kAny || definition.typeCode() == type))
            return member;
    }
    return COptionPtr();
}

// Parsing

void CDHCP4Packet::unknownSetFromRaw(const unsigned char* bytes, uint64_t length,
                                     qel::CIPAddress destination) {
    if (length == 0)
        QEL_THROW(qel::CException, "CDHCP4Packet::unknownSetFromRaw",
                  qel::CMessage("Cannot parse dhcpv4 packet."),
                  qel::CMessage("Packet contains no data."));
    if (bytes[0] == 1)
        serverSetFromRaw(bytes, length, destination);
    else if (bytes[0] == 2)
        clientSetFromRaw(bytes, length, destination);
    else
        QEL_THROW(qel::CException, "CDHCP4Packet::unknownSetFromRaw",
                  qel::CMessage("Cannot parse dhcpv4 packet."),
                  qel::CMessage("Unknown opcode '%1'.") << static_cast<unsigned>(bytes[0]));
}

void CDHCP4Packet::serverSetFromRaw(const unsigned char* bytes, uint64_t length,
                                    qel::CIPAddress) {
    _setFromRaw(bytes, length);
}

void CDHCP4Packet::clientSetFromRaw(const unsigned char* bytes, uint64_t length,
                                    qel::CIPAddress) {
    _setFromRaw(bytes, length);
}

void CDHCP4Packet::_setFromRaw(const unsigned char* bytes, uint64_t length) {
    _startRead();
    if (length == 0)
        QEL_THROW(qel::CException, "CDHCP4Packet::_setFromRaw",
                  qel::CMessage("Cannot parse dhcp4 packet."),
                  qel::CMessage("Packet contains no data."));
    // Without the whole fixed part and a valid cookie there is no option area to read.
    if (length < kFixedSize)
        QEL_THROW(qel::CException, "CDHCP4Packet::_setFromRaw",
                  qel::CMessage("Cannot parse dhcp4 packet."),
                  qel::CMessage("Packet of %1 bytes is shorter than the %2-byte fixed part.")
                      << std::to_string(length) << static_cast<unsigned>(kFixedSize));
    if (std::memcmp(bytes + 236, kCookie, sizeof kCookie) != 0)
        QEL_THROW(qel::CException, "CDHCP4Packet::_setFromRaw",
                  qel::CMessage("Cannot parse dhcp4 packet."),
                  qel::CMessage("Wrong magic cookie '%1'.")
                      << qel::CHexStore(bytes + 236, 4, "-").string());
    // What clear() does; _parse empties the store.
    _forcedBroadcast = false;
    _clientIdCache.set(nullptr, 0);
    try {
        setPkt(bytes, length);
    } catch (...) {
        options()->clearValues();
        throw;
    }
    _parse(length);
}

bool CDHCP4Packet::_emptyStore(uint64_t generation) {
    return _emptyAllBut(*options().get(), 0, std::size(kHeader), generation);
}

void CDHCP4Packet::_parse(uint64_t length) {
    COptionPtr store = options();
    unsigned char* raw = pkt();
    bool emptied = false;
    try {
        COptionInputContext input(raw, store.get());
        CIDHCPFamilyProvider* provider = context()->familyProvider();
        COptionFactoryPtr factory = provider->optionFactory();
        COptionFactory::CatalogueScope catalogue(*factory.get());
        const HeaderDefinitions& known = _headerDefinitions(*catalogue.lookup());
        const uint32_t addressSize = _addressSize();
        // The header fields of the last read stay at the front of the store when nobody else
        // holds them and nothing they were made with has changed.
        const bool inPlace = _emptyStore(known.generation);
        emptied = true;
        std::vector<COptionPtr>& members = store->storage<COptionPtr>();
        for (size_t i = 0; i < std::size(kHeader); ++i) {
            const HeaderField& field = kHeader[i];
            COptionPtr made;
            COption* option = nullptr;
            if (inPlace) {
                option = members[i].get();
            } else {
                made = _keptOption(i, known.generation);
                if (!made.isValid()) {
                    // A missing or mistyped definition fails as createLike reports it. A field
                    // is made outside the pools, so that the packet alone holds it once it is
                    // left.
                    if (known.fields[i] == nullptr)
                        made = factory->createLike(field.tag, CVendorID(0), field.type, nullptr);
                    else
                        made = COptionPtr(
                            factory->create(field.type, field.tag, CVendorID(0), nullptr));
                    _keepOption(i, made, known.generation);
                }
                option = made.get();
                if (option == nullptr) continue;
            }
            const uint32_t width = field.tag == -30 ? std::min<uint32_t>(raw[2], 16) : field.width;
            // The factory gave the option its definition from the catalogue.
            try {
                if (!readHeaderDirect(*option, field.type, raw + field.offset, width, addressSize,
                                      context()))
                    option->valueInput(raw + field.offset, width, input);
            } catch (...) {
                // The store ends before the field that failed.
                if (inPlace) members.erase(members.begin() + static_cast<std::ptrdiff_t>(i),
                                           members.end());
                throw;
            }
            if (!inPlace) {
                // What append gives for a store, without its empty path.
                option->setParent(nullptr);
                members.push_back(made);
            }
        }
        store->valueInput(raw + kFixedSize, static_cast<uint32_t>(length - kFixedSize), input);
        _reportSkipped(input);
    } catch (qel::CException& e) {
        if (!emptied) store->clearValues();
        _readFailed(e);
    } catch (...) {
        if (!emptied) store->clearValues();
        CMasterController* controller = context()->controller();
        qel::CILogger* logger = controller != nullptr ? controller->loggerRef() : nullptr;
        if (logger != nullptr)
            logger->log(4, qel::CMessage("Failed to parse a corrupt DHCP packet."), 0);
        if (controller != nullptr && controller->exceptionFacade() != nullptr)
            controller->exceptionFacade()->flush();
        if (logger != nullptr && logger->verbose())
            logger->log(4, qel::CMessage("The offending packet is: %1.") << dumpText(raw, length), 0);
    }
}

const CDHCP4Packet::HeaderDefinitions& CDHCP4Packet::_headerDefinitions(
    const COptionLookup& lookup) {
    if (_header.generation == lookup.generation() && !_header.fields.empty())
        return _header;
    _header.fields.clear();
    for (const HeaderField& field : kHeader) {
        const auto* shared =
            lookup.findShared(CTagPath(static_cast<uint32_t>(field.tag)), CVendorID::standard);
        _header.fields.push_back(shared != nullptr && (*shared)->typeCode() == field.type
                                     ? *shared
                                     : nullptr);
    }
    _header.generation = lookup.generation();
    return _header;
}

uint32_t CDHCP4Packet::_addressSize() {
    if (_familyAddressSize == 0)
        _familyAddressSize = static_cast<uint32_t>(
            context()->familyProvider()->familyObject()->defaultAddress().addr_len());
    return _familyAddressSize;
}

// Accessors

uint64_t CDHCP4Packet::relayCount() const {
    qel::CIPAddress address(qel::CIPAddress::UNKNOWN);
    return relayAddress(address) ? 1 : 0;
}

CDHCP4MsgType CDHCP4Packet::messageType() const {
    COptionPtr type = _find(53, kU8);
    if (type.get() != nullptr) return CDHCP4MsgType(CValueTypeConverter::asUChar(type, 0));
    COptionPtr op = _find(-25, kU8);
    if (op.get() == nullptr) return CDHCP4MsgType();
    const uint8_t value = CValueTypeConverter::asUChar(op, 0);
    return CDHCP4MsgType(static_cast<int32_t>(value == 1 ? 253 : value == 2 ? 254 : 255));
}

bool CDHCP4Packet::relayAddress(qel::CIPAddress& address) const {
    COptionPtr giaddr = _find(-21, kAddress);
    if (giaddr.get() == nullptr) return false;
    qel::CIPAddress value = CValueTypeConverter::asIPAddress(giaddr, 0);
    if (!isSetAddress(value)) return false;
    address = value;
    return true;
}

qel::CIPAddress CDHCP4Packet::clientAddress() const {
    try {
        COptionPtr option = _find(-18);
        if (option.get() != nullptr) return CValueTypeConverter::asIPAddress(option, 0);
    } catch (qel::CException& e) {
        _report(e);
    }
    return qel::CIPAddress(0u, qel::CIPAddress::IPV4);
}

qel::CIPAddress CDHCP4Packet::yourAddress() const {
    try {
        COptionPtr option = _find(-19);
        if (option.get() != nullptr) return CValueTypeConverter::asIPAddress(option, 0);
    } catch (qel::CException& e) {
        _report(e);
    }
    return qel::CIPAddress(0u, qel::CIPAddress::IPV4);
}

qel::CHexStore CDHCP4Packet::hardwareAddress() const {
    try {
        COptionPtr option = _find(-30);
        if (option.get() != nullptr) return CValueTypeConverter::asHexStore(option, 0);
    } catch (qel::CException& e) {
        _report(e);
    }
    const unsigned char zero = 0;
    return qel::CHexStore(&zero, 1, "-");
}

qel::CHexStore CDHCP4Packet::_clientIdFromHardware() const {
    COptionPtr chaddr = options()->find(CTagPath(static_cast<uint32_t>(-30)));
    const qel::CHexStore hardware = CValueTypeConverter::asHexStore(chaddr, 0);
    _clientIdCache.set(hardware.rawData(), hardware.size());
    if (_clientIdCache.isEmpty()) return _clientIdCache;
    COptionPtr htype = options()->find(CTagPath(static_cast<uint32_t>(-26)));
    _clientIdCache.insert(_clientIdCache.begin(), CValueTypeConverter::asUChar(htype, 0));
    return _clientIdCache;
}

qel::CHexStore CDHCP4Packet::clientIdentifier() const {
    COptionPtr option = _find(61);
    if (option.get() != nullptr) return valueBytes(*option.get());
    return _clientIdFromHardware();
}

qel::CHexStore CDHCP4Packet::remoteId() const {
    COptionPtr found;
    if (options()->find(path(82, 2), found, kAny, 0)) return valueBytes(*found.get());
    return qel::CHexStore(0, "-");
}

qel::CHexStore CDHCP4Packet::circuitId() const {
    COptionPtr found;
    if (options()->find(path(82, 1), found, kAny, 0)) return valueBytes(*found.get());
    return qel::CHexStore(0, "-");
}

std::string CDHCP4Packet::subscriberId() const {
    COptionPtr found;
    if (options()->find(path(82, 6), found, kAny, 0))
        return CValueTypeConverter::asString(found, 0);
    return std::string();
}

std::string CDHCP4Packet::_subOptionText(uint32_t sub) const {
    try {
        if (_find(82, kSubEncoded).get() == nullptr) return std::string();
        COptionPtr found;
        if (options()->find(path(82, sub), found, kAny, 0))
            return CValueTypeConverter::asString(found, 0);
    } catch (qel::CException& e) {
        _report(e);
    }
    return std::string();
}

std::string CDHCP4Packet::remoteIdText() const { return _subOptionText(2); }

std::string CDHCP4Packet::circuitIdText() const { return _subOptionText(1); }

std::string CDHCP4Packet::leaseTimeText() const {
    try {
        COptionPtr option = _find(51);
        if (option.get() != nullptr)
            return qel::CTimeT(static_cast<int64_t>(CValueTypeConverter::asUInt(option, 0)))
                .durationString();
    } catch (qel::CException& e) {
        _report(e);
    }
    return "Infinite";
}

void CDHCP4Packet::parameterRequestList(std::vector<int>& codes) const {
    codes.clear();
    COptionPtr option = _find(55);
    if (option.get() == nullptr) return;
    const qel::CHexStore value = valueBytes(*option.get());
    for (uint64_t i = 0; i < value.size(); ++i) codes.push_back(value.rawData()[i]);
}

bool CDHCP4Packet::isBroadcast() const {
    if (_forcedBroadcast) return true;
    try {
        COptionPtr force = _find(1014);
        if (force.get() != nullptr && CValueTypeConverter::asBool(force, 0)) return true;
        COptionPtr never = _find(1013);
        if (never.get() != nullptr && CValueTypeConverter::asBool(never, 0)) return false;
        COptionPtr flags = _find(-23);
        return flags.get() != nullptr && (CValueTypeConverter::asUShort(flags, 0) & 0x8000) != 0;
    } catch (qel::CException& e) {
        _report(e);
    }
    return false;
}

bool CDHCP4Packet::controlValue16(uint16_t& value) const {
    try {
        COptionPtr option = _find(1006);
        if (option.get() == nullptr) return false;
        value = CValueTypeConverter::asUShort(option, 0);
        return true;
    } catch (qel::CException& e) {
        _report(e);
    }
    return false;
}

// Serialising

unsigned char* CDHCP4Packet::serializeAsServer(uint64_t& length) {
    return _serialize(length, true);
}

unsigned char* CDHCP4Packet::serializeAsClient(uint64_t& length) {
    return _serialize(length, false);
}

void CDHCP4Packet::_maxMessageSize(uint64_t& size) {
    try {
        COptionPtr option = _find(57);
        if (option.get() == nullptr) return;
        const uint16_t value = CValueTypeConverter::asUShort(option, 0);
        // A client may not ask for less than the 576-byte datagram every host accepts.
        if (value > 268) size = std::max<uint64_t>(value - 28u, kMinBuffer);
    } catch (qel::CException& e) {
        _report(e);
    }
}

void CDHCP4Packet::_controlSize(uint64_t& size) {
    try {
        COptionPtr option = _find(1011);
        if (option.get() != nullptr && CValueTypeConverter::asBool(option, 0)) size = kReported;
    } catch (qel::CException& e) {
        _report(e);
    }
}

// One write's options share its output context: what an option sets in it (the empty-value
// mark of expressions) is set again by the next option that reads it.
bool CDHCP4Packet::_writeHeaderField(COption& option, uint32_t tag, unsigned char* buffer,
                                     uint32_t addressSize, COptionOutputContext& output) {
    const HeaderField* field = headerField(tag);
    if (field == nullptr) return false;
    // Written in place unless only the option's converter can.
    unsigned char* at = buffer + field->offset;
    if (!output.writes(option.context(), tag) ||
        writeHeaderDirect(option, *field, at, addressSize, context()))
        return true;
    try {
        option.valueOutput(at, field->width, output);
    } catch (qel::CException& e) {
        _report(e);
    }
    return true;
}

unsigned char* CDHCP4Packet::_writeOption(COption& option, unsigned char* at, uint64_t& budget,
                                          COptionOutputContext& output) {
    unsigned char* end = option.fullOutput(at, static_cast<uint32_t>(budget), output);
    budget -= static_cast<uint64_t>(end - at);
    return end;
}

void CDHCP4Packet::_applyControl(uint32_t control, int32_t header, bool address) {
    if (scannedAbsent(_scan, control)) return;
    COptionPtr source = _find(static_cast<int32_t>(control));
    if (source.get() == nullptr) return;
    COptionFactoryPtr held;
    COptionPtr target = COptionFactory::forContext(context(), held)->createByTag(
        header, CVendorID(0), nullptr, true);
    try {
        if (address)
            CValueTypeInserter::push_back(CValueTypeConverter::asIPAddress(source, 0), target);
        else
            CValueTypeInserter::push_back(CValueTypeConverter::asString(source, 0), target);
    } catch (qel::CException& e) {
        _report(e);
        return;
    }
    _scan.valid = false;
    options()->overwrite(target, CTagPath());
}

void CDHCP4Packet::_applyNextServer(uint8_t type) {
    if (type == 2 || type == 5 || type == 254) _applyControl(1010, -20, true);
}

void CDHCP4Packet::_applyServerName(uint8_t type) {
    if (type == 5 || type == 254) _applyControl(1005, -22, false);
}

void CDHCP4Packet::_applyBootFile(uint8_t) { _applyControl(1000, -32, false); }

std::vector<COptionPtr> CDHCP4Packet::_leaseTimeOptions() {
    std::vector<COptionPtr> result;
    const uint8_t type = messageType().value();
    if (type == 13 || type == 11 || type == 12) {
        for (int32_t tag : {51, 59, 58}) {
            COptionPtr option = _find(tag);
            if (option.get() != nullptr) result.push_back(option);
        }
        return result;
    }
    COptionPtr lease = _find(51);
    if (lease.get() == nullptr) return result;
    const int64_t total = CValueTypeConverter::asTimeT(lease, 0).value();
    result.push_back(lease);
    COptionFactoryPtr held;
    COptionFactory* factory = COptionFactory::forContext(context(), held);
    for (const auto& timer : {std::pair<int32_t, double>(59, 0.875), {58, 0.5}}) {
        const int64_t cap = static_cast<int64_t>(static_cast<double>(total) * timer.second);
        COptionPtr present = _find(timer.first);
        if (present.get() != nullptr) {
            const int64_t value = CValueTypeConverter::asTimeT(present, 0).value();
            // An infinite timer under a finite lease is above any cap.
            if (total == -1 || (value != -1 && value <= cap)) {
                result.push_back(present);
                continue;
            }
            _scan.valid = false;
            options()->erase(CTagPath(static_cast<uint32_t>(timer.first)));
        }
        COptionPtr made = factory->createLike(timer.first, CVendorID(0), kTime, nullptr);
        CValueTypeInserter::push_back(qel::CTimeT(total == -1 ? -1 : cap), made);
        result.push_back(made);
    }
    return result;
}

unsigned char* CDHCP4Packet::_writeRequestedOptions(unsigned char* at, uint64_t& budget,
                                                    std::vector<uint32_t>& requested,
                                                    COptionOutputContext& output) {
    std::vector<int> codes;
    parameterRequestList(codes);
    try {
        for (int code : codes) {
            switch (code) {
            case 0: case 1: case 50: case 51: case 53: case 55: case 57: case 58: case 59:
            case 82: case 255:
                continue;
            default:
                break;
            }
            // A code the list repeats is written once: instances of one option are one value
            // to the reader (RFC 3396).
            if (std::find(requested.begin(), requested.end(), static_cast<uint32_t>(code)) !=
                requested.end())
                continue;
            requested.push_back(static_cast<uint32_t>(code));
            COptionPtr option = _find(code);
            if (option.get() != nullptr) at = _writeOption(*option.get(), at, budget, output);
        }
    } catch (qel::CException& e) {
        // The list ends here; what was written stays and the write goes on.
        _report(e);
    } catch (...) {
        _reportForeign("CDHCP4Packet::_writeRequestedOptions",
                       qel::CMessage("Cannot write the requested options."));
    }
    return at;
}

std::vector<COptionPtr> CDHCP4Packet::_bootServerOptions() {
    std::vector<COptionPtr> result;
    COptionFactoryPtr held;
    COptionFactory* factory = COptionFactory::forContext(context(), held);
    for (const auto& pair : {std::pair<int32_t, int32_t>(1009, 66), {1008, 67}}) {
        COptionPtr source = _find(pair.first);
        if (source.get() == nullptr) continue;
        COptionPtr made = factory->createByTag(pair.second, CVendorID(0), nullptr, true);
        try {
            CValueTypeInserter::push_back(CValueTypeConverter::asString(source, 0), made);
        } catch (qel::CException& e) {
            _report(e);
            continue;
        }
        result.push_back(made);
    }
    return result;
}

void CDHCP4Packet::_checkOption81Transmit(bool server) const {
    if (_find(81).get() == nullptr) return;
    auto fail = [this](const qel::CMessage& reason) {
        QEL_THROW(qel::CException, "CDHCP4Packet::_checkOption81Transmit",
                  qel::CMessage("Cannot serialize dhcpv4 packet."), reason);
    };
    auto field = [this](uint32_t sub, COptionPtr& found) {
        return options()->find(path(81, sub), found, kAny, 0);
    };
    COptionPtr rcode1, rcode2, flags;
    if (!field(2, rcode1)) fail(qel::CMessage("Option 81 is defined, but 'rcode1' field is not defined."));
    if (!field(3, rcode2)) fail(qel::CMessage("Option 81 is defined, but 'rcode2' field is not defined."));
    const unsigned wanted = server ? 255 : 0;
    const char* const names[] = {"rcode1", "rcode2"};
    COptionPtr* codes[] = {&rcode1, &rcode2};
    for (int i = 0; i < 2; ++i) {
        const unsigned value = CValueTypeConverter::asUInt(*codes[i], 0) & 0xFF;
        if (value != wanted)
            fail(qel::CMessage(server ? "Option 81 has invalid '%1' value of '%2', should be 255."
                                      : "Option 81 has invalid '%1' value of '%2', should be 0.")
                 << names[i] << value);
    }
    if (!field(1, flags)) fail(qel::CMessage("Option 81 is defined, but 'flags' field is not defined."));
    const unsigned bits = CValueTypeConverter::asUInt(flags, 0);
    if ((bits & 0xF0) != 0)
        fail(qel::CMessage("Option 81 has invalid 'flags' field value of '%1' (MBZ bits are not zero).") << bits);
    if ((bits & 0x09) == 0x09)
        fail(qel::CMessage("Option 81 with invalid 'flags' field value of '%1' (N and S bits are both 1).") << bits);
    if (!server && (bits & 0x02) != 0)
        fail(qel::CMessage("Option 81 with invalid 'flags' field value of '%1' (O bit is 1).") << bits);
}

unsigned char* CDHCP4Packet::_serialize(uint64_t& length, bool server) {
    COptionFactoryPtr factory = context()->familyProvider()->optionFactory();
    COptionFactory::CatalogueScope catalogue(*factory.get());
    COptionPtr store = options();
    COptionOutputContext output(store.get());
    // The options the write looks up are found in one pass, for this write alone.
    struct ScanScope {
        Scan& scan;
        ~ScanScope() { scan.valid = false; }
    } scanScope{_scan};
    _scanStore();

    uint64_t size = std::max(length, kMinBuffer);
    if (server && !scannedAbsent(_scan, 57)) _maxMessageSize(size);
    if (!scannedAbsent(_scan, 1011)) _controlSize(size);
    size = std::min(size, kMaxBuffer);

    unsigned char* buffer = clearPkt(size);
    unsigned char* at = buffer + kFixedSize;
    uint64_t budget = size - kFixedSize - 1;

    COptionPtr type53 = _find(53, kU8);
    uint8_t type = 254;
    bool reduced = false;
    if (type53.get() != nullptr) {
        // The first byte of its value on the wire: its first value.
        const std::vector<uint8_t>& value = type53.get()->storage<uint8_t>();
        type = CDHCP4MsgType(value.empty() ? static_cast<uint8_t>(0) : value.front()).value();
        at = _writeOption(*type53.get(), at, budget, output);
        reduced = server && type == 6;
    }
    if (!reduced && !scannedAbsent(_scan, 1)) {
        COptionPtr mask = _find(1);
        if (mask.get() != nullptr) at = _writeOption(*mask.get(), at, budget, output);
    }
    if (!scannedAbsent(_scan, 81)) _checkOption81Transmit(server);
    if (!reduced) {
        _applyNextServer(type);
        _applyServerName(type);
        _applyBootFile(type);
    }
    if (server && type53.get() != nullptr && !reduced)
        for (COptionPtr& option : _leaseTimeOptions()) at = _writeOption(*option.get(), at, budget, output);
    std::vector<uint32_t> requested;
    if (server) {
        if (!reduced && _find(55).get() != nullptr)
            at = _writeRequestedOptions(at, budget, requested, output);
        for (COptionPtr& option : _bootServerOptions()) at = _writeOption(*option.get(), at, budget, output);
    }

    const uint32_t addressSize = _addressSize();
    const std::vector<COptionPtr>& members = store->storage<COptionPtr>();
    // The tags found by the scan, unless the write has changed the store since.
    const uint32_t* scanned = _scan.valid ? _scan.tags.data() : nullptr;
    for (size_t i = 0; i < members.size(); ++i) {
        COption& option = *members[i].get();
        const uint32_t tag = scanned != nullptr ? scanned[i] : option.definition().tag();
        if (_isServerControlTag(tag)) continue;
        if (server && std::find(requested.begin(), requested.end(), tag) != requested.end())
            continue;
        if (_writeHeaderField(option, tag, buffer, addressSize, output)) continue;
        // A nak still names its server (RFC 2131) and carries the message and client id.
        if (reduced) {
            if (tag != 54 && tag != 56 && tag != 61) continue;
        } else {
            switch (tag) {
            case 0: case 1: case 51: case 53: case 58: case 59: case 82: case 255:
                continue;
            case 50: case 55: case 57: case 60:
                if (server) continue;
                break;
            case 61:
                // A DHCPLEASEACTIVE names the lease's client (RFC 4388 6.4.1).
                if (server && type != 13) continue;
                break;
            default:
                break;
            }
        }
        try {
            unsigned char* end = option.fullOutput(at, static_cast<uint32_t>(budget), output);
            budget -= static_cast<uint64_t>(end - at);
            at = end;
        } catch (qel::CException& e) {
            // What the option wrote before it failed would stay in the padding.
            std::memset(at, 0, budget);
            _report(e);
        }
    }

    if (!scannedAbsent(_scan, 82)) {
        COptionPtr relay = _find(82);
        if (relay.get() != nullptr) at = _writeOption(*relay.get(), at, budget, output);
    }
    // The end option is made once for all writes under one catalogue generation.
    const uint64_t generation = catalogue.lookup()->generation();
    COptionPtr end = _keptOption(kEndSlot, generation);
    if (!end.isValid()) {
        end = COptionPtr(factory->create(kControl, 255, CVendorID(0), nullptr));
        _keepOption(kEndSlot, end, generation);
    }
    at = _writeOption(*end.get(), at, budget, output);

    length = std::max<uint64_t>(static_cast<uint64_t>(at - buffer), kReported);
    return buffer;
}
