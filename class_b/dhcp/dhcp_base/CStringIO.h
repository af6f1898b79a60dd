// class_b/dhcp/dhcp_base/CStringIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CValueIO.h"

#include <string>

/// The converter of texts: the bytes of each string, with a terminating zero byte when the
/// definition asks for one, each preceded by its length when it sets a length prefix. Text and
/// JSON forms quote and escape every string.
class CStringIO : public CValueIO<std::string> {
public:
    explicit CStringIO(CDHCPContext* context) : CValueIO(context) {}
    ~CStringIO() override;

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    uint32_t valueSize(const Values& values, const COption& option) const override;
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    /// Fields split at commas outside quotes and escapes, each unquoted and unescaped.
    bool set(const std::string& text, Values& values, COption& option,
             COptionInputContext& context, bool json) override;

protected:
    /// An empty string (or DNS name), as read, writes back empty.
    bool _writesEmpty() const override { return true; }
    uint8_t* _fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                COption& option, COptionOutputContext& context) override;
};
