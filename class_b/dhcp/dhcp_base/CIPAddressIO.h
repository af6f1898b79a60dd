// class_b/dhcp/dhcp_base/CIPAddressIO.h
#pragma once
#include "class_a/standard/CIPAddress.h"
#include "class_b/dhcp/dhcp_base/CTypedValueIO.h"

namespace qel {

/// The converter of addresses: 4 bytes (IPv4) or 16 (IPv6) in network order per element, each
/// preceded by its size when the definition sets a length prefix.
class CIPAddressIO final : public CTypedValueIO<qel::CIPAddress> {
public:
    explicit CIPAddressIO(CDHCPContext* context) : CTypedValueIO(context) {}
    ~CIPAddressIO() override;

protected:
    uint8_t* _fittedValueOutput(uint8_t* out, uint32_t capacity, Values& values, COption& option,
                                COptionOutputContext& context) override;
};

} // namespace qel
