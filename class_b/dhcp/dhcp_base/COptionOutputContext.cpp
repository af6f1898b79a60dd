// class_b/dhcp/dhcp_base/COptionOutputContext.cpp
#include "class_b/dhcp/dhcp_base/COptionOutputContext.h"

#include "class_b/dhcp/dhcp_base/CDHCPContext.h"

#include <iterator>

COptionOutputContext::~COptionOutputContext() = default;

void COptionOutputContext::exclude(int32_t tag) {
    if (isExcluded(tag))
        return;
    if (_fewCount < std::size(_few))
        _few[_fewCount++] = tag;
    else
        _excluded.insert(tag);
}

void COptionOutputContext::_askFamily(const CDHCPContext* context) const {
    _family = context->family();
    _familyContext = context;
}
