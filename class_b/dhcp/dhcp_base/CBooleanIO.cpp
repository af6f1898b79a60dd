// class_b/dhcp/dhcp_base/CBooleanIO.cpp
#include "class_b/dhcp/dhcp_base/CBooleanIO.h"

#include "class_a/standard/qel_text.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"

namespace qel {

// Converts lists of booleans between wire bytes, text and the stored values, as specialisations of
// the CTypedValueIO operations. The option's definition gives the prefix width w, which reading,
// sizing and writing all take from the same place, so the three agree on the layout. Reading and
// text parsing append to the caller's list and do not clear it first.
CBooleanIO::~CBooleanIO() = default;

/// The encoded size of the bit vector.
template <>
uint32_t CTypedValueIO<bool>::valueSize(const Values& values, const COption& option) const {
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    // Each value takes one byte plus its prefix: three values with w = 2 need 3 * (1 + 2) = 9
    // bytes.
    return static_cast<uint32_t>(values.size() * (1 + w));
}

template <>
const uint8_t* CTypedValueIO<bool>::valueInput(const uint8_t* data, uint32_t length, Values& values,
                                               COption& option, COptionInputContext&) {
    if (length == 0)
        _tooShort(option, "CBooleanIO::valueInput", data, 0);
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    const uint8_t* const end = data + length;
    // Without prefixes every byte is one value, so the bytes 00 01 05 read as false, true, true.
    if (w == 0) {
        _checkElements(option, 1, length, "CBooleanIO::valueInput", data);
        for (const uint8_t* p = data; p < end; ++p)
            values.push_back(*p != 0);
        return end;
    }
    for (const uint8_t* p = data; p < end;) {
        const uint8_t* element = nullptr;
        uint32_t size = 0;
        // Moves p past the prefix and its element. With w = 1, the bytes 01 01 01 00 give two
        // elements, read as true and false.
        p = _readPrefixed(p, end, w, element, size, option, "CBooleanIO::valueInput");
        if (size != 1)
            _tooShort(option, "CBooleanIO::valueInput", data, length);
        values.push_back(*element != 0);
    }
    return end;
}

template <>
uint8_t* CTypedValueIO<bool>::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                          COption& option, COptionOutputContext&) {
    // This check covers the whole loop below, which tests no space of its own; a change to the
    // bytes written per value must also be made in valueSize.
    if (capacity < valueSize(values, option))
        _outputTooSmall(option, "CBooleanIO::valueOutput", out);
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    for (const bool value : values) {
        out = put32bitToPtr(out, 1, w);
        *out++ = value ? 1 : 0;
    }
    return out;
}

template <>
std::string CTypedValueIO<bool>::valueText(const Values& values, const COption&, bool json) const {
    std::string text;
    for (const bool value : values) {
        // No item is ever empty, so an empty text means that this is the first value and needs no
        // separator.
        if (!text.empty())
            text += ", ";
        const char* item = value ? "true" : "false";
        text += json ? std::string("\"") + item + '"' : std::string(item);
    }
    return text;
}

template <>
bool CTypedValueIO<bool>::set(const std::string& text, Values& values, COption&,
                              COptionInputContext&, bool) {
    for (const std::string& field : COptionText::split(text, false)) {
        // Unescaping comes after the split, so the comparison sees the plain word; letter case is
        // ignored, and "TRUE" gives true.
        const std::string piece = COptionText::unescape(field);
        if (qel_text::equalsNoCase(piece, "true"))
            values.push_back(true);
        else if (qel_text::equalsNoCase(piece, "false"))
            values.push_back(false);
        else
            _throwText("CBooleanIO::set", qel::CMessage("Cannot set boolean value from text."),
                       qel::CMessage("A boolean value must be 'true' or 'false'."));
    }
    return true;
}

} // namespace qel
