// class_b/dhcp/fanshare/CFanshareFactory.h
#pragma once
#include "class_a/extended/CPluginBase.h"
#include "class_b/dhcp/dhcp_base/CIFanshareFactory.h"

namespace qel {

/// The service-balancer plug-in ("Fanshare"): a new balancer per request.
class CFanshareFactory : public CPluginBase<CIFanshareFactory> {
public:
    CFanshareFactory();
    ~CFanshareFactory() override;

    FansharePtr instance(void* host) override;
};

} // namespace qel
