// class_b/dhcp/dhcp_base/CVarbindIO.h
#pragma once
#include "class_a/standard/CVarbind.h"
#include "class_b/dhcp/dhcp_base/CTypedValueIO.h"

namespace qel {

/// The converter of SNMP variable bindings: their BER encodings back to back. Text form
/// "oid;type=value" per binding (quoted and escaped when it holds a comma, quote or backslash),
/// JSON form {"oid": ..., "type": ..., "value": ...}.
class CVarbindIO final : public CTypedValueIO<CVarbind> {
public:
    explicit CVarbindIO(CDHCPContext* context) : CTypedValueIO(context) {}
    ~CVarbindIO() override;
};

} // namespace qel
