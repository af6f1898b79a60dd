// class_b/dhcp/dhcp_base/CEncodedIO.cpp
#include "class_b/dhcp/dhcp_base/CEncodedIO.h"

#include "class_a/standard/qel_text_escape.h"
#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/COptionLookup.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"

#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qel {

namespace {

struct Record {
    uint32_t tag;
    const uint8_t* value;
    uint32_t length;
};

/// A list that keeps its first N elements in place: most containers have a few children, so
/// their records need no allocation.
template <class T, size_t N> class ShortList {
public:
    void push_back(const T& value) {
        if (_size < N)
            _few[_size] = value;
        else
            _more.push_back(value);
        ++_size;
    }
    size_t size() const { return _size; }
    T& operator[](size_t i) { return i < N ? _few[i] : _more[i - N]; }
    const T& operator[](size_t i) const { return i < N ? _few[i] : _more[i - N]; }

private:
    T _few[N];
    std::vector<T> _more;
    size_t _size = 0;
};

using Records = ShortList<Record, 32>;
using Links = ShortList<uint32_t, 64>;
using Flags = ShortList<uint8_t, 64>;

constexpr uint32_t kNone = UINT32_MAX;

/// DHCPv4 joins the instances of one tag into one value (RFC 3396), in the order in which the
/// tags first appear: next[i] links a record to the following one of its tag, and follows[i]
/// marks a record that an earlier one of its tag starts. Out of line: DHCPv6 never joins, and
/// its reads pass over this code.
[[gnu::noinline]] void linkInstances(const Records& records, Links& next, Flags& follows) {
    const uint32_t count = static_cast<uint32_t>(records.size());
    for (uint32_t i = 0; i < count; ++i) {
        next.push_back(kNone);
        follows.push_back(false);
    }
    std::unordered_map<uint32_t, uint32_t> last;
    // The one-byte tags met so far: a tag not among them has no earlier instance to find.
    uint64_t met[4] = {0, 0, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t previous = kNone;
        const uint32_t tag = records[i].tag;
        if (tag < 256 && (met[tag >> 6] & uint64_t{1} << (tag & 63)) == 0) {
            met[tag >> 6] |= uint64_t{1} << (tag & 63);
            if (count > 64)
                last.emplace(tag, i);
        } else if (count <= 64) {
            for (uint32_t j = i; j-- > 0;)
                if (records[j].tag == records[i].tag) {
                    previous = j;
                    break;
                }
        } else {
            const auto [it, added] = last.emplace(records[i].tag, i);
            if (!added) {
                previous = it->second;
                it->second = i;
            }
        }
        if (previous != kNone) {
            next[previous] = i;
            follows[i] = true;
        }
    }
}

/// The value of the first instance of a tag (`value`) joined in `joined` with those of the
/// instances after it (see linkInstances), each after the type field of `typed` where it is
/// given; the value then points into `joined`.
[[gnu::cold, gnu::noinline]] void joinInstances(CAbstractIO& io, std::vector<uint8_t>& joined,
                                                const Records& records, const Links& next,
                                                uint32_t first, const COption* typed,
                                                const uint8_t*& value, uint32_t& valueLength) {
    joined.assign(value, value + valueLength);
    for (uint32_t i = next[first]; i != kNone; i = next[i]) {
        const Record& r = records[i];
        uint32_t type = 0, typeLeft = 0;
        const uint8_t* from =
            typed != nullptr ? io.readType(type, typeLeft, r.value, r.length, typed) : r.value;
        joined.insert(joined.end(), from, r.value + r.length);
    }
    value = joined.data();
    valueLength = static_cast<uint32_t>(joined.size());
}

/// A child whose vendor id comes from an option of the packet (43 after 60): decoded once the
/// rest of the area is read, wherever that option stands; it keeps its place.
struct Deferred {
    COptionPtr child;
    uint32_t first;
    size_t position;
};

[[gnu::cold, gnu::noinline]] void defer(std::vector<Deferred>& deferred, COptionPtr& child,
                                        uint32_t first, size_t position) {
    deferred.push_back({std::move(child), first, position});
}

/// Decodes the deferred children into their places; one that fails takes the place of what
/// `keep` makes of it (nothing when it gives none).
template <class Decode, class Keep>
[[gnu::cold, gnu::noinline]] void decodeDeferred(std::vector<Deferred>& deferred,
                                                 std::vector<COptionPtr>& values,
                                                 const Decode& decode, const Keep& keep) {
    size_t inserted = 0;
    for (Deferred& d : deferred) {
        COptionPtr placed;
        try {
            decode(d.child, d.first);
            placed = std::move(d.child);
        } catch (qel::CException& e) {
            placed = keep(d.child, d.first, e);
        }
        if (!placed.isValid())
            continue;
        values.insert(values.begin() + static_cast<std::ptrdiff_t>(d.position + inserted),
                      std::move(placed));
        ++inserted;
    }
}

/// Records the failure that broke an area off, for a container that keeps its payload.
[[gnu::cold, gnu::noinline]] void skipBroken(const std::exception_ptr& broken,
                                             const CPktIOException* header,
                                             COptionInputContext& context) {
    if (broken) {
        try {
            std::rethrow_exception(broken);
        } catch (qel::CException& e) {
            context.skipped(e);
        }
    } else if (header != nullptr) {
        context.skipped(*header);
    }
}

/// The failure that broke an area off travels on, or is kept where the context keeps it.
[[gnu::cold, gnu::noinline]] void endBroken(const std::exception_ptr& broken,
                                            const CPktIOException* header,
                                            COptionInputContext& context, const COption& option) {
    if (broken)
        std::rethrow_exception(broken);
    if (!context.keepsAreaFailure(&option))
        throw *header;
    context.keepAreaFailure(*header);
}

/// Whether the definition reads a list of elements, which may hold none: an array, elements
/// with length prefixes, or sub-options; a protocol control option has no elements.
bool readsList(const COptionAttributes& definition) {
    // A type field before the elements, and a container's count of its bytes, are fixed parts.
    if (definition.inputTypeEncodingValue() != -1)
        return false;
    const int32_t type = definition.typeCode();
    const uint32_t prefix = definition.elementAttributes().lenPrefixWidth();
    if (type == COptionType::SUBENCODED || type == COptionType::TOPENCODED)
        return prefix == 0;
    return type != COptionType::CONTROL &&
           (definition.elementAttributes().arrayed() || prefix != 0);
}

} // namespace

CEncodedIO::~CEncodedIO() = default;

const uint8_t* CEncodedIO::valueInput(const uint8_t* data, uint32_t length, Values& values,
                                      COption& option, COptionInputContext& context) {
    clearRaw();
    const uint8_t* p = data;
    uint32_t left = length;
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    if (w != 0) {
        if (length < w)
            _throwPktIO("CEncodedIO::valueInput",
                        qel::CMessage("Cannot decode option %1.") << option.fullTagPath().string(),
                        qel::CMessage("Width of the length field is larger than the payload."),
                        data, length);
        const uint32_t counted = get32bitFromPtr(data, w);
        if (counted > length - w)
            _throwPktIO("CEncodedIO::valueInput",
                        qel::CMessage("Cannot decode option %1.") << option.fullTagPath().string(),
                        qel::CMessage("Payload length out of bounds."), data + w, length);
        p = data + w;
        left = counted;
    }
    if (left == 0) {
        // No records (an IA's empty sub-option area): only the children's vendor id is worked
        // out, so that a resolver that fails refuses the container as a read of records would.
        pushVendorID(option, context);
        COptionInputContext::VendorScope scope(context);
        return p;
    }
    CIDHCPFamilyProvider* provider = this->context()->familyProvider();
    CIDHCPProtocolFamily* family = provider->familyObject();
    const bool v4 = family->family() == 4;
    const uint32_t endTag = family->endTag();
    COption* parent = subParent(option);

    const CVendorID& vendorID = pushVendorID(option, context);
    COptionInputContext::VendorScope scope(context);

    // The records of the payload, up to its end or the end option. The header widths are those
    // of every child, asked once.
    const uint32_t tagWidth = this->tagWidth(parent);
    const uint32_t lengthWidth = this->lengthWidth(parent);
    Records records;
    // A header that cannot be read ends the area: the records before it are still decoded,
    // then the failure travels on.
    std::exception_ptr broken;
    // A header that cannot be read, found without a throw: it ends the area as `broken` does.
    std::unique_ptr<CPktIOException> header;
    // Whether bytes follow an end option, which the children leave out.
    bool ended = false;
    // Whether pads or an end option stand in the area, which the children do not write back.
    bool padded = false;
    try {
        while (left > 0) {
            uint32_t tag = 0;
            if (!tryReadTag(tag, left, p, left, tagWidth, header))
                break;
            if (v4 && tag == 0) {
                padded = true;
                continue;
            }
            if (tag == endTag) {
                ended = left > 0;
                padded = true;
                break;
            }
            uint32_t size = 0;
            if (!tryReadLen(size, left, p, left, lengthWidth, parent, header))
                break;
            records.push_back({tag, p, size});
            p += size;
            left -= size;
        }
    } catch (qel::CException&) {
        broken = std::current_exception();
    }

    // DHCPv4's instances of one tag make one value (see linkInstances); only the first of each
    // tag starts a group.
    const uint32_t count = static_cast<uint32_t>(records.size());
    Links next;
    Flags follows;
    const bool joins = v4 && count > 1;
    if (joins)
        linkInstances(records, next, follows);

    COptionFactoryPtr held;
    COptionFactory* factory = COptionFactory::forContext(this->context(), held);
    const bool keepsUnknown = COptionFactory::keepsUnknownChildren(parent);
    const bool echoes = keepsUnknown && COptionFactory::echoesWhole(parent);
    // Whether a record of the payload is lost to the children.
    bool lost = broken != nullptr || header != nullptr || ended;
    std::vector<uint8_t> joined;
    std::vector<Deferred> deferred;
    auto decode = [&](COptionPtr& child, uint32_t first) {
        // Each instance may carry the definition's type field; the value is what follows it.
        const bool typed = child.get()->definition().inputTypeEncodingValue() != -1;
        auto valueOf = [&](const Record& r) {
            uint32_t type = 0, typeLeft = 0;
            return typed ? readType(type, typeLeft, r.value, r.length, child.get()) : r.value;
        };
        const Record& head = records[first];
        const uint8_t* value = valueOf(head);
        uint32_t valueLength = head.length - static_cast<uint32_t>(value - head.value);
        if (joins && next[first] != kNone)
            joinInstances(*this, joined, records, next, first, typed ? child.get() : nullptr,
                          value, valueLength);
        static const uint8_t kEmpty = 0;
        const COptionAttributes& definition = child.get()->definition();
        // An empty list (0 elements) would write nothing back, and a container of no bytes
        // has no children to write: kept as the empty value it came with.
        if (valueLength == 0 && definition.typeCode() == COptionType::SUBENCODED &&
            !readsList(definition))
            _tooShort(*child.get(), "CEncodedIO::valueInput", head.value, 0);
        if (valueLength == 0 && readsList(definition)) {
            if (definition.typeCode() != COptionType::SUBENCODED)
                child.get()->valueInput(&kEmpty, 0, context);
            if (child.get()->valueCount() == 0) {
                child = factory->createUnread(definition, vendorID, parent);
                child.get()->valueInput(&kEmpty, 0, context);
            }
            return;
        }
        child.get()->valueInput(value != nullptr ? value : &kEmpty, valueLength, context);
    };
    // An empty list that its reader refuses, and a top-level vendor container whose vendor
    // this catalogue does not know (RFC 2132 section 8.4: opaque vendor data), are kept as the
    // bytes they came with, so that they are written back as they came; the failure of the
    // second is reported. A container's child that fails otherwise makes the container keep
    // its payload; a top-level option of another kind is left out, as its readers take its
    // tag for its type.
    const bool top = option.definition().typeCode() == COptionType::TOPENCODED;
    auto keepUnread = [&](const COptionPtr& failed, uint32_t first,
                          const qel::CException& e) -> COptionPtr {
        const Record& head = records[first];
        const COptionAttributes& definition = failed.get()->definition();
        const bool empty = head.length == 0 && !(joins && next[first] != kNone);
        if (!empty || !readsList(definition)) {
            lost = true;
            context.skipped(e);
            if (!top || definition.typeCode() != COptionType::SUBENCODED ||
                definition.contextVendorID().empty())
                return COptionPtr();
        }
        COptionPtr unread = factory->createUnread(definition, vendorID, parent);
        const uint8_t* value = head.value;
        uint32_t valueLength = head.length;
        if (joins && next[first] != kNone)
            joinInstances(*this, joined, records, next, first, nullptr, value, valueLength);
        static const uint8_t kEmpty = 0;
        unread.get()->valueInput(value != nullptr ? value : &kEmpty, valueLength, context);
        return unread;
    };
    for (uint32_t first = 0; first < count; ++first) {
        if (joins && follows[first])
            continue;
        const int32_t tag = static_cast<int32_t>(records[first].tag);
        // Built from the spare in place (takeSpare throws nothing): no empty pointer assigned.
        COptionPtr child = context.takeSpare(static_cast<uint32_t>(tag), option, vendorID);
        try {
            if (!child.isValid())
                child = factory->createByTag(tag, vendorID, parent, false);
            if (!child.isValid()) [[unlikely]] {
                // A top-level option without a definition (a site-specific one of RFC 3942, a
                // relay's) is kept as its bytes as a container's unknown child is.
                if (!keepsUnknown && !top) {
                    lost = true;
                    continue;
                }
                child = factory->createOpaque(tag, vendorID, parent);
            }
            const COptionAttributes& definition = child.get()->definition();
            if (definition.typeCode() == COptionType::SUBENCODED &&
                definition.contextVendorID().size() > 1 && definition.contextVendorID()[0] == '<') {
                defer(deferred, child, first, values.size());
                continue;
            }
            decode(child, first);
            values.push_back(std::move(child));
        } catch (qel::CException& e) {
            if (!child.isValid()) {
                lost = true;
                context.skipped(e);
            } else if (COptionPtr unread = keepUnread(child, first, e); unread.isValid()) {
                values.push_back(std::move(unread));
            }
        }
    }
    if (&option == context.option())
        context.endSpareMembers();
    if (!deferred.empty())
        decodeDeferred(deferred, values, decode, keepUnread);
    // A payload of pads alone has no children to write it back either.
    lost = lost || values.empty() || padded;
    if ((lost || echoes) && option.definition().typeCode() == COptionType::SUBENCODED) {
        if (broken || header)
            skipBroken(broken, header.get(), context);
        _keepsRaw = true;
        _raw.assign(data, data + length);
        return data + length;
    }
    if (broken || header)
        endBroken(broken, header.get(), context, option);
    return p;
}

uint8_t* CEncodedIO::fullOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                                COption& option, COptionOutputContext& context) {
    if (!_keepsRaw)
        return CValueIO::fullOutput(out, capacity, tag, values, option, context);
    const Widths widths = headerWidths(option);
    const uint32_t size = static_cast<uint32_t>(_raw.size());
    uint32_t room = 0;
    uint8_t* p = startTLTHeader(static_cast<uint32_t>(tag), room, size, out, capacity, option,
                                widths);
    if (size != 0)
        std::memcpy(p, _raw.data(), size);
    p += size;
    // A payload that one length field holds is one instance, as it came, even where a write
    // of the children would split it sooner.
    const uint64_t length = uint64_t{size} + widths.type;
    if (widths.length >= 4 || length < (uint64_t{1} << (8 * widths.length))) {
        put32bitToPtr(out + widths.tag, static_cast<uint32_t>(length), widths.length);
        return p;
    }
    return finishTLTHeader(out, static_cast<uint32_t>(p - out), room - size, option, widths);
}

uint8_t* CEncodedIO::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                 COption& option, COptionOutputContext& context) {
    // Written in one pass; a failed write is refused as the size estimate would have refused
    // it before writing.
    if (_keepsRaw) {
        if (capacity < _raw.size())
            _outputTooSmall(option, "CEncodedIO::valueOutput", out);
        if (!_raw.empty())
            std::memcpy(out, _raw.data(), _raw.size());
        return out + _raw.size();
    }
    auto check = [&] {
        if (capacity < valueSize(values, option))
            _outputTooSmall(option, "CEncodedIO::valueOutput", out);
    };
    try {
        return _fittedValueOutput(out, capacity, values, option, context);
    } catch (qel::CException&) {
        _refuseAsEstimated(out, capacity, check);
        throw;
    }
}

uint8_t* CEncodedIO::_fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                        COption& option, COptionOutputContext& context) {
    const uint32_t w = option.definition().lenPrefixWidth(option.sharesDefinition());
    if (capacity < w)
        _outputTooSmall(option, "CEncodedIO::valueOutput", out);
    uint8_t* const start = out;
    uint8_t* p = out + w;
    uint32_t room = capacity - w;
    for (COptionPtr& child : values) {
        COption& member = *child.get();
        // A tag left out (a header field its packet wrote itself) is passed over here without a
        // call, as the member's own filter would pass it over: once its DHCP context is judged,
        // that filter cannot throw.
        if (context.isExcluded(static_cast<int32_t>(member.tag())) &&
            context.hasJudged(member.context()))
            continue;
        uint8_t* next = member.fullOutput(p, room, context);
        room -= static_cast<uint32_t>(next - p);
        p = next;
    }
    if (w != 0) {
        const uint64_t total = static_cast<uint64_t>(p - start - w);
        _checkPrefix(total, w, option, "CEncodedIO::valueOutput", start);
        put32bitToPtr(start, static_cast<uint32_t>(total), w);
    }
    return p;
}

uint32_t CEncodedIO::valueSize(const Values& values, const COption&) const {
    if (_keepsRaw)
        return static_cast<uint32_t>(_raw.size());
    uint64_t size = 0;
    for (const COptionPtr& child : values)
        size += child.get()->valueLength();
    if (size == 0 && !values.empty())
        size = 1; // children of no value (control options) still write their headers
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

std::string CEncodedIO::childrenText(const Values& values, bool json) {
    std::string text;
    for (const COptionPtr& child : values) {
        if (!text.empty())
            text += ", ";
        const COption& c = *child.get();
        const CTagPath path = c.fullTagPath();
        COptionLookupPtr lookup = c.context()->familyProvider()->optionLookup();
        // A child kept without a definition of the catalogue names itself.
        const bool opaque =
            (c.parent() == nullptr || COptionFactory::keepsUnknownChildren(c.parent())) &&
            lookup->findShared(path, c.definition().vendorID()) == nullptr;
        const COptionAttributesPtr definition =
            opaque ? COptionAttributesPtr() : lookup->locate(path, c.definition().vendorID(), true);
        // A payload kept unread shows as the bytes it holds.
        const COptionAttributes& shown =
            opaque || COptionFactory::isUnread(c, definition.get()) ? c.definition()
                                                                     : *definition.get();
        if (!json) {
            text += "{ " + shown.name() + " = " + c.string() + " }";
            continue;
        }
        text += "{\"tagpath\": \"" + path.string() + "\", \"name\": \"" +
                qel_text::escapeControlChars(c.definition().name()) + "\", \"type\": \"" +
                shown.type().string() + "\", \"arrayed\": \"" +
                (c.definition().elementAttributes().arrayed() ? "true" : "false") +
                "\", \"vendorid\": \"" + c.definition().vendorID().string() + "\", \"value\": [" +
                c.json() + "]}";
    }
    return text;
}

std::string CEncodedIO::valueText(const Values& values, const COption&, bool json) const {
    return childrenText(values, json);
}

void CEncodedIO::readChildren(const std::string& text, Values& values, COption& container,
                              COption* parent, const CTagPath& prefix,
                              const CVendorID& vendorID, COptionInputContext& context,
                              bool json) {
    CIDHCPFamilyProvider* provider = container.context()->familyProvider();
    COptionLookupPtr lookup = provider->optionLookup();
    COptionFactoryPtr factory = provider->optionFactory();
    if (json) {
        std::string rest = text;
        std::map<std::string, std::string> members;
        while (COptionText::nextObject(rest, members)) {
            const auto member = [&members](const char* key) {
                const auto it = members.find(key);
                return it == members.end() ? std::string() : COptionText::unescape(it->second);
            };
            const CTagPath path(member("tagpath"));
            const CVendorID given(member("vendorid"));
            (void)given; // validated by parsing; the container's own vendor id applies
            const auto raw = members.find("value");
            const std::string value = raw == members.end() ? std::string() : raw->second;
            COptionPtr child;
            if ((parent == nullptr || COptionFactory::keepsUnknownChildren(parent)) &&
                path.depth() == prefix.depth() + 1 &&
                lookup->findShared(path, vendorID) == nullptr) {
                child = factory->createOpaque(static_cast<int32_t>(path.back()), vendorID, parent);
            } else {
                const COptionAttributesPtr definition = lookup->locate(path, vendorID, true);
                child = factory->createLike(static_cast<int32_t>(definition->tag()), vendorID,
                                            definition->type().type(), parent);
            }
            child->json(value, context);
            values.push_back(child);
        }
        return;
    }
    for (const std::string& field : COptionText::split(text, true)) {
        std::string element = field;
        if (!element.empty() && element.front() == '{')
            element.erase(0, 1);
        if (!element.empty() && element.back() == '}')
            element.pop_back();
        element = COptionText::trim(element);
        const size_t equals = element.find('=');
        const std::string name =
            COptionText::trim(equals == std::string::npos ? element : element.substr(0, equals));
        const std::string value =
            equals == std::string::npos ? std::string() : COptionText::trim(element.substr(equals + 1));
        if (name.empty())
            continue;
        const uint32_t opaqueTag =
            COptionFactory::keepsUnknownChildren(parent) ? COptionFactory::opaqueTag(name)
            : parent == nullptr ? COptionFactory::opaqueTopTag(name)
                                : 0;
        CTagPath opaquePath = prefix;
        opaquePath.push_back(opaqueTag);
        COptionPtr child;
        if (opaqueTag != 0 && lookup->findShared(opaquePath, vendorID) == nullptr) {
            child = factory->createOpaque(static_cast<int32_t>(opaqueTag), vendorID, parent);
        } else {
            const COptionAttributesPtr definition = lookup->locate(name, prefix, vendorID);
            child = factory->createLike(static_cast<int32_t>(definition->tag()), vendorID,
                                        definition->type().type(), parent);
        }
        child->string(value, context);
        values.push_back(child);
    }
}

bool CEncodedIO::set(const std::string& text, Values& values, COption& option,
                     COptionInputContext& context, bool json) {
    clearRaw();
    const CVendorID& vendorID = pushVendorID(option, context);
    COptionInputContext::VendorScope scope(context);
    readChildren(text, values, option, subParent(option), subTagPath(option), vendorID, context,
                 json);
    return true;
}

} // namespace qel
