// class_b/dhcp/dhcp_base/CIDHCPContext.cpp
#include "class_b/dhcp/dhcp_base/CIDHCPContext.h"

#include <utility>

namespace qel {

CIDHCPContext::CIDHCPContext(CMasterController* controller, std::string name)
    : CDHCPContext(controller, std::move(name)) {}

CIDHCPContext::~CIDHCPContext() = default;

} // namespace qel
