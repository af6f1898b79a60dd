// class_b/dhcp/dhcp_base/CTopEncodedIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CEncodedIO.h"

namespace qel {

/// The converter of a top-level option set: children have no parent and the standard vendor id.
class CTopEncodedIO final : public CEncodedIO {
public:
    explicit CTopEncodedIO(CDHCPContext* context) : CEncodedIO(context) {}
    ~CTopEncodedIO() override;

    CTagPath subTagPath(const COption& container) const override;
    COption* subParent(COption& container) const override;
    const CVendorID& pushVendorID(const COption& container, COptionInputContext& context) override;
};

} // namespace qel
