// class_b/dhcp/dhcp_base/CEndpointIO.h
#pragma once
#include "class_a/standard/CEndpoint.h"
#include "class_b/dhcp/dhcp_base/CTypedValueIO.h"

namespace qel {

// The value operations of CTypedValueIO<qel::CEndpoint>, defined in CEndpointIO.cpp.
template <>
const uint8_t* CTypedValueIO<qel::CEndpoint>::valueInput(const uint8_t* data, uint32_t length,
                                                         Values& values, COption& option,
                                                         COptionInputContext& context);
template <>
uint8_t* CTypedValueIO<qel::CEndpoint>::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                                    COption& option, COptionOutputContext& context);
template <>
uint32_t CTypedValueIO<qel::CEndpoint>::valueSize(const Values& values,
                                                  const COption& option) const;
template <>
std::string CTypedValueIO<qel::CEndpoint>::valueText(const Values& values, const COption& option,
                                                     bool json) const;
template <>
bool CTypedValueIO<qel::CEndpoint>::set(const std::string& text, Values& values, COption& option,
                                        COptionInputContext& context, bool json);

/// The converter of endpoints: the address in network order, then the port in two bytes,
/// each element preceded by its size when the definition sets a length prefix.
class CEndpointIO final : public CTypedValueIO<qel::CEndpoint> {
public:
    explicit CEndpointIO(CDHCPContext* context) : CTypedValueIO(context) {}
    ~CEndpointIO() override;
};

} // namespace qel
