// class_b/dhcp/dhcp_base/CVarbindIO.cpp
#include "class_b/dhcp/dhcp_base/CVarbindIO.h"

#include "class_a/standard/CASN1.h"
#include "class_a/standard/qel_text_escape.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"

#include <map>

namespace qel {

CVarbindIO::~CVarbindIO() = default;

/// An estimate for the room checks, never 0.
template <>
uint32_t CTypedValueIO<CVarbind>::valueSize(const Values& values, const COption& option) const {
    return static_cast<uint32_t>(4 + option.definition().elementAttributes().lenPrefixWidth() *
                                         values.size());
}

template <>
const uint8_t* CTypedValueIO<CVarbind>::valueInput(const uint8_t* data, uint32_t length,
                                                   Values& values, COption&, COptionInputContext&) {
    CASN1 coder;
    const uint8_t* const end = data + length;
    for (const uint8_t* p = data; p < end;) {
        CVarbind varbind;
        const uint8_t* next = coder.input(p, static_cast<uint64_t>(end - p), varbind);
        values.push_back(varbind);
        if (next <= p || next > end)
            break;
        p = next;
    }
    return end;
}

template <>
uint8_t* CTypedValueIO<CVarbind>::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                              COption& option, COptionOutputContext&) {
    if (capacity < valueSize(values, option))
        _outputTooSmall(option, "CVarbindIO::valueOutput", out);
    CASN1 coder;
    uint8_t* const end = out + capacity;
    for (const CVarbind& varbind : values) {
        uint8_t* next = coder.output(out, static_cast<uint64_t>(end - out), varbind);
        if (next == nullptr)
            _outputTooSmall(option, "CVarbindIO::valueOutput", out);
        out = next;
    }
    return out;
}

template <>
std::string CTypedValueIO<CVarbind>::valueText(const Values& values, const COption&,
                                               bool json) const {
    std::string text;
    for (const CVarbind& varbind : values) {
        if (!text.empty())
            text += ", ";
        if (json) {
            text += "{\"oid\": \"" + qel_text::escapeControlChars(varbind.oid().string()) +
                    "\", \"type\": \"" + qel_text::escapeControlChars(varbind.type().string()) +
                    "\", \"value\": \"" +
                    qel_text::escapeControlChars(varbind.value().string()) + "\"}";
            continue;
        }
        const std::string item = varbind.string();
        if (item.find_first_of(",\"\\") != std::string::npos)
            text += '"' + qel_text::escapeControlChars(item) + '"';
        else
            text += item;
    }
    return text;
}

template <>
bool CTypedValueIO<CVarbind>::set(const std::string& text, Values& values, COption& option,
                                  COptionInputContext&, bool json) {
    if (json) {
        std::string rest = text;
        std::map<std::string, std::string> members;
        while (COptionText::nextObject(rest, members)) {
            const auto field = [&members](const char* key) {
                const auto it = members.find(key);
                return it == members.end() ? std::string() : COptionText::unescape(it->second);
            };
            CVarbind varbind;
            varbind.oid(CSnmpOid(field("oid"), '.'));
            varbind.type() = field("type");
            varbind.value(qel::CVariant(varbind.type().variantType(), field("value")));
            values.push_back(varbind);
        }
        return true;
    }
    for (const std::string& field : COptionText::split(text, false)) {
        const std::string item =
            !field.empty() && field.front() == '"' ? COptionText::unescape(field) : field;
        try {
            values.push_back(CVarbind(item));
        } catch (qel::CException&) {
            _throwText("CVarbindIO::set",
                       qel::CMessage("Cannot set varbind option %1 with text '%2'.")
                           << option.fullTagPath().string() << item,
                       qel::CMessage("Varbind is not valid; use the format 'oid;type=value'."));
        }
    }
    return true;
}

} // namespace qel
