// class_b/dhcp/dhcp_base/CIPAddressIO.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_base/CValueIO.h"

/// The converter of addresses: 4 bytes (IPv4) or 16 (IPv6) in network order per element, each
/// preceded by its size when the definition sets a length prefix.
class CIPAddressIO final : public CValueIO<qel::CIPAddress> {
public:
    explicit CIPAddressIO(CDHCPContext* context) : CValueIO(context) {}
    ~CIPAddressIO() override;

    const uint8_t* valueInput(const uint8_t* data, uint32_t length, Values& values,
                              COption& option, COptionInputContext& context) override;
    uint8_t* valueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                         COptionOutputContext& context) override;
    uint32_t valueSize(const Values& values, const COption& option) const override;
    std::string valueText(const Values& values, const COption& option, bool json) const override;
    bool set(const std::string& text, Values& values, COption& option,
             COptionInputContext& context, bool json) override;

protected:
    uint8_t* _fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values,
                                COption& option, COptionOutputContext& context) override;

private:
    /// The address size of the context's family; a family without one is refused.
    uint32_t _elementSize(const COption& option, const char* method, const uint8_t* data,
                          uint32_t length) const;
};
