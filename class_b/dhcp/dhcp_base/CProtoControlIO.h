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
    uint8_t* fullOutput(uint8_t* out, uint32_t capacity, int32_t tag, Values& values,
                        COption& option, COptionOutputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    uint32_t valueSize(const Values& values, const COption& option) const override;
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    /// Only the empty text is accepted.
    bool set(const std::string& text, Values& values, COption& option,
             COptionInputContext& context, bool json) override;
};

} // namespace qel
