// class_b/dhcp/dhcp_base/CBooleanIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CTypedValueIO.h"

namespace qel {

// The value operations of CTypedValueIO<bool>, defined in CBooleanIO.cpp.
template <>
const uint8_t* CTypedValueIO<bool>::valueInput(const uint8_t* data, uint32_t length, Values& values,
                                               COption& option, COptionInputContext& context);
template <>
uint8_t* CTypedValueIO<bool>::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                          COption& option, COptionOutputContext& context);
template <>
uint32_t CTypedValueIO<bool>::valueSize(const Values& values, const COption& option) const;
template <>
std::string CTypedValueIO<bool>::valueText(const Values& values, const COption& option,
                                           bool json) const;
template <>
bool CTypedValueIO<bool>::set(const std::string& text, Values& values, COption& option,
                              COptionInputContext& context, bool json);

/// The converter of booleans: one byte per value (1 true, 0 false; any non-zero byte reads
/// as true), each preceded by a prefix holding 1 when the definition sets a length prefix.
class CBooleanIO final : public CTypedValueIO<bool> {
public:
    explicit CBooleanIO(CDHCPContext* context) : CTypedValueIO(context) {}
    ~CBooleanIO() override;
};

} // namespace qel
