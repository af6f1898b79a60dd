// class_b/dhcp/dhcp_base/CDNSNameIO.cpp
#include "class_b/dhcp/dhcp_base/CDNSNameIO.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"
#include "class_b/dhcp/dhcp_base/CValueTypeConverter.h"
#include "class_b/dhcp/dhcp_base/DHCP4Codes.h"
#include "class_b/dhcp/dhcp_base/DHCP6Codes.h"

#include <cstring>

namespace qel {

CDNSNameIO::~CDNSNameIO() = default;

int32_t CDNSNameIO::_clientFQDNFlags(const COption& option) const {
    const COption* parent = option.parent();
    if (parent == nullptr || context() == nullptr || context()->family() != 4)
        return -1;
    const CTagPath path = parent->fullTagPath();
    if (path.depth() != 1 || path[0] != DHO_FQDN)
        return -1;
    const COptionPtr flags = parent->find(CTagPath(1u), COptionType::UNKNOWN, 0);
    return CValueTypeConverter::asUChar(flags, 0);
}

bool CDNSNameIO::_plainText(const COption& option) const {
    const int32_t flags = _clientFQDNFlags(option);
    return flags != -1 && (flags & 0x04) == 0;
}

bool CDNSNameIO::_clientFQDNLabels(const COption& option) const {
    const COption* parent = option.parent();
    // DHCPv6's client FQDN option 39 always carries labels (RFC 4704).
    if (parent != nullptr && context() != nullptr && context()->family() == 6) {
        const COptionAttributes& definition = parent->definition();
        return definition.tag() == D6O_CLIENT_FQDN && definition.tagPath().depth() == 1;
    }
    const int32_t flags = _clientFQDNFlags(option);
    return flags != -1 && (flags & 0x04) != 0;
}

std::string CDNSNameIO::_encode(const std::string& name, const COption& option, uint8_t* out) const {
    if (name.empty())
        return std::string();
    size_t first = name.find_first_not_of('.');
    std::string core;
    if (first != std::string::npos) {
        const size_t last = name.find_last_not_of('.');
        core = name.substr(first, last - first + 1);
    }
    std::string encoded;
    size_t start = 0;
    while (!core.empty()) {
        const size_t dot = core.find('.', start);
        const size_t stop = dot == std::string::npos ? core.size() : dot;
        const size_t label = stop - start;
        if (label == 0 || label > 63)
            _throwPktIO("CDNSNameIO::valueOutput",
                        qel::CMessage("Cannot output binary data for option %1.")
                            << option.fullTagPath().string(),
                        qel::CMessage("Domain name '%1' cannot be label-encoded.") << name, out,
                        0);
        encoded += static_cast<char>(label);
        encoded.append(core, start, label);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    encoded += '\0'; // the root label; a name of dots only is the root alone
    if (encoded.size() > 255)
        _throwPktIO("CDNSNameIO::valueOutput",
                    qel::CMessage("Cannot output binary data for option %1.")
                        << option.fullTagPath().string(),
                    qel::CMessage("Domain name '%1' cannot be label-encoded.") << name, out, 0);
    return encoded;
}

uint32_t CDNSNameIO::valueSize(const Values& values, const COption& option) const {
    if (_plainText(option))
        return values.empty() ? 0 : static_cast<uint32_t>(values.front().size());
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    uint64_t size = 0;
    for (const std::string& name : values) {
        if (name.empty())
            continue;
        // Upper bound without the removed outer dots: length + 2, as the encoding gives it.
        size_t first = name.find_first_not_of('.');
        const size_t core = first == std::string::npos ? 0 : name.find_last_not_of('.') - first + 1;
        size += core + 2 + w;
    }
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

uint8_t* CDNSNameIO::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                 COption& option, COptionOutputContext&) {
    if (_plainText(option)) {
        if (values.empty())
            return out;
        const std::string& name = values.front();
        if (capacity < name.size())
            _outputTooSmall(option, "CDNSNameIO::valueOutput", out);
        std::memcpy(out, name.data(), name.size());
        return out + name.size();
    }
    if (capacity < valueSize(values, option))
        _outputTooSmall(option, "CDNSNameIO::valueOutput", out);
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    // In option 81 a name without its final dot is partial: no root label.
    const bool fqdn = _clientFQDNLabels(option);
    for (const std::string& name : values) {
        std::string encoded = _encode(name, option, out);
        if (encoded.empty())
            continue;
        if (fqdn && name.back() != '.' && encoded.size() > 2)
            encoded.pop_back();
        _checkPrefix(encoded.size(), w, option, "CDNSNameIO::valueOutput", out);
        out = put32bitToPtr(out, static_cast<uint32_t>(encoded.size()), w);
        std::memcpy(out, encoded.data(), encoded.size());
        out += encoded.size();
    }
    return out;
}

void CDNSNameIO::_decode(const uint8_t* p, const uint8_t* end, Values& values,
                         const COption& option, const uint8_t* value, uint32_t length) const {
    std::string name;
    // Whether the option is a client FQDN, whose names ended by the root label are full: their
    // text ends in "." (the writer leaves the root label off a name without it). Found at the
    // first such name.
    int fqdn = -1;
    while (p < end) {
        const uint8_t n = *p++;
        if (n == 0) {
            // A zero byte without labels before it is the root name.
            if (name.empty()) {
                values.emplace_back(1, '.');
                continue;
            }
            if (fqdn == -1)
                fqdn = _clientFQDNLabels(option) ? 1 : 0;
            if (fqdn == 1)
                name += '.';
            values.push_back(name);
            name.clear();
            continue;
        }
        if ((n & 0xC0) != 0)
            _throwPktIO("CDNSNameIO::valueInput",
                        qel::CMessage("Cannot decode value for option %1.")
                            << option.fullTagPath().string(),
                        qel::CMessage("Compressed DNS names are not supported."), value, length);
        // A label holding a dot has no dotted text form: it would be written back as other
        // labels.
        if (n > end - p || std::memchr(p, '.', n) != nullptr)
            _throwPktIO("CDNSNameIO::valueInput",
                        qel::CMessage("Cannot decode value for option %1.")
                            << option.fullTagPath().string(),
                        qel::CMessage("Option is malformed."), value, length);
        if (!name.empty())
            name += '.';
        name.append(reinterpret_cast<const char*>(p), n);
        p += n;
        if (p == end)
            values.push_back(name); // accepted without its terminating zero byte
    }
}

const uint8_t* CDNSNameIO::valueInput(const uint8_t* data, uint32_t length, Values& values,
                                      COption& option, COptionInputContext&) {
    const uint8_t* const end = data + length;
    if (_plainText(option)) {
        const void* zero = length == 0 ? nullptr : std::memchr(data, 0, length);
        const uint8_t* stop = zero != nullptr ? static_cast<const uint8_t*>(zero) : end;
        values.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(stop - data));
        return end;
    }
    const uint32_t w = option.definition().elementAttributes().lenPrefixWidth();
    if (length == 0) {
        // An empty value stays one, and writes back empty.
        values.emplace_back();
        return end;
    }
    if (w == 0) {
        _decode(data, end, values, option, data, length);
        return end;
    }
    for (const uint8_t* p = data; p < end;) {
        const uint8_t* element = nullptr;
        uint32_t size = 0;
        p = _readPrefixed(p, end, w, element, size, option, "CDNSNameIO::valueInput");
        _decode(element, element + size, values, option, data, length);
    }
    return end;
}

} // namespace qel
