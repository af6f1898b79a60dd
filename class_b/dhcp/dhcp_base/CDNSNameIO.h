// class_b/dhcp/dhcp_base/CDNSNameIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CStringIO.h"

namespace qel {

/// The converter of DNS names: the text forms of strings, and on the wire the label encoding
/// (length byte and characters per label, a zero byte at the end; no compression). Inside the
/// DHCPv4 client FQDN option 81 whose flags leave bit 0x04 clear the name travels as plain text;
/// with the bit set it keeps the distinction of RFC 4702: a full name (ended by the root label)
/// has the text form of a name ending in ".", a partial one (no root label) of one without; so
/// has the name of DHCPv6's client FQDN option 39 (RFC 4704). A root name alone reads as ".".
class CDNSNameIO final : public CStringIO {
public:
    explicit CDNSNameIO(CDHCPContext* context) : CStringIO(context) {}
    ~CDNSNameIO() override;

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    uint32_t valueSize(const Values& values, const COption& option) const override;

protected:
    /// The name's own writer, not the plain string's.
    uint8_t* _fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                                COptionOutputContext& context) override {
        return valueOutput(out, capacity, values, option, context);
    }

private:
    /// The flags of the DHCPv4 client FQDN option 81 holding the name; -1 for any other name.
    int32_t _clientFQDNFlags(const COption& option) const;
    /// True when the name is carried as plain text (option 81 without the E flag).
    bool _plainText(const COption& option) const;
    /// True when the name is label-encoded in option 81 (the E flag) or is option 39's, partial
    /// or full.
    bool _clientFQDNLabels(const COption& option) const;
    /// The label encoding of the name (empty for an empty name); a name the encoding cannot
    /// express throws.
    std::string _encode(const std::string& name, const COption& option, uint8_t* out) const;
    /// Appends the names of one run of labels in [data, end).
    void _decode(const uint8_t* data, const uint8_t* end, Values& values, const COption& option,
                 const uint8_t* value, uint32_t length) const;
};

} // namespace qel
