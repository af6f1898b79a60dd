// class_b/dhcp/dhcp_base/CEndpointIO.h
#pragma once
#include "class_a/standard/CEndpoint.h"
#include "class_b/dhcp/dhcp_base/CTypedValueIO.h"

namespace qel {

/// The converter of endpoints: the address in network order, then the port in two bytes,
/// each element preceded by its size when the definition sets a length prefix.
class CEndpointIO final : public CTypedValueIO<qel::CEndpoint> {
public:
    explicit CEndpointIO(CDHCPContext* context) : CTypedValueIO(context) {}
    ~CEndpointIO() override;
};

} // namespace qel
