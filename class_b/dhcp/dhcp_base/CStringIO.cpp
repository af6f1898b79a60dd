// class_b/dhcp/dhcp_base/CStringIO.cpp
#include "class_b/dhcp/dhcp_base/CStringIO.h"

#include "class_a/standard/qel_text_escape.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"

#include <cstring>

namespace qel {

CStringIO::~CStringIO() = default;

template <>
const uint8_t* CTypedValueIO<std::string>::valueInput(const uint8_t* data, uint32_t length,
                                                      Values& values, COption& option,
                                                      COptionInputContext&) {
    const CElementAttributes& elements = option.definition().elementAttributes();
    const uint32_t w = elements.lenPrefixWidth();
    const uint8_t* const end = data + length;
    if (w == 0) {
        const void* zero = length == 0 ? nullptr : std::memchr(data, 0, length);
        const uint8_t* stop = zero != nullptr ? static_cast<const uint8_t*>(zero) : end;
        values.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(stop - data));
        return end;
    }
    // Prefixed elements, and none of them: nothing would be written back.
    if (length == 0)
        _tooShort(option, "CStringIO::valueInput", data, 0);
    for (const uint8_t* p = data; p < end;) {
        const uint8_t* element = nullptr;
        uint32_t size = 0;
        p = _readPrefixed(p, end, w, element, size, option, "CStringIO::valueInput");
        // The writer counts the terminating zero byte in the prefix.
        if (elements.nullTerminated() && size > 0 && element[size - 1] == 0)
            --size;
        values.emplace_back(reinterpret_cast<const char*>(element), size);
    }
    return end;
}

template <>
uint8_t* CTypedValueIO<std::string>::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                                 COption& option, COptionOutputContext& context) {
    return _sizedValueOutput(out, capacity, values, option, context, "CStringIO::valueOutput");
}

uint8_t* CStringIO::_fittedValueOutput(uint8_t* out, uint32_t, Values& values, COption& option,
                                       COptionOutputContext&) {
    const CElementAttributes& elements = option.definition().elementAttributes();
    const uint32_t w = elements.lenPrefixWidth();
    const uint32_t zero = elements.nullTerminated() ? 1 : 0;
    for (const std::string& value : values)
        _checkPrefix(value.size() + zero, w, option, "CStringIO::valueOutput", out);
    for (const std::string& value : values) {
        out = put32bitToPtr(out, static_cast<uint32_t>(value.size() + zero), w);
        std::memcpy(out, value.data(), value.size());
        out += value.size();
        if (zero != 0)
            *out++ = 0;
    }
    return out;
}

template <>
uint32_t CTypedValueIO<std::string>::valueSize(const Values& values, const COption& option) const {
    const CElementAttributes& elements = option.definition().elementAttributes();
    const uint64_t extra = elements.lenPrefixWidth() + (elements.nullTerminated() ? 1 : 0);
    uint64_t size = 0;
    for (const std::string& value : values)
        size += value.size() + extra;
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

template <>
std::string CTypedValueIO<std::string>::valueText(const Values& values, const COption&,
                                                  bool) const {
    std::string text;
    for (const std::string& value : values) {
        if (!text.empty())
            text += ", ";
        text += '"' + qel_text::escapeControlChars(value) + '"';
    }
    return text;
}

/// Fields split at commas outside quotes and escapes, each unquoted and unescaped.
template <>
bool CTypedValueIO<std::string>::set(const std::string& text, Values& values, COption&,
                                     COptionInputContext&, bool) {
    for (const std::string& field : COptionText::split(text, false))
        values.push_back(COptionText::unescape(field));
    return true;
}

} // namespace qel
