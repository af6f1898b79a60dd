// class_b/dhcp/dhcp_base/CIBindprobeFactory.h
#pragma once
#include "class_a/extended/CPlugin.h"
#include "class_b/dhcp/dhcp_base/CIBindprobe.h"

namespace qel {

class CDHCPContext;

/// The plug-in interface "CIBindprobeFactory": a new lease-query handler per request.
class CIBindprobeFactory : public CPlugin {
public:
    ~CIBindprobeFactory() override;

    /// Throws "Cannot create lease query instance." for a family other than 4 and 6.
    virtual CIBindprobePtr instance(CDHCPContext* context) = 0;
};

} // namespace qel
