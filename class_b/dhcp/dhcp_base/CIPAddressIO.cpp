// class_b/dhcp/dhcp_base/CIPAddressIO.cpp
#include "class_b/dhcp/dhcp_base/CIPAddressIO.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"

#include <cstring>

namespace qel {

CIPAddressIO::~CIPAddressIO() = default;

template <>
const uint8_t* CTypedValueIO<qel::CIPAddress>::valueInput(const uint8_t* data, uint32_t length,
                                                          Values& values, COption& option,
                                                          COptionInputContext&) {
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    const uint8_t* const end = data + length;
    if (w != 0) {
        if (length == 0)
            _tooShort(option, "CIPAddressIO::valueInput", data, length);
        for (const uint8_t* p = data; p < end;) {
            const uint8_t* element = nullptr;
            uint32_t size = 0;
            p = _readPrefixed(p, end, w, element, size, option, "CIPAddressIO::valueInput");
            if (size != 4 && size != 16)
                _tooShort(option, "CIPAddressIO::valueInput", data, length);
            values.emplace_back(element, size);
        }
        return end;
    }
    // A family without an address size is refused.
    const uint32_t a = _familyAddressSize();
    if (a == 0)
        _tooShort(option, "CIPAddressIO::valueInput", data, length);
    _checkElements(option, a, length, "CIPAddressIO::valueInput", data);
    for (const uint8_t* p = data; p < end; p += a)
        values.emplace_back(p, a);
    return end;
}

template <>
uint8_t* CTypedValueIO<qel::CIPAddress>::valueOutput(uint8_t* out, uint32_t capacity,
                                                     Values& values, COption& option,
                                                     COptionOutputContext& context) {
    return _sizedValueOutput(out, capacity, values, option, context, "CIPAddressIO::valueOutput");
}

uint8_t* CIPAddressIO::_fittedValueOutput(uint8_t* out, uint32_t, Values& values,
                                          COption& option, COptionOutputContext&) {
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    const size_t expected = w == 0 ? _familyAddressSize() : 0;
    for (const qel::CIPAddress& address : values) {
        // Without prefixes the reader sizes every element by the family: an address of another
        // size, or none, would not read back.
        const size_t size = address.addr_len();
        if (size == 0 || (w == 0 && size != expected))
            _throwPktIO("CIPAddressIO::valueOutput",
                        qel::CMessage("Cannot output binary data for option %1.")
                            << option.fullTagPath().string(),
                        qel::CMessage("Address '%1' does not belong to the protocol family.")
                            << address.string(),
                        out, 0);
    }
    for (const qel::CIPAddress& address : values) {
        const uint32_t size = static_cast<uint32_t>(address.addr_len());
        out = put32bitToPtr(out, size, w);
        std::memcpy(out, address.raw_addr(), size);
        out += size;
    }
    return out;
}

template <>
uint32_t CTypedValueIO<qel::CIPAddress>::valueSize(const Values& values,
                                                   const COption& option) const {
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    uint64_t size = 0;
    for (const qel::CIPAddress& address : values)
        size += address.addr_len() + w;
    return static_cast<uint32_t>(size);
}

template <>
std::string CTypedValueIO<qel::CIPAddress>::valueText(const Values& values, const COption&,
                                                      bool json) const {
    std::string text;
    for (const qel::CIPAddress& address : values) {
        if (!text.empty())
            text += ", ";
        text += json ? '"' + address.string() + '"' : address.string();
    }
    return text;
}

template <>
bool CTypedValueIO<qel::CIPAddress>::set(const std::string& text, Values& values, COption&,
                                         COptionInputContext&, bool) {
    for (const std::string& field : COptionText::split(text, false)) {
        qel::CIPAddress address(qel::CIPAddress::UNKNOWN);
        address._set(COptionText::unescape(field));
        values.push_back(address);
    }
    return true;
}

} // namespace qel
