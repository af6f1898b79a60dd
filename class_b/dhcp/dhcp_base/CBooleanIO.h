// class_b/dhcp/dhcp_base/CBooleanIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CTypedValueIO.h"

namespace qel {

/// The converter of booleans: one byte per value (1 true, 0 false; any non-zero byte reads
/// as true), each preceded by a prefix holding 1 when the definition sets a length prefix.
class CBooleanIO final : public CTypedValueIO<bool> {
public:
    explicit CBooleanIO(CDHCPContext* context) : CTypedValueIO(context) {}
    ~CBooleanIO() override;
};

} // namespace qel
