// class_b/dhcp/dhcp_base/CFixedIO.cpp
#include "class_b/dhcp/dhcp_base/CFixedIO.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CStorageOptions.h"
#include "class_b/dhcp/dhcp_base/CVendorIDResolver.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace qel {

namespace {

// Exposes the shared container text forms.
struct ContainerText : CEncodedIO {
    using CEncodedIO::childrenText;
    using CEncodedIO::readChildren;
};

/// A field without sub-options or a length prefix writes no bytes (a container writes only its
/// members), and once its DHCP context is judged its filter cannot throw: it needs no call.
[[gnu::always_inline]] inline bool writesNothing(const COption& field,
                                                 const COptionOutputContext& context) {
    return field.boundTo<COptionPtr>() && field.storage<COptionPtr>().empty() &&
           context.hasJudged(field.context()) &&
           field.definition().lenPrefixWidth(field.sharesDefinition()) == 0;
}

/// Writes the values of a time or 32-bit option (`Option`) of `count` values as its own value
/// write does, when they fit the room and, for times, 32 bits; null, with nothing written,
/// when its own write must refuse them.
template <class Option>
[[gnu::always_inline]] inline uint8_t* inlineValues(COption& field, uint8_t* at, uint32_t room) {
    using Value = typename Option::Values::value_type;
    const std::vector<Value>& values = static_cast<const Option&>(field);
    const size_t count = values.size();
    if (count > room / 4)
        return nullptr;
    for (size_t i = 0; i < count; ++i) {
        int64_t v;
        if constexpr (std::is_same_v<Value, qel::CTimeT>) {
            v = values[i].value();
            if (v < -1 || v > 0xFFFFFFFFll)
                return nullptr;
        } else {
            v = values[i];
        }
        const uint32_t u = static_cast<uint32_t>(v);
        at[4 * i] = static_cast<uint8_t>(u >> 24);
        at[4 * i + 1] = static_cast<uint8_t>(u >> 16);
        at[4 * i + 2] = static_cast<uint8_t>(u >> 8);
        at[4 * i + 3] = static_cast<uint8_t>(u);
    }
    return at + 4 * count;
}

/// A field's value write at `at` within `room` bytes, as field.valueOutput gives it: times and
/// 32-bit numbers of their own classes in line (filter first, as theirs), containers that
/// write nothing without a call, anything else (refusals included) by its own write.
[[gnu::always_inline]] inline uint8_t* writeField(COption& field, uint32_t tag, uint8_t* at,
                                                  uint32_t room, COptionOutputContext& context) {
    const std::type_info* const type = &typeid(field);
    uint8_t* written = nullptr;
    if (type == &typeid(COptionTime)) {
        if (!context.writes(field.context(), tag))
            return at;
        written = inlineValues<COptionTime>(field, at, room);
    } else if (type == &typeid(COption32bit)) {
        if (!context.writes(field.context(), tag))
            return at;
        written = inlineValues<COption32bit>(field, at, room);
    } else if (writesNothing(field, context)) {
        return at;
    }
    return written != nullptr ? written : field.valueOutput(at, room, context);
}

/// Whether the option's header is DHCPv6's: 2-byte tag and length, no type field.
[[gnu::always_inline]] inline bool hasUsualV6Header(const CAbstractIO& io, const COption& option) {
    const CAbstractIO::Widths widths = io.headerWidths(option);
    return widths.tag == 2 && widths.length == 2 && widths.type == 0;
}

/// That header for a value of `length` bytes (at most 0xFFFE).
[[gnu::always_inline]] inline void putUsualV6Header(uint8_t* out, int32_t tag, int64_t length) {
    CAbstractIO::put32bitToPtr(out, (static_cast<uint32_t>(tag) & 0xFFFFu) << 16 |
                                        static_cast<uint32_t>(length), 4);
}

/// The index of the tag's entry in a flat table, `count` when it has none.
size_t entryOf(const CFixedOffsetStorage::FlatEntry* table, size_t count, uint32_t tag) {
    const CFixedOffsetStorage::FlatEntry* e =
        std::lower_bound(table, table + count, tag,
                         [](const CFixedOffsetStorage::FlatEntry& entry, uint32_t t) {
                             return entry.tag < t;
                         });
    return e != table + count && e->tag == tag ? static_cast<size_t>(e - table) : count;
}

/// The value length of a field, as field.valueLength() gives it: times and 32-bit numbers of
/// their own classes in line.
[[gnu::always_inline]] inline uint32_t fieldLength(const COption& field) {
    const std::type_info* const type = &typeid(field);
    if (type == &typeid(COptionTime))
        return static_cast<uint32_t>(
            static_cast<const std::vector<qel::CTimeT>&>(static_cast<const COptionTime&>(field))
                .size() *
            4);
    if (type == &typeid(COption32bit))
        return static_cast<uint32_t>(
            static_cast<const std::vector<unsigned int>&>(static_cast<const COption32bit&>(field))
                .size() *
            4);
    // A container without members has no length.
    if (field.boundTo<COptionPtr>() && field.storage<COptionPtr>().empty())
        return 0;
    return field.valueLength();
}

/// The one value of a time or 32-bit option of its own class, as its value write puts it in 4
/// bytes; false for any other field, and for values that write refuses or writes otherwise.
[[gnu::always_inline]] inline bool oneWord(COption& field, uint32_t& word) {
    const std::type_info* const type = &typeid(field);
    if (type == &typeid(COptionTime)) {
        const std::vector<qel::CTimeT>& values = static_cast<COptionTime&>(field);
        if (values.size() != 1)
            return false;
        const int64_t v = values.front().value();
        if (v < -1 || v > 0xFFFFFFFFll)
            return false;
        word = static_cast<uint32_t>(v);
        return true;
    }
    if (type == &typeid(COption32bit)) {
        const std::vector<unsigned int>& values = static_cast<COption32bit&>(field);
        if (values.size() != 1)
            return false;
        word = values.front();
        return true;
    }
    return false;
}

} // namespace

CFixedIO::~CFixedIO() = default;

template <>
uint32_t CTypedValueIO<COptionPtr>::valueSize(const Values& values, const COption&) const {
    uint64_t size = 0;
    for (const COptionPtr& child : values) {
        size += fieldLength(*child.get());
    }
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

/// One bad field fails the whole option.
template <>
const uint8_t* CTypedValueIO<COptionPtr>::valueInput(const uint8_t* data, uint32_t length,
                                                     Values& values, COption& option,
                                                     COptionInputContext& context) {
    COptionFactoryPtr held;
    COptionFactory* factory = COptionFactory::forContext(this->context(), held);
    const CFixedOffsetStorage& offsets = option.definition().fixedOffsets();
    const bool arrayed = option.definition().elementAttributes().arrayed();
    const uint8_t* const end = data + length;
    const CVendorID& vendorID = CVendorIDResolver::push(option, context);
    COptionInputContext::VendorScope scope(context);

    const uint8_t* record = data;
    const uint8_t* furthest = data;
    do {
        const uint8_t* before = furthest;
        for (const auto& [tag, entry] : offsets) {
            const int64_t offset = entry.offset();
            const int64_t size = entry.length();
            const int64_t available = end - record;
            if (offset < 0 || size < 0 || offset > available || offset + size > available)
                _tooShort(option, "CFixedIO::valueInput", data, length);
            const uint8_t* field = record + offset;
            const uint32_t fieldLength =
                static_cast<uint32_t>(size == 0 ? end - field : size);
            // The field the last read made for this option, where the read may take it again.
            COptionPtr child = context.takeSpareMember(tag, option, vendorID);
            if (!child.isValid())
                child = factory->createByTag(static_cast<int32_t>(tag), vendorID, &option, true);
            // A field whose definition has no type gives no option: refused as its dereference.
            COption* const made = child.isValid() ? child.get() : &*child.operator->();
            const uint8_t* stop = made->valueInput(field, fieldLength, context);
            if (stop > furthest)
                furthest = stop;
            values.push_back(std::move(child));
        }
        if (furthest == before || offsets.empty())
            break;
        record = furthest;
    } while (arrayed && furthest < end);
    return furthest;
}

template <>
uint8_t* CTypedValueIO<COptionPtr>::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                                COption& option, COptionOutputContext& context) {
    if (capacity < valueSize(values, option))
        _outputTooSmall(option, "CFixedIO::valueOutput", out);
    return _fittedValueOutput(out, capacity, values, option, context);
}

uint8_t* CFixedIO::_fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                      COption& option, COptionOutputContext& context) {
    // A shared definition never changes: the flat form of its table is kept with it.
    if (option.sharesDefinition()) {
        const std::vector<CFixedOffsetStorage::FlatEntry>& entries =
            option.definition().fixedOffsets().flat();
        if (entries.size() <= 64)
            return _flatOutput(out, capacity, values, option, context, entries);
    }
    return _tableOutput(out, capacity, values, option, context);
}

uint8_t* CFixedIO::_generalOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                                  COption& option, COptionOutputContext& context) {
    return CTypedValueIO<COptionPtr>::fullOutput(out, capacity, tag, values, option, context);
}

bool CFixedIO::_inOrderOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                              COption& option, COptionOutputContext& context, uint8_t*& end) {
    // The general write's steps (size, header, fields, length) where each field is the entry of
    // its place in the flat table: no entry is looked up and no field begins a further record.
    if (!option.sharesDefinition())
        return false;
    const std::vector<CFixedOffsetStorage::FlatEntry>& entries =
        option.definition().fixedOffsets().flat();
    const size_t count = values.size();
    if (count == 0 || count > kInOrderFields || count > entries.size())
        return false;
    const CFixedOffsetStorage::FlatEntry* const table = entries.data();
    // The fields of one 4-byte number (a time or a 32-bit number in an entry of 4 bytes), the
    // usual ones, have their bytes taken as their size is.
    uint32_t words[kInOrderFields];
    bool isWord[kInOrderFields];
    uint64_t sum = 0;
    // Whether the fields share one DHCP context, so that the filter may be asked once for all.
    const CDHCPContext* const fieldContext = values[0].get()->context();
    bool oneContext = true;
    for (size_t k = 0; k < count; ++k) {
        COption& field = *values[k].get();
        if (field.tag() != table[k].tag)
            return false;
        oneContext = oneContext && field.context() == fieldContext;
        isWord[k] = table[k].length == 4 && oneWord(field, words[k]);
        sum += isWord[k] ? 4 : fieldLength(field);
    }
    const uint32_t size = sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
    end = out;
    if (size == 0)
        return true;
    const Widths widths = this->headerWidths(option);
    // DHCPv6's header (2-byte tag and length, no type field) in place; any other, and a record
    // that does not fit, as startTLTHeader writes or refuses it.
    const bool usual = widths.tag == 2 && widths.length == 2 && widths.type == 0;
    uint32_t room = 0;
    uint8_t* value;
    if (usual && uint64_t{size} + 4 <= capacity) {
        const uint32_t word = (static_cast<uint32_t>(tag) & 0xFFFFu) << 16;
        CAbstractIO::put32bitToPtr(out, word, 4);
        room = capacity - 4;
        value = out + 4;
    } else {
        value = this->startTLTHeader(static_cast<uint32_t>(tag), room, size, out, capacity, option,
                                     widths);
        if (value == out)
            return true; // a header of no width: nothing is written
    }
    uint8_t* furthest = value;
    // The table is in tag order: its first and last tags bound the fields'.
    const bool allWritten =
        oneContext && context.writesAll(fieldContext, table[0].tag, table[count - 1].tag);
    try {
        const int64_t left = room;
        for (size_t k = 0; k < count; ++k) {
            const int64_t offset = table[k].offset;
            const int64_t length = table[k].length;
            if ((offset | length) < 0 || offset + length > left)
                _outputTooSmall(option, "CFixedIO::valueOutput", value);
            uint8_t* const at = value + offset;
            COption& field = *values[k].get();
            uint8_t* stop;
            if (isWord[k]) {
                stop = at;
                if (allWritten || context.writes(field.context(), table[k].tag)) {
                    CAbstractIO::put32bitToPtr(at, words[k], 4);
                    stop = at + 4;
                }
            } else {
                const uint32_t fieldRoom =
                    static_cast<uint32_t>(length == 0 ? left - offset : length);
                stop = writeField(field, table[k].tag, at, fieldRoom, context);
            }
            if (stop > furthest)
                furthest = stop;
        }
    } catch (CPktIOException& e) {
        e.setPosition(out);
        e.setLength(0);
        throw;
    }
    const uint32_t written = static_cast<uint32_t>(furthest - out);
    const uint64_t length = uint64_t{written} - widths.tag - widths.length;
    if (usual && length <= 0xFFFE) {
        CAbstractIO::put32bitToPtr(out + 2, static_cast<uint32_t>(length), 2);
        end = furthest;
    } else if (length <= CAbstractIO::maxLength(widths.length)) {
        CAbstractIO::put32bitToPtr(out + widths.tag, static_cast<uint32_t>(length), widths.length);
        end = furthest;
    } else {
        end = this->finishTLTHeader(out, written, capacity - written, option, widths);
    }
    return true;
}

// In line in _wordRecordOutput, its one caller.
[[gnu::always_inline]] inline bool CFixedIO::_wordsThenOpenOutput(uint8_t* out, int64_t left, int32_t tag, Values& values,
                                    const COption& option, const COptionOutputContext& context,
                                    const CFixedOffsetStorage::FlatEntry* table, size_t entries,
                                    uint8_t*& end) {
    // The entries' places follow from the shape: the fields present end 4 bytes a word, the
    // sub-options (the last entry) where the words end; no entry needs its bounds checked.
    const size_t count = values.size();
    const size_t wordCount = entries - 1 < count ? entries - 1 : count;
    const int64_t reach = 4 * static_cast<int64_t>(wordCount);
    if (reach > left)
        return false;
    const CDHCPContext* const fieldContext = values[0].get()->context();
    uint32_t words[kInOrderFields];
    for (size_t k = 0; k < count; ++k) {
        COption& field = *values[k].get();
        if (field.tag() != table[k].tag || field.context() != fieldContext)
            return false;
        if (k < wordCount ? !oneWord(field, words[k]) : !writesNothing(field, context))
            return false;
    }
    if (!hasUsualV6Header(*this, option))
        return false;
    end = out;
    if (wordCount == 0)
        return true; // a record of no bytes writes nothing
    putUsualV6Header(out, tag, reach);
    for (size_t k = 0; k < wordCount; ++k)
        CAbstractIO::put32bitToPtr(out + 4 + 4 * k, words[k], 4);
    end = out + 4 + reach;
    return true;
}

bool CFixedIO::_wordRecordOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                                 COption& option, COptionOutputContext& context, uint8_t*& end) {
    // What _inOrderOutput does for these fields, with every check before the first byte: each
    // word goes to its entry's offset, a container that writes nothing ends at its own.
    const size_t count = values.size();
    if (count == 0 || count > kInOrderFields || !option.sharesDefinition())
        return false;
    const CFixedOffsetStorage::Flat& entries = option.definition().fixedOffsets().flat();
    if (count > entries.size())
        return false;
    const CFixedOffsetStorage::FlatEntry* const table = entries.data();
    const CDHCPContext* const fieldContext = values[0].get()->context();
    // The table is in tag order: its first and last tags bound the fields'.
    if (capacity < 4 || !context.writesAll(fieldContext, table[0].tag, table[count - 1].tag))
        return false;
    const int64_t left = capacity - 4;
    if (entries.wordsThenOpen)
        return _wordsThenOpenOutput(out, left, tag, values, option, context, table, entries.size(),
                                    end);
    uint32_t words[kInOrderFields];
    uint32_t wordAt[kInOrderFields];
    size_t wordCount = 0;
    int64_t reach = 0; // where the value ends, from its start
    for (size_t k = 0; k < count; ++k) {
        COption& field = *values[k].get();
        const CFixedOffsetStorage::FlatEntry& entry = table[k];
        const int64_t offset = entry.offset, length = entry.length;
        if (field.tag() != entry.tag || field.context() != fieldContext ||
            (offset | length) < 0 || offset + length > left)
            return false;
        if (length == 4 && oneWord(field, words[wordCount])) {
            wordAt[wordCount++] = static_cast<uint32_t>(offset);
            reach = std::max(reach, offset + 4);
        } else if (writesNothing(field, context)) {
            reach = std::max(reach, offset);
        } else {
            return false;
        }
    }
    // The room for the record's size as _inOrderOutput counts it (entries may overlap).
    if (!hasUsualV6Header(*this, option) || reach > 0xFFFE ||
        4 * static_cast<int64_t>(wordCount) > left)
        return false;
    end = out;
    if (wordCount == 0)
        return true; // a record of no bytes writes nothing
    putUsualV6Header(out, tag, reach);
    uint8_t* const value = out + 4;
    for (size_t i = 0; i < wordCount; ++i)
        CAbstractIO::put32bitToPtr(value + wordAt[i], words[i], 4);
    end = value + reach;
    return true;
}

uint8_t* CFixedIO::_flatOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                               COptionOutputContext& context,
                               const std::vector<CFixedOffsetStorage::FlatEntry>& entries) {
    const CFixedOffsetStorage::FlatEntry* const table = entries.data();
    const size_t count = entries.size();
    uint8_t* record = out;
    uint8_t* furthest = out;
    int64_t room = capacity; // from the record being written to the end
    // The entries of the fields in that record, one bit each; whether the option is arrayed is
    // asked once a field is met again (-1 until then).
    uint64_t inRecord = 0;
    int arrayed = -1;
    size_t next = 0;
    for (COptionPtr& child : values) {
        COption& field = *child.get();
        const uint32_t tag = field.tag();
        // Fields are mostly in the table's order, as reading makes them.
        size_t at = next;
        if (at >= count || table[at].tag != tag) {
            at = entryOf(table, count, tag);
            if (at == count)
                _noOffset(field, out);
        }
        next = at + 1;
        // In an arrayed option a field met again begins the next record, as the reader sees it.
        const uint64_t bit = uint64_t{1} << at;
        if ((inRecord & bit) != 0) {
            if (arrayed < 0)
                arrayed = option.definition().arrayed(option.sharesDefinition()) ? 1 : 0;
            if (arrayed != 0) {
                record = furthest;
                room = out + capacity - record;
                inRecord = 0;
            }
        }
        inRecord |= bit;
        const int64_t offset = table[at].offset;
        const int64_t size = table[at].length;
        // A field must lie within the capacity given.
        if ((offset | size) < 0 || offset + size > room)
            _outputTooSmall(option, "CFixedIO::valueOutput", out);
        const uint32_t fieldRoom = static_cast<uint32_t>(size == 0 ? room - offset : size);
        uint8_t* stop = writeField(field, tag, record + offset, fieldRoom, context);
        if (stop > furthest)
            furthest = stop;
    }
    return furthest;
}

void CFixedIO::_noOffset(const COption& field, uint8_t* out) const {
    _throwPktIO("CFixedIO::valueOutput",
                qel::CMessage("Cannot output option %1.") << field.fullTagPath().string(),
                qel::CMessage("No fixed offset for this option is defined."), out, 0);
}

uint8_t* CFixedIO::_tableOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                                COptionOutputContext& context) {
    const CFixedOffsetStorage& offsets = option.definition().fixedOffsets();
    const bool arrayed = option.definition().elementAttributes().arrayed();
    uint8_t* const end = out + capacity;
    uint8_t* record = out;
    uint8_t* furthest = out;
    // The fields of the record being written; a record has a few, kept in place.
    uint32_t inRecord[16];
    size_t fields = 0;
    std::vector<uint32_t> moreInRecord;
    auto metBefore = [&](uint32_t tag) {
        for (size_t i = 0; i < fields && i < std::size(inRecord); ++i)
            if (inRecord[i] == tag)
                return true;
        return std::find(moreInRecord.begin(), moreInRecord.end(), tag) != moreInRecord.end();
    };
    auto addToRecord = [&](uint32_t tag) {
        if (fields < std::size(inRecord))
            inRecord[fields] = tag;
        else
            moreInRecord.push_back(tag);
        ++fields;
    };
    // Fields are mostly in the table's order, as reading makes them: the entry after the last
    // one found is tried before the table is searched.
    auto next = offsets.begin();
    for (COptionPtr& child : values) {
        const uint32_t tag = child.get()->tag();
        const auto it = next != offsets.end() && next->first == tag ? next : offsets.find(tag);
        if (it == offsets.end())
            _noOffset(*child.get(), out);
        next = std::next(it);
        // In an arrayed option a field met again begins the next record, as the reader sees it.
        if (arrayed) {
            if (metBefore(tag)) {
                record = furthest;
                fields = 0;
                moreInRecord.clear();
            }
            addToRecord(tag);
        }
        const int64_t offset = it->second.offset();
        const int64_t size = it->second.length();
        const int64_t room = end - record;
        // A field must lie within the capacity given.
        if (offset < 0 || size < 0 || offset + size > room)
            _outputTooSmall(option, "CFixedIO::valueOutput", out);
        const uint32_t fieldRoom = static_cast<uint32_t>(size == 0 ? room - offset : size);
        COption& field = *child.get();
        uint8_t* stop = writesNothing(field, context)
                            ? record + offset
                            : field.valueOutput(record + offset, fieldRoom, context);
        if (stop > furthest)
            furthest = stop;
    }
    return furthest;
}

template <>
std::string CTypedValueIO<COptionPtr>::valueText(const Values& values, const COption&,
                                                 bool json) const {
    return ContainerText::childrenText(values, json);
}

template <>
bool CTypedValueIO<COptionPtr>::set(const std::string& text, Values& values, COption& option,
                                    COptionInputContext& context, bool json) {
    const CVendorID& vendorID = CVendorIDResolver::push(option, context);
    COptionInputContext::VendorScope scope(context);
    ContainerText::readChildren(text, values, option, &option, option.fullTagPath(), vendorID,
                                context, json);
    return true;
}

} // namespace qel
