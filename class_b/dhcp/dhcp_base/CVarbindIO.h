// class_b/dhcp/dhcp_base/CVarbindIO.h
#pragma once
#include "class_a/standard/CVarbind.h"
#include "class_b/dhcp/dhcp_base/CValueIO.h"

/// The converter of SNMP variable bindings: their BER encodings back to back. Text form
/// "oid;type=value" per binding (quoted and escaped when it holds a comma, quote or backslash),
/// JSON form {"oid": ..., "type": ..., "value": ...}.
class CVarbindIO final : public CValueIO<CVarbind> {
public:
    explicit CVarbindIO(CDHCPContext* context) : CValueIO(context) {}
    ~CVarbindIO() override;

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    /// An estimate for the room checks, never 0.
    uint32_t valueSize(const Values& values, const COption& option) const override;
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    bool set(const std::string& text, Values& values, COption& option,
             COptionInputContext& context, bool json) override;
};
