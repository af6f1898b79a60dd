// class_b/dhcp/dhcp_base/CFixedIO.cpp
#include "class_b/dhcp/dhcp_base/CFixedIO.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPFamilyProvider.h"
#include "class_b/dhcp/dhcp_base/COptionFactory.h"
#include "class_b/dhcp/dhcp_base/CVendorIDResolver.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

namespace {

// Exposes the shared container text forms.
struct ContainerText : CEncodedIO {
    using CEncodedIO::childrenText;
    using CEncodedIO::readChildren;
};

/// A field without sub-options or a length prefix writes no bytes (a container writes only its
/// members), and once its DHCP context is judged its filter cannot throw: it needs no call.
bool writesNothing(const COption& field, const COptionOutputContext& context) {
    return field.boundTo<COptionPtr>() && field.storage<COptionPtr>().empty() &&
           field.definition().elementAttributes().lenPrefixWidth() == 0 &&
           context.hasJudged(field.context());
}

} // namespace

CFixedIO::~CFixedIO() = default;

const uint8_t* CFixedIO::valueInput(const uint8_t* data, uint32_t length, Values& values,
                                    COption& option, COptionInputContext& context) {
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
            COptionPtr child =
                factory->createByTag(static_cast<int32_t>(tag), vendorID, &option, true);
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

uint8_t* CFixedIO::valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                               COptionOutputContext& context) {
    if (capacity < valueSize(values, option))
        _outputTooSmall(option, "CFixedIO::valueOutput", out);
    return _fittedValueOutput(out, capacity, values, option, context);
}

uint8_t* CFixedIO::_fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                      COption& option, COptionOutputContext& context) {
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
        const uint32_t tag = child.get()->definition().tag();
        const auto it = next != offsets.end() && next->first == tag ? next : offsets.find(tag);
        if (it == offsets.end())
            _throwPktIO("CFixedIO::valueOutput",
                        qel::CMessage("Cannot output option %1.")
                            << child.get()->fullTagPath().string(),
                        qel::CMessage("No fixed offset for this option is defined."), out, 0);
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

uint32_t CFixedIO::valueSize(const Values& values, const COption&) const {
    uint64_t size = 0;
    for (const COptionPtr& child : values) {
        const COption& field = *child.get();
        // A container without members has no length.
        if (!field.boundTo<COptionPtr>() || !field.storage<COptionPtr>().empty())
            size += field.valueLength();
    }
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

std::string CFixedIO::valueText(const Values& values, const COption&, bool json) const {
    return ContainerText::childrenText(values, json);
}

bool CFixedIO::set(const std::string& text, Values& values, COption& option,
                   COptionInputContext& context, bool json) {
    const CVendorID& vendorID = CVendorIDResolver::push(option, context);
    COptionInputContext::VendorScope scope(context);
    ContainerText::readChildren(text, values, option, &option, option.fullTagPath(), vendorID,
                                context, json);
    return true;
}
