// class_b/dhcp/dhcp_base/CTypedValueIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CValueIO.h"

#include <string>

namespace qel {

/// The value operations of CValueIO declared once for every converter that is the only one of
/// its value type; the converter's header declares them as explicit specializations for its T,
/// its source defines them.
template <class T>
class CTypedValueIO : public CValueIO<T> {
public:
    using Values = typename CValueIO<T>::Values;

    explicit CTypedValueIO(CDHCPContext* context) : CValueIO<T>(context) {}

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values, COption& option,
                              COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    uint32_t valueSize(const Values& values, const COption& option) const override;
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    bool set(const std::string& text, Values& values, COption& option, COptionInputContext& context,
             bool json) override;
};

} // namespace qel
