// class_b/dhcp/dhcp_base/CSubEncodedIO.h
#pragma once
#include "class_b/dhcp/dhcp_base/CEncodedIO.h"

namespace qel {

/// The converter of sub-option containers: children have the container as parent, its tag path
/// as prefix and the vendor id resolved from its context vendor id.
class CSubEncodedIO final : public CEncodedIO {
public:
    explicit CSubEncodedIO(CDHCPContext* context) : CEncodedIO(context) {}
    ~CSubEncodedIO() override;

    CTagPath subTagPath(const COption& container) const override;
    COption* subParent(COption& container) const override;
    const CVendorID& pushVendorID(const COption& container, COptionInputContext& context) override;
};

} // namespace qel
