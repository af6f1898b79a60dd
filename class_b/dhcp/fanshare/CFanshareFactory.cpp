// class_b/dhcp/fanshare/CFanshareFactory.cpp
#include "class_b/dhcp/fanshare/CFanshareFactory.h"

#include "class_b/dhcp/fanshare/CFanshare.h"

namespace qel {

namespace {
const CPluginIdentity kIdentity{"Fanshare", "CIFanshareFactory,CPlugin",
                                "CIDatabaseInit,CISystemBusFactory", 1};
} // namespace

CFanshareFactory::CFanshareFactory() : CPluginBase(kIdentity) {}

CFanshareFactory::~CFanshareFactory() = default;

FansharePtr CFanshareFactory::instance(void* host) {
    return FansharePtr(new CFanshare(host));
}

} // namespace qel
