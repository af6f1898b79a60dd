// class_b/dhcp/dhcp_base/CBooleanIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CValueIO.h"

/// The converter of booleans: one byte per value (1 true, 0 false; any non-zero byte reads
/// as true), each preceded by a prefix holding 1 when the definition sets a length prefix.
class CBooleanIO final : public CValueIO<bool> {
public:
    explicit CBooleanIO(CDHCPContext* context) : CValueIO(context) {}
    ~CBooleanIO() override;

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    /// The encoded size of the bit vector.
    uint32_t valueSize(const Values& values, const COption& option) const override;
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    bool set(const std::string& text, Values& values, COption& option,
             COptionInputContext& context, bool json) override;
};
