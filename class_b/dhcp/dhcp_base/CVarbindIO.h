// class_b/dhcp/dhcp_base/CVarbindIO.h
#pragma once
#include "class_a/standard/CVarbind.h"
#include "class_b/dhcp/dhcp_base/CTypedValueIO.h"

namespace qel {

// The value operations of CTypedValueIO<CVarbind>, defined in CVarbindIO.cpp.
template <>
const uint8_t* CTypedValueIO<CVarbind>::valueInput(const uint8_t* data, uint32_t length,
                                                   Values& values, COption& option,
                                                   COptionInputContext& context);
template <>
uint8_t* CTypedValueIO<CVarbind>::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                              COption& option, COptionOutputContext& context);
template <>
uint32_t CTypedValueIO<CVarbind>::valueSize(const Values& values, const COption& option) const;
template <>
std::string CTypedValueIO<CVarbind>::valueText(const Values& values, const COption& option,
                                               bool json) const;
template <>
bool CTypedValueIO<CVarbind>::set(const std::string& text, Values& values, COption& option,
                                  COptionInputContext& context, bool json);

/// The converter of SNMP variable bindings: their BER encodings back to back. Text form
/// "oid;type=value" per binding (quoted and escaped when it holds a comma, quote or backslash),
/// JSON form {"oid": ..., "type": ..., "value": ...}.
class CVarbindIO final : public CTypedValueIO<CVarbind> {
public:
    explicit CVarbindIO(CDHCPContext* context) : CTypedValueIO(context) {}
    ~CVarbindIO() override;
};

} // namespace qel
