// class_b/dhcp/dhcp_base/CDHCP4Packet.cpp
#include "class_b/dhcp/dhcp_base/CDHCP4Packet.h"

#include "class_a/extended/CExceptionFacade.h"
#include "class_a/extended/CILogger.h"
#include "class_a/extended/CMasterController.h"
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
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <iterator>
#include <typeinfo>

namespace qel {

namespace {

constexpr int32_t kU8 = COptionType::UINT8, kU16 = COptionType::UINT16, kU32 = COptionType::UINT32,
                  kString = COptionType::STRING, kAddress = COptionType::IPADDRESS,
                  kTime = COptionType::TIME, kHex = COptionType::BYTE_SEQUENCE,
                  kSubEncoded = COptionType::SUBENCODED, kControl = COptionType::CONTROL,
                  kAny = CDHCP4Packet::kAnyType;

// Server control options that steer a write; never written themselves.
enum ControlTag : uint32_t {
    kControlBootFile = 1000,   // becomes file
    kControlServerName = 1005, // becomes sname
    kControlValue16 = 1006,
    kControlBootFileName = 1008, // becomes option 67
    kControlTftpServer = 1009,   // becomes option 66
    kControlNextServer = 1010,   // becomes siaddr
    kControlSmallBuffer = 1011,  // a 300-byte buffer
    kControlNeverBroadcast = 1013,
    kControlForceBroadcast = 1014,
};

struct HeaderField {
    int32_t tag;
    uint32_t offset;
    uint32_t width;
    int32_t type;
};

// In the order the parser creates them.
constexpr HeaderField kHeader[] = {
    {DHCP4_CIADDR, 12, 4, kAddress},   {DHCP4_YIADDR, 16, 4, kAddress},
    {DHCP4_SIADDR, 20, 4, kAddress},   {DHCP4_GIADDR, 24, 4, kAddress},
    {DHCP4_MAGIC_COOKIE, 236, 4, kAddress}, {DHCP4_SNAME, 44, 64, kString},
    {DHCP4_FILE, 108, 128, kString},   {DHCP4_OP, 0, 1, kU8},
    {DHCP4_HTYPE, 1, 1, kU8},          {DHCP4_HLEN, 2, 1, kU8},
    {DHCP4_HOPS, 3, 1, kU8},           {DHCP4_FLAGS, 10, 2, kU16},
    {DHCP4_CHADDR, 28, 16, kHex},      {DHCP4_SECS, 8, 2, kU16},
    {DHCP4_XID, 4, 4, kU32},
};
constexpr size_t kHeaderTags = DHCP4_CIADDR - DHCP4_FILE + 1;
static_assert(std::size(kHeader) == kHeaderTags);
/// The width of every address field, so that an address is copied in line.
constexpr uint32_t kAddressWidth = 4;
static_assert([] {
    for (const HeaderField& field : kHeader)
        if (field.type == kAddress && field.width != kAddressWidth) return false;
    return true;
}());

/// The index in kHeader of each tag from DHCP4_FILE to DHCP4_CIADDR, by tag - DHCP4_FILE.
constexpr std::array<uint8_t, kHeaderTags> kHeaderByTag = [] {
    std::array<uint8_t, kHeaderTags> index{};
    for (size_t i = 0; i < std::size(kHeader); ++i)
        index[static_cast<size_t>(kHeader[i].tag - DHCP4_FILE)] = static_cast<uint8_t>(i);
    return index;
}();

/// The header field of a tag, or nullptr outside the header tags.
const HeaderField* headerField(uint32_t tag) {
    const uint32_t at = tag - static_cast<uint32_t>(DHCP4_FILE);
    return at < kHeaderByTag.size() ? &kHeader[kHeaderByTag[at]] : nullptr;
}

// The tags a write looks up, each with a slot of CDHCP4Packet::Scan: options, then controls.
constexpr uint32_t kScannedOptions[] = {
    DHO_SUBNET_MASK,          DHO_DHCP_LEASE_TIME,        DHO_DHCP_MESSAGE_TYPE,
    DHO_DHCP_PARAMETER_REQUEST_LIST, DHO_DHCP_MAX_MESSAGE_SIZE, DHO_DHCP_RENEWAL_TIME,
    DHO_DHCP_REBINDING_TIME,  DHO_DHCP_CLIENT_IDENTIFIER, DHO_FQDN,
    DHO_DHCP_AGENT_OPTIONS,
};
constexpr uint32_t kScannedControls[] = {
    kControlBootFile,     kControlServerName,     kControlValue16,
    kControlBootFileName, kControlTftpServer,     kControlNextServer,
    kControlSmallBuffer,  kControlNeverBroadcast, kControlForceBroadcast,
};
constexpr size_t kScannedTagCount = std::size(kScannedOptions) + std::size(kScannedControls);

/// The slot of each tag that a write looks up: options up to 82 by tag, controls from 1000 on
/// by tag - 1000 (-1 for none).
struct ScanSlots {
    int8_t low[DHO_DHCP_AGENT_OPTIONS + 1];
    int8_t control[kControlForceBroadcast - kControlBootFile + 1];
};
constexpr ScanSlots kScanSlots = [] {
    ScanSlots slots{};
    for (int8_t& slot : slots.low) slot = -1;
    for (int8_t& slot : slots.control) slot = -1;
    int8_t next = 0;
    for (uint32_t tag : kScannedOptions) slots.low[tag] = next++;
    for (uint32_t tag : kScannedControls) slots.control[tag - kControlBootFile] = next++;
    return slots;
}();

/// The slot of a tag that a write looks up, or -1.
int scanSlot(uint32_t tag) {
    if (tag < std::size(kScanSlots.low)) return kScanSlots.low[tag];
    const uint32_t control = tag - kControlBootFile;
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

/// Whether the option's class is `wanted`: the address compare in line first, as each class
/// has one type_info object here, and the full compare only where the addresses differ.
bool isClass(const std::type_info& kind, const std::type_info& wanted) {
    return &kind == &wanted || kind == wanted;
}

// A header field's option of exactly the storage class of the field's type, whose definition
// has no length prefixes, is read and written here as its converter would: the converter's
// call chain (filter, size, fitted write) costs more than the bytes. Anything else (another
// class, prefixes, a value that does not fit) goes through the converter, which also reports.

/// Makes the field's value the one read from `at` (a field kept in place still holds the last
/// read's); false leaves the read to the converter.
/// `addressSize` is the family's address size for options of the packet's context.
/// `known` is the catalogue's definition of the field and `knownPlain` whether it has no length
/// prefix, asked of the option's own definition only when it is another.
bool readHeaderDirect(COption& option, int32_t type, const uint8_t* at, uint32_t width,
                      uint32_t addressSize, const CDHCPContext* context,
                      const COptionAttributes* known, bool knownPlain) {
    const std::type_info& kind = typeid(option);
    switch (type) {
    case kU8:
        if (!isClass(kind, typeid(COption8bit))) return false;
        static_cast<COption8bit&>(option).assign(1, at[0]);
        return true;
    case kU16:
        if (!isClass(kind, typeid(COption16bit))) return false;
        static_cast<COption16bit&>(option).assign(1, static_cast<uint16_t>(at[0] << 8 | at[1]));
        return true;
    case kU32:
        if (!isClass(kind, typeid(COption32bit))) return false;
        static_cast<COption32bit&>(option).assign(1, uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 |
                                                         uint32_t{at[2]} << 8 | at[3]);
        return true;
    default:
        break;
    }
    const COptionAttributes& definition = option.definition();
    if (&definition == known ? !knownPlain : definition.elementAttributes().lenPrefixWidth() != 0)
        return false;
    switch (type) {
    case kAddress:
        if (!isClass(kind, typeid(COptionIPAddress)) || option.context() != context ||
            width != addressSize)
            return false;
        static_cast<COptionIPAddress&>(option).clear();
        static_cast<COptionIPAddress&>(option).emplace_back(at, width);
        return true;
    case kString: {
        if (!isClass(kind, typeid(COptionString))) return false;
        const void* zero = width == 0 ? nullptr : std::memchr(at, 0, width);
        const uint8_t* stop = zero != nullptr ? static_cast<const uint8_t*>(zero) : at + width;
        static_cast<COptionString&>(option).clear();
        static_cast<COptionString&>(option).emplace_back(reinterpret_cast<const char*>(at),
                                                         static_cast<size_t>(stop - at));
        return true;
    }
    case kHex:
        if (!isClass(kind, typeid(COptionByteSequence))) return false;
        static_cast<COptionByteSequence&>(option).clear();
        static_cast<COptionByteSequence&>(option).emplace_back(at, width, "-", 16);
        return true;
    default:
        return false;
    }
}

/// An integer field of one value or none, big-endian into its place.
template <class Option, uint32_t bytes> bool writeNumberDirect(const COption& option, uint8_t* at) {
    if (!isClass(typeid(option), typeid(Option))) return false;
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
    if (!isClass(typeid(option), typeid(Option))) return false;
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
/// `known` is the catalogue's definition of the field and `knownPlain` whether it has neither a
/// length prefix nor, for a string, a terminating zero, asked of the option's own definition
/// only when it is another.
bool writeHeaderDirect(const COption& option, const HeaderField& field, uint8_t* at,
                       uint32_t addressSize, const CDHCPContext* context,
                       const COptionAttributes* known, bool knownPlain) {
    switch (field.type) {
    case kU8: return writeNumberDirect<COption8bit, 1>(option, at);
    case kU16: return writeNumberDirect<COption16bit, 2>(option, at);
    case kU32: return writeNumberDirect<COption32bit, 4>(option, at);
    default: break;
    }
    const COptionAttributes& definition = option.definition();
    if (&definition == known) {
        if (!knownPlain) return false;
    } else {
        const CElementAttributes& elements = definition.elementAttributes();
        if (elements.lenPrefixWidth() != 0 || (field.type == kString && elements.nullTerminated()))
            return false;
    }
    switch (field.type) {
    case kAddress: {
        if (!isClass(typeid(option), typeid(COptionIPAddress))) return false;
        const auto& values = static_cast<const COptionIPAddress&>(option);
        if (values.empty()) return true;
        if (values.size() != 1 || option.context() != context || addressSize != kAddressWidth ||
            values.front().addr_len() != addressSize)
            return false;
        std::memcpy(at, values.front().raw_addr(), kAddressWidth);
        return true;
    }
    case kString:
        return writeBytesDirect<COptionString>(option, at, field.width);
    case kHex:
        return writeBytesDirect<COptionByteSequence>(option, at, field.width);
    default:
        return false;
    }
}

/// Vendor-specific information (RFC 2132 section 8.4).
constexpr int32_t kVendorSpecificInformation = 43;

/// The slot of the kept end option, after those of the header fields.
constexpr size_t kEndSlot = std::size(kHeader);

const unsigned char kCookie[] = {99, 130, 83, 99};
constexpr uint64_t kMinBuffer = 548, kMaxBuffer = 32768, kReported = 300;

/// Where the general steps of a write (the requested options, then the store's) leave an
/// option out.
enum class LeftOut : uint8_t { Never, Always, ServerWrite, ServerStore };
// Always: what a step of its own writes, or nothing does.
constexpr uint32_t kOwnStep[] = {DHO_PAD, DHO_SUBNET_MASK, DHO_DHCP_LEASE_TIME,
                                 DHO_DHCP_MESSAGE_TYPE, DHO_DHCP_RENEWAL_TIME,
                                 DHO_DHCP_REBINDING_TIME, DHO_DHCP_AGENT_OPTIONS, DHO_END};
// ServerWrite: a client's own, never in a server's write.
constexpr uint32_t kClientOwn[] = {DHO_DHCP_REQUESTED_ADDRESS, DHO_DHCP_PARAMETER_REQUEST_LIST,
                                   DHO_DHCP_MAX_MESSAGE_SIZE};
// ServerStore: in a server's write only when the client requests it.
constexpr uint32_t kOnRequest[] = {DHO_VENDOR_CLASS_IDENTIFIER, DHO_DHCP_CLIENT_IDENTIFIER};
constexpr std::array<LeftOut, DHO_END + 1> kLeftOutByTag = [] {
    std::array<LeftOut, DHO_END + 1> byTag{};
    for (uint32_t tag : kOwnStep) byTag[tag] = LeftOut::Always;
    for (uint32_t tag : kClientOwn) byTag[tag] = LeftOut::ServerWrite;
    for (uint32_t tag : kOnRequest) byTag[tag] = LeftOut::ServerStore;
    return byTag;
}();

LeftOut leftOut(uint32_t tag) {
    return tag < kLeftOutByTag.size() ? kLeftOutByTag[tag] : LeftOut::Never;
}

/// Whether a server's requested options' step writes the requested option of the code.
bool requestedWritten(uint32_t code) {
    const LeftOut when = leftOut(code);
    return when != LeftOut::Always && when != LeftOut::ServerWrite;
}

/// Whether the store's step writes an option of the tag (neither a header field nor a
/// control). `reduced` is a server's nak.
bool storedWritten(uint32_t tag, bool server, uint8_t type, bool reduced) {
    // A nak still names its server (RFC 2131) and carries the message and client id.
    if (reduced)
        return tag == DHO_DHCP_SERVER_IDENTIFIER || tag == DHO_DHCP_MESSAGE ||
               tag == DHO_DHCP_CLIENT_IDENTIFIER;
    switch (leftOut(tag)) {
    case LeftOut::Always:
        return false;
    case LeftOut::ServerWrite:
        return !server;
    // A DHCPLEASEACTIVE carries what the binding's client sent (RFC 4388 section 6.4.2): the
    // lease-query handler put only those in its store.
    case LeftOut::ServerStore:
        return !server || type == DHCPLEASEACTIVE;
    case LeftOut::Never:
        break;
    }
    return true;
}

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

struct CDHCP4Packet::Spare {
    CDHCPContext* context = nullptr;
    Leftovers left;
    /// The option store, empty.
    COptionPtr store;
    HeaderDefinitions header;
    std::vector<uint32_t> scanTags;
};

CDHCP4Packet::CDHCP4Packet(CDHCPContext* context, const std::string& name)
    : CDHCP4Packet(context, name, Spares::take(context, name)) {}

CDHCP4Packet::CDHCP4Packet(CDHCPContext* context, const std::string& name, Spare&& spare)
    : CDHCPPacket(name, context, kInitialSize, std::move(spare.left)), _clientIdCache(16, "-") {
    if (spare.store.isValid()) {
        _stores.push_back(std::move(spare.store));
        _header = std::move(spare.header);
        _scan.tags = std::move(spare.scanTags);
        return;
    }
    _stores.push_back(
        context->familyProvider()->optionFactory()->createStore(name + "-options", "option "));
}

CDHCP4Packet::~CDHCP4Packet() {
    // The store goes to the next packet only as a new one would be: held here alone, without
    // parent, of this context and with the shared store definition.
    if (_stores.size() != 1 || _stores.front().count() != 1 || !Spares::hasRoom())
        return;
    COption& store = *_stores.front().get();
    if (!store.sharesDefinition() || store.parent() != nullptr || store.context() != context())
        return;
    store.clearValues();
    Spare spare;
    spare.context = context();
    _leave(spare.left, kInitialSize);
    spare.store = std::move(_stores.front());
    _stores.clear();
    spare.header = std::move(_header);
    spare.scanTags = std::move(_scan.tags);
    Spares::put(std::move(spare));
}

std::string CDHCP4Packet::string() const { return options()->string(); }

void CDHCP4Packet::clear() {
    _stores.front().get()->clearValues();
    _forcedBroadcast = false;
    _forgetClientId();
}

void CDHCP4Packet::_scanStore() {
    static_assert(Scan::kTags == kScannedTagCount, "one scan slot per tag a write looks up");
    Scan& scan = _scan;
    for (const COptionPtr*& first : scan.first) first = nullptr;
    const std::vector<COptionPtr>& members = _stores.front().get()->storage<COptionPtr>();
    // Sized once and written through a pointer: push_back would check the capacity and move
    // the end for each member.
    scan.tags.resize(members.size());
    uint32_t* tags = scan.tags.data();
    for (const COptionPtr& member : members) {
        const uint32_t tag = member.get()->tag();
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
        const COption& option = *member.get();
        if (option.tag() == wanted && (type == kAny || option.definition().typeCode() == type))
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
    _forgetClientId();
    try {
        setPkt(bytes, length);
    } catch (...) {
        options()->clearValues();
        throw;
    }
    _parse(length);
}

bool CDHCP4Packet::_emptyStore(uint64_t generation) {
    return _keepFirstOf(*_stores.front().get(), 0, std::size(kHeader), generation);
}

void CDHCP4Packet::_parse(uint64_t length) {
    COption* const store = _stores.front().get();
    unsigned char* raw = pkt();
    bool emptied = false;
    try {
        COptionInputContext input(raw, store);
        CIDHCPFamilyProvider* provider = context()->familyProvider();
        COptionFactoryPtr factory = provider->optionFactory();
        COptionFactory::CatalogueScope catalogue(*factory.get());
        const COptionLookup& lookup = *catalogue.lookup();
        const HeaderDefinitions& known = _headerDefinitions(lookup, lookup.generation());
        const uint32_t addressSize = _addressSize();
        std::vector<COptionPtr>& members = store->storage<COptionPtr>();
        // The leaves of the last read's option area may take this read's values in place.
        const SpareScope spares(*this);
        _takeSpares(members, std::size(kHeader), known.generation);
        // The header fields of the last read stay at the front of the store when nobody else
        // holds them and nothing they were made with has changed.
        const bool inPlace = _emptyStore(known.generation);
        emptied = true;
        // Outside the loop: a field read in place needs no pointer of its own.
        COptionPtr made;
        for (size_t i = 0; i < std::size(kHeader); ++i) {
            const HeaderField& field = kHeader[i];
            COption* option = nullptr;
            if (inPlace) [[likely]] {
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
            const uint32_t width =
                field.tag == DHCP4_CHADDR ? std::min<uint32_t>(raw[2], 16) : field.width;
            // The factory gave the option its definition from the catalogue.
            try {
                if (!readHeaderDirect(*option, field.type, raw + field.offset, width, addressSize,
                                      context(), known.fields[i].get(),
                                      (known.plainRead >> i & 1u) != 0)) [[unlikely]] {
                    if (inPlace) option->clearValues();
                    option->valueInput(raw + field.offset, width, input);
                }
            } catch (...) {
                // The store ends before the field that failed.
                if (inPlace) members.erase(members.begin() + static_cast<std::ptrdiff_t>(i),
                                           members.end());
                throw;
            }
            if (!inPlace) [[unlikely]] {
                // What append gives for a store, without its empty path.
                option->setParent(nullptr);
                members.push_back(std::move(made));
            }
        }
        // An option header that cannot be read ends the read as if thrown out of it, without
        // the throw.
        input.keepAreaFailureOf(store);
        const bool areaAtItsPlace = _offerSpares(input, members, std::size(kHeader));
        store->valueInput(raw + kFixedSize, static_cast<uint32_t>(length - kFixedSize), input);
        if (areaAtItsPlace)
            _noteArea(members, std::size(kHeader), known.generation);
        if (qel::CException* area = input.areaFailure()) [[unlikely]]
            _readFailed(*area);
        else
            _reportSkipped(input);
    } catch (qel::CException& e) {
        if (!emptied) store->clearValues();
        _readFailed(e);
    } catch (...) {
        if (!emptied) store->clearValues();
        CMasterController* controller = context()->controller();
        qel::CILogger* logger = controller != nullptr ? controller->loggerRef() : nullptr;
        if (logger != nullptr)
            logger->log(qel::CException::Error,
                        qel::CMessage("Failed to parse a corrupt DHCP packet."), 0);
        if (controller != nullptr && controller->exceptionFacade() != nullptr)
            controller->exceptionFacade()->flush();
        if (logger != nullptr && logger->verbose())
            logger->log(qel::CException::Error,
                        qel::CMessage("The offending packet is: %1.") << dumpText(raw, length), 0);
    }
}

const CDHCP4Packet::HeaderDefinitions& CDHCP4Packet::_headerDefinitions(
    const COptionLookup& lookup) {
    if (_header.generation == lookup.generation() && !_header.fields.empty())
        return _header;
    _header.fields.clear();
    _header.plainRead = _header.plainWrite = 0;
    for (const HeaderField& field : kHeader) {
        const auto* shared =
            lookup.findShared(CTagPath(static_cast<uint32_t>(field.tag)), CVendorID::standard);
        const bool typed = shared != nullptr && (*shared)->typeCode() == field.type;
        const uint32_t bit = 1u << _header.fields.size();
        _header.fields.push_back(typed ? *shared : nullptr);
        if (!typed) continue;
        const CElementAttributes& elements = (*shared)->elementAttributes();
        if (elements.lenPrefixWidth() != 0) continue;
        _header.plainRead |= bit;
        if (field.type != kString || !elements.nullTerminated()) _header.plainWrite |= bit;
    }
    _header.generation = lookup.generation();
    return _header;
}

COptionPtr CDHCP4Packet::newHeaderField(int32_t tag) {
    COptionFactoryPtr held;
    COptionFactory* factory = COptionFactory::forContext(context(), held);
    if (headerField(static_cast<uint32_t>(tag)) == nullptr)
        return factory->createByTag(tag, CVendorID(0), nullptr, true);
    const COptionLookupPtr lookup = context()->familyProvider()->optionLookup();
    return _newHeaderField(tag, *lookup.get(), *factory);
}

COptionPtr CDHCP4Packet::_newHeaderField(int32_t tag, const COptionLookup& lookup,
                                         COptionFactory& factory, bool emptied) {
    const HeaderField* field = headerField(static_cast<uint32_t>(tag));
    if (field == nullptr)
        return factory.createByTag(tag, CVendorID(0), nullptr, true);
    const HeaderDefinitions& known = _headerDefinitions(lookup, lookup.generation());
    const size_t slot = static_cast<size_t>(field - kHeader);
    // A field missing from the catalogue, or of another type, fails or is made as createByTag
    // makes it.
    if (known.fields[slot] == nullptr)
        return factory.createByTag(tag, CVendorID(0), nullptr, true);
    if (const COptionPtr* kept = _keptAt(slot, known.generation)) {
        COption* option = kept->get();
        if (emptied)
            option->clearValues();
        option->setParent(nullptr);
        return *kept;
    }
    // Outside the pools, as _parse makes the fields, so that the packet alone holds it once it
    // is left.
    COptionPtr option = COptionPtr(factory.create(field->type, field->tag, CVendorID(0), nullptr));
    _keepOption(slot, option, known.generation);
    return option;
}

const COptionPtr* CDHCP4Packet::_keptHeaderField(int32_t tag, const HeaderDefinitions& known) {
    const HeaderField* field = headerField(static_cast<uint32_t>(tag));
    if (field == nullptr)
        return nullptr;
    const size_t slot = static_cast<size_t>(field - kHeader);
    return known.fields[slot] == nullptr ? nullptr : _keptAt(slot, known.generation);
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
    COptionPtr type = _find(DHO_DHCP_MESSAGE_TYPE, kU8);
    if (type.get() != nullptr) return CDHCP4MsgType(CValueTypeConverter::asUChar(type, 0));
    COptionPtr op = _find(DHCP4_OP, kU8);
    if (op.get() == nullptr) return CDHCP4MsgType();
    const uint8_t value = CValueTypeConverter::asUChar(op, 0);
    return CDHCP4MsgType(static_cast<int32_t>(value == BOOTREQUEST ? CDHCP4MsgType::kBootpRequest
                                              : value == BOOTREPLY ? CDHCP4MsgType::kBootpReply
                                                                   : CDHCP4MsgType::kUnknown));
}

bool CDHCP4Packet::relayAddress(qel::CIPAddress& address) const {
    COptionPtr giaddr = _find(DHCP4_GIADDR, kAddress);
    if (giaddr.get() == nullptr) return false;
    qel::CIPAddress value = CValueTypeConverter::asIPAddress(giaddr, 0);
    if (!isSetAddress(value)) return false;
    address = value;
    return true;
}

qel::CIPAddress CDHCP4Packet::clientAddress() const {
    try {
        COptionPtr option = _find(DHCP4_CIADDR);
        if (option.get() != nullptr) return CValueTypeConverter::asIPAddress(option, 0);
    } catch (qel::CException& e) {
        _report(e);
    }
    return qel::CIPAddress(0u, qel::CIPAddress::IPV4);
}

qel::CIPAddress CDHCP4Packet::yourAddress() const {
    try {
        COptionPtr option = _find(DHCP4_YIADDR);
        if (option.get() != nullptr) return CValueTypeConverter::asIPAddress(option, 0);
    } catch (qel::CException& e) {
        _report(e);
    }
    return qel::CIPAddress(0u, qel::CIPAddress::IPV4);
}

qel::CHexStore CDHCP4Packet::hardwareAddress() const {
    try {
        COptionPtr option = _find(DHCP4_CHADDR);
        if (option.get() != nullptr) return CValueTypeConverter::asHexStore(option, 0);
    } catch (qel::CException& e) {
        _report(e);
    }
    const unsigned char zero = 0;
    return qel::CHexStore(&zero, 1, "-");
}

qel::CHexStore CDHCP4Packet::_clientIdFromHardware() const {
    COptionPtr chaddr = options()->find(CTagPath(DHCP4_CHADDR));
    const qel::CHexStore hardware = CValueTypeConverter::asHexStore(chaddr, 0);
    _clientIdCache.set(hardware.rawData(), hardware.size());
    if (_clientIdCache.isEmpty()) return _clientIdCache;
    COptionPtr htype = options()->find(CTagPath(DHCP4_HTYPE));
    _clientIdCache.insert(_clientIdCache.begin(), CValueTypeConverter::asUChar(htype, 0));
    return _clientIdCache;
}

qel::CHexStore CDHCP4Packet::clientIdentifier() const {
    COptionPtr option = _find(DHO_DHCP_CLIENT_IDENTIFIER);
    if (option.get() != nullptr) return valueBytes(*option.get());
    return _clientIdFromHardware();
}

qel::CHexStore CDHCP4Packet::remoteId() const {
    COptionPtr found;
    if (options()->find(path(DHO_DHCP_AGENT_OPTIONS, RAI_REMOTE_ID), found, kAny, 0))
        return valueBytes(*found.get());
    return qel::CHexStore(0, "-");
}

qel::CHexStore CDHCP4Packet::circuitId() const {
    COptionPtr found;
    if (options()->find(path(DHO_DHCP_AGENT_OPTIONS, RAI_CIRCUIT_ID), found, kAny, 0))
        return valueBytes(*found.get());
    return qel::CHexStore(0, "-");
}

std::string CDHCP4Packet::subscriberId() const {
    COptionPtr found;
    if (options()->find(path(DHO_DHCP_AGENT_OPTIONS, RAI_SUBSCRIBER_ID), found, kAny, 0))
        return CValueTypeConverter::asString(found, 0);
    return std::string();
}

std::string CDHCP4Packet::_subOptionText(uint32_t sub) const {
    try {
        if (_find(DHO_DHCP_AGENT_OPTIONS, kSubEncoded).get() == nullptr)
            return std::string();
        COptionPtr found;
        if (options()->find(path(DHO_DHCP_AGENT_OPTIONS, sub), found, kAny, 0))
            return CValueTypeConverter::asString(found, 0);
    } catch (qel::CException& e) {
        _report(e);
    }
    return std::string();
}

std::string CDHCP4Packet::remoteIdText() const {
    return _subOptionText(RAI_REMOTE_ID);
}

std::string CDHCP4Packet::circuitIdText() const {
    return _subOptionText(RAI_CIRCUIT_ID);
}

std::string CDHCP4Packet::leaseTimeText() const {
    try {
        COptionPtr option = _find(DHO_DHCP_LEASE_TIME);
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
    COptionPtr option = _find(DHO_DHCP_PARAMETER_REQUEST_LIST);
    if (option.get() == nullptr) return;
    const qel::CHexStore value = valueBytes(*option.get());
    for (uint64_t i = 0; i < value.size(); ++i) codes.push_back(value.rawData()[i]);
}

bool CDHCP4Packet::isBroadcast() const {
    if (_forcedBroadcast) return true;
    try {
        COptionPtr force = _find(kControlForceBroadcast);
        if (force.get() != nullptr && CValueTypeConverter::asBool(force, 0)) return true;
        COptionPtr never = _find(kControlNeverBroadcast);
        if (never.get() != nullptr && CValueTypeConverter::asBool(never, 0)) return false;
        COptionPtr flags = _find(DHCP4_FLAGS);
        return flags.get() != nullptr && (CValueTypeConverter::asUShort(flags, 0) & 0x8000) != 0;
    } catch (qel::CException& e) {
        _report(e);
    }
    return false;
}

bool CDHCP4Packet::controlValue16(uint16_t& value) const {
    try {
        COptionPtr option = _find(kControlValue16);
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
        COptionPtr option = _find(DHO_DHCP_MAX_MESSAGE_SIZE);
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
        COptionPtr option = _find(kControlSmallBuffer);
        if (option.get() != nullptr && CValueTypeConverter::asBool(option, 0)) size = kReported;
    } catch (qel::CException& e) {
        _report(e);
    }
}

// One write's options share its output context: what an option sets in it (the empty-value
// mark of expressions) is set again by the next option that reads it. In line: the store's
// step calls it for each member.
[[gnu::always_inline]] inline bool CDHCP4Packet::_writeHeaderField(COption& option, uint32_t tag, unsigned char* buffer,
                                     uint32_t addressSize, COptionOutputContext& output,
                                     const HeaderDefinitions& known) {
    const HeaderField* field = headerField(tag);
    if (field == nullptr) return false;
    // Written in place unless only the option's converter can.
    unsigned char* at = buffer + field->offset;
    const size_t slot = static_cast<size_t>(field - kHeader);
    if (!output.writes(option.context(), tag) ||
        writeHeaderDirect(option, *field, at, addressSize, context(), known.fields[slot].get(),
                          (known.plainWrite >> slot & 1u) != 0))
        return true;
    try {
        option.valueOutput(at, field->width, output);
    } catch (qel::CException& e) {
        _report(e);
    }
    return true;
}

namespace {

constexpr uint64_t kSnameAt = 44, kSnameSize = 64, kFileAt = 108, kFileSize = 128;

/// Calls `each(at)` with the start of every option of an area but pads, up to the end option
/// or an option cut short, while it answers true.
template <class EACH>
void forEachOption(const unsigned char* at, uint64_t size, EACH each) {
    for (uint64_t i = 0; i < size;) {
        if (at[i] == DHO_PAD) {
            ++i;
            continue;
        }
        if (at[i] == DHO_END || i + 1 >= size || i + 2 + at[i + 1] > size || !each(at + i))
            return;
        i += 2u + at[i + 1];
    }
}

/// Appends the options of an area to `out`, option 52 left out.
void appendArea(const unsigned char* at, uint64_t size, std::vector<unsigned char>& out) {
    forEachOption(at, size, [&](const unsigned char* option) {
        if (option[0] != DHO_DHCP_OPTION_OVERLOAD)
            out.insert(out.end(), option, option + 2 + option[1]);
        return true;
    });
}

} // namespace

std::vector<unsigned char> CDHCP4Packet::unfoldOverload(const unsigned char* bytes,
                                                        uint64_t length) {
    std::vector<unsigned char> out;
    if (bytes == nullptr || length < kFixedSize ||
        !std::equal(std::begin(kCookie), std::end(kCookie), bytes + kFixedSize - 4))
        return out;
    // The first option 52 of the options field says which fields hold options.
    int overload = -1;
    forEachOption(bytes + kFixedSize, length - kFixedSize, [&](const unsigned char* option) {
        if (option[0] == DHO_DHCP_OPTION_OVERLOAD && option[1] >= 1)
            overload = option[2];
        return overload < 0;
    });
    if (overload < 0)
        return out;
    out.assign(bytes, bytes + kFixedSize);
    if (overload & OVERLOAD_FILE)
        std::fill(out.begin() + kFileAt, out.begin() + kFileAt + kFileSize, 0);
    if (overload & OVERLOAD_SNAME)
        std::fill(out.begin() + kSnameAt, out.begin() + kSnameAt + kSnameSize, 0);
    appendArea(bytes + kFixedSize, length - kFixedSize, out);
    if (overload & OVERLOAD_FILE)
        appendArea(bytes + kFileAt, kFileSize, out);
    if (overload & OVERLOAD_SNAME)
        appendArea(bytes + kSnameAt, kSnameSize, out);
    out.push_back(DHO_END);
    return out;
}

void CDHCP4Packet::_writeOption(COption& option, Write& write) {
    unsigned char* end =
        option.fullOutput(write.at, static_cast<uint32_t>(write.budget), write.output);
    write.budget -= static_cast<uint64_t>(end - write.at);
    write.at = end;
}

void CDHCP4Packet::_applyControl(uint32_t control, int32_t header, bool address) {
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
    if ((type == DHCPOFFER || type == DHCPACK || type == CDHCP4MsgType::kBootpReply) &&
        !scannedAbsent(_scan, kControlNextServer))
        _applyControl(kControlNextServer, DHCP4_SIADDR, true);
}

void CDHCP4Packet::_applyServerName(uint8_t type) {
    if ((type == DHCPACK || type == CDHCP4MsgType::kBootpReply) &&
        !scannedAbsent(_scan, kControlServerName))
        _applyControl(kControlServerName, DHCP4_SNAME, false);
}

void CDHCP4Packet::_applyBootFile(uint8_t) {
    if (!scannedAbsent(_scan, kControlBootFile))
        _applyControl(kControlBootFile, DHCP4_FILE, false);
}

std::vector<COptionPtr> CDHCP4Packet::_leaseTimeOptions(uint8_t type) {
    std::vector<COptionPtr> result;
    if (type == DHCPLEASEACTIVE || type == DHCPLEASEUNASSIGNED || type == DHCPLEASEUNKNOWN) {
        for (int32_t tag : {DHO_DHCP_LEASE_TIME, DHO_DHCP_REBINDING_TIME, DHO_DHCP_RENEWAL_TIME}) {
            COptionPtr option = _find(tag);
            if (option.get() != nullptr) result.push_back(option);
        }
        return result;
    }
    COptionPtr lease = _find(DHO_DHCP_LEASE_TIME);
    if (lease.get() == nullptr) return result;
    const int64_t total = CValueTypeConverter::asTimeT(lease, 0).value();
    result.push_back(lease);
    COptionFactoryPtr held;
    COptionFactory* factory = COptionFactory::forContext(context(), held);
    for (const auto& timer : {std::pair<int32_t, double>(DHO_DHCP_REBINDING_TIME, 0.875),
                              {DHO_DHCP_RENEWAL_TIME, 0.5}}) {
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

void CDHCP4Packet::_writeRequestedOptions(Write& write) {
    std::vector<int> codes;
    parameterRequestList(codes);
    std::vector<uint32_t>& requested = write.requested;
    try {
        for (int code : codes) {
            if (!requestedWritten(static_cast<uint32_t>(code)))
                continue;
            // A code the list repeats is written once: instances of one option are one value
            // to the reader (RFC 3396).
            if (std::find(requested.begin(), requested.end(), static_cast<uint32_t>(code)) !=
                requested.end())
                continue;
            requested.push_back(static_cast<uint32_t>(code));
            COptionPtr option = _find(code);
            if (option.get() != nullptr) {
                _writeOption(*option.get(), write);
                write.vendorData = write.vendorData || code == kVendorSpecificInformation;
            }
        }
    } catch (qel::CException& e) {
        // The list ends here; what was written stays and the write goes on.
        _report(e);
    } catch (...) {
        _reportForeign("CDHCP4Packet::_writeRequestedOptions",
                       qel::CMessage("Cannot write the requested options."));
    }
}

std::vector<COptionPtr> CDHCP4Packet::_bootServerOptions() {
    std::vector<COptionPtr> result;
    if (scannedAbsent(_scan, kControlTftpServer) && scannedAbsent(_scan, kControlBootFileName))
        return result;
    COptionFactoryPtr held;
    COptionFactory* factory = COptionFactory::forContext(context(), held);
    for (const auto& pair : {std::pair<int32_t, int32_t>(kControlTftpServer, DHO_TFTP_SERVER_NAME),
                             {kControlBootFileName, DHO_BOOT_FILE_NAME}}) {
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

void CDHCP4Packet::_checkOption81Transmit(bool server) {
    if (_find(DHO_FQDN).get() == nullptr)
        return;
    auto fail = [this](const qel::CMessage& reason) {
        QEL_THROW(qel::CException, "CDHCP4Packet::_checkOption81Transmit",
                  qel::CMessage("Cannot serialize dhcpv4 packet."), reason);
    };
    auto field = [this](uint32_t sub, COptionPtr& found) {
        return options()->find(path(DHO_FQDN, sub), found, kAny, 0);
    };
    COptionPtr rcode1, rcode2, flags;
    if (!field(2, rcode1)) fail(qel::CMessage("Option 81 is defined, but 'rcode1' field is not defined."));
    if (!field(3, rcode2)) fail(qel::CMessage("Option 81 is defined, but 'rcode2' field is not defined."));
    const char* const names[] = {"rcode1", "rcode2"};
    COptionPtr* codes[] = {&rcode1, &rcode2};
    bool serverCodes = true;
    for (int i = 0; i < 2; ++i) {
        const unsigned value = CValueTypeConverter::asUInt(*codes[i], 0) & 0xFF;
        if (server)
            serverCodes = serverCodes && value == 255;
        else if (value != 0)
            fail(qel::CMessage("Option 81 has invalid '%1' value of '%2', should be 0.")
                 << names[i] << value);
    }
    // A server sets both to 255 (RFC 4702 2.2), in a copy: the option's members may be the
    // request's too.
    if (!serverCodes) {
        COptionPtr copy = _find(DHO_FQDN)->clone(context(), nullptr);
        for (uint32_t sub : {2u, 3u}) {
            COptionPtr code;
            if (copy->find(CTagPath(sub), code, kAny, 0)) {
                code->clearValues();
                CValueTypeInserter::push_back(static_cast<uint8_t>(255), code);
            }
        }
        _scan.valid = false;
        options()->overwrite(copy, CTagPath());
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
    COptionOutputContext output(_stores.front().get());
    // The options the write looks up are found in one pass, for this write alone.
    struct ScanScope {
        Scan& scan;
        ~ScanScope() { scan.valid = false; }
    } scanScope{_scan};
    _scanStore();

    const uint64_t size = _bufferSize(length, server);
    Write write(clearPkt(size), size, output, server);
    write.header = &_headerDefinitions(*catalogue.lookup(), catalogue.lookup()->generation());
    _writeLeadingOptions(write);
    if (!scannedAbsent(_scan, DHO_FQDN))
        _checkOption81Transmit(server);
    if (!write.reduced) {
        _applyNextServer(write.type);
        _applyServerName(write.type);
        _applyBootFile(write.type);
    }
    if (server)
        _writeServerOptions(write);
    _writeStoredOptions(write);
    _writeClosingOptions(write, *factory.get(), catalogue.lookup()->generation());

    length = std::max<uint64_t>(static_cast<uint64_t>(write.at - write.buffer), kReported);
    return write.buffer;
}

uint64_t CDHCP4Packet::_bufferSize(uint64_t length, bool server) {
    uint64_t size = std::max(length, kMinBuffer);
    if (server && !scannedAbsent(_scan, DHO_DHCP_MAX_MESSAGE_SIZE))
        _maxMessageSize(size);
    if (!scannedAbsent(_scan, kControlSmallBuffer))
        _controlSize(size);
    return std::min(size, kMaxBuffer);
}

void CDHCP4Packet::_writeLeadingOptions(Write& write) {
    COptionPtr type53 = _find(DHO_DHCP_MESSAGE_TYPE, kU8);
    if (type53.get() != nullptr) {
        // The first byte of its value on the wire: its first value.
        const std::vector<uint8_t>& value = type53.get()->storage<uint8_t>();
        write.type = CDHCP4MsgType(value.empty() ? static_cast<uint8_t>(0) : value.front()).value();
        write.typed = true;
        write.typeValued = !value.empty();
        _writeOption(*type53.get(), write);
        write.reduced = write.server && write.type == DHCPNAK;
    }
    if (write.reduced || scannedAbsent(_scan, DHO_SUBNET_MASK))
        return;
    COptionPtr mask = _find(DHO_SUBNET_MASK);
    if (mask.get() != nullptr)
        _writeOption(*mask.get(), write);
}

void CDHCP4Packet::_writeServerOptions(Write& write) {
    // Without any of the lease times there are none to write, whatever the type.
    const bool timed = !scannedAbsent(_scan, DHO_DHCP_LEASE_TIME) ||
                       !scannedAbsent(_scan, DHO_DHCP_REBINDING_TIME) ||
                       !scannedAbsent(_scan, DHO_DHCP_RENEWAL_TIME);
    if (write.typed && !write.reduced && timed)
        for (COptionPtr& option :
             _leaseTimeOptions(write.typeValued ? write.type : messageType().value()))
            _writeOption(*option.get(), write);
    if (!write.reduced && !scannedAbsent(_scan, DHO_DHCP_PARAMETER_REQUEST_LIST) &&
        _find(DHO_DHCP_PARAMETER_REQUEST_LIST).get() != nullptr)
        _writeRequestedOptions(write);
    for (COptionPtr& option : _bootServerOptions())
        _writeOption(*option.get(), write);
}

bool CDHCP4Packet::_namesVendorData(uint32_t tag, const Write& write) const {
    // Vendor-specific information (43) is read by the vendor class it comes with (RFC 2132
    // section 8.4): a server's write that carries it names the class too, as a PXE offer
    // names "PXEClient".
    return tag == DHO_VENDOR_CLASS_IDENTIFIER && write.server && !write.reduced &&
           _find(kVendorSpecificInformation).get() != nullptr;
}

void CDHCP4Packet::_writeStoredOptions(Write& write) {
    const uint32_t addressSize = _addressSize();
    const std::vector<COptionPtr>& members = _stores.front().get()->storage<COptionPtr>();
    const std::vector<uint32_t>& requested = write.requested;
    // The tags found by the scan, unless the write has changed the store since.
    const uint32_t* scanned = _scan.valid ? _scan.tags.data() : nullptr;
    // Where a vendor class written for vendor data lies.
    std::pair<unsigned char*, uint64_t> vendorClass{nullptr, 0};
    for (size_t i = 0; i < members.size(); ++i) {
        COption& option = *members[i].get();
        const uint32_t tag = scanned != nullptr ? scanned[i] : option.tag();
        // A header tag is neither a control nor a code of the request list.
        if (_writeHeaderField(option, tag, write.buffer, addressSize, write.output, *write.header))
            continue;
        if (_isServerControlTag(tag)) continue;
        if (write.server && std::find(requested.begin(), requested.end(), tag) != requested.end())
            continue;
        const bool written = storedWritten(tag, write.server, write.type, write.reduced);
        if (!written && !_namesVendorData(tag, write))
            continue;
        unsigned char* const start = write.at;
        try {
            _writeOption(option, write);
            if (!written)
                vendorClass = {start, static_cast<uint64_t>(write.at - start)};
            write.vendorData = write.vendorData || tag == kVendorSpecificInformation;
        } catch (qel::CException& e) {
            // What the option wrote before it failed would stay in the padding.
            std::memset(write.at, 0, write.budget);
            _report(e);
        }
    }
    // A vendor class written only for vendor data that was left out goes too, so that the
    // packet read back writes as this one.
    if (vendorClass.first != nullptr && !write.vendorData) {
        unsigned char* const after = vendorClass.first + vendorClass.second;
        std::memmove(vendorClass.first, after, static_cast<size_t>(write.at - after));
        write.at -= vendorClass.second;
        write.budget += vendorClass.second;
        std::memset(write.at, 0, vendorClass.second);
    }
}

void CDHCP4Packet::_writeClosingOptions(Write& write, COptionFactory& factory,
                                        uint64_t generation) {
    if (!scannedAbsent(_scan, DHO_DHCP_AGENT_OPTIONS)) {
        COptionPtr relay = _find(DHO_DHCP_AGENT_OPTIONS);
        if (relay.get() != nullptr)
            _writeOption(*relay.get(), write);
    }
    // The end option is made once for all writes under one catalogue generation; held by
    // this packet alone, it never takes a value or a parent, so it is written as it is kept.
    COption* end = nullptr;
    if (const COptionPtr* kept = _keptAt(kEndSlot, generation)) {
        end = kept->get();
    } else {
        COptionPtr made(factory.create(kControl, DHO_END, CVendorID(0), nullptr));
        _keepOption(kEndSlot, made, generation);
        end = made.get();
    }
    // The byte the budget kept back.
    ++write.budget;
    _writeOption(*end, write);
}

} // namespace qel
