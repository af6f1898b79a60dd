// class_b/dhcp/dhcp_base/CStringIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CTypedValueIO.h"

#include <string>

namespace qel {

// The value operations of CTypedValueIO<std::string>, defined in CStringIO.cpp.
template <>
const uint8_t* CTypedValueIO<std::string>::valueInput(const uint8_t* data, uint32_t length,
                                                      Values& values, COption& option,
                                                      COptionInputContext& context);
template <>
uint8_t* CTypedValueIO<std::string>::valueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                                 COption& option, COptionOutputContext& context);
template <>
uint32_t CTypedValueIO<std::string>::valueSize(const Values& values, const COption& option) const;
template <>
std::string CTypedValueIO<std::string>::valueText(const Values& values, const COption& option,
                                                  bool json) const;
template <>
bool CTypedValueIO<std::string>::set(const std::string& text, Values& values, COption& option,
                                     COptionInputContext& context, bool json);

/// The converter of texts: the bytes of each string, with a terminating zero byte when the
/// definition asks for one, each preceded by its length when it sets a length prefix. Text and
/// JSON forms quote and escape every string.
class CStringIO : public CTypedValueIO<std::string> {
public:
    explicit CStringIO(CDHCPContext* context) : CTypedValueIO(context) {}
    ~CStringIO() override;

protected:
    /// An empty string (or DNS name), as read, writes back empty.
    bool _writesEmpty() const override { return true; }
    uint8_t* _fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                COption& option, COptionOutputContext& context) override;
};

} // namespace qel
