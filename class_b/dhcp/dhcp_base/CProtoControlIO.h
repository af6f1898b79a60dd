// class_b/dhcp/dhcp_base/CProtoControlIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CValueIO.h"

namespace qel {

/// The converter of protocol control options, which carry no value: present or absent. On the
/// wire the tag alone, or with an empty length field when the definition sets a length prefix.
class CProtoControlIO final : public CValueIO<uint8_t> {
public:
    explicit CProtoControlIO(CDHCPContext* context) : CValueIO(context) {}
    ~CProtoControlIO() override;

    const uint8_t* fullInput(const uint8_t* data, uint32_t available, int32_t& tag,
                             Values& values, COption& option,
                             COptionInputContext& context) override;
    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext& context) override;
    /// The family's tag, then an empty length field of the prefix width. In line, so that the
    /// option's own write (the end option's of every packet) is one call.
    [[gnu::always_inline]] uint8_t* fullOutput(uint8_t* out, uint32_t capacity, int32_t tag,
                                               Values&, COption& option,
                                               COptionOutputContext&) override {
        const uint32_t T = _familyWidths().tag;
        const uint32_t w = option.definition().lenPrefixWidth(option.sharesDefinition());
        if (uint64_t{capacity} < uint64_t{T} + w)
            _outputTooSmall(option, "CProtoControlIO::fullOutput", out);
        out = put32bitToPtr(out, static_cast<uint32_t>(tag), T);
        return put32bitToPtr(out, 0, w);
    }
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    uint32_t valueSize(const Values& values, const COption& option) const override;
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    /// Only the empty text is accepted.
    bool set(const std::string& text, Values& values, COption& option,
             COptionInputContext& context, bool json) override;
};

} // namespace qel
