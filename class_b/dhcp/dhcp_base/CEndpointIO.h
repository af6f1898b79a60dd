// class_b/dhcp/dhcp_base/CEndpointIO.h
#pragma once
#include "class_a/standard/CEndpoint.h"
#include "class_b/dhcp/dhcp_base/CValueIO.h"

/// The converter of endpoints: the address in network order, then the port in two bytes,
/// each element preceded by its size when the definition sets a length prefix.
class CEndpointIO final : public CValueIO<qel::CEndpoint> {
public:
    explicit CEndpointIO(CDHCPContext* context) : CValueIO(context) {}
    ~CEndpointIO() override;

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    uint32_t valueSize(const Values& values, const COption& option) const override;
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    bool set(const std::string& text, Values& values, COption& option,
             COptionInputContext& context, bool json) override;
};
