// class_b/dhcp/dhcp_base/COptionOutputContext.cpp
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"

COptionOutputContext::~COptionOutputContext() = default;

CProtocolFamily COptionOutputContext::familyOf(const CDHCPContext* context) const {
    if (context != _familyContext) {
        _family = context->family();
        _familyContext = context;
    }
    return _family;
}
