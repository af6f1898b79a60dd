// class_b/dhcp/dhcp_base/CFSessionID.cpp
#include "class_b/dhcp/dhcp_base/CFSessionID.h"

namespace qel {

CFSessionID::~CFSessionID() = default;

std::string CFSessionID::toString() const {
    return _prefix + "_" + std::to_string(_number);
}

} // namespace qel
