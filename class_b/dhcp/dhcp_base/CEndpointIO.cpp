// class_b/dhcp/dhcp_base/CEndpointIO.cpp
#include "class_b/dhcp/dhcp_base/CEndpointIO.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CIDHCPProtocolFamily.h"
#include "class_b/dhcp/dhcp_base/COptionText.h"

namespace qel {

namespace {

qel::CEndpoint endpointOf(const uint8_t* bytes, uint32_t addressSize) {
    const qel::CIPAddress address(bytes, addressSize);
    const uint16_t port = static_cast<uint16_t>(bytes[addressSize] << 8 | bytes[addressSize + 1]);
    return qel::CEndpoint(address, port);
}

} // namespace

CEndpointIO::~CEndpointIO() = default;

template <>
const uint8_t* CTypedValueIO<CEndpoint>::valueInput(const uint8_t* data, uint32_t length,
                                                    Values& values, COption& option,
                                                    COptionInputContext&) {
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    const uint8_t* const end = data + length;
    if (w != 0) {
        if (length == 0)
            _tooShort(option, "CEndpointIO::valueInput", data, length);
        for (const uint8_t* p = data; p < end;) {
            const uint8_t* element = nullptr;
            uint32_t size = 0;
            p = _readPrefixed(p, end, w, element, size, option, "CEndpointIO::valueInput");
            if (size != 6 && size != 18)
                _tooShort(option, "CEndpointIO::valueInput", data, length);
            values.push_back(endpointOf(element, size - 2));
        }
        return end;
    }
    const uint32_t a =
        static_cast<uint32_t>(context()->protocolFamilyObject()->defaultAddress().addr_len());
    if (a == 0 || length < a + 2 || length % (a + 2) != 0)
        _tooShort(option, "CEndpointIO::valueInput", data, length);
    for (const uint8_t* p = data; p < end; p += a + 2)
        values.push_back(endpointOf(p, a));
    return end;
}

template <>
uint32_t CTypedValueIO<CEndpoint>::valueSize(const Values& values, const COption& option) const {
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    uint64_t size = 0;
    for (const qel::CEndpoint& endpoint : values)
        size += endpoint.ip_address().addr_len() + 2 + w;
    return static_cast<uint32_t>(size);
}

template <>
uint8_t* CTypedValueIO<CEndpoint>::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                               COption& option, COptionOutputContext&) {
    if (capacity < valueSize(values, option))
        _outputTooSmall(option, "CEndpointIO::valueOutput", out);
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    const size_t expected = context()->protocolFamilyObject()->defaultAddress().addr_len();
    for (const qel::CEndpoint& endpoint : values) {
        const size_t size = endpoint.ip_address().addr_len();
        if (size == 0 || (w == 0 && size != expected))
            _throwPktIO("CEndpointIO::valueOutput",
                        qel::CMessage("Cannot output binary data for option %1.")
                            << option.fullTagPath().string(),
                        qel::CMessage("Address '%1' does not belong to the protocol family.")
                            << endpoint.ip_address().string(),
                        out, 0);
    }
    for (const qel::CEndpoint& endpoint : values) {
        const qel::CIPAddress& address = endpoint.ip_address();
        const uint32_t size = static_cast<uint32_t>(address.addr_len());
        out = put32bitToPtr(out, size + 2, w);
        for (uint32_t i = 0; i < size; ++i)
            *out++ = address.raw_addr()[i];
        out = put32bitToPtr(out, endpoint.port(), 2);
    }
    return out;
}

template <>
std::string CTypedValueIO<CEndpoint>::valueText(const Values& values, const COption&,
                                                bool json) const {
    std::string text;
    for (const qel::CEndpoint& endpoint : values) {
        if (!text.empty())
            text += ", ";
        text += json ? '"' + endpoint.string() + '"' : endpoint.string();
    }
    return text;
}

template <>
bool CTypedValueIO<CEndpoint>::set(const std::string& text, Values& values, COption& option,
                                   COptionInputContext&, bool) {
    for (const std::string& field : COptionText::split(text, false)) {
        const std::string piece = COptionText::unescape(field);
        qel::CEndpoint endpoint;
        try {
            endpoint.set(piece);
        } catch (qel::CException&) {
            _throwText("CEndpointIO::set",
                       qel::CMessage("Cannot serialize endpoint option %1 with value '%2'.")
                           << option.fullTagPath().string() << piece,
                       qel::CMessage("Endpoint is not valid."));
        }
        values.push_back(endpoint);
    }
    return true;
}

} // namespace qel
